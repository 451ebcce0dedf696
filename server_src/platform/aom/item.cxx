/*
 * Makes, copies and queries items and their revisions, checks item and revision ids, and backs the
 * holder classes' calls. Type facts such as the revision type and master form types are read along
 * the type's parent chain by inherited. Master forms hang on their owners through
 * OSTRA_master_form relations. These are made by GRM_make_relation, which calls back
 * ITEM_check_master_form to keep one form per owner and one owner per form. Calls that make
 * several objects record them in a made list; on a refusal destroyMade removes them in reverse, so
 * nothing half-built stays. Item ids are also checked on every write through a text check
 * registered at static initialisation.
 */
#include "aom/item.hxx"

#include "aom/aom_state.hxx"
#include "aom/form.hxx"
#include "aom/grm.hxx"
#include "filetickets/file_tickets.hxx"
#include "foundation/blank_characters.hxx"
#include "foundation/control_characters.hxx"
#include "foundation/error_codes.hxx"
#include "foundation/error_store.hxx"
#include "pom/entry.hxx"
#include "pom/errors.hxx"
#include "pom/guards.hxx"
#include "pom/identity.hxx"
#include "pom/keys.hxx"
#include "pom/objects.hxx"
#include "pom/saves.hxx"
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

namespace {

// Null, or a type whose class is not an Item, gives null, so callers need only one test.
const TypeDef* itemType(const TypeDef* t) { return t && t->cls->isA("Item") ? t : nullptr; }
const TypeDef* itemType(const std::string& name) { return itemType(typeNamed(name)); }

// The first non-empty field of the type or its ancestors.
const std::string& inherited(const TypeDef* t, std::string TypeDef::*field) {
    // A function-local static so that a reference can be returned when nothing is found.
    static const std::string none;
    // Walks up through parent until typeDef gives null. Example: a Widget type with an empty
    // revisionType under Item with "ItemRevision" returns Item's "ItemRevision".
    for (; t; t = typeDef(t->parent))
        if (!(t->*field).empty()) return t->*field;
    return none;
}

// What makes an id unusable whatever its type, or null.
const char* unusable(std::string_view id) {
    // The checks run in order. An empty or all-blank id "is blank". A control character anywhere
    // is refused next. Only then are outer blanks caught: " A1" trims to "A1", size 2 against 3.
    const std::string_view inner = vl::platform::trimBlanks(id);
    if (inner.empty()) return "is blank";
    if (vl::platform::firstControlCharacter(id) >= 0) return "holds a control character";
    if (inner.size() != id.size()) return "begins or ends with a blank";
    return nullptr;
}

// Every write of an item id, whatever call makes it (a revision id is the
// platform's own to write). An empty id is the required check's to refuse,
// when the item is saved.
int checkWrittenId(const Object&, const PropertyDescriptor& d, std::string_view id) {
    // The descriptor supplies the type and property to check against, so a subtype's own length
    // and naming rules apply.
    return id.empty() ? 0 : ITEM_check_id(d.m_type, d.m_name.c_str(), id);
}
// The registration runs at static initialisation; the flag itself is never read.
[[maybe_unused]] const bool kItemIdChecked = registerTextCheck("Item", "item_id", &checkWrittenId);

int checkLength(tag_t type, const char* property, std::string_view value) {
    return checkMaxLength(descriptorOfType(type, property), value);
}

// The other end of the first master-form relation with the object at the
// given end, or 0.
tag_t masterFormEnd(tag_t object, bool asPrimary) {
    // With no OSTRA_master_form type defined, nothing has a master form.
    const TypeDef* mf = typeNamed("OSTRA_master_form");
    if (!mf) return 0;
    const std::vector<tag_t> ends =
        asPrimary ? relatedSecondaries(object, mf->tag) : relatedPrimaries(object, mf->tag);
    // Only the first relation counts; ITEM_check_master_form keeps there from being more than one.
    return ends.empty() ? 0 : ends.front();
}
tag_t masterFormOf(tag_t owner) { return masterFormEnd(owner, true); }
tag_t ownerOfMasterForm(tag_t form) { return masterFormEnd(form, false); }

// The master-form type of an item or revision, as its item's type names it;
// empty for an object that takes none.
const std::string& masterFormTypeOf(const Object& owner) {
    static const std::string none;
    // An item takes its own type's master form type. A revision takes its item type's revision
    // master form type, and gets none when its item is not live.
    if (owner.cls->isA("Item")) return inherited(typeDef(owner.type), &TypeDef::masterFormType);
    if (owner.cls->isA("ItemRevision"))
        if (const Object* item = find(getTag(owner, "items_tag")))
            return inherited(typeDef(item->type), &TypeDef::revMasterFormType);
    return none;
}

// Whether the form is of the type the owner takes as its master form: 0, or
// ERR_WRONG_REFERENCE_CLASS naming the object that is not and its class (a
// form by its form type, which is what the rule asks).
int checkMasterFormType(const Object& owner, const Object& form) {
    // A form is described by its form type's name, anything else by its class name.
    const auto kind = [](const Object& x) {
        const TypeDef* t = x.cls->isA("Form") ? typeDef(x.type) : nullptr;
        return withArticle(t ? t->name : x.cls->name);
    };
    const std::string& type = masterFormTypeOf(owner);
    if (type.empty())
        return fail(ERR_WRONG_REFERENCE_CLASS, labelOf(owner) + ", " + kind(owner) + ", takes no master form");
    const TypeDef* ft = typeDef(form.type);
    // The form must be of class Form and of exactly the named type; a subtype of it does not
    // match.
    if (!form.cls->isA("Form") || !ft || ft->name != type)
        return fail(ERR_WRONG_REFERENCE_CLASS, labelOf(owner) + " takes " + withArticle(type) +
                                                   " as its master form, not " + labelOf(form) + ", " + kind(form));
    return 0;
}

// Relates a master form to its owner, by the rule every master form meets,
// and saves and releases the form.
int attachForm(tag_t owner, tag_t form, std::vector<tag_t>& made) {
    const TypeDef* mf = typeNamed("OSTRA_master_form");
    if (!mf) return fail(ERR_TYPE_NOT_FOUND, "OSTRA_master_form");
    tag_t relation = 0;
    // GRM_make_relation applies ITEM_check_master_form outside loading, so a wrong type or an
    // already-held form is refused here.
    if (int rc = GRM_make_relation(owner, form, mf->tag, 0, &relation)) return rc;
    // Recorded before the saves, so a failed save still lets the caller's destroyMade remove the
    // relation.
    made.push_back(relation);
    Object& r = *find(relation);
    if (int rc = save(r)) return rc;
    unlock(r);
    Object* f = find(form);
    // The form is saved after the relation, and released only if its save succeeds.
    if (int rc = save(*f)) return rc;
    unlock(*f);
    return 0;
}

// Takes back what a refused call made, the last made first.
int destroyMade(const std::vector<tag_t>& made, int rc) {
    // Reverse order removes relations before the objects they join. Entries that find no longer
    // resolves are skipped, including a 0 for a form that was never made.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (Object* x = find(*it)) destroy(*x);
    return rc;
}

// A deep copy makes only what a client may make itself: a dataset, a form or
// a folder. A copy of anything else (a user, a type, a relation, a file
// record...) would be a blank object of a class no call makes, which nobody
// could delete.
int checkCopyable(const Object& secondary) {
    // isA also admits any subclass of the three classes.
    for (const char* cls : {"Dataset", "Form", "Folder"})
        if (secondary.cls->isA(cls)) return 0;
    return fail(ERR_WRONG_CLASS, labelOf(secondary) + " cannot be copied: " + withArticle(secondary.cls->name) +
                                     " is not a dataset, a form or a folder");
}

// The refusal of a deep copy's secondary, restated under its code so that it
// names the secondary: "Spec (QX...) cannot be copied: a required property
// has no value (spec_code)".
int failCopy(const Object& secondary, int rc) {
    int n = 0;
    const int* codes = nullptr;
    const char* const* texts = nullptr;
    // Reads the error store to find the detail text recorded for this failure.
    ERROR_store_ask(&n, nullptr, &codes, &texts);
    std::string why = ERROR_code_text(rc);
    // The detail is appended only when the last stored error carries this same code and its text
    // says more than the code's own text.
    if (n > 0 && codes[n - 1] == rc && texts[n - 1] && why != texts[n - 1])
        why += std::string(" (") + texts[n - 1] + ")";
    // The stored error is dropped before fail records the restated one, so the refusal is not
    // reported twice.
    ERROR_store_forget_last_error(rc);
    return fail(rc, labelOf(secondary) + " cannot be copied: " + why);
}

// A copy of a form's own field values into another form of the same type.
void copyFields(const Object& from, Object& to) {
    for (std::size_t i = 0; i < from.cls->attrs.size(); ++i) {
        const AttrDef& a = from.cls->attrs[i];
        // Name and description are skipped because createForm has already set them for the new
        // form.
        if (a.system || a.name == "object_name" || a.name == "object_desc") continue;
        // values is indexed by the source class's position, so a field is copied only when it sits
        // at the same index in the target class.
        if (to.cls->attr(a.name) != static_cast<int>(i)) continue;
        initValue(to, a.name, from.values[i]);  // shared, not rebuilt through a Value
    }
}

// A copied dataset holds copies of the source's files (new records of the
// same names and references, on the same volume), so that deleting either
// dataset leaves the other its files; an entry that is no file is shared.
// `made` gets the new files.
int copyDatasetFiles(tag_t source, tag_t copy, std::vector<tag_t>& made) {
    std::vector<std::string> names = getStrings(*find(source), "ref_names");
    std::vector<tag_t> refs = getTags(*find(source), "ref_list");
    // Pads or truncates the names so each ref has a name at the same index.
    names.resize(refs.size());
    for (tag_t& ref : refs) {
        const Object* f = find(ref);
        // Entries that are not live OstraFile records are kept as they are, so both datasets share
        // them.
        if (!f || !f->cls->isA("OstraFile")) continue;
        tag_t file = 0;
        // A failed file copy returns at once; files already copied are in made for the caller to
        // destroy.
        if (int rc = FILE_copy(ref, &file)) return rc;
        made.push_back(file);
        ref = file;
    }
    initValue(*find(copy), "ref_names", std::move(names));
    return initValue(*find(copy), "ref_list", std::move(refs));
}

int setProp(tag_t tag, const char* name, Slot v) {
    Object* o = nullptr;
    if (int rc = need(tag, &o)) return rc;
    PropertyDescriptor* d = descriptorOf(*o, name);
    // A property that the object's type does not describe is refused by name.
    if (!d) return failNoSuchProperty(name, *o);
    return writeProperty(*o, *d, std::move(v), true);
}

int askString(tag_t tag, const char* cls, const char* attribute, char** out) {
    if (out) *out = nullptr;
    Object* o = nullptr;
    if (int rc = need(tag, cls, &o)) return rc;
    // The string is copied into SM memory that the caller owns.
    if (out) *out = SM_string_copy_persistent(getString(*o, attribute).c_str());
    return 0;
}

// Makes an item and its first revision; forms given or made per the type.
int makeItem(const std::string& itemIdIn, const std::string& nameIn, const std::string& typeIn,
             const std::string& revId, tag_t itemForm, tag_t revForm, tag_t* itemOut, tag_t* revOut,
             const Object* copyOf) {
    if (!S().identity.loggedIn) return fail(ERR_NOT_LOGGED_IN);
    // An empty type name means the base Item type.
    std::string typeName = typeIn.empty() ? "Item" : typeIn;
    const TypeDef* named = typeNamed(typeName);
    if (!named) return fail(ERR_TYPE_NOT_FOUND, typeName);
    const TypeDef* it = itemType(named);
    if (!it) return fail(ERR_NOT_AN_ITEM_TYPE, typeName);
    // The revision type is the first one named along the item type's parent chain, and it must be
    // of class ItemRevision.
    const TypeDef* rt = typeNamed(inherited(it, &TypeDef::revisionType));
    if (!rt || !rt->cls->isA("ItemRevision")) return fail(ERR_NOT_AN_ITEM_TYPE, typeName + " has no revision type");
    if (itemIdIn.empty()) return fail(ERR_BAD_ARGUMENT, "an item needs an item id");
    if (revId.empty()) return fail(ERR_BAD_ARGUMENT, "a revision needs a revision id");
    // Both ids are checked against their own types' rules before anything is made.
    if (int rc = ITEM_check_id(it->tag, "item_id", itemIdIn)) return rc;
    if (int rc = ITEM_check_id(rt->tag, "item_revision_id", revId)) return rc;
    // A taken item id is refused here, before any object holds it.
    if (keyInUse("Item", itemIdIn)) return fail(ERR_DUPLICATE, "item id \"" + itemIdIn + "\" is taken");
    // The name defaults to the item id, and its length is checked against the item type's limit.
    std::string name = nameIn.empty() ? itemIdIn : nameIn;
    if (int rc = checkLength(it->tag, "object_name", name)) return rc;
    // Given forms need only be live Forms here; their type and whether another owner already holds
    // them are checked when attachForm relates them.
    for (tag_t f : {itemForm, revForm})
        if (f)
            if (int rc = need(f, "Form", nullptr)) return rc;

    Object& item = create(it->cls, it->tag);
    initValue(item, "item_id", Slot::text(itemIdIn));
    initValue(item, "object_name", Slot::text(name));
    Object& rev = create(rt->cls, rt->tag);
    initValue(rev, "item_revision_id", Slot::text(revId));
    initValue(rev, "object_name", Slot::text(name));
    if (copyOf) {
        // Copies revision attributes from copyOf by index, so only attributes at the same position
        // in the new revision's class are copied. System, back-reference and key attributes, the
        // name and the revision id are not copied.
        for (std::size_t i = 0; i < copyOf->cls->attrs.size(); ++i) {
            const AttrDef& a = copyOf->cls->attrs[i];
            if (a.system || a.backRef || a.key || a.name == "object_name" || a.name == "item_revision_id") continue;
            if (rev.cls->attr(a.name) == static_cast<int>(i)) initValue(rev, a.name, copyOf->values[i].value());
        }
    }
    tag_t itemTag = item.tag, revTag = rev.tag;
    // The revision points to its item and the item lists the revision, so each can be reached from
    // the other.
    initValue(rev, "items_tag", Slot::one<tag_t>(itemTag));
    initValue(*find(itemTag), "revision_list", Slot::one<tag_t>(revTag));
    // A form that cannot be attached refuses the whole item: nothing made
    // here stays, holding the id and listed nowhere.
    std::vector<tag_t> made{itemTag, revTag};
    // The item's form is attached first, then the revision's. A refusal destroys the relations
    // made so far, the revision and the item; the forms passed in are not destroyed here.
    for (const auto& [owner, form] : {std::pair{itemTag, itemForm}, std::pair{revTag, revForm}})
        if (form)
            if (int rc = attachForm(owner, form, made)) return destroyMade(made, rc);
    if (itemOut) *itemOut = itemTag;
    if (revOut) *revOut = revTag;
    return 0;
}

}  // namespace

