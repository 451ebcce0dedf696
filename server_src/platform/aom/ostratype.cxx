/*
 * Answers questions about the store's types by name or by tag, creates types, and keeps the
 * session's client-server update list. The C-style OSTRATYPE_ calls first clear their outputs,
 * then resolve the type through needType and copy names into the caller's buffer or into SM
 * strings. OstraType and OstraServerEventService read and change one aom::UpdateList taken through
 * extension<>(), so all of them share its changed tags and its suspended, enabled and running
 * flags. UpdateList and ApplicationRules can print their state as text.
 */
#include "aom/ostratype.hxx"

#include "aom/aom_state.hxx"
#include "foundation/error_codes.hxx"
#include "foundation/quoted.hxx"
#include "pom/entry.hxx"
#include "pom/errors.hxx"
#include "pom/objects.hxx"
#include "pom/schema.hxx"
#include "pom/store.hxx"
#include "propdesc/business_types.hxx"
#include "sm/sm.hxx"

#include <cstring>

using namespace vl::platform;
using namespace vl::platform::store;
using namespace vl::platform::propdesc;

namespace {

// need returns its own code for a tag that names no object; typeDef then tells a type object from
// any other object. *out is set only on success.
int needType(tag_t type, const TypeDef** out) {
    if (int rc = need(type, nullptr)) return rc;
    const TypeDef* td = typeDef(type);
    if (!td) return fail(ERR_TYPE_NOT_FOUND, "not a type");
    *out = td;
    return 0;
}

// Copies at most OSTRATYPE_name_size_c bytes and then the terminator, so the buffer must hold
// OSTRATYPE_name_size_c + 1 bytes, as the ask_name and ask_class_name parameters declare. A longer
// name is cut at that count.
void copyName(const std::string& name, char* buffer) {
    std::size_t n = std::min<std::size_t>(name.size(), OSTRATYPE_name_size_c);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
}

}  // namespace

// A null typeName counts as unknown. A non-empty className also requires the type's class to pass
// isA for it; a null or empty className matches any class.
int OSTRATYPE_find_type(const char* typeName, const char* className, tag_t* type) {
    VL_ENTER("OSTRATYPE_find_type", 0);
    if (type) *type = 0;
    const TypeDef* td = typeName ? typeNamed(typeName) : nullptr;
    if (!td || (className && *className && !td->cls->isA(className)))
        // Quoted, so that an empty name still shows.
        return fail(ERR_TYPE_NOT_FOUND, quoted(typeName ? typeName : "") + " of class " + (className ? className : ""));
    if (type) *type = td->tag;
    return 0;
}

// The same name lookup without the class test; it fails with the quoted name.
int OSTRATYPE_ask_type(const char* typeName, tag_t* type) {
    VL_ENTER("OSTRATYPE_ask_type", 0);
    if (type) *type = 0;
    const TypeDef* td = typeName ? typeNamed(typeName) : nullptr;
    if (!td) return fail(ERR_TYPE_NOT_FOUND, quoted(typeName ? typeName : ""));
    if (type) *type = td->tag;
    return 0;
}

// Never fails: an unknown or null name answers 0 with a null tag. Callers must test the tag, not
// the return code.
int OSTRATYPE_ask_type_in_cache(const char* typeName, tag_t* type) {
    VL_ENTER("OSTRATYPE_ask_type_in_cache", 0);
    const TypeDef* td = typeName ? typeNamed(typeName) : nullptr;
    if (type) *type = td ? td->tag : 0;
    return 0;
}

// An object whose type tag is 0 is refused, not answered with a null type.
int OSTRATYPE_ask_object_type(tag_t object, tag_t* type) {
    VL_ENTER("OSTRATYPE_ask_object_type", object);
    if (type) *type = 0;
    Object* o = nullptr;
    if (int rc = need(object, &o)) return rc;
    if (!o->type) return fail(ERR_TYPE_NOT_FOUND, "object has no type");
    if (type) *type = o->type;
    return 0;
}

// The name is emptied first, so a failed call leaves "".
int OSTRATYPE_ask_name(tag_t type, char name[OSTRATYPE_name_size_c + 1]) {
    VL_ENTER("OSTRATYPE_ask_name", type);
    if (name) name[0] = '\0';
    const TypeDef* td = nullptr;
    if (int rc = needType(type, &td)) return rc;
    if (name) copyName(td->name, name);
    return 0;
}

