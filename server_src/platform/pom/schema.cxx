// Classes, their attributes and the value each attribute type holds.
#include "pom/schema.hxx"

#include "pom/guards.hxx"
#include "pom/store.hxx"

namespace vl::platform::store {

// These five reference and relation kinds hold tag lists; every other type holds no tags.
bool isReference(PROP_value_type_e t) {
    return t == PROP_typed_reference || t == PROP_untyped_reference || t == PROP_external_reference ||
           t == PROP_typed_relation || t == PROP_untyped_relation;
}

// Paired types share a representation, e.g. PROP_short is stored as int and PROP_float as double.
// Any other non-reference type gives index 0.
std::size_t valueIndexOf(PROP_value_type_e t) {
    switch (t) {
    case PROP_char:
    case PROP_logical:
        return kValueIndex<char>;
    case PROP_int:
    case PROP_short:
        return kValueIndex<int>;
    case PROP_double:
    case PROP_float:
        return kValueIndex<double>;
    case PROP_string:
    case PROP_note:
        return kValueIndex<std::string>;
    case PROP_date:
        return kValueIndex<date_s>;
    default:
        return isReference(t) ? kValueIndex<tag_t> : 0;
    }
}

Value emptyValue(PROP_value_type_e t) {
    switch (t) {
    case PROP_char:
    case PROP_logical:
        return std::vector<char>{};
    case PROP_int:
    case PROP_short:
        return std::vector<int>{};
    case PROP_double:
    case PROP_float:
        return std::vector<double>{};
    case PROP_string:
    case PROP_note:
        return std::vector<std::string>{};
    case PROP_date:
        return std::vector<date_s>{};
    default:
        if (isReference(t)) return std::vector<tag_t>{};
        return std::monostate{};
    }
}

// The walk starts at this class, so a class counts as itself.
bool ClassDef::isA(const ClassDef* other) const {
    for (const ClassDef* c = this; c; c = c->parent)
        if (c == other) return true;
    return false;
}

bool ClassDef::isA(std::string_view className) const {
    for (const ClassDef* c = this; c; c = c->parent)
        if (c->name == className) return true;
    return false;
}

// -1 when the class has no attribute of that name; callers such as save test for < 0.
int ClassDef::attr(std::string_view attrName) const {
    auto it = index.find(attrName);
    return it == index.end() ? -1 : it->second;
}

// Caches lookups that the rest of the store tests cheaply, with -1 for an absent attribute, and
// rebuilds nullValues to run parallel to attrs. It must run again after attrs or parent change, or
// the cached indexes go stale.
void ClassDef::refreshKnown() {
    known.applicationObject = isA("POM_application_object");
    known.workspaceObject = isA("WorkspaceObject");
    known.owningUser = attr("owning_user");
    known.owningGroup = attr("owning_group");
    known.objectType = attr("object_type");
    known.creationDate = attr("creation_date");
    known.lastModDate = attr("last_mod_date");
    known.lastModUser = attr("last_mod_user");
    guarded = isGuardedClass(*this);
    nullValues.clear();
    for (const AttrDef& a : attrs) nullValues.push_back(Slot::null(valueIndexOf(a.type)));
}

// byName owns its classes, while byId holds plain pointers to them.
const ClassDef* Schema::find(std::string_view name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second.get();
}

const ClassDef* Schema::find(tag_t id) const {
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

const ClassDef* classNamed(std::string_view name) { return S().schema->find(name); }

}  // namespace vl::platform::store