// Three rules in order: the form's type is the owner's master form type, the owner has no master
// form yet, and the form is no other owner's.
int vl::platform::ITEM_check_master_form(tag_t owner, tag_t form) {
    Object* o = nullptr;
    Object* f = nullptr;
    if (int rc = need(owner, &o)) return rc;
    if (int rc = need(form, &f)) return rc;
    if (int rc = checkMasterFormType(*o, *f)) return rc;
    if (const Object* held = find(masterFormOf(owner)))
        return fail(ERR_DUPLICATE, labelOf(*o) + " has a master form already: " + labelOf(*held));
    // A form is one object's: held by two, it would go with the deletion of
    // either, and each deletion would be refused for the other's relation.
    if (const Object* other = find(ownerOfMasterForm(form)))
        return fail(ERR_DUPLICATE, labelOf(*f) + " is the master form of " + labelOf(*other) + " already");
    return 0;
}

int ITEM_check_id(tag_t type, const char* property, std::string_view id) {
    // Example: property "item_id" and id "A 1 " give the label `item_id "A 1 "` used in each
    // refusal.
    const std::string shown = std::string(property) + " \"" + std::string(id) + "\"";
    if (const char* why = unusable(id)) return fail(ERR_NAMING_RULE, shown + " " + why);
    if (int rc = checkLength(type, property, id)) return rc;
    // A type tag that typeDef does not know skips the naming rule; the blank, control-character
    // and length checks still apply.
    if (const TypeDef* t = typeDef(type); t && !NAMING_check(t->name, property, id))
        return fail(ERR_NAMING_RULE, shown);
    return 0;
}

