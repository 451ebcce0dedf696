// Keys: the index of key values, held and kept as saved values.
#include "pom/keys.hxx"

#include "pom/store_internal.hxx"

namespace vl::platform::store {

// The key index maps a hash of declaring class and text to tags. Since hashes may collide, each
// candidate is checked by comparing the text of its key attributes declared by that class. self is
// skipped, so an object never clashes with itself. With kept, the saved non-derived values of a
// pending object count too: a value an unsaved change replaced stays taken.
tag_t keyHolder(const Store& s, std::string_view declaringClass, std::string_view text, bool kept, tag_t self) {
    auto holds = [&](const Object& o, int i, const Slot& v) {
        const AttrDef& a = o.cls->attrs[i];
        char buffer[16];
        // The 16-char buffer holds the decimal text of an int value.
        return a.key && a.declaringClass == declaringClass && keyTextOf(v, buffer) == text;
    };
    return s.keys.find(TagHash::hashOf(declaringClass, text), [&](tag_t t) {
        const Object* o = s.objects.find(t);
        if (!o || t == self) return false;
        for (std::size_t i = 0; i < o->values.size(); ++i)
            if (holds(*o, static_cast<int>(i), o->values[i])) return true;
        if (kept && o->pending)
            if (auto it = s.saved.find(t); it != s.saved.end())
                for (const SavedValue& v : it->second)
                    if (!v.derived && holds(*o, v.attr, v.value)) return true;
        return false;
    });
}

void indexKeyValue(Store& s, const Object& o, const AttrDef& a, const Slot& v, bool add) {
    char buffer[16];
    const std::string_view text = keyTextOf(v, buffer);
    // A value with no text is never indexed, so no object holds the empty key.
    if (text.empty()) return;
    const std::uint32_t hash = TagHash::hashOf(a.declaringClass, text);
    if (add)
        s.keys.insert(hash, o.tag);
    else
        s.keys.erase(hash, o.tag);
}

void indexKey(Store& s, const Object& o, const AttrDef& a) {
    // The attribute's index is its offset in the class's attrs, so `a` must be an element of
    // o.cls->attrs.
    indexKeyValue(s, o, a, o.values[&a - o.cls->attrs.data()], true);
}

void unindexKey(Store& s, const Object& o, const AttrDef& a) {
    indexKeyValue(s, o, a, o.values[&a - o.cls->attrs.data()], false);
}

std::string_view keyText(const Slot& v, char (&buffer)[16]) { return keyTextOf(v, buffer); }

tag_t findByKey(const std::string& declaringClass, const std::string& value) {
    // An empty value is held by nobody: 0.
    return value.empty() ? 0 : keyHolder(S(), declaringClass, value);
}

tag_t keyInUse(const std::string& declaringClass, const std::string& value) {
    return value.empty() ? 0 : keyHolder(S(), declaringClass, value, true);
}

}  // namespace vl::platform::store
