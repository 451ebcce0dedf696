/*
 * Implements the relation calls. A relation is an object whose business type is its relation type,
 * and whose primary_object, secondary_object and user_data values hold its ends. The public calls
 * zero their out-parameters before any check, check each tag with need and report through fail.
 * Creation runs GRM_create_relation's session, access, checkChange and duplicate checks, then
 * builds the object through GRM_make_relation; GRM_save_relation saves and releases it. Lookups go
 * through relationsOf, relatedSecondaries and relatedPrimaries, and the list calls copy their
 * results into SM blocks the caller owns.
 */
#include "aom/grm.hxx"

#include "aom/aom.hxx"
#include "aom/item.hxx"
#include "foundation/error_codes.hxx"
#include "pom/entry.hxx"
#include "pom/errors.hxx"
#include "pom/guards.hxx"
#include "pom/identity.hxx"
#include "pom/objects.hxx"
#include "pom/referencers.hxx"
#include "pom/saves.hxx"
#include "pom/store.hxx"
#include "pom/values.hxx"
#include "propdesc/business_types.hxx"
#include "sm/sm.hxx"

#include <cstring>

using namespace vl::platform;
using namespace vl::platform::store;
using namespace vl::platform::propdesc;

namespace {

// Refuses a tag that is not a live OstraType, or whose type definition's class is not Relation.
// *out is written only when every check passes, so on refusal it keeps whatever the caller put
// there.
int needRelationType(tag_t type, const TypeDef** out) {
    if (int rc = need(type, "OstraType", nullptr)) return rc;
    const TypeDef* td = typeDef(type);
    if (!td || !td->cls->isA("Relation")) return fail(ERR_NOT_A_RELATION_TYPE);
    if (out) *out = td;
    return 0;
}

// Searched from the end with fewer referencers: one primary may head
// thousands of relations, each secondary only a few.
tag_t findRelation(tag_t primary, tag_t secondary, tag_t type) {
    // Ties search from the primary. Example: a primary with 4000 referencers and a secondary with
    // 3 gives fromSecondary true. Only the secondary's few relations are then read, each matched
    // on its primary_object.
    const bool fromSecondary = referencerCount(secondary) < referencerCount(primary);
    // The second argument of relationsOf says whether the object is the primary end, as in the
    // list calls below. A type of 0 lets a relation of any type match.
    for (tag_t r : relationsOf(fromSecondary ? secondary : primary, !fromSecondary, type))
        if (getTag(*find(r), fromSecondary ? "primary_object" : "secondary_object") ==
            (fromSecondary ? primary : secondary))
            return r;
    return 0;
}

// The caller owns the block, which the list calls hand out. Each record's relation_type is the
// relation object's own type tag.
GRM_relation_t* records(const std::vector<tag_t>& relations) {
    auto* p = static_cast<GRM_relation_t*>(SM_alloc_persistent(sizeof(GRM_relation_t) * relations.size()));
    for (std::size_t i = 0; i < relations.size(); ++i) {
        const Object* r = find(relations[i]);
        p[i].the_relation = relations[i];
        p[i].primary = getTag(*r, "primary_object");
        p[i].secondary = getTag(*r, "secondary_object");
        p[i].relation_type = r->type;
        p[i].user_data = getTag(*r, "user_data");
    }
    return p;
}

// Relating to a primary and taking a relation off it both change the
// primary: only who may change it (its owner, an administrator) does either;
// a relation's own creator may take it off again. A refusal names the
// primary, whichever was asked. (Whether a check-out lets the change happen
// is each caller's checkChange.)
bool mayRelate(const Object& primary, const Object* relation = nullptr) {
    // The relation's own write access counts only when a relation is passed, which only
    // GRM_check_delete_relation does.
    return canWrite(primary) || (relation && canWrite(*relation));
}
// Creation passes no relation, so only write access to the primary lets it through.
int checkMayRelate(const Object& primary) { return mayRelate(primary) ? 0 : failNoAccess(primary); }

}  // namespace

// Always returns 0. A null name, an unknown name or a type that is not a Relation all leave the
// null tag, so the caller tells a miss by the tag alone.
int GRM_find_relation_type(const char* name, tag_t* relationType) {
    VL_ENTER("GRM_find_relation_type", 0);
    if (relationType) *relationType = 0;
    const TypeDef* td = name ? typeNamed(name) : nullptr;
    if (td && td->cls->isA("Relation") && relationType) *relationType = td->tag;
    return 0;
}