int ITEM_ask_master_form_type(const char* type, char** formType) {
    VL_ENTER("ITEM_ask_master_form_type", 0);
    if (formType) *formType = nullptr;
    // A null type name is looked up as the empty name, which itemType refuses as not found.
    const TypeDef* it = itemType(type ? type : "");
    if (!it) return fail(ERR_TYPE_NOT_FOUND, type ? type : "");
    std::string f = inherited(it, &TypeDef::masterFormType);
    // Fails with ERR_NOT_FOUND when no type on the parent chain names a master form type.
    if (f.empty()) return fail(ERR_NOT_FOUND, it->name + " has no master form type");
    if (formType) *formType = SM_string_copy_persistent(f.c_str());
    return 0;
}

int ITEM_ask_rev_master_form_type(const char* type, char** formType) {
    VL_ENTER("ITEM_ask_rev_master_form_type", 0);
    if (formType) *formType = nullptr;
    // Same lookup as ITEM_ask_master_form_type, reading the revision master form type.
    const TypeDef* it = itemType(type ? type : "");
    if (!it) return fail(ERR_TYPE_NOT_FOUND, type ? type : "");
    std::string f = inherited(it, &TypeDef::revMasterFormType);
    if (f.empty()) return fail(ERR_NOT_FOUND, it->name + " has no revision master form type");
    if (formType) *formType = SM_string_copy_persistent(f.c_str());
    return 0;
}

