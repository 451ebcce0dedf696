// Property descriptors, lists of values, property and naming rules, pseudo
// folders, and the loaded classes of rules and lists it registers.
#include "propdesc/property_descriptor.hxx"

#include "aom/aom.hxx"
#include "foundation/error_codes.hxx"
#include "foundation/vl_string.hxx"
#include "pom/display_names.hxx"
#include "pom/entry.hxx"
#include "pom/errors.hxx"
#include "pom/keys.hxx"
#include "pom/loaded.hxx"
#include "pom/objects.hxx"
#include "pom/schema.hxx"
#include "pom/values.hxx"
#include "propdesc/business_types.hxx"
#include "sm/sm.hxx"

#include <cctype>
#include <cstring>

using namespace vl::platform;
using namespace vl::platform::store;
using namespace vl::platform::propdesc;

void PropertyDescriptor::setReadWrite() {
    // Both setters record a type edit before changing the flag; protection() and isModifiable()
    // read m_readOnly from then on.
    noteTypeEdit();
    m_readOnly = false;
}

void PropertyDescriptor::setReadOnly() {
    noteTypeEdit();
    m_readOnly = true;
}

status_t PropertyDescriptor::isDisplayable(bool* displayable) const {
    // A null pointer is accepted: nothing is written and the call still reports OK.
    if (displayable) *displayable = m_displayable;
    return status_t::OK;
}

status_t PropertyDescriptor::presentationName(String& out) const {
    // Goes through displayName(), so a descriptor with an empty display name presents its internal
    // name m_name.
    out = String(displayName());
    return status_t::OK;
}

int PropertyDescriptor::askLOVAttachSpecifier() const {
    // find gives null for the null tag or a list object that is gone, and either case reports 0,
    // no list attached. Otherwise the list's exhaustive logical picks 1 (exhaustive) or 2
    // (suggestive).
    const Object* lov = find(m_lov);
    if (!lov) return 0;
    return getLogical(*lov, "exhaustive") ? 1 : 2;
}

int PropertyDescriptor::askListOfValues(ListOfValues** out) const {
    // The out pointer is cleared before enter, so a failing enter still leaves null behind.
    if (out) *out = nullptr;
    if (int rc = enter("PropertyDescriptor::askListOfValues", m_tag)) return rc;
    // The ListOfValues is allocated only when m_lov names a live object; the caller owns and
    // deletes it, and having no list is still a 0 return.
    if (out && find(m_lov)) *out = new ListOfValues(m_lov);
    return 0;
}

int PropertyDescriptor::askPropertyDescriptor(tag_t descriptor, PropertyDescriptor** out) {
    VL_ENTER("PropertyDescriptor::askPropertyDescriptor", descriptor);
    if (out) *out = nullptr;
    // Descriptors live in the businessTypes() map keyed by descriptor tag; the pointer handed back
    // points into that map, which keeps ownership.
    auto& d = businessTypes().descriptors;
    auto it = d.find(descriptor);
    if (it == d.end()) return fail(ERR_INVALID_TAG, "not a property descriptor");
    if (out) *out = &it->second;
    return 0;
}

int PROPDESC_ask_lov(tag_t descriptor, tag_t* lov) {
    VL_ENTER("PROPDESC_ask_lov", descriptor);
    // Cleared first so that the failure path leaves the null tag.
    if (lov) *lov = 0;
    auto& d = businessTypes().descriptors;
    auto it = d.find(descriptor);
    if (it == d.end()) return fail(ERR_INVALID_TAG, "not a property descriptor");
    // A descriptor whose m_lov names no live object reports the null tag, the same case in which
    // askLOVAttachSpecifier reports 0.
    if (lov) *lov = find(it->second.m_lov) ? it->second.m_lov : 0;
    return 0;
}

// --- lists of values ---

std::string ListOfValues::name() const {
    // A list object that is not found gives the empty name rather than a failure.
    const Object* o = find(tag());
    return o ? getString(*o, "lov_name") : std::string();
}

bool ListOfValues::isExhaustive() const {
    const Object* o = find(tag());
    // A list object that is not found counts as not exhaustive.
    return o && getLogical(*o, "exhaustive");
}

