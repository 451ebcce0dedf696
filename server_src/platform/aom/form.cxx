/*
 * Creates forms of a Form-derived type and answers questions about form types, given either a form
 * or a type object. createForm checks the type and the name and description lengths, creates the
 * object, sets its name and description, then fills the type's stored properties from their
 * initial values; FORM_create adds argument and login checks in front of it. The query calls
 * resolve their argument through formTypeOf and consult the fileFormTypes set of the
 * ApplicationRules extension, which fixture "fileform" lines fill, to tell file-held form types
 * from the rest. Each array they hand back is allocated with SM_alloc_persistent and is the
 * caller's to free.
 */
#include "aom/form.hxx"

#include "aom/aom_state.hxx"
#include "foundation/error_codes.hxx"
#include "pom/entry.hxx"
#include "pom/errors.hxx"
#include "pom/objects.hxx"
#include "pom/schema.hxx"
#include "pom/slot.hxx"
#include "pom/store.hxx"
#include "pom/values.hxx"
#include "propdesc/business_types.hxx"
#include "sm/sm.hxx"

#include <cstring>

using namespace vl::platform;
using namespace vl::platform::store;
using namespace vl::platform::propdesc;

namespace vl::platform::aom {

int createForm(const std::string& formType, const std::string& name, const std::string& description,
               tag_t* form) {
    // Zeroed first, so every refusal leaves the output at 0.
    if (form) *form = 0;
    const TypeDef* t = typeNamed(formType);
    // An unknown name and a non-form type both give ERR_NOT_A_FORM_TYPE with the quoted name.
    if (!t || !t->cls->isA("Form")) return failAbout(ERR_NOT_A_FORM_TYPE, "\"" + formType + "\"");
    // Both lengths are checked before creation, so a refused name or description makes no object.
    if (int rc = checkMaxLength(descriptorOfType(t->tag, "object_name"), name)) return rc;
    if (int rc = checkMaxLength(descriptorOfType(t->tag, "object_desc"), description)) return rc;
    Object& f = create(t->cls, t->tag);
    initValue(f, "object_name", std::vector<std::string>{name});
    if (!description.empty()) initValue(f, "object_desc", std::vector<std::string>{description});
    // Initial values of the form type's fields.
    for (tag_t dt : t->properties) {
        const PropertyDescriptor& d = businessTypes().descriptors.at(dt);
        // Skips runtime properties, properties without an initial value, and object_name, which
        // was just set from the argument.
        if (d.m_propertyType != PROP_attribute || d.m_initial.empty() || d.m_name == "object_name") continue;
        Value v;
        // A single-valued property takes only the first initial text.
        std::vector<std::string> init = d.m_arraySize == 1 ? std::vector<std::string>{d.m_initial[0]} : d.m_initial;
        // An initial value that fails to parse is skipped, leaving that field unset rather than
        // refusing the form.
        if (parseTexts(d, init, &v) == 0) initValue(f, d.m_name, std::move(v));
    }
    if (form) *form = f.tag;
    return 0;
}

}  // namespace vl::platform::aom

int FORM_create(const char* name, const char* description, const char* formType, tag_t* form) {
    VL_ENTER("FORM_create", 0);
    if (form) *form = 0;
    // A null description becomes empty; a null form type becomes "", which createForm refuses as
    // not a form type.
    if (!name || !*name) return fail(ERR_BAD_ARGUMENT, "a form needs a name");
    if (!S().identity.loggedIn) return fail(ERR_NOT_LOGGED_IN);
    return aom::createForm(formType ? formType : "", name, description ? description : "", form);
}

static int formTypeOf(tag_t formOrType, const TypeDef** out) {
    Object* o = nullptr;
    if (int rc = need(formOrType, &o)) return rc;
    // A type object resolves to its own TypeDef, any other object to its type's, so a form and its
    // type give the same answer.
    const TypeDef* t = o->cls->isA("OstraType") ? typeDef(o->tag) : typeDef(o->type);
    if (!t || !t->cls->isA("Form")) return failAbout(ERR_NOT_A_FORM_TYPE, labelOf(*o));
    *out = t;
    return 0;
}

int FORM___is_pomstore_form(tag_t formOrType, bool* isPomStore) {
    VL_ENTER("FORM___is_pomstore_form", formOrType);
    if (isPomStore) *isPomStore = false;
    const TypeDef* t = nullptr;
    if (int rc = formTypeOf(formOrType, &t)) return rc;
    // Every form type not listed by a fileform line reports true.
    if (isPomStore) *isPomStore = extension<aom::ApplicationRules>().fileFormTypes.count(t->tag) == 0;
    return 0;
}

int FORM_ask_property_descriptors(tag_t formOrType, int* count, tag_t** descriptors) {
    VL_ENTER("FORM_ask_property_descriptors", formOrType);
    if (count) *count = 0;
    if (descriptors) *descriptors = nullptr;
    const TypeDef* t = nullptr;
    if (int rc = formTypeOf(formOrType, &t)) return rc;
    std::vector<tag_t> own;
    for (tag_t dt : t->properties) {
        const PropertyDescriptor& d = businessTypes().descriptors.at(dt);
        if (d.m_propertyType != PROP_attribute) continue;
        // Keeps stored properties declared by any class deriving from Form except Form itself, so
        // inherited fields of intermediate form classes count but Form's own, such as object_name,
        // do not.
        const std::string& decl = t->cls->attrs[d.m_attr].declaringClass;
        const ClassDef* dc = classNamed(decl);
        if (dc && dc->isA("Form") && dc->name != "Form") own.push_back(dt);
    }
    if (count) *count = static_cast<int>(own.size());
    if (descriptors) {
        auto* p = static_cast<tag_t*>(SM_alloc_persistent(sizeof(tag_t) * own.size()));
        if (!own.empty()) std::memcpy(p, own.data(), sizeof(tag_t) * own.size());
        *descriptors = p;
    }
    return 0;
}

int FORM__ask_ostrafile_values(tag_t formOrType, FORM_field_s** fields) {
    VL_ENTER("FORM__ask_ostrafile_values", formOrType);
    if (fields) *fields = nullptr;
    const TypeDef* t = nullptr;
    if (int rc = formTypeOf(formOrType, &t)) return rc;
    // A file-held form type lists its class's own fields; any other type only
    // the terminator.
    std::vector<const AttrDef*> own;
    // Unlike the descriptors above, only attributes declared by the type's own class are listed.
    if (extension<aom::ApplicationRules>().fileFormTypes.count(t->tag))
        for (const AttrDef& attr : t->cls->attrs)
            if (attr.declaringClass == t->cls->name) own.push_back(&attr);
    if (fields) {
        // One extra zeroed entry ends the array, so a type that is not file-held gets only the
        // terminator.
        auto* f = static_cast<FORM_field_s*>(SM_alloc_persistent(sizeof(FORM_field_s) * (own.size() + 1)));
        std::memset(f, 0, sizeof(FORM_field_s) * (own.size() + 1));
        for (std::size_t i = 0; i < own.size(); ++i) {
            // Copying one byte short of the field into zeroed memory always leaves a terminator;
            // doFileForm refuses names over 27 characters when the type is listed.
            std::strncpy(f[i].name, own[i]->name.c_str(), sizeof f[i].name - 1);
            f[i].valid = 1;
            f[i].value_type = own[i]->type;
        }
        *fields = f;
    }
    return 0;
}

// Frees the array returned by FORM__ask_ostrafile_values.
void FORM_free_values(FORM_field_s* fields) { SM_free(fields); }