int ITEM__get_revision_type_name(const char* type, char** revisionType) {
    VL_ENTER("ITEM__get_revision_type_name", 0);
    if (revisionType) *revisionType = nullptr;
    const TypeDef* it = itemType(type ? type : "");
    if (!it) return fail(ERR_TYPE_NOT_FOUND, type ? type : "");
    // A type with no revision type anywhere on its parent chain fails with ERR_NOT_FOUND.
    std::string r = inherited(it, &TypeDef::revisionType);
    if (r.empty()) return fail(ERR_NOT_FOUND, it->name + " has no revision type");
    if (revisionType) *revisionType = SM_string_copy_persistent(r.c_str());
    return 0;
}

int ITEM_find_item(const char* itemId, tag_t* item) {
    VL_ENTER("ITEM_find_item", 0);
    // A null or empty id gives the null tag without a lookup; the call returns 0 either way.
    if (item) *item = itemId && *itemId ? findByKey("Item", itemId) : 0;
    return 0;
}

int ITEM_find_revision(tag_t item, const char* revId, tag_t* revision) {
    VL_ENTER("ITEM_find_revision", item);
    if (revision) *revision = 0;
    Object* o = nullptr;
    if (int rc = need(item, "Item", &o)) return rc;
    // The first revision in the list whose id equals revId wins. A null revId, or no match, leaves
    // 0 and still returns 0.
    for (tag_t r : tagsOf(*o, "revision_list"))
        if (const Object* rev = find(r); rev && revId && getString(*rev, "item_revision_id") == revId) {
            if (revision) *revision = r;
            break;
        }
    return 0;
}