std::vector<std::string> ListOfValues::values() const {
    const Object* o = find(tag());
    if (!o) return {};
    // lov_type reads as PROP_string when unset. For reference types the values are the uids of the
    // objects in lov_tags; a tag naming no live object yields an empty string in its position, so
    // positions stay aligned with lov_displays.
    if (isReference(static_cast<PROP_value_type_e>(getInt(*o, "lov_type", PROP_string)))) {
        std::vector<std::string> out;
        for (tag_t t : getTags(*o, "lov_tags")) out.push_back(find(t) ? find(t)->uid.str() : std::string());
        return out;
    }
    // Lists of non-reference types keep their values as text in lov_values.
    return getStrings(*o, "lov_values");
}

std::vector<std::string> ListOfValues::displayValues() const {
    const Object* o = find(tag());
    if (!o) return {};
    std::vector<std::string> v = values();
    std::vector<std::string> d = getStrings(*o, "lov_displays");
    // Displays pair with values by position; a missing or empty display falls back to the value
    // itself. E.g. values {A,B,C} with displays {"Alpha",""}: index 0 keeps Alpha, index 1 becomes
    // B, index 2 resizes d to 3 and becomes C.
    for (std::size_t i = 0; i < v.size(); ++i)
        if (i >= d.size() || d[i].empty()) {
            if (i >= d.size()) d.resize(i + 1);
            d[i] = v[i];
        }
    // Displays beyond the last value are dropped, so the result has exactly one entry per value.
    d.resize(v.size());
    return d;
}

// Properties of the type whose list of values is this one, other than the
// asking one: they change together.
int ListOfValues::askInterdependents(tag_t type, const char* property, int* count, char*** names) const {
    // Outputs are cleared before enter so that every failure leaves count 0 and null names.
    if (count) *count = 0;
    if (names) *names = nullptr;
    if (int rc = enter("ListOfValues::askInterdependents", tag())) return rc;
    const TypeDef* td = typeDef(type);
    if (!td) return fail(ERR_TYPE_NOT_FOUND);
    std::vector<std::string> out;
    for (tag_t dt : td->properties) {
        const PropertyDescriptor& d = businessTypes().descriptors.at(dt);
        // Keeps every property of the type that shares this list's tag; a null property name
        // excludes none.
        if (d.m_lov == tag() && (!property || d.m_name != property)) out.push_back(d.m_name);
    }
    if (count) *count = static_cast<int>(out.size());
    // The names go back as one SM block of strings.
    if (names) *names = SM_pack_string_range(out);
    return 0;
}

int ListOfValues::askInterdependents(tag_t descriptor, int* count, char*** names) const {
    auto& d = businessTypes().descriptors;
    auto it = d.find(descriptor);
    if (it == d.end()) {
        if (count) *count = 0;
        if (names) *names = nullptr;
        return fail(ERR_INVALID_TAG, "not a property descriptor");
    }
    // Delegates with the descriptor's owning type and its own name, so the descriptor's own
    // property is left out of the answer.
    return askInterdependents(it->second.m_type, it->second.m_name.c_str(), count, names);
}

namespace {

// Wraps need with the ListOfValues class name; every LOV_ask_* call below returns its non-zero
// code unchanged.
int needLov(tag_t lov, Object** out) { return need(lov, "ListOfValues", out); }

}  // namespace

int LOV_find(const char* name, tag_t* lov) {
    VL_ENTER("LOV_find", 0);
    // This call never fails: a null or empty name yields the null tag without a lookup.
    if (lov) *lov = name && *name ? findByKey("ListOfValues", name) : 0;
    return 0;
}

int LOV_ask_name(tag_t lov, char** name) {
    VL_ENTER("LOV_ask_name", lov);
    if (name) *name = nullptr;
    Object* o = nullptr;
    if (int rc = needLov(lov, &o)) return rc;
    // The name is handed back as an SM string copy.
    if (name) *name = SM_string_copy_persistent(getString(*o, "lov_name").c_str());
    return 0;
}

int LOV_ask_type(tag_t lov, PROP_value_type_e* type) {
    VL_ENTER("LOV_ask_type", lov);
    Object* o = nullptr;
    if (int rc = needLov(lov, &o)) return rc;
    // A list without lov_type reads as PROP_string, the same default values() uses.
    if (type) *type = static_cast<PROP_value_type_e>(getInt(*o, "lov_type", PROP_string));
    return 0;
}

int LOV_ask_num_of_values(tag_t lov, int* count) {
    VL_ENTER("LOV_ask_num_of_values", lov);
    if (count) *count = 0;
    Object* o = nullptr;
    if (int rc = needLov(lov, &o)) return rc;
    // Counts through values(), so a reference list counts its lov_tags and any other list its
    // lov_values.
    if (count) *count = static_cast<int>(ListOfValues(lov).values().size());
    return 0;
}

