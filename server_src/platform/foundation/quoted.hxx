#pragma once
// A text as a message quotes it: in double quotes, as it was sent, so that
// an empty one, or one holding ", ", reads as what it is. Built by appending:
// a literal joined to a temporary string makes g++ 12 warn at -O3.
#include <string>
#include <string_view>

namespace vl::platform {

inline std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

}  // namespace vl::platform
