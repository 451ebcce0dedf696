// Display names: the name rule of an object's class, or its uid.
#include "pom/display_names.hxx"

#include "pom/string_map.hxx"

namespace vl::platform::store {

namespace {

StringMap<DisplayName>& displayNames() {
    static StringMap<DisplayName> m;
    return m;
}

}  // namespace

bool registerDisplayName(const char* className, DisplayName name) {
    return displayNames().emplace(className, name).second;
}

std::string displayString(tag_t tag) {
    const Object* o = find(tag);
    if (!o) return {};
    const auto& names = displayNames();
    for (const ClassDef* c = o->cls; c; c = c->parent)
        if (auto it = names.find(c->name); it != names.end()) return it->second(*o);
    return o->uid;
}

}  // namespace vl::platform::store