int ITEM_list_all_revs(tag_t item, int* count, tag_t** revisions) {
    VL_ENTER("ITEM_list_all_revs", item);
    if (count) *count = 0;
    if (revisions) *revisions = nullptr;
    Object* o = nullptr;
    if (int rc = need(item, "Item", &o)) return rc;
    std::vector<tag_t> v = getTags(*o, "revision_list");
    if (count) *count = static_cast<int>(v.size());
    if (revisions) {
        // The block is allocated even for an empty list; the copy runs only when there is
        // something to copy.
        auto* p = static_cast<tag_t*>(SM_alloc_persistent(sizeof(tag_t) * v.size()));
        if (!v.empty()) std::memcpy(p, v.data(), sizeof(tag_t) * v.size());
        *revisions = p;
    }
    return 0;
}

int ITEM_ask_latest_rev(tag_t item, tag_t* revision) {
    VL_ENTER("ITEM_ask_latest_rev", item);
    if (revision) *revision = 0;
    Object* o = nullptr;
    if (int rc = need(item, "Item", &o)) return rc;
    const std::span<const tag_t> v = tagsOf(*o, "revision_list");
    // The last listed revision is the latest, because ITEM_copy_rev appends each new one. An item
    // with no revisions gives 0.
    if (revision && !v.empty()) *revision = v.back();
    return 0;
}

int ITEM_ask_item_of_rev(tag_t revision, tag_t* item) {
    VL_ENTER("ITEM_ask_item_of_rev", revision);
    if (item) *item = 0;
    Object* o = nullptr;
    if (int rc = need(revision, "ItemRevision", &o)) return rc;
    if (item) *item = getTag(*o, "items_tag");
    return 0;
}

int ITEM_ask_id(tag_t item, char** itemId) {
    VL_ENTER("ITEM_ask_id", item);
    return askString(item, "Item", "item_id", itemId);
}

int ITEM_ask_rev_id(tag_t revision, char** revId) {
    VL_ENTER("ITEM_ask_rev_id", revision);
    return askString(revision, "ItemRevision", "item_revision_id", revId);
}

int ITEM_ask_type(tag_t item, char** type) {
    VL_ENTER("ITEM_ask_type", item);
    if (type) *type = nullptr;
    Object* o = nullptr;
    if (int rc = need(item, "Item", &o)) return rc;
    const TypeDef* t = typeDef(o->type);
    if (type) *type = SM_string_copy_persistent(t ? t->name.c_str() : "");
    return 0;
}

int ITEM_set_name(tag_t item, const char* name) {
    VL_ENTER("ITEM_set_name", item);
    if (int rc = need(item, "Item", nullptr)) return rc;
    return setProp(item, "object_name", Slot::text(name ? name : ""));
}

int ITEM_set_description(tag_t item, const char* description) {
    VL_ENTER("ITEM_set_description", item);
    if (int rc = need(item, "Item", nullptr)) return rc;
    return setProp(item, "object_desc", Slot::text(description ? description : ""));
}

int ITEM_set_rev_name(tag_t revision, const char* name) {
    VL_ENTER("ITEM_set_rev_name", revision);
    if (int rc = need(revision, "ItemRevision", nullptr)) return rc;
    return setProp(revision, "object_name", Slot::text(name ? name : ""));
}

int ITEM_set_rev_description(tag_t revision, const char* description) {
    VL_ENTER("ITEM_set_rev_description", revision);
    if (int rc = need(revision, "ItemRevision", nullptr)) return rc;
    return setProp(revision, "object_desc", Slot::text(description ? description : ""));
}