// Both ends must be live. A type of 0 skips the type check and finds a relation of any type
// between the two.
int GRM_find_relation(tag_t primary, tag_t secondary, tag_t relationType, tag_t* relation) {
    VL_ENTER("GRM_find_relation", primary);
    if (relation) *relation = 0;
    if (int rc = need(primary, nullptr)) return rc;
    if (int rc = need(secondary, nullptr)) return rc;
    if (relationType)
        if (int rc = needRelationType(relationType, nullptr)) return rc;
    if (relation) *relation = findRelation(primary, secondary, relationType);
    return 0;
}

int GRM_create_relation(tag_t primary, tag_t secondary, tag_t relationType, tag_t userData, tag_t* relation) {
    VL_ENTER("GRM_create_relation", primary);
    if (relation) *relation = 0;
    Object* p = nullptr;
    if (int rc = need(primary, &p)) return rc;
    if (int rc = need(secondary, nullptr)) return rc;
    const TypeDef* td = nullptr;
    if (int rc = needRelationType(relationType, &td)) return rc;
    if (userData)
        if (int rc = need(userData, nullptr)) return rc;
    if (!S().identity.loggedIn) return fail(ERR_NOT_LOGGED_IN);
    // A relation is an object of its own, owned by its creator, but relating
    // changes what the primary holds, as with a container or a folder's
    // contents. The site loader may relate anything.
    if (int rc = checkMayRelate(*p)) return rc;
    // Every object GRM_changed_by_relation lists must take a Modify change: the primary, plus the
    // form for a master-form relation. The first refusal stops creation before anything is made.
    for (const tag_t changed : GRM_changed_by_relation(primary, secondary, relationType))
        if (int rc = checkChange(*find(changed), Change::Modify)) return rc;
    // The duplicate check comes after the access checks, so a caller without access is not told
    // whether the relation exists.
    if (findRelation(primary, secondary, relationType))
        return fail(ERR_DUPLICATE, relationExistsText(td->name));
    return GRM_make_relation(primary, secondary, relationType, userData, relation);
}

int vl::platform::GRM_make_relation(tag_t primary, tag_t secondary, tag_t relationType, tag_t userData,
                                    tag_t* relation) {
    if (relation) *relation = 0;
    const TypeDef* td = nullptr;
    if (int rc = needRelationType(relationType, &td)) return rc;
    // The master-form rule is skipped while the site is loading; no other type has a rule here.
    if (!S().loading && td->name == "OSTRA_master_form")
        if (int rc = ITEM_check_master_form(primary, secondary)) return rc;
    Object& r = create(td->cls, td->tag);
    initValue(r, "primary_object", std::vector<tag_t>{primary});
    initValue(r, "secondary_object", std::vector<tag_t>{secondary});
    // user_data stays unset when no user data is given.
    if (userData) initValue(r, "user_data", std::vector<tag_t>{userData});
    if (relation) *relation = r.tag;
    return 0;
}

int GRM_save_relation(tag_t relation) {
    VL_ENTER("GRM_save_relation", relation);
    Object* r = nullptr;
    if (int rc = need(relation, "Relation", &r)) return rc;
    // The relation is released only after a successful save; a failed save returns its code with
    // the relation still open.
    if (int rc = save(*r)) return rc;
    unlock(*r);
    return 0;
}

int GRM_delete_relation(tag_t relation) {
    VL_ENTER("GRM_delete_relation", relation);
    if (int rc = need(relation, "Relation", nullptr)) return rc;
    // The deletion's own rule, as for a relation deleteObjects names or a
    // deletion takes along.
    return aom::deleteObject(relation);
}

std::vector<tag_t> vl::platform::GRM_changed_by_relation(tag_t primary, tag_t secondary, tag_t relationType) {
    std::vector<tag_t> changed;
    // A primary that no longer exists is left out, so a relation whose ends are gone can yield an
    // empty list.
    if (find(primary)) changed.push_back(primary);
    // A master form goes with its item or revision: whoever holds the form
    // has a say on giving it to an owner or taking it from one.
    if (const TypeDef* mf = typeNamed("OSTRA_master_form"); mf && relationType == mf->tag && find(secondary))
        changed.push_back(secondary);
    return changed;
}

std::vector<tag_t> vl::platform::GRM_changed_by_relation(tag_t relation) {
    const Object* r = find(relation);
    if (!r) return {};
    return GRM_changed_by_relation(getTag(*r, "primary_object"), getTag(*r, "secondary_object"), r->type);
}

