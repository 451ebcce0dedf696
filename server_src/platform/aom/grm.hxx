#pragma once
// Relations between workspace objects. A relation is an object of class
// "Relation" whose business type is its relation type.
#include "pom/pom_types.hxx"

#include <string>
#include <vector>

// 0 and the null tag when no relation type has that name.
int GRM_find_relation_type(const char* name, tag_t* relationType);
// 0 and the null tag when there is no such relation.
int GRM_find_relation(tag_t primary, tag_t secondary, tag_t relationType, tag_t* relation);
// The new relation is open for change and owned by the session's user;
// GRM_save_relation saves and releases it. It needs a session and write
// access to the primary, not to the secondary (ERR_NO_ACCESS naming the
// primary, checked before whether the relation exists), and that what it
// changes (GRM_changed_by_relation: its primary, the form of a master-form
// relation) takes the change. Refused when that relation exists already
// (ERR_DUPLICATE), and as GRM_make_relation refuses it (a master form).
// Deleting one is AOM_delete's, by the rule every relation a deletion takes
// along meets: GRM_check_delete_relation, that what it changes takes the
// change, and no other object referring to it, in a value or in the saved
// value of an unsaved change (ERR_REFERENCED).
int GRM_create_relation(tag_t primary, tag_t secondary, tag_t relationType, tag_t userData, tag_t* relation);
int GRM_save_relation(tag_t relation);
int GRM_delete_relation(tag_t relation);
int GRM_ask_primary(tag_t relation, tag_t* primary);
int GRM_ask_secondary(tag_t relation, tag_t* secondary);
int GRM_ask_relation_type(tag_t relation, tag_t* relationType);
int GRM_ask_user_data(tag_t relation, tag_t* userData);

// Related objects in creation order of the relations; a null relation type
// means every type. One SM block each.
int GRM_list_secondary_objects_only(tag_t primary, tag_t relationType, int* count, tag_t** secondaries);
int GRM_list_primary_objects_only(tag_t secondary, tag_t relationType, int* count, tag_t** primaries);

// One record per relation.
struct GRM_relation_t {
    tag_t the_relation;
    tag_t primary;
    tag_t secondary;
    tag_t relation_type;
    tag_t user_data;
};
// Relations whose primary is `object` (the related object is `secondary`).
int GRM_list_all_related_objects(tag_t object, int* count, GRM_relation_t** records);
int GRM_list_secondary_objects(tag_t primary, tag_t relationType, int* count, GRM_relation_t** records);
int GRM_list_primary_objects(tag_t secondary, tag_t relationType, int* count, GRM_relation_t** records);

namespace vl::platform {
// The objects a relation changes, each of which must take the change
// (checkChange) for it to be made or deleted, whichever call makes or
// deletes it: its primary and, for a master-form relation, the form, which
// goes with its item or revision. Only live objects are listed.
std::vector<tag_t> GRM_changed_by_relation(tag_t primary, tag_t secondary, tag_t relationType);
// The same of an existing relation.
std::vector<tag_t> GRM_changed_by_relation(tag_t relation);
// Whether the session may take the relation off (delete it, or open it for
// change to delete it): it may change its primary (its owner, an
// administrator), or the relation is its own (a relation without a live
// primary: only its own). 0, or the stored refusal, naming the primary as
// relating to it is refused ("Bob (bob) may not change 000100/A;1-Widget
// (QAb...)").
int GRM_check_delete_relation(tag_t relation);
// Makes the relation, open for change and owned by the session's user, once
// its type's rule holds for the two objects: a master form
// (ITEM_check_master_form). Every call that makes a relation of a type with
// a rule makes it here; it asks nothing of the session, which its callers
// ask. The site loader is not asked: it builds the site's own objects.
int GRM_make_relation(tag_t primary, tag_t secondary, tag_t relationType, tag_t userData, tag_t* relation);
// The text of the ERR_DUPLICATE refusal of an existing relation.
inline std::string relationExistsText(const std::string& relationType) {
    return "the relation " + relationType + " exists already";
}
}  // namespace vl::platform