int LOV_ask_values_string(tag_t lov, int* count, char*** values) {
    VL_ENTER("LOV_ask_values_string", lov);
    if (count) *count = 0;
    if (values) *values = nullptr;
    Object* o = nullptr;
    if (int rc = needLov(lov, &o)) return rc;
    // Reference lists come back as uids here, as values() produces them.
    std::vector<std::string> v = ListOfValues(lov).values();
    if (count) *count = static_cast<int>(v.size());
    if (values) *values = SM_pack_string_range(v);
    return 0;
}

int LOV_ask_values_int(tag_t lov, int* count, int** values) {
    VL_ENTER("LOV_ask_values_int", lov);
    if (count) *count = 0;
    if (values) *values = nullptr;
    Object* o = nullptr;
    if (int rc = needLov(lov, &o)) return rc;
    std::vector<std::string> v = getStrings(*o, "lov_values");
    auto* p = static_cast<int*>(SM_alloc_persistent(sizeof(int) * v.size()));
    // Each stored text is converted with atoi; a text atoi cannot read becomes 0.
    for (std::size_t i = 0; i < v.size(); ++i) p[i] = std::atoi(v[i].c_str());
    if (count) *count = static_cast<int>(v.size());
    // The block is always allocated; when the caller passes no pointer for it, it is freed here
    // and only the count is handed back.
    if (values)
        *values = p;
    else
        SM_free(p);
    return 0;
}

int LOV_ask_values_double(tag_t lov, int* count, double** values) {
    VL_ENTER("LOV_ask_values_double", lov);
    if (count) *count = 0;
    if (values) *values = nullptr;
    Object* o = nullptr;
    if (int rc = needLov(lov, &o)) return rc;
    std::vector<std::string> v = getStrings(*o, "lov_values");
    auto* p = static_cast<double*>(SM_alloc_persistent(sizeof(double) * v.size()));
    // Each text is converted with atof; a text atof cannot read becomes 0.0.
    for (std::size_t i = 0; i < v.size(); ++i) p[i] = std::atof(v[i].c_str());
    if (count) *count = static_cast<int>(v.size());
    if (values)
        *values = p;
    else
        SM_free(p);
    return 0;
}

int LOV_ask_values_tag(tag_t lov, int* count, tag_t** values) {
    VL_ENTER("LOV_ask_values_tag", lov);
    if (count) *count = 0;
    if (values) *values = nullptr;
    Object* o = nullptr;
    if (int rc = needLov(lov, &o)) return rc;
    std::vector<tag_t> v = getTags(*o, "lov_tags");
    auto* p = static_cast<tag_t*>(SM_alloc_persistent(sizeof(tag_t) * v.size()));
    // memcpy is skipped for an empty list, where data() may be null.
    if (!v.empty()) std::memcpy(p, v.data(), sizeof(tag_t) * v.size());
    if (count) *count = static_cast<int>(v.size());
    if (values)
        *values = p;
    else
        SM_free(p);
    return 0;
}

int LOV_ask_value_displays(tag_t lov, int* count, char*** displays) {
    VL_ENTER("LOV_ask_value_displays", lov);
    if (count) *count = 0;
    if (displays) *displays = nullptr;
    Object* o = nullptr;
    if (int rc = needLov(lov, &o)) return rc;
    // The display texts are already padded with the values, as displayValues() builds them.
    std::vector<std::string> v = ListOfValues(lov).displayValues();
    if (count) *count = static_cast<int>(v.size());
    if (displays) *displays = SM_pack_string_range(v);
    return 0;
}

int LOV_find_attached_prop(const char* typeName, const char* propertyName, tag_t* lov) {
    // Cleared before VL_ENTER, so *lov holds the null tag on every failure path.
    if (lov) *lov = 0;
    VL_ENTER("LOV_find_attached_prop", 0);
    const TypeDef* td = typeName ? typeNamed(typeName) : nullptr;
    // A null type name fails as a missing type, with an empty name in the message.
    if (!td) return fail(ERR_TYPE_NOT_FOUND, typeName ? typeName : "");
    PropertyDescriptor* d = propertyName ? descriptorOfType(td->tag, propertyName) : nullptr;
    // A null property name, or one the type lacks, fails as no such property and names the type.
    if (!d) return failNoSuchProperty(propertyName ? propertyName : "", td->name);
    // As in PROPDESC_ask_lov, a list tag naming no live object reports the null tag.
    if (lov) *lov = find(d->m_lov) ? d->m_lov : 0;
    return 0;
}

