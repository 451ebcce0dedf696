#pragma once
// String-keyed containers that look up by std::string_view without building a std::string.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vl::platform::store {

// String-keyed maps that look up by std::string_view (and literals).
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

// Orders (type, property) pairs and finds them by a pair of string_views.
struct NamePairLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        const std::string_view af = a.first, bf = b.first;
        if (af != bf) return af < bf;
        return std::string_view(a.second) < std::string_view(b.second);
    }
};

}  // namespace vl::platform::store