int ITEM_copy_rev(tag_t revision, const char* newRevId, tag_t* newRevision) {
    VL_ENTER("ITEM_copy_rev", revision);
    if (newRevision) *newRevision = 0;
    Object* src = nullptr;
    if (int rc = need(revision, "ItemRevision", &src)) return rc;
    Object* item = find(getTag(*src, "items_tag"));
    if (!item) return fail(ERR_INVALID_TAG, "the revision has no item");
    // Read-only and write-access checks run on the item, since the new revision changes the item's
    // list.
    if (item->readOnly) return failReadOnly(*item);
    // A new revision joins the item's list: a change of the item.
    if (int rc = checkWrite(*item)) return rc;
    std::string revId = newRevId ? newRevId : "";
    if (revId.empty()) return fail(ERR_BAD_ARGUMENT, "a revision needs a revision id");
    // The revision id is checked against the source revision's type rules.
    if (int rc = ITEM_check_id(src->type, "item_revision_id", revId)) return rc;
    for (tag_t r : tagsOf(*item, "revision_list"))
        if (const Object* o = find(r); o && getString(*o, "item_revision_id") == revId)
            return fail(ERR_DUPLICATE, "revision \"" + revId + "\" exists");
    std::string itemId = getString(*item, "item_id");

    tag_t srcForm = masterFormOf(revision);
    tag_t form = 0;
    // A source master form is copied under the name item id plus revision id: "000100" and "B"
    // give "000100B". Its description and own fields are copied too.
    if (const Object* f = find(srcForm)) {
        // A copy of a master form the source should not have is refused
        // before anything is made, naming the source's.
        if (int rc = checkMasterFormType(*src, *f)) return rc;
        const TypeDef* ft = typeDef(f->type);
        if (int rc = aom::createForm(ft ? ft->name : "", itemId + revId, getString(*f, "object_desc"), &form)) return rc;
        copyFields(*find(srcForm), *find(form));
    } else if (const TypeDef* it = typeDef(item->type)) {
        std::string ftn = inherited(it, &TypeDef::revMasterFormType);
        if (!ftn.empty())
            if (int rc = aom::createForm(ftn, itemId + revId, "", &form)) return rc;
    }
    // Looked up again by tag after the forms are made, not through the earlier pointer.
    src = find(revision);
    Object& rev = create(src->cls, src->type);
    for (std::size_t i = 0; i < src->cls->attrs.size(); ++i) {
        const AttrDef& a = src->cls->attrs[i];
        // Every other attribute is copied except system, back-reference and key attributes and the
        // revision id, which is set from revId just after.
        if (a.system || a.backRef || a.key || a.name == "item_revision_id") continue;
        initValue(rev, a.name, find(revision)->values[i]);  // shared, not rebuilt through a Value
    }
    initValue(rev, "item_revision_id", Slot::text(revId));
    tag_t revTag = rev.tag;
    tag_t itemTag = getTag(*find(revision), "items_tag");
    initValue(*find(revTag), "items_tag", Slot::one<tag_t>(itemTag));
    // Refused part-way, it leaves nothing: no revision half made, none in
    // the item's list without its form.
    std::vector<tag_t> made{form, revTag};
    Object* it = find(itemTag);
    const std::vector<tag_t> before = getTags(*it, "revision_list");
    std::vector<tag_t> list = before;
    list.push_back(revTag);
    // The item's list is written as a committed value. On refusal, the revision and form are
    // destroyed.
    if (int rc = setCommitted(*it, attr(*it, "revision_list"), list)) return destroyMade(made, rc);
    if (form)
        if (int rc = attachForm(revTag, form, made)) {
            // A form that cannot be attached also puts the item's list back as it was before the
            // revision joined it.
            setCommitted(*it, attr(*it, "revision_list"), before);
            return destroyMade(made, rc);
        }
    if (newRevision) *newRevision = revTag;
    return 0;
}