// --- property and naming rules ---

status_t PropRule::find(const char* typeName, const char* propertyName, tag_t* rule) {
    // enter runs before *rule is cleared, so a failing enter leaves *rule untouched.
    if (int rc = enter("PropRule::find")) return status_t(rc);
    if (rule) *rule = 0;
    // A null type or property name is not an error: the call reports OK with the null tag.
    if (!typeName || !propertyName) return status_t::OK;
    auto& rules = businessTypes().propRules;
    // Rules are keyed by the exact (type name, property name) pair; no parent type is searched
    // here.
    auto it = rules.find({typeName, propertyName});
    if (it != rules.end() && rule) *rule = it->second.tag;
    return status_t::OK;
}

namespace {

// A count and one SM block of strings (null for none).
void handStrings(const std::vector<std::string>& v, int* count, char*** out) {
    if (count) *count = static_cast<int>(v.size());
    // An empty vector gives a null block rather than an empty SM block, with count 0.
    if (out) *out = v.empty() ? nullptr : SM_pack_string_range(v);
}

// need checks the rule object against the given class before the attribute's first string is
// copied into SM memory.
int ruleString(tag_t rule, const char* className, const char* attribute, char** out) {
    if (out) *out = nullptr;
    Object* o = nullptr;
    if (int rc = need(rule, className, &o)) return rc;
    if (out) *out = SM_string_copy_persistent(getString(*o, attribute).c_str());
    return 0;
}

int ruleStrings(tag_t rule, const char* className, const char* attribute, int* count, char*** out) {
    if (count) *count = 0;
    if (out) *out = nullptr;
    Object* o = nullptr;
    if (int rc = need(rule, className, &o)) return rc;
    handStrings(getStrings(*o, attribute), count, out);
    return 0;
}

}  // namespace

status_t PropRule::askProperty(char** propertyName) const {
    if (int rc = enter("PropRule::askProperty", tag())) return status_t(rc);
    // enter runs before ruleString, so its failure code is returned before any class check.
    return status_t(ruleString(tag(), "PropRule", "property_name", propertyName));
}

status_t PropRule::askInitialValue(int* count, char*** values) const {
    if (int rc = enter("PropRule::askInitialValue", tag())) return status_t(rc);
    return status_t(ruleStrings(tag(), "PropRule", "initial", count, values));
}

status_t PropRule::askComplexProperty(char** value) const {
    if (int rc = enter("PropRule::askComplexProperty", tag())) return status_t(rc);
    return status_t(ruleString(tag(), "PropRule", "complex", value));
}

status_t NameRule::askPatterns(int* count, char*** patterns) const {
    if (int rc = enter("NameRule::askPatterns", tag())) return status_t(rc);
    return status_t(ruleStrings(tag(), "NameRule", "patterns", count, patterns));
}

namespace {

bool matchPattern(const std::string& pattern, const std::string& value) {
    std::size_t v = 0;
    // The pattern is consumed one character per value character. E.g. pattern a, n, backslash, -,
    // ? against B7-x: a takes B, n takes 7, the backslash makes - literal, ? takes x, and v ends
    // at 4, the value's size.
    for (std::size_t p = 0; p < pattern.size(); ++p, ++v) {
        if (v >= value.size()) return false;
        // Cast to unsigned char because the cctype classifiers have undefined behaviour for
        // negative char values.
        unsigned char c = static_cast<unsigned char>(value[v]);
        char pc = pattern[p];
        // A backslash escapes the next pattern character so that n, a, @, ? or a backslash can be
        // matched literally; a trailing backslash with nothing after it is compared as a plain
        // character.
        if (pc == '\\' && p + 1 < pattern.size()) {
            if (value[v] != pattern[++p]) return false;
        } else if (pc == 'n') {
            if (!std::isdigit(c)) return false;
        } else if (pc == 'a') {
            if (!std::isalpha(c)) return false;
        } else if (pc == '@') {
            if (!std::isalnum(c)) return false;
        } else if (pc == '?') {
        } else if (value[v] != pc) {
            return false;
        }
    }
    // True only when the value has no characters left over; e.g. pattern nn against 123 ends with
    // v at 2 against size 3 and fails. An empty pattern matches only the empty value.
    return v == value.size();
}

}  // namespace

bool NameRule::matches(const std::string& value) const {
    const Object* o = store::find(tag());
    // A rule tag naming no live object, and a rule with no patterns, accept any value; otherwise
    // one matching pattern is enough.
    if (!o) return true;
    std::vector<std::string> patterns = getStrings(*o, "patterns");
    if (patterns.empty()) return true;
    for (const auto& p : patterns)
        if (matchPattern(p, value)) return true;
    return false;
}

