#pragma once
// Numbers as text: what clients give (the whole text must be the number),
// and how the platform writes a decimal.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vl::platform {

// Why a text is no number, as a refusal's message says it after the text.
inline constexpr const char* kNotAWholeNumber = "is not a whole number";
inline constexpr const char* kNotADecimal = "is not a decimal number";
inline constexpr const char* kOutOfRange = "is out of range";

// False, with the reason where the caller asks for one.
inline bool refuseText(const char** why, const char* reason) {
    if (why) *why = reason;
    return false;
}

// Whether the text starts as a number is written: a sign or a digit (or, for
// a decimal, its point). strtol and strtod would skip leading blanks.
inline bool startsAsNumber(const std::string& text) {
    const char c = text.empty() ? '\0' : text[0];
    return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

// A whole number within int's range: an optional sign and decimal digits.
inline bool parseWholeNumber(const std::string& text, int* out, const char** why = nullptr) {
    if (!startsAsNumber(text) || text[0] == '.') return refuseText(why, kNotAWholeNumber);
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end) return refuseText(why, kNotAWholeNumber);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return refuseText(why, kOutOfRange);
    *out = static_cast<int>(value);
    return true;
}

// A finite decimal: an optional sign, decimal digits with or without a point,
// an optional exponent. strtod alone would also take "0x10", " 2.5" and
// "infinity".
inline bool parseFiniteDecimal(const std::string& text, double* out, const char** why = nullptr) {
    if (!startsAsNumber(text) || text.find_first_of("xXpPiInN") != std::string::npos)
        return refuseText(why, kNotADecimal);
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (*end) return refuseText(why, kNotADecimal);
    // strtod reports ERANGE for a subnormal result too, which is a finite
    // number like any other; only what overflows or rounds to zero is lost.
    if (!std::isfinite(value) || (errno == ERANGE && value == 0)) return refuseText(why, kOutOfRange);
    *out = value;
    return true;
}

// A double as the first of 15, 16 or 17 significant digits that reads back
// as the same number: a value that reads back at 15 keeps that text ("2.5",
// "100000", "0.0001"), and no two stored numbers are written alike.
inline std::string decimalText(double value) {
    char text[32];
    for (int digits = 15; digits < 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) return text;
    }
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}  // namespace vl::platform
