#pragma once
// Control characters in texts clients name things by (ids, file names): no
// file system or list shows them as the client meant.
#include <cstddef>
#include <string_view>

namespace vl::platform {

// The code point of the first control character of a UTF-8 text, -1 when it
// has none: U+0000-U+001F (the tab and the newline among them), U+007F, and
// U+0080-U+009F, which UTF-8 writes as 0xC2 0x80-0x9F.
inline int firstControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f) return byte;
        if (byte == 0xc2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next < 0xa0) return next;
        }
    }
    return -1;
}

}  // namespace vl::platform