int ITEM_copy_item(tag_t revision, const char* newItemId, const char* newRevId, tag_t* newItem,
                   tag_t* newRevision) {
    VL_ENTER("ITEM_copy_item", revision);
    if (newItem) *newItem = 0;
    if (newRevision) *newRevision = 0;
    Object* src = nullptr;
    if (int rc = need(revision, "ItemRevision", &src)) return rc;
    const Object* srcItem = find(getTag(*src, "items_tag"));
    if (!srcItem) return fail(ERR_INVALID_TAG, "the revision has no item");
    const TypeDef* it = typeDef(srcItem->type);
    std::string itemId = newItemId ? newItemId : "";
    std::string revId = newRevId ? newRevId : "";
    tag_t itemForm = 0, revForm = 0;
    // A refused copy leaves nothing: forms made for it go again.
    auto undo = [&](int rc) {
        for (tag_t f : {itemForm, revForm})
            if (Object* o = find(f)) destroy(*o);
        return rc;
    };
    // Both source forms are type-checked before anything is made, so a wrong form refuses the copy
    // with nothing to undo.
    for (const Object* owner : {srcItem, static_cast<const Object*>(src)})
        if (const Object* f = find(masterFormOf(owner->tag)))
            if (int rc = checkMasterFormType(*owner, *f)) return rc;
    if (const Object* f = find(masterFormOf(srcItem->tag))) {
        const TypeDef* ft = typeDef(f->type);
        // Nothing is made yet at this point, so the refusal needs no undo.
        if (itemId.empty()) return fail(ERR_BAD_ARGUMENT, "an item needs an item id");
        // The item's form copy is named after the new item id; the revision's is named after item
        // id plus revision id.
        if (int rc = aom::createForm(ft ? ft->name : "", itemId, getString(*f, "object_desc"), &itemForm)) return rc;
        copyFields(*f, *find(itemForm));
    }
    if (const Object* f = find(masterFormOf(revision))) {
        const TypeDef* ft = typeDef(f->type);
        if (itemId.empty() || revId.empty()) return undo(fail(ERR_BAD_ARGUMENT, "item and revision ids are required"));
        if (int rc = aom::createForm(ft ? ft->name : "", itemId + revId, getString(*f, "object_desc"), &revForm))
            return undo(rc);
        copyFields(*f, *find(revForm));
    }
    src = find(revision);
    // makeItem gets the source item's type, the source revision's name and the revision itself as
    // copyOf, so the new revision copies its attributes.
    if (int rc = makeItem(itemId, getString(*src, "object_name"), it ? it->name : "Item", revId, itemForm, revForm,
                          newItem, newRevision, src)) {
        // makeItem may have set the out-parameters before refusing, so they are zeroed again.
        if (newItem) *newItem = 0;
        if (newRevision) *newRevision = 0;
        return undo(rc);
    }
    return 0;
}

int ITEM_perform_deepcopy(tag_t newRevision, const char* action, tag_t sourceRevision, int* count,
                          tag_t** copies) {
    VL_ENTER("ITEM_perform_deepcopy", newRevision);
    if (count) *count = 0;
    if (copies) *copies = nullptr;
    Object* dst = nullptr;
    Object* src = nullptr;
    if (int rc = need(newRevision, "ItemRevision", &dst)) return rc;
    if (int rc = need(sourceRevision, "ItemRevision", &src)) return rc;
    // Only write access to the new revision is checked; the source is only read.
    if (!canWrite(*dst)) return failNoAccess(*dst);
    std::string act = action ? action : "";
    // What the rules take along, each secondary with its relation type.
    struct Secondary {
        const TypeDef* relation;
        tag_t object;
        bool copy;
    };
    std::vector<Secondary> along;
    tag_t srcType = src->type;
    for (const aom::DeepCopyRule& rule : extension<aom::ApplicationRules>().deepCopyRules) {
        // A rule applies when its action matches exactly and the source revision's type is, or
        // descends from, the rule's revision type. Several rules may collect the same secondary.
        if (rule.action != act || !typeIsA(srcType, rule.revisionType)) continue;
        const TypeDef* rt = typeNamed(rule.relationType);
        // Master-form relations are never taken along here; unknown relation types are skipped.
        if (!rt || rt->name == "OSTRA_master_form") continue;
        for (tag_t secondary : relatedSecondaries(sourceRevision, rt->tag)) along.push_back({rt, secondary, rule.copy});
    }
    // Asked before anything is made, so that a refusal leaves nothing to take back.
    for (const Secondary& s : along)
        if (s.copy)
            if (int rc = checkCopyable(*find(s.object))) return rc;
    std::vector<tag_t> copied;  // what the caller is told of
    // Everything made, in order: the copies with their anchors and files,
    // and the relations. A copy refused part-way takes it all back, so that
    // nothing stays that the caller is not told of.
    std::vector<tag_t> made;
    for (const Secondary& s : along) {
        const TypeDef* rt = s.relation;
        const tag_t secondary = s.object;
        tag_t target = secondary;
        if (s.copy) {
            // The copy has the source's class and type and takes every attribute except system,
            // key and back-reference ones.
            const ClassDef* cls = find(secondary)->cls;
            Object& c = create(cls, find(secondary)->type);
            made.push_back(c.tag);
            for (std::size_t i = 0; i < cls->attrs.size(); ++i) {
                const AttrDef& a = cls->attrs[i];
                if (a.system || a.key || a.backRef) continue;
                initValue(c, a.name, find(secondary)->values[i].value());
            }
            int rc = 0;
            if (c.cls->isA("Dataset")) {
                // A new dataset, as one made by AE_create_dataset is: its
                // first version, in the source's format.
                Object& anchor = create("RevisionAnchor");
                initValue(anchor, "revisions", Slot::one<tag_t>(c.tag));
                initValue(anchor, "version", std::vector<int>{1});
                unlock(anchor);
                made.push_back(anchor.tag);
                initValue(*find(c.tag), "rev_chain_anchor", Slot::one<tag_t>(anchor.tag));
                // These three take the source's value here, whether or not the attribute loop
                // copied them.
                for (const char* kept : {"dataset_type", "format_used", "qmpart_prepared"})
                    initValue(*find(c.tag), kept, value(*find(secondary), attr(*find(secondary), kept)));
                rc = copyDatasetFiles(secondary, c.tag, made);
            }
            target = c.tag;
            if (!rc) rc = save(*find(target));
            // Any refusal in building, saving or copying files destroys everything made so far,
            // restated to name the secondary.
            if (rc) return destroyMade(made, failCopy(*find(secondary), rc));
            unlock(*find(target));
            copied.push_back(target);
        }
        // A secondary that is no longer live is passed over without a relation.
        if (!find(target)) continue;
        // Each relation joins the new revision to the copy, or to the source's own secondary when
        // the rule does not copy it.
        Object& r = create(rt->cls, rt->tag);
        made.push_back(r.tag);
        initValue(r, "primary_object", Slot::one<tag_t>(newRevision));
        initValue(r, "secondary_object", Slot::one<tag_t>(target));
        if (int rc = save(r)) return destroyMade(made, rc);
        unlock(r);
    }
    // Only copies are reported; secondaries related without copying are not counted.
    if (count) *count = static_cast<int>(copied.size());
    if (copies) *copies = SM_copy_array(copied);
    return 0;
}

