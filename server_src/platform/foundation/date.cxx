#include "foundation/date.hxx"

#include <cstdio>

namespace vl::platform {

std::string formatDate(const date_s& d) {
    if (d.year == 0) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", d.year, d.month + 1, d.day, d.hour, d.minute,
                  d.second);
    return buf;
}

bool parseDate(const std::string& text, date_s* out) {
    int y = 0, mo = 0, dd = 0, h = 0, mi = 0, se = 0;
    char tail[8] = {0};
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%7s", &y, &mo, &dd, &h, &mi, &se, tail);
    if (n < 3) return false;
    if (n == 3) {
        // Date alone: nothing may follow it.
        if (text.size() != 10) return false;
    } else if (n < 6) {
        return false;
    }
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || dd < 1 || dd > days[mo - 1] || h > 23 || mi > 59 || se > 59 ||
        h < 0 || mi < 0 || se < 0)
        return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (mo == 2 && dd == 29 && !leap) return false;
    date_s d;
    d.year = static_cast<short>(y);
    d.month = static_cast<unsigned char>(mo - 1);
    d.day = static_cast<unsigned char>(dd);
    d.hour = static_cast<unsigned char>(h);
    d.minute = static_cast<unsigned char>(mi);
    d.second = static_cast<unsigned char>(se);
    if (out) *out = d;
    return true;
}

}  // namespace vl::platform

bool Date::parse(const std::string& text, Date* out) {
    date_s d;
    std::string t = text;
    // A zone suffix is accepted and ignored: the store keeps no zones.
    if (t.size() > 19 && (t[19] == 'Z' || t[19] == '+' || t[19] == '-' || t[19] == '.')) t = t.substr(0, 19);
    if (!vl::platform::parseDate(t, &d)) return false;
    if (out) *out = Date(d);
    return true;
}

std::string Date::toString() const { return vl::platform::formatDate(m_date); }
