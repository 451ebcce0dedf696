#pragma once
// Foundation date: a calendar date and time, convertible to the platform's
// date record, and the one text form the platform reads and writes. A default
// date is the null date.
#include "pom/pom_types.hxx"

#include <string>

class Date {
public:
    Date() = default;
    Date(const date_s& d) : m_date(d) {}
    operator date_s() const { return m_date; }
    bool isNull() const { return m_date.year == 0; }
    // The texts parseDate reads; false for anything else.
    static bool parse(const std::string& text, Date* out);
    std::string toString() const;  // "" for the null date

private:
    date_s m_date;
};

namespace vl::platform {

// "YYYY-MM-DDTHH:MM:SS" (UTC); "" for the null date.
std::string formatDate(const date_s& d);
// A date that exists, written whole as "YYYY-MM-DD" (midnight) or
// "YYYY-MM-DDTHH:MM:SS", the latter optionally followed by fractional seconds
// (".123") and a zone ("Z", "+HH:MM", "-HH:MM"), both ignored; false (and
// `out` left as it was) for anything else, a text after it included.
bool parseDate(const std::string& text, date_s* out);

}  // namespace vl::platform
