#pragma once
// Items and their revisions. An item has a unique "item_id", its revisions in
// creation order ("revision_list"), a unit of measure ("uom_tag") and a master
// form; a revision has its "item_revision_id" (unique within the item), its
// item ("items_tag") and a master form. Master forms hang off their owner by
// the relation type "OSTRA_master_form".
#include "foundation/ifail.hxx"
#include "pom/pom_types.hxx"

#include <string>
#include <string_view>

// The one rule for an item or revision id, met by every call that sets one
// (item creation, revise, save-as, a write of "item_id", the site's items)
// and applied by the default validation exit, so that what it answers Valid
// is what they take. `property` is "item_id" or "item_revision_id"; `type`
// the item type or revision type whose schema limit and naming rule count.
// Refused with ERR_NAMING_RULE: a blank id, one holding a control character
// (U+0000-U+001F, the tab among them, U+007F-U+009F), one beginning or ending
// with a blank (a space, a Unicode space separator or U+FEFF: two items never
// differ only by surrounding blanks), one
// breaking the type's naming rule; with ERR_STRING_TOO_LONG, one over the
// property's byte limit. Returns 0 or the stored code.
int ITEM_check_id(tag_t type, const char* property, std::string_view id);

// Master-form and revision type names of an item type (SM strings).
// ERR_TYPE_NOT_FOUND for an unknown item type, ERR_NOT_FOUND when the type
// has no such form type.
int ITEM_ask_master_form_type(const char* itemType, char** formType);
int ITEM_ask_rev_master_form_type(const char* itemType, char** formType);
int ITEM__get_revision_type_name(const char* itemType, char** revisionType);

namespace vl::platform {
// What a master-form relation may join: an item or revision whose type names
// a master-form type (the item type's form, or revision form, as the site's
// `itemtype` declares it) and a form of exactly that type, one per item or
// revision. 0, or the stored refusal: ERR_WRONG_REFERENCE_CLASS naming the
// object that takes no master form or is no form of that type, and its
// class; ERR_DUPLICATE naming the master form the owner has already, or the
// object whose master form the form is already.
int ITEM_check_master_form(tag_t owner, tag_t form);
}  // namespace vl::platform

// 0 and the null tag when there is none.
int ITEM_find_item(const char* itemId, tag_t* item);
int ITEM_find_revision(tag_t item, const char* revId, tag_t* revision);
int ITEM_list_all_revs(tag_t item, int* count, tag_t** revisions);  // creation order
int ITEM_ask_latest_rev(tag_t item, tag_t* revision);               // null when none
int ITEM_ask_item_of_rev(tag_t revision, tag_t* item);
int ITEM_ask_id(tag_t item, char** itemId);
int ITEM_ask_rev_id(tag_t revision, char** revId);
int ITEM_ask_type(tag_t item, char** itemType);

int ITEM_set_name(tag_t item, const char* name);
int ITEM_set_description(tag_t item, const char* description);
int ITEM_set_rev_name(tag_t revision, const char* name);
int ITEM_set_rev_description(tag_t revision, const char* description);

// A new revision of the revision's item, copying its name, description and
// master form (the copy is named after item id and new revision id). The new
// revision is open for change; its master form is saved and released. A
// refusal (the form not saved, say) leaves no revision and no form made.
int ITEM_copy_rev(tag_t revision, const char* newRevId, tag_t* newRevision);
// A new item whose first revision copies `revision` (save-as).
int ITEM_copy_item(tag_t revision, const char* newItemId, const char* newRevId, tag_t* newItem, tag_t* newRevision);
// Applies the site's deep-copy rules of `action` ("Revise", "SaveAs") for the
// source revision's relations: "reference" relates the new revision to the
// same secondary, "copy" relates it to a copy. Returns the copies made.
int ITEM_perform_deepcopy(tag_t newRevision, const char* action, tag_t sourceRevision, int* count,
                          tag_t** copies);

// Core-object holders: a tag and calls on the object it names.
class OstraObject {
public:
    OstraObject() = default;
    explicit OstraObject(unsigned int tag) : m_tag(tag) {}
    virtual ~OstraObject() = default;

    tag_t tag() const { return m_tag; }
    void setTag(tag_t tag) { m_tag = tag; }
    int save();    // AOM_save
    int lock();    // AOM_refresh(tag, 1)
    int unlock();  // AOM_refresh(tag, 0)
    // Discards unsaved changes; with lock = 1 keeps (or takes) the lock.
    int reload(int lock);

protected:
    tag_t m_tag = 0;
};

// Any application object.
class OstraAO : public OstraObject {
public:
    using OstraObject::OstraObject;
};

class OstraItemRev : public OstraObject {
public:
    using OstraObject::OstraObject;
    int setDescription(const std::string& description);
    int setName(const std::string& name);
};

class OstraItem : public OstraObject {
public:
    using OstraObject::OstraObject;

    // Creates the item of `itemType` (empty: "Item") and its first revision of
    // the type's revision type, both open for change. The master forms given
    // (not null) are attached, saved and released; no form is made here.
    // Refused, with nothing made, for an empty or duplicate item id, an empty
    // revision id, an id that ITEM_check_id refuses, an unknown type
    // (ERR_TYPE_NOT_FOUND), a type that is not an item type, or a given form
    // that cannot be attached (not saved).
    static int create(const std::string& itemId, const std::string& name, const std::string& itemType,
                      const std::string& revId, tag_t itemMasterForm, tag_t revMasterForm, OstraItem& item,
                      OstraItemRev& revision);

    int setUnitOfMeasure(tag_t unit);
    int setDescription(const std::string& description);
    int setName(const std::string& name);
};