// On success the name is a persistent SM copy; on failure *name stays null.
int OSTRATYPE_ask_name2(tag_t type, char** name) {
    VL_ENTER("OSTRATYPE_ask_name2", type);
    if (name) *name = nullptr;
    const TypeDef* td = nullptr;
    if (int rc = needType(type, &td)) return rc;
    if (name) *name = SM_string_copy_persistent(td->name.c_str());
    return 0;
}

// The parent is the TypeDef's stored parent tag; OSTRATYPE_create stores 0 there for a type whose
// class has no parent class.
int OSTRATYPE_ask_parent_type(tag_t type, tag_t* parent) {
    VL_ENTER("OSTRATYPE_ask_parent_type", type);
    if (parent) *parent = 0;
    const TypeDef* td = nullptr;
    if (int rc = needType(type, &td)) return rc;
    if (parent) *parent = td->parent;
    return 0;
}

int OSTRATYPE_ask_class_name(tag_t type, char className[OSTRATYPE_name_size_c + 1]) {
    VL_ENTER("OSTRATYPE_ask_class_name", type);
    if (className) className[0] = '\0';
    const TypeDef* td = nullptr;
    if (int rc = needType(type, &td)) return rc;
    if (className) copyName(td->cls->name, className);
    return 0;
}

int OSTRATYPE_ask_display_name(tag_t type, char** displayName) {
    VL_ENTER("OSTRATYPE_ask_display_name", type);
    if (displayName) *displayName = nullptr;
    const TypeDef* td = nullptr;
    if (int rc = needType(type, &td)) return rc;
    if (displayName) *displayName = SM_string_copy_persistent(td->displayName.c_str());
    return 0;
}

// The parent type is the type of the class's parent class, or 0 for a root class. A null typeName
// is passed on as "". Descriptors are built only after makeType succeeds.
int OSTRATYPE_create(const char* typeName, const char* className, tag_t* type) {
    VL_ENTER("OSTRATYPE_create", 0);
    if (type) *type = 0;
    const ClassDef* cls = className ? classNamed(className) : nullptr;
    if (!cls) return fail(ERR_NOT_FOUND, std::string("no class ") + (className ? className : ""));
    tag_t parent = cls->parent ? typeOfClass(cls->parent) : 0;
    tag_t t = 0;
    if (int rc = makeType(typeName ? typeName : "", cls, parent, "", &t)) return rc;
    buildDescriptorsOf(t);
    if (type) *type = t;
    return 0;
}

// A null propertyName is treated as not found and reported as a missing property named "" on the
// type.
int OSTRATYPE_ask_property_by_name(tag_t type, const char* propertyName, tag_t* descriptor) {
    VL_ENTER("OSTRATYPE_ask_property_by_name", type);
    if (descriptor) *descriptor = 0;
    const TypeDef* td = nullptr;
    if (int rc = needType(type, &td)) return rc;
    auto it = propertyName ? td->propertyByName.find(propertyName) : td->propertyByName.end();
    if (it == td->propertyByName.end())
        return failNoSuchProperty(propertyName ? propertyName : "", td->name);
    if (descriptor) *descriptor = it->second;
    return 0;
}

// *count and the SM array come from the same properties vector, so they agree, and the tags keep
// the type's own order.
int OSTRATYPE_list_properties(tag_t type, int* count, tag_t** descriptors) {
    VL_ENTER("OSTRATYPE_list_properties", type);
    if (count) *count = 0;
    if (descriptors) *descriptors = nullptr;
    const TypeDef* td = nullptr;
    if (int rc = needType(type, &td)) return rc;
    if (count) *count = static_cast<int>(td->properties.size());
    if (descriptors) {
        auto* p = static_cast<tag_t*>(SM_alloc_persistent(sizeof(tag_t) * td->properties.size()));
        for (std::size_t i = 0; i < td->properties.size(); ++i) p[i] = td->properties[i];
        *descriptors = p;
    }
    return 0;
}

// isType stays false when the call fails and when typeName is null.
int OSTRATYPE_is_type_of(tag_t type, const char* typeName, bool* isType) {
    VL_ENTER("OSTRATYPE_is_type_of", type);
    if (isType) *isType = false;
    const TypeDef* td = nullptr;
    if (int rc = needType(type, &td)) return rc;
    if (isType) *isType = typeName && typeIsA(type, typeName);
    return 0;
}

namespace vl::platform {
// Does no entry bookkeeping and never fails: a tag that is no type gives an empty string.
std::string OSTRATYPE_name_of(tag_t type) {
    const TypeDef* td = typeDef(type);
    return td ? td->name : std::string();
}
}  // namespace vl::platform

