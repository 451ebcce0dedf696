/*
 * Converts between the platform's date record and its one text form. formatDate writes the record
 * with the month moved from 0-based to 1-based. parseDate reads fixed positions through digitsAt,
 * accepts an optional time, fraction and zone (the last two found by zoneEnd and dropped), then
 * checks ranges and leap days before filling `out`. Date::parse and Date::toString wrap the two
 * for the foundation class.
 */
#include "foundation/date.hxx"

#include <cstdio>

namespace vl::platform {

std::string formatDate(const date_s& d) {
    // A zero year marks the null date, written as "".
    if (d.year == 0) return {};
    char buf[32];
    // The record keeps months from 0, so month 0 is written as "01".
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", d.year, d.month + 1, d.day, d.hour, d.minute,
                  d.second);
    return buf;
}

namespace {

// The number written with exactly `n` digits from `at`, or -1.
int digitsAt(const std::string& t, std::size_t at, std::size_t n) {
    if (at + n > t.size()) return -1;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (t[i] < '0' || t[i] > '9') return -1;
        v = v * 10 + (t[i] - '0');
    }
    return v;
}

// Where a well-formed zone suffix ("Z", "+HH:MM", "-HH:MM") that starts at
// `at` ends, or npos.
std::size_t zoneEnd(const std::string& t, std::size_t at) {
    if (at < t.size() && t[at] == 'Z') return at + 1;
    if (at >= t.size() || (t[at] != '+' && t[at] != '-')) return std::string::npos;
    // Hours sit at at+1, the colon at at+3 and minutes at at+4: "+05:30" starting at 19 ends at
    // 25.
    const int h = digitsAt(t, at + 1, 2), m = digitsAt(t, at + 4, 2);
    if (h < 0 || h > 23 || m < 0 || m > 59 || t[at + 3] != ':') return std::string::npos;
    return at + 6;
}

}  // namespace

bool parseDate(const std::string& t, date_s* out) {
    const int y = digitsAt(t, 0, 4), mo = digitsAt(t, 5, 2), dd = digitsAt(t, 8, 2);
    // t[4] and t[7] are read only after the day parsed, so the text has at least 10 bytes.
    if (y < 0 || mo < 0 || dd < 0 || t[4] != '-' || t[7] != '-') return false;
    int h = 0, mi = 0, se = 0;
    if (t.size() > 10) {
        // A time, then fractional seconds and a zone, both ignored: the store
        // keeps whole seconds and no zones.
        h = digitsAt(t, 11, 2);
        mi = digitsAt(t, 14, 2);
        se = digitsAt(t, 17, 2);
        if (t[10] != 'T' || h < 0 || mi < 0 || se < 0 || t[13] != ':' || t[16] != ':') return false;
        std::size_t at = 19;
        if (at < t.size() && t[at] == '.') {
            const std::size_t first = ++at;
            while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
            if (at == first) return false;
        }
        // An unreadable zone gives npos, which the next check refuses.
        if (at < t.size()) at = zoneEnd(t, at);
        if (at != t.size()) return false;
    }
    // February allows 29 here; the leap test below refuses it for years such as 1900.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || mo < 1 || mo > 12 || dd < 1 || dd > days[mo - 1] || h > 23 || mi > 59 || se > 59) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (mo == 2 && dd == 29 && !leap) return false;
    date_s d;
    d.year = static_cast<short>(y);
    d.month = static_cast<unsigned char>(mo - 1);
    d.day = static_cast<unsigned char>(dd);
    d.hour = static_cast<unsigned char>(h);
    d.minute = static_cast<unsigned char>(mi);
    d.second = static_cast<unsigned char>(se);
    // `out` is written only after every check, so a refused text leaves it as it was.
    if (out) *out = d;
    return true;
}

}  // namespace vl::platform

bool Date::parse(const std::string& text, Date* out) {
    date_s d;
    if (!vl::platform::parseDate(text, &d)) return false;
    if (out) *out = Date(d);
    return true;
}

std::string Date::toString() const { return vl::platform::formatDate(m_date); }
