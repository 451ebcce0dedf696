// The BusinessTypes domain: look-ups, the descriptor build, its reset and
// dump, and what it tells the store about types.
#include "propdesc/business_types.hxx"

#include "foundation/error_codes.hxx"
#include "foundation/quoted.hxx"
#include "pom/errors.hxx"
#include "pom/extension.hxx"
#include "pom/journal.hxx"
#include "pom/keys.hxx"
#include "pom/objects.hxx"
#include "pom/schema.hxx"
#include "pom/slot.hxx"
#include "pom/type_knowledge.hxx"
#include "pom/values.hxx"

#include <algorithm>

namespace vl::platform::propdesc {

using namespace store;

namespace {

// Looks in the domain it is given rather than the current store. Returns null when the tag is not
// a known type.
const TypeDef* typeIn(const BusinessTypes& s, tag_t type) {
    auto it = s.types.find(type);
    return it == s.types.end() ? nullptr : &it->second;
}

// Adapter for the store's type-knowledge hooks. It returns the type of the nearest class in the
// parent chain that has one, or 0.
tag_t classType(const ClassDef* cls) { return typeOfClass(cls); }

// Hands out the slot made together with the type, so values of object_type share one block.
// Returns null for an unknown type.
const Slot* typeNameValue(tag_t type) {
    const TypeDef* td = typeDef(type);
    if (!td) return nullptr;
    return &td->nameValue;
}

// Save-time check. It walks requiredAttributes in order and fails, naming the property, on the
// first empty one. An object whose type this domain does not know passes with 0.
int checkRequired(const Object& o) {
    const BusinessTypes& s = businessTypes();
    const TypeDef* td = typeIn(s, o.type);
    if (!td) return 0;
    const auto& descriptors = s.descriptors;
    for (tag_t dt : td->requiredAttributes) {
        // requiredAttributes holds only tags that buildTypeDescriptors also put into descriptors,
        // so at() finds each one.
        const PropertyDescriptor& d = descriptors.at(dt);
        const Slot& v = o.values[d.m_attr];
        // A string value counts as empty when its first element is the empty text. For example,
        // {""} fails, while {"", "x"} passes, because only the first element is checked.
        const bool empty = v.empty() || (v.index() == kValueIndex<std::string> && v.firstString().empty());
        if (empty) return fail(ERR_REQUIRED_VALUE, d.m_name);
    }
    return 0;
}

// Runs at static initialisation, so the hooks are in place before any store asks about types. The
// bool exists only to hold the call.
[[maybe_unused]] const bool kRegistered = registerTypeKnowledge({&classType, &typeNameValue, &checkRequired});

}  // namespace

// Returns true in every case. Types, names, class mappings and descriptors are copied back only
// when the edit count differs from the fixture's. Each rule map is handed to restoreMember
// separately.
bool BusinessTypes::restore(const Extension& fixture) {
    const auto& f = static_cast<const BusinessTypes&>(fixture);
    // noteTypeEdit and buildTypeDescriptors bump typeEdits on every change of these four maps. An
    // equal count is taken to mean they still match the fixture, which saves copying them.
    if (typeEdits != f.typeEdits) {
        // Fresh copies, not assignment: that would keep the nodes an input
        // added, so the input would end with more blocks than it began.
        types = decltype(types)(f.types);
        typeByName = decltype(typeByName)(f.typeByName);
        typeOfClass = decltype(typeOfClass)(f.typeOfClass);
        descriptors = decltype(descriptors)(f.descriptors);
        // Taking the fixture's count means the next restore compares against the fixture again.
        typeEdits = f.typeEdits;
    }
    restoreMember(propRules, f.propRules);
    restoreMember(namingRules, f.namingRules);
    restoreMember(nameFields, f.nameFields);
    restoreMember(pseudoFolderProps, f.pseudoFolderProps);
    restoreMember(pseudoFolders, f.pseudoFolders);
    return true;
}

// Type, name, class and descriptor lines come from unordered maps, so they are sorted by
// joinSorted. The rule lines come from std::maps and are appended afterwards in key order.
std::string BusinessTypes::dump() const {
    const BusinessTypes& s = *this;
    std::vector<std::string> lines;
    for (const auto& [t, td] : s.types) {
        std::string l = "type " + std::to_string(t) + " " + std::to_string(td.tag) + " " + td.name + " " +
                        std::to_string(td.parent) + " " + (td.cls ? td.cls->name : "-") + " " + td.displayName +
                        " " + td.revisionType + "|" + td.masterFormType + "|" + td.revMasterFormType + " " +
                        std::to_string(td.datasetType) + " properties";
        for (tag_t d : td.properties) l += ' ' + std::to_string(d);
        l += " required";
        for (tag_t d : td.requiredAttributes) l += ' ' + std::to_string(d);
        // Copied into a std::map so the name:tag pairs always appear sorted by name.
        std::map<std::string, tag_t> byName(td.propertyByName.begin(), td.propertyByName.end());
        for (const auto& [name, d] : byName) l += " " + name + ":" + std::to_string(d);
        lines.push_back(std::move(l));
    }
    for (const auto& [name, t] : s.typeByName) lines.push_back("type named " + name + " " + std::to_string(t));
    for (const auto& [cls, t] : s.typeOfClass) lines.push_back("type of " + cls->name + " " + std::to_string(t));
    for (const auto& [t, d] : s.descriptors)
        lines.push_back("descriptor " + std::to_string(t) + " " + std::to_string(d.m_tag) + " " +
                        std::to_string(d.m_type) + " " + d.m_name + "|" + d.m_displayName + "|" + d.m_refClass +
                        "|" + d.m_owningTypeName + " " + std::to_string(d.m_propertyType) + " " +
                        std::to_string(d.m_valueType) + " " + std::to_string(d.m_arraySize) + " " +
                        std::to_string(d.m_maxLength) + " " + std::to_string(d.m_readOnly) +
                        std::to_string(d.m_required) + std::to_string(d.m_enabled) +
                        std::to_string(d.m_modifiable) + std::to_string(d.m_displayable) + " " +
                        std::to_string(d.m_lov) + " " + dumpStrings(d.m_initial) + " " + std::to_string(d.m_attr) +
                        " " + std::to_string(d.m_relationType));
    std::string out = joinSorted(std::move(lines));
    auto line = [&](const std::string& l) { out.append(l).push_back('\n'); };
    for (const auto& [key, r] : s.propRules) {
        // Prints 0 or 1 for a set flag and "-" for an unset one. For example, required=true with
        // enabled unset gives "1-".
        auto flag = [](const std::optional<bool>& b) { return b ? std::to_string(*b) : std::string("-"); };
        line("rule " + key.first + " " + key.second + " " + flag(r.required) + flag(r.enabled) + flag(r.modifiable) +
             flag(r.displayable) + flag(r.readOnly) + " " + (r.lov ? *r.lov : "-") + "|" +
             (r.displayName ? *r.displayName : "-") + " " + dumpStrings(r.initial) + std::to_string(r.hasInitial) + " " +
             r.complex + " " + std::to_string(r.tag));
    }
    for (const auto& [name, t] : s.namingRules) line("naming " + name + " " + std::to_string(t));
    for (const auto& [key, t] : s.nameFields) line("name field " + key.first + " " + key.second + " " + std::to_string(t));
    for (const auto& [type, property] : s.pseudoFolderProps) line("pseudo folder property " + type + " " + property);
    for (const auto& [key, t] : s.pseudoFolders)
        line("pseudo folder " + std::to_string(key.first) + " " + key.second + " " + std::to_string(t));
    return out;
}

void noteTypeEdit() { ++businessTypes().typeEdits; }

// Checks run in a fixed order: empty name, then length, then a taken name, then a missing class,
// then a missing OstraType class. The first failure returns its stored code.
int makeType(const std::string& name, const ClassDef* cls, tag_t parent, const std::string& displayName,
             tag_t* type) {
    BusinessTypes& s = businessTypes();
    // Cleared first, so every failing path leaves 0 in *type.
    if (type) *type = 0;
    if (name.empty()) return fail(ERR_BAD_ARGUMENT, "a type needs a name");
    if (name.size() > OSTRATYPE_name_size_c) return fail(ERR_NAME_TOO_LONG, name);
    if (s.typeByName.count(name)) return fail(ERR_DUPLICATE, "type " + name);
    if (!cls) return fail(ERR_NOT_FOUND, "no class for type " + name);
    const ClassDef* typeClass = classNamed("OstraType");
    if (!typeClass) return fail(ERR_NOT_FOUND, "no class OstraType");
    // Counted before anything changes, so a later restore copies the types back from the fixture.
    noteTypeEdit();
    Object& o = create(typeClass, 0);
    o.locked = false;
    // The value goes in through initValue, so it is part of the new object's baseline rather than
    // an unsaved change.
    initValue(o, "type_name", std::vector<std::string>{name});
    initValue(o, "type_class", std::vector<std::string>{cls->name});
    if (parent) initValue(o, "parent_type", std::vector<tag_t>{parent});
    if (!displayName.empty()) initValue(o, "display_name", std::vector<std::string>{displayName});
    TypeDef td;
    td.tag = o.tag;
    td.name = name;
    td.nameValue = Slot::text(name);
    td.parent = parent;
    td.cls = cls;
    td.displayName = displayName.empty() ? name : displayName;
    s.types.emplace(o.tag, std::move(td));
    s.typeByName[name] = o.tag;
    // A class maps only to the first type bearing the class's own name. For example, with class
    // Item, the type "Item" is recorded, but a later "MyItem" of the same class is not.
    if (!s.typeOfClass.count(cls) && cls->name == name) s.typeOfClass[cls] = o.tag;
    // When create gives no type, because the type of types is not yet known, the object becomes
    // its own type.
    if (!o.type) o.type = o.tag;  // the type of types describes itself
    // Types made before the type of types are of that type too.
    if (cls->name == "OstraType" && name == "OstraType")
        for (auto& [t, other] : s.types)
            if (Object* typeObject = find(t)) typeObject->type = o.tag;
    tag_t t = o.tag;
    // The lambda captures the tag, name and class by value. It drops the type's descriptors, its
    // definition and its name entry, and also notes an edit so restore recopies.
    journalUndo([t, name, cls] {
        noteTypeEdit();
        BusinessTypes& st = businessTypes();
        if (auto it = st.types.find(t); it != st.types.end()) {
            for (tag_t d : it->second.properties) st.descriptors.erase(d);
            st.types.erase(it);
        }
        st.typeByName.erase(name);
        // Erased only if the class still maps to this type. A type that never claimed the class
        // must not remove another type's mapping.
        if (auto it = st.typeOfClass.find(cls); it != st.typeOfClass.end() && it->second == t) st.typeOfClass.erase(it);
    });
    if (type) *type = t;
    return 0;
}

const TypeDef* typeDef(tag_t type) { return typeIn(businessTypes(), type); }

int failNoSuchProperty(std::string_view property, std::string_view typeName) {
    return fail(ERR_NO_SUCH_ATTRIBUTE, quoted(property) + " of " + std::string(typeName));
}

int failNoSuchProperty(std::string_view property, const Object& o) {
    const TypeDef* type = typeDef(o.type);
    // Falls back to the class name when the object's type is not in the domain.
    return failNoSuchProperty(property, type ? type->name : o.cls->name);
}

const TypeDef* typeNamed(std::string_view name) {
    BusinessTypes& s = businessTypes();
    auto it = s.typeByName.find(name);
    return it == s.typeByName.end() ? nullptr : typeIn(s, it->second);
}

tag_t typeOfClass(const ClassDef* cls) {
    BusinessTypes& s = businessTypes();
    // The nearest mapping wins. For example, a class with no type of its own gets the type of its
    // closest ancestor class that has one.
    for (const ClassDef* c = cls; c; c = c->parent) {
        auto it = s.typeOfClass.find(c);
        if (it != s.typeOfClass.end()) return it->second;
    }
    return 0;
}

bool typeIsA(tag_t type, std::string_view ancestorName) {
    const BusinessTypes& s = businessTypes();
    // The type itself counts as its own ancestor. The walk stops at parent 0 or at a parent the
    // domain does not know.
    for (const TypeDef* t = typeIn(s, type); t; t = typeIn(s, t->parent))
        if (t->name == ancestorName) return true;
    return false;
}

// Takes two look-ups: name to descriptor tag within the type, then tag to descriptor in the
// domain. A miss at either step gives null.
PropertyDescriptor* descriptorOfType(tag_t type, std::string_view name) {
    BusinessTypes& s = businessTypes();
    const TypeDef* td = typeIn(s, type);
    if (!td) return nullptr;
    auto it = td->propertyByName.find(name);
    if (it == td->propertyByName.end()) return nullptr;
    auto dt = s.descriptors.find(it->second);
    return dt == s.descriptors.end() ? nullptr : &dt->second;
}

PropertyDescriptor* descriptorOf(const Object& o, std::string_view name) {
    return descriptorOfType(o.type, name);
}

namespace {

std::vector<ComputedProperty>& computedProperties() {
    // A function-local static is built on first use, so registrations made from other static
    // initialisers land safely whatever their order.
    static std::vector<ComputedProperty> properties;
    return properties;
}

// A new descriptor of a property of the type, with a tag of its own.
PropertyDescriptor newDescriptor(const TypeDef& td, const std::string& name, PROP_type_e kind,
                                 PROP_value_type_e valueType) {
    PropertyDescriptor d;
    // Every build draws fresh tags, so rebuilding a type replaces its descriptor tags.
    d.m_tag = newTag();
    d.m_type = td.tag;
    d.m_owningTypeName = td.name;
    d.m_name = name;
    d.m_propertyType = kind;
    d.m_valueType = valueType;
    return d;
}

// A property computed on read: never written.
PropertyDescriptor runtimeDescriptor(const TypeDef& td, const std::string& name, PROP_value_type_e valueType) {
    PropertyDescriptor d = newDescriptor(td, name, PROP_runtime, valueType);
    d.m_modifiable = false;
    return d;
}

// index is the attribute's position in the class, so m_attr indexes Object::values directly, as
// checkRequired does. An attribute named password is marked secret and not displayable.
PropertyDescriptor makeAttrDescriptor(const TypeDef& td, const AttrDef& a, int index) {
    PropertyDescriptor d = newDescriptor(td, a.name, PROP_attribute, a.type);
    d.m_arraySize = a.arraySize;
    d.m_maxLength = a.maxLength;
    d.m_refClass = a.refClass;
    d.m_required = a.required;
    d.m_modifiable = !a.system;
    d.m_secret = a.name == "password";
    d.m_displayable = !d.m_secret;
    d.m_attr = index;
    return d;
}

// Only fields the rule sets overwrite the descriptor. This lets rules from several levels of the
// type chain layer on top of each other.
void applyRule(PropertyDescriptor& d, const PropRuleDef& r) {
    if (r.required) d.m_required = *r.required;
    if (r.enabled) d.m_enabled = *r.enabled;
    if (r.modifiable) d.m_modifiable = *r.modifiable;
    if (r.displayable) d.m_displayable = *r.displayable;
    if (r.readOnly) d.m_readOnly = *r.readOnly;
    if (r.displayName) d.m_displayName = *r.displayName;
    if (r.hasInitial) d.m_initial = r.initial;
    if (r.lov) {
        tag_t lov = findByKey("ListOfValues", *r.lov);
        d.m_lov = lov;
    }
}

// Rebuilds from scratch. The old descriptors are erased, then added in order: class attributes,
// object_string, computed properties, relation properties. Rules are applied after that, and the
// required list is built last.
void buildTypeDescriptors(BusinessTypes& s, TypeDef& td, const std::vector<tag_t>& relationTypes) {
    ++s.typeEdits;
    for (tag_t old : td.properties) s.descriptors.erase(old);
    td.properties.clear();
    td.requiredAttributes.clear();
    td.propertyByName.clear();
    auto add = [&](PropertyDescriptor d) {
        tag_t t = d.m_tag;
        td.propertyByName[d.m_name] = t;
        td.properties.push_back(t);
        s.descriptors.emplace(t, std::move(d));
    };
    for (int i = 0; i < static_cast<int>(td.cls->attrs.size()); ++i)
        add(makeAttrDescriptor(td, td.cls->attrs[i], i));
    const bool workspaceObject = td.cls->isA("WorkspaceObject");
    if (workspaceObject) add(runtimeDescriptor(td, "object_string", PROP_string));
    for (const ComputedProperty& c : computedProperties()) {
        // A computed property is skipped when the type already has a property of that name. Of two
        // registrations with the same name, the first one wins.
        if (!td.cls->isA(c.className) || td.propertyByName.count(c.name)) continue;
        PropertyDescriptor d = runtimeDescriptor(td, c.name, c.valueType);
        d.m_refClass = c.refClass;
        add(d);
    }
    if (workspaceObject) {
        // Workspace objects get one read-only, unbounded (-1) relation property per relation type,
        // named after it. A name already taken is skipped.
        for (tag_t rt : relationTypes) {
            const TypeDef* r = typeDef(rt);
            if (!r || td.propertyByName.count(r->name)) continue;
            PropertyDescriptor rd = newDescriptor(td, r->name, PROP_relation, PROP_typed_relation);
            rd.m_displayName = r->displayName;
            rd.m_arraySize = -1;
            rd.m_modifiable = false;
            rd.m_relationType = rt;
            add(rd);
        }
    }
    // Rules of the ancestors first, so a subtype's own rule wins.
    std::vector<const TypeDef*> chain;
    // The chain runs from the type up to its root. It is applied in reverse, root first. For
    // example, a parent rule required=true followed by a subtype rule required=false leaves the
    // descriptor not required.
    for (const TypeDef* t = &td; t; t = typeDef(t->parent)) chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (tag_t dt : td.properties) {
            PropertyDescriptor& d = s.descriptors.at(dt);
            auto rule = s.propRules.find({(*it)->name, d.m_name});
            if (rule != s.propRules.end()) applyRule(d, rule->second);
        }
    for (tag_t dt : td.properties) {
        const PropertyDescriptor& d = s.descriptors.at(dt);
        // Only stored attributes with a value index are checked on save. Runtime and relation
        // properties are left out even when a rule marks them required.
        if (d.m_required && d.m_propertyType == PROP_attribute && d.m_attr >= 0) td.requiredAttributes.push_back(dt);
    }
}

}  // namespace

// Returns true so a static const bool can hold the call at load time.
bool registerComputedProperty(const ComputedProperty& property) {
    computedProperties().push_back(property);
    return true;
}

// The first registration matching both name and class answers. When none applies, the type's empty
// value is returned.
Value computedValue(const Object& o, std::string_view name, PROP_value_type_e type) {
    for (const ComputedProperty& c : computedProperties())
        if (c.name == name && o.cls->isA(c.className)) return c.value(o);
    return emptyValue(type);
}

void buildDescriptors() {
    BusinessTypes& s = businessTypes();
    std::vector<tag_t> relationTypes;
    std::vector<tag_t> all;
    for (auto& [t, td] : s.types) {
        all.push_back(t);
        if (td.cls->isA("Relation")) relationTypes.push_back(t);
    }
    // Both lists are sorted by tag. This makes every type list its relation properties in the same
    // order, and types get built in ascending tag order.
    auto bySerial = [&](tag_t a, tag_t b) { return a < b; };
    std::sort(relationTypes.begin(), relationTypes.end(), bySerial);
    std::sort(all.begin(), all.end(), bySerial);
    for (tag_t t : all) buildTypeDescriptors(s, s.types.at(t), relationTypes);
}

// Builds a single type against every current relation type. at() throws for a tag that is not a
// type.
void buildDescriptorsOf(tag_t type) {
    BusinessTypes& s = businessTypes();
    std::vector<tag_t> relationTypes;
    for (auto& [t, td] : s.types)
        if (td.cls->isA("Relation")) relationTypes.push_back(t);
    std::sort(relationTypes.begin(), relationTypes.end());
    buildTypeDescriptors(s, s.types.at(type), relationTypes);
}


tag_t nameFieldOf(std::string_view type, std::string_view property) {
    const auto& f = businessTypes().nameFields;
    // Looked up through a pair of views, which NamePairLess compares, so no strings are built.
    // Returns 0 when there is no entry.
    auto it = f.find(std::pair<std::string_view, std::string_view>(type, property));
    return it == f.end() ? 0 : it->second;
}


}  // namespace vl::platform::propdesc
