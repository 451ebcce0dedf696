/*
 * Resolves tags to their store objects for Tag and POMTag: a validity check, untyped and
 * class-checked access to the loaded object, and reading or assigning one reference attribute of
 * an owner object, each failure returned as the store's code.
 */
#include "tag/tag.hxx"

#include "foundation/error_codes.hxx"
#include "pom/entry.hxx"
#include "pom/errors.hxx"
#include "pom/identity.hxx"
#include "pom/loaded.hxx"
#include "pom/objects.hxx"
#include "pom/values.hxx"
#include "propdesc/business_types.hxx"
#include "tag/pom_tag.hxx"

using namespace vl::platform::store;
using namespace vl::platform::propdesc;

// Inverted sense: 0 when the tag finds an object, 1 when it does not.
int Tag::isValid(unsigned int tag) { return find(tag) ? 0 : 1; }

status_t Tag::object(POMObject** out) const {
    // Nulled first, so every failing return leaves the output null.
    if (out) *out = nullptr;
    if (int rc = enter("Tag::object", m_value)) return status_t(rc);
    POMObject* p = loaded(m_value);
    // The refusal is need()'s, asked only when the object is not there.
    if (!p) return status_t(need(m_value, nullptr));
    if (out) *out = p;
    return status_t::OK;
}

status_t Tag::object(const char* className, void** out) const {
    if (out) *out = nullptr;
    Object* o = nullptr;
    // A null class name is checked as POMObject; need's failure code is returned unchanged.
    if (int rc = need(m_value, className ? className : "POMObject", &o)) return status_t(rc);
    POMObject* p = loaded(m_value);
    if (out) *out = static_cast<void*>(p);
    return status_t::OK;
}

status_t Tag::objectWrongType() { return status_t(fail(vl::platform::ERR_WRONG_CLASS)); }

unsigned int POMTag::tag() const {
    const Object* o = find(m_owner);
    // An owner that cannot be found reads as the null tag 0.
    return o ? getTag(*o, m_attribute) : 0;
}

status_t POMTag::assign(unsigned int value) {
    Object* o = nullptr;
    if (int rc = need(m_owner, &o)) return status_t(rc);
    PropertyDescriptor* d = descriptorOf(*o, m_attribute);
    if (!d) return status_t(failNoSuchProperty(m_attribute, *o));
    // The platform's own reference members may be assigned even where clients
    // may not write the property (the tool of a dataset).
    int i = attr(*o, m_attribute);
    // A nonzero value must itself be obtainable before anything is written; 0 clears the reference
    // as an empty value list.
    if (value)
        if (int rc = need(value, nullptr)) return status_t(rc);
    if (!canWrite(*o)) return status_t(failNoAccess(*o));
    return status_t(setValue(*o, i, value ? std::vector<tag_t>{value} : std::vector<tag_t>{}));
}