status_t NameField::find(const char* typeName, const char* propertyName, tag_t* field) {
    if (int rc = enter("NameField::find")) return status_t(rc);
    if (field) *field = 0;
    if (!typeName || !propertyName) return status_t::OK;
    auto& f = businessTypes().nameFields;
    auto it = f.find({typeName, propertyName});
    // This map holds the NameField tag itself, not a rule definition as propRules does.
    if (it != f.end() && field) *field = it->second;
    return status_t::OK;
}

status_t NameField::askRuleTag(tag_t* rule) const {
    // Cleared before enter, unlike PropRule::find, so a failing enter leaves the null tag.
    if (rule) *rule = 0;
    if (int rc = enter("NameField::askRuleTag", tag())) return status_t(rc);
    Object* o = nullptr;
    if (int rc = need(tag(), "NameField", &o)) return status_t(rc);
    // The rule attribute holds the NameRule tag that doNameField stores.
    if (rule) *rule = getTag(*o, "rule");
    return status_t::OK;
}

namespace vl::platform {

bool NAMING_check(const std::string& typeName, const std::string& propertyName, std::string_view value) {
    BusinessTypes& s = businessTypes();
    // Few properties have naming rules: most writes need no walk of the types.
    bool ruled = false;
    // Only the property half of each (type, property) key is compared, so a rule for the same
    // property name on any other type still triggers the walk below.
    for (auto f = s.nameFields.begin(); !ruled && f != s.nameFields.end(); ++f) ruled = f->first.second == propertyName;
    if (!ruled) return true;
    // Walks from the named type up through its parents until typeDef gives null; the nearest type
    // with a name field decides, and types further up are not consulted.
    for (const TypeDef* t = typeNamed(typeName); t; t = typeDef(t->parent)) {
        tag_t fieldTag = nameFieldOf(t->name, propertyName);
        if (!fieldTag) continue;
        const Object* field = find(fieldTag);
        // A field tag whose object is gone accepts the value rather than going on to a parent
        // type.
        if (!field) return true;
        // The rule tag is wrapped without a check; NameRule::matches accepts any value when that
        // tag names no object.
        return NameRule(getTag(*field, "rule")).matches(std::string(value));
    }
    return true;
}

}  // namespace vl::platform

tag_t PseudoFolder::askPseudoFolder(OstraProperty* property) {
    enter("PseudoFolder::askPseudoFolder");
    // A null property, or one whose object is not found, has no pseudo folder.
    if (!property) return 0;
    const Object* o = find(property->object());
    if (!o) return 0;
    BusinessTypes& s = businessTypes();
    bool declared = false;
    // The declaration may be on the object's own type or any parent; the walk stops at the first
    // type whose (type name, property name) pair is in pseudoFolderProps.
    for (const TypeDef* t = typeDef(o->type); t && !declared; t = typeDef(t->parent))
        declared = s.pseudoFolderProps.count({t->name, property->name()}) > 0;
    if (!declared) return 0;
    auto key = std::make_pair(property->object(), property->name());
    // Folders are cached per (object tag, property name); a cached tag whose object is gone is
    // replaced below by a fresh folder.
    auto it = s.pseudoFolders.find(key);
    if (it != s.pseudoFolders.end() && find(it->second)) return it->second;
    // The new folder records which object's property it stands for, and the cache entry is
    // overwritten with its tag.
    Object& pf = create("PseudoFolder");
    pf.locked = false;
    initValue(pf, "owner_object", std::vector<tag_t>{property->object()});
    initValue(pf, "property_name", std::vector<std::string>{property->name()});
    s.pseudoFolders[key] = pf.tag;
    return pf.tag;
}

namespace {

// Display-name hook: a list shows as its lov_name.
std::string lovName(const Object& o) { return getString(o, "lov_name"); }

// Runs during static initialisation of this translation unit; && stops at the first registration
// that returns false.
[[maybe_unused]] const bool kRegistered =
    registerLoadedClass("ListOfValues", &makeLoaded<ListOfValues>) &&
    registerLoadedClass("PropRule", &makeLoaded<PropRule>) && registerLoadedClass("NameRule", &makeLoaded<NameRule>) &&
    registerLoadedClass("NameField", &makeLoaded<NameField>) && registerDisplayName("ListOfValues", &lovName);

}  // namespace
