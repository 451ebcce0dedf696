#pragma once
// Blanks around texts clients name things by (ids): what shows as a space or
// as nothing, so that two names differing only by it look alike.
#include <cstddef>
#include <string_view>

namespace vl::platform {

// The byte length of the blank the UTF-8 text holds at `at`, 0 when none:
// the space, the Unicode space separators (U+00A0, U+1680, U+2000-U+200A,
// U+202F, U+205F, U+3000), the line and paragraph separators (U+2028,
// U+2029) and what shows as nothing (U+200B, U+2060, U+FEFF). The tab is a
// control character, not a blank.
inline std::size_t blankAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    if (byte(0) == 0x20) return 1;
    if (byte(0) == 0xc2 && byte(1) == 0xa0) return 2;
    const unsigned int three = byte(0) << 16 | byte(1) << 8 | byte(2);
    const bool blank = three == 0xe19a80                          // U+1680
                       || (three >= 0xe28080 && three <= 0xe2808b)  // U+2000-U+200B
                       || three == 0xe280a8 || three == 0xe280a9    // U+2028, U+2029
                       || three == 0xe280af                         // U+202F
                       || three == 0xe2819f                         // U+205F
                       || three == 0xe281a0                         // U+2060
                       || three == 0xe38080                         // U+3000
                       || three == 0xefbbbf;                        // U+FEFF
    return blank ? 3 : 0;
}

// The text without the blanks before and after it.
inline std::string_view trimBlanks(std::string_view text) {
    while (const std::size_t n = blankAt(text, 0)) text.remove_prefix(n);
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (std::size_t n = 1; n <= 3 && !trimmed; ++n)
            if (n <= text.size() && blankAt(text, text.size() - n) == n) {
                text.remove_suffix(n);
                trimmed = true;
            }
    }
    return text;
}

}  // namespace vl::platform