int vl::platform::GRM_check_delete_relation(tag_t relation) {
    Object* r = nullptr;
    if (int rc = need(relation, "Relation", &r)) return rc;
    const Object* p = find(getTag(*r, "primary_object"));
    // With a live primary, write access to the primary or to the relation suffices. Without one,
    // only write access to the relation counts.
    if (p ? mayRelate(*p, r) : canWrite(*r)) return 0;
    // The refusal names the primary when one is live; otherwise it names the relation, with the
    // DELETE operation.
    return p ? failNoAccess(*p) : failNoAccess(*r, "DELETE");
}

// Each generated call zeroes its out-parameter, refuses a tag that is not a live relation, then
// reads the one tag-valued attribute it is given.
#define GRM_ASK(fn, attribute)                                  \
    int fn(tag_t relation, tag_t* out) {                        \
        VL_ENTER(#fn, relation);                                \
        if (out) *out = 0;                                      \
        Object* r = nullptr;                                    \
        if (int rc = need(relation, "Relation", &r)) return rc; \
        if (out) *out = getTag(*r, attribute);                  \
        return 0;                                               \
    }
GRM_ASK(GRM_ask_primary, "primary_object")
GRM_ASK(GRM_ask_secondary, "secondary_object")
GRM_ASK(GRM_ask_user_data, "user_data")
#undef GRM_ASK

int GRM_ask_relation_type(tag_t relation, tag_t* relationType) {
    VL_ENTER("GRM_ask_relation_type", relation);
    if (relationType) *relationType = 0;
    Object* r = nullptr;
    if (int rc = need(relation, "Relation", &r)) return rc;
    if (relationType) *relationType = r->type;
    return 0;
}

int GRM_list_secondary_objects_only(tag_t primary, tag_t relationType, int* count, tag_t** secondaries) {
    VL_ENTER("GRM_list_secondary_objects_only", primary);
    if (count) *count = 0;
    if (secondaries) *secondaries = nullptr;
    if (int rc = need(primary, nullptr)) return rc;
    if (relationType)
        if (int rc = needRelationType(relationType, nullptr)) return rc;
    // A type of 0 lists secondaries of every relation type.
    std::vector<tag_t> v = relatedSecondaries(primary, relationType);
    if (count) *count = static_cast<int>(v.size());
    if (secondaries) *secondaries = SM_copy_array(v);
    return 0;
}

int GRM_list_primary_objects_only(tag_t secondary, tag_t relationType, int* count, tag_t** primaries) {
    VL_ENTER("GRM_list_primary_objects_only", secondary);
    if (count) *count = 0;
    if (primaries) *primaries = nullptr;
    if (int rc = need(secondary, nullptr)) return rc;
    if (relationType)
        if (int rc = needRelationType(relationType, nullptr)) return rc;
    std::vector<tag_t> v = relatedPrimaries(secondary, relationType);
    if (count) *count = static_cast<int>(v.size());
    if (primaries) *primaries = SM_copy_array(v);
    return 0;
}

int GRM_list_all_related_objects(tag_t object, int* count, GRM_relation_t** out) {
    VL_ENTER("GRM_list_all_related_objects", object);
    if (count) *count = 0;
    if (out) *out = nullptr;
    if (int rc = need(object, nullptr)) return rc;
    // Only relations whose primary is the object are listed, of every type; relations where it is
    // the secondary are not included.
    std::vector<tag_t> v = relationsOf(object, true, 0);
    if (count) *count = static_cast<int>(v.size());
    if (out) *out = records(v);
    return 0;
}

int GRM_list_secondary_objects(tag_t primary, tag_t relationType, int* count, GRM_relation_t** out) {
    VL_ENTER("GRM_list_secondary_objects", primary);
    if (count) *count = 0;
    if (out) *out = nullptr;
    if (int rc = need(primary, nullptr)) return rc;
    if (relationType)
        if (int rc = needRelationType(relationType, nullptr)) return rc;
    std::vector<tag_t> v = relationsOf(primary, true, relationType);
    if (count) *count = static_cast<int>(v.size());
    if (out) *out = records(v);
    return 0;
}

int GRM_list_primary_objects(tag_t secondary, tag_t relationType, int* count, GRM_relation_t** out) {
    VL_ENTER("GRM_list_primary_objects", secondary);
    if (count) *count = 0;
    if (out) *out = nullptr;
    if (int rc = need(secondary, nullptr)) return rc;
    if (relationType)
        if (int rc = needRelationType(relationType, nullptr)) return rc;
    // false takes the object as the secondary end, so each record's primary is the related object.
    std::vector<tag_t> v = relationsOf(secondary, false, relationType);
    if (count) *count = static_cast<int>(v.size());
    if (out) *out = records(v);
    return 0;
}