// --- holders ---

int OstraObject::save() {
    VL_ENTER("OstraObject::save", m_tag);
    Object* o = nullptr;
    if (int rc = need(m_tag, &o)) return rc;
    return store::save(*o);
}

int OstraObject::lock() {
    VL_ENTER("OstraObject::lock", m_tag);
    Object* o = nullptr;
    if (int rc = need(m_tag, &o)) return rc;
    return store::lock(*o);
}

int OstraObject::unlock() {
    VL_ENTER("OstraObject::unlock", m_tag);
    Object* o = nullptr;
    if (int rc = need(m_tag, &o)) return rc;
    // Unsaved changes are reverted before the object is released, so unlock discards them.
    revert(*o);
    store::unlock(*o);
    return 0;
}

int OstraObject::reload(int lockIt) {
    VL_ENTER("OstraObject::reload", m_tag);
    Object* o = nullptr;
    if (int rc = need(m_tag, &o)) return rc;
    revert(*o);
    // Only a lockIt of exactly 1 locks again after the revert; any other value leaves the object
    // as revert left it.
    if (lockIt == 1) return store::lock(*o);
    return 0;
}

int OstraItemRev::setDescription(const std::string& description) {
    VL_ENTER("OstraItemRev::setDescription", m_tag);
    if (int rc = need(m_tag, "ItemRevision", nullptr)) return rc;
    return setProp(m_tag, "object_desc", Slot::text(description));
}

int OstraItemRev::setName(const std::string& name) {
    VL_ENTER("OstraItemRev::setName", m_tag);
    if (int rc = need(m_tag, "ItemRevision", nullptr)) return rc;
    return setProp(m_tag, "object_name", Slot::text(name));
}

int OstraItem::create(const std::string& itemId, const std::string& name, const std::string& type,
                      const std::string& revId, tag_t itemMasterForm, tag_t revMasterForm, OstraItem& item,
                      OstraItemRev& revision) {
    VL_ENTER("OstraItem::create", 0);
    tag_t i = 0, r = 0;
    // The holders get their tags only when makeItem succeeds; on refusal they are left as they
    // were.
    if (int rc = makeItem(itemId, name, type, revId, itemMasterForm, revMasterForm, &i, &r, nullptr)) return rc;
    item.setTag(i);
    revision.setTag(r);
    return 0;
}

int OstraItem::setUnitOfMeasure(tag_t unit) {
    VL_ENTER("OstraItem::setUnitOfMeasure", m_tag);
    if (int rc = need(m_tag, "Item", nullptr)) return rc;
    // A unit of 0 clears uom_tag to a null tag value instead of storing tag 0.
    return setProp(m_tag, "uom_tag", unit ? Slot::one<tag_t>(unit) : Slot::null(kValueIndex<tag_t>));
}

int OstraItem::setDescription(const std::string& description) {
    VL_ENTER("OstraItem::setDescription", m_tag);
    if (int rc = need(m_tag, "Item", nullptr)) return rc;
    return setProp(m_tag, "object_desc", Slot::text(description));
}

int OstraItem::setName(const std::string& name) {
    VL_ENTER("OstraItem::setName", m_tag);
    if (int rc = need(m_tag, "Item", nullptr)) return rc;
    return setProp(m_tag, "object_name", Slot::text(name));
}