// Each call replaces m_described, which destroys the collection handed out by the previous call.
// The entries point into businessTypes().descriptors; at() throws std::out_of_range for a property
// tag that has no descriptor there.
status_t OstraType::describe(OrderedCollection<PropertyDescriptor>** collection) const {
    if (collection) *collection = nullptr;
    if (int rc = enter("OstraType::describe", m_type)) return status_t(rc);
    const TypeDef* td = nullptr;
    if (int rc = needType(m_type, &td)) return status_t(rc);
    std::vector<PropertyDescriptor*> descriptors;
    descriptors.reserve(td->properties.size());
    for (tag_t d : td->properties) descriptors.push_back(&businessTypes().descriptors.at(d));
    m_described = std::make_unique<VectorCollection<PropertyDescriptor>>(std::move(descriptors));
    if (collection) *collection = m_described.get();
    return status_t::OK;
}

// True only when this call turned suspension on. A call made while already suspended returns false
// and changes nothing.
bool OstraType::suspendClientServerUpdateList(const char*, int) {
    enter("OstraType::suspendClientServerUpdateList");
    aom::UpdateList& s = extension<aom::UpdateList>();
    if (s.suspended) return false;
    s.suspended = true;
    return true;
}

// Always clears suspension and reports whether it had been set.
bool OstraType::resumeClientServerUpdateList(const char*, int) {
    enter("OstraType::resumeClientServerUpdateList");
    aom::UpdateList& s = extension<aom::UpdateList>();
    bool was = s.suspended;
    s.suspended = false;
    return was;
}

void OstraType::enableClientServerUpdateList(int enable, const char*, int) {
    enter("OstraType::enableClientServerUpdateList");
    extension<aom::UpdateList>().enabled = enable != 0;
}

bool OstraType::isClientServerUpdateListSuspended() { return extension<aom::UpdateList>().suspended; }
bool OstraType::isClientServerUpdateListEnabled() { return extension<aom::UpdateList>().enabled; }

// Records only while enabled. Suspension is not checked here, so an enabled but suspended list
// still records. Duplicates are kept: a tag added twice appears twice.
void OstraType::addToChangedTagList(tag_t tag, const char*) {
    enter("OstraType::addToChangedTagList", tag);
    aom::UpdateList& s = extension<aom::UpdateList>();
    if (!s.enabled) return;
    s.changedTags.push_back(tag);
}

// Returns a copy; only clearChangedTagList empties the list.
std::vector<tag_t> OstraType::changedTagList() { return extension<aom::UpdateList>().changedTags; }
void OstraType::clearChangedTagList() { extension<aom::UpdateList>().changedTags.clear(); }

// Same result as OSTRATYPE_is_type_of: result stays false on failure or with a null typeName.
status_t OstraTypeP::isTypeOf(tag_t type, const char* typeName, bool& result) {
    result = false;
    if (int rc = enter("OstraTypeP::isTypeOf", type)) return status_t(rc);
    const TypeDef* td = nullptr;
    if (int rc = needType(type, &td)) return status_t(rc);
    result = typeName && typeIsA(type, typeName);
    return status_t::OK;
}

// Only clears the flag that isRunning reads.
void OstraServerEventService::shutdown() {
    enter("OstraServerEventService::shutdown");
    extension<aom::UpdateList>().eventServiceRunning = false;
}

bool OstraServerEventService::isRunning() { return extension<aom::UpdateList>().eventServiceRunning; }

namespace vl::platform::aom {

// Tags 5 and 9, suspended, enabled, not running gives "changed 5 9\nflags 110\n". Each bool prints
// as 0 or 1.
std::string UpdateList::dump() const {
    std::string out = "changed";
    for (tag_t t : changedTags) out += ' ' + std::to_string(t);
    return out + "\nflags " + std::to_string(suspended) + std::to_string(enabled) + std::to_string(eventServiceRunning) +
           "\n";
}

// One line per deep-copy rule, with its copy flag printed as a number, then one line per file-form
// type tag.
std::string ApplicationRules::dump() const {
    std::string out;
    for (const DeepCopyRule& r : deepCopyRules)
        out += "deep copy " + r.revisionType + " " + r.action + " " + r.relationType + " " + std::to_string(r.copy) + "\n";
    for (tag_t t : fileFormTypes) out += "file form " + std::to_string(t) + "\n";
    return out;
}

}  // namespace vl::platform::aom
