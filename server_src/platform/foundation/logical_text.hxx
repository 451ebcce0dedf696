#pragma once
// A logical as clients write it, read alike by every call and fixture line
// that takes one.
#include <string_view>

namespace vl::platform {

// Why a text is no logical, as a refusal's message says it after the text.
inline constexpr const char* kNotALogical =
    "is not a logical value (1, true, True, TRUE, yes or Yes; 0, false, False, FALSE, no or No)";

// Exactly the texts kNotALogical lists; any other spelling ("tRuE", "YES",
// " 1") is refused rather than guessed at.
inline bool parseLogical(std::string_view text, bool* out, const char** why = nullptr) {
    struct Spelling {
        std::string_view text;
        bool value;
    };
    static constexpr Spelling kSpellings[] = {
        {"1", true},  {"true", true},   {"True", true},   {"TRUE", true},   {"yes", true}, {"Yes", true},
        {"0", false}, {"false", false}, {"False", false}, {"FALSE", false}, {"no", false}, {"No", false},
    };
    for (const Spelling& s : kSpellings)
        if (text == s.text) {
            *out = s.value;
            return true;
        }
    if (why) *why = kNotALogical;
    return false;
}

}  // namespace vl::platform
