// The store's clock.
#include "pom/clock.hxx"

#include <ctime>
#include <optional>

namespace vl::platform::store {

// A function-local static: a pinned time is shared by every caller until unpinClock, and while
// pinned, now never reads the system clock.
static std::optional<date_s>& pinnedClock() {
    static std::optional<date_s> pinned;
    return pinned;
}

void pinClock(const date_s& utc) { pinnedClock() = utc; }
void unpinClock() { pinnedClock().reset(); }

date_s now() {
    if (pinnedClock()) return *pinnedClock();
    // Saves come many to a second: convert each second once.
    static std::time_t last = -1;
    static date_s lastDate;
    std::time_t t = std::time(nullptr);
    // Within the same second the cached date is returned without calling gmtime_r again.
    if (t == last) return lastDate;
    std::tm tm{};
    gmtime_r(&t, &tm);
    date_s d;
    d.year = static_cast<short>(tm.tm_year + 1900);
    // The month keeps tm_mon's range as it is, 0 for January through 11 for December.
    d.month = static_cast<unsigned char>(tm.tm_mon);
    d.day = static_cast<unsigned char>(tm.tm_mday);
    d.hour = static_cast<unsigned char>(tm.tm_hour);
    d.minute = static_cast<unsigned char>(tm.tm_min);
    d.second = static_cast<unsigned char>(tm.tm_sec);
    last = t;
    lastDate = d;
    return d;
}

}  // namespace vl::platform::store
