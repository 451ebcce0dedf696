// The loaded form of the store's objects and of the application classes
// this library owns, with the factories and display names it registers.
#include "aom/loaded_objects.hxx"

#include "aom/aom.hxx"
#include "foundation/error_codes.hxx"
#include "pom/display_names.hxx"
#include "pom/entry.hxx"
#include "pom/loaded.hxx"
#include "pom/objects.hxx"
#include "pom/values.hxx"
#include "propdesc/business_types.hxx"

using namespace vl::platform::store;
using namespace vl::platform::propdesc;

namespace {

// The item id, a slash, the revision id, ";1-" and the object name. Item "P100", revision "A",
// name "Bracket" gives "P100/A;1-Bracket". When "items_tag" names no loaded object, the id part is
// empty: "/A;1-Bracket".
std::string itemRevisionName(const Object& o) {
    const Object* item = find(getTag(o, "items_tag"));
    std::string id = item ? getString(*item, "item_id") : std::string();
    return id + "/" + getString(o, "item_revision_id") + ";1-" + getString(o, "object_name");
}
// Item id, a dash, then the name: "P100-Bracket".
std::string itemName(const Object& o) { return getString(o, "item_id") + "-" + getString(o, "object_name"); }
std::string objectName(const Object& o) { return getString(o, "object_name"); }
std::string typeName(const Object& o) { return getString(o, "type_name"); }
std::string unitSymbol(const Object& o) { return getString(o, "symbol"); }
std::string originalFileName(const Object& o) { return getString(o, "original_file_name"); }

// Runs once, during static initialisation of this unit; the value is never read. The && chain
// stops at the first registration that answers false, and every registration after it is skipped.
[[maybe_unused]] const bool kRegistered =
    registerLoadedClass("WorkspaceObject", &makeLoaded<WorkspaceObject>) &&
    registerLoadedClass("Folder", &makeLoaded<Folder>) && registerLoadedClass("Form", &makeLoaded<Form>) &&
    registerLoadedClass("Item", &makeLoaded<OstraItemP>) &&
    registerLoadedClass("ItemRevision", &makeLoaded<OstraItemRevP>) &&
    registerLoadedClass("OstraFile", &makeLoaded<OstraFile>) &&
    registerLoadedClass("UnitOfMeasure", &makeLoaded<UnitOfMeasure>) &&
    registerLoadedClass("Relation", &makeLoaded<OstraRelation>) &&
    registerDisplayName("ItemRevision", &itemRevisionName) && registerDisplayName("Item", &itemName) &&
    registerDisplayName("WorkspaceObject", &objectName) && registerDisplayName("OstraType", &typeName) &&
    registerDisplayName("UnitOfMeasure", &unitSymbol) && registerDisplayName("OstraFile", &originalFileName);

}  // namespace

// True only for a loaded object and a non-null class name that the object's class answers isA for;
// an unknown tag gives false.
bool POMObject::isA(const char* className) const {
    const Object* o = find(m_tag);
    return o && className && o->cls->isA(className);
}

std::string POMObject::className() const {
    const Object* o = find(m_tag);
    return o ? o->cls->name : std::string();
}

// Modifiable means the object is loaded and holds its lock; an unknown tag gives false.
bool POMObject::isModifiable() const {
    const Object* o = find(m_tag);
    return o && o->locked;
}

// Only unlockAfter == 1 releases the lock after the save; any other value keeps it. A failed save
// returns at once, with the lock untouched. A failed unlock returns its code, but the save has
// already happened.
status_t POMObject::save(int unlockAfter) {
    if (int rc = AOM_save(m_tag)) return status_t(rc);
    if (unlockAfter == 1)
        if (int rc = AOM_refresh(m_tag, 0)) return status_t(rc);
    return status_t::OK;
}

status_t POMObject::lock() { return status_t(AOM_refresh(m_tag, 1)); }
status_t POMObject::unlock() { return status_t(AOM_refresh(m_tag, 0)); }

std::string WorkspaceObject::name() const {
    const Object* o = find(tag());
    return o ? getString(*o, "object_name") : std::string();
}

tag_t WorkspaceObject::typeTag() const {
    const Object* o = find(tag());
    return o ? o->type : 0;
}

// Goes through typeTag(), so an unloaded object and a tag with no TypeDef both give an empty
// string.
std::string WorkspaceObject::typeName() const {
    const TypeDef* t = typeDef(typeTag());
    return t ? t->name : std::string();
}

tag_t WorkspaceObject::owningUser() const {
    const Object* o = find(tag());
    return o ? getTag(*o, "owning_user") : 0;
}

tag_t WorkspaceObject::owningGroup() const {
    const Object* o = find(tag());
    return o ? getTag(*o, "owning_group") : 0;
}

std::string OstraItemP::itemId() const {
    const Object* o = find(tag());
    return o ? getString(*o, "item_id") : std::string();
}

// *revision is cleared first, so a failure or an item with no revisions leaves it null. need
// returns its code when the tag is no loaded Item. The latest revision is the last entry of
// "revision_list", which is kept in creation order.
status_t OstraItemP::askLatestRev(unsigned int* revision) const {
    if (revision) *revision = 0;
    Object* o = nullptr;
    if (int rc = need(tag(), "Item", &o)) return status_t(rc);
    std::vector<tag_t> revs = getTags(*o, "revision_list");
    if (revision && !revs.empty()) *revision = revs.back();
    return status_t::OK;
}

std::string OstraItemRevP::revisionId() const {
    const Object* o = find(tag());
    return o ? getString(*o, "item_revision_id") : std::string();
}

tag_t OstraItemRevP::item() const {
    const Object* o = find(tag());
    return o ? getTag(*o, "items_tag") : 0;
}

std::string OstraFile::originalFileName() const {
    const Object* o = find(tag());
    return o ? getString(*o, "original_file_name") : std::string();
}

std::string UnitOfMeasure::symbol() const {
    const Object* o = find(tag());
    return o ? getString(*o, "symbol") : std::string();
}

// Unlike symbol(), which answers empty for an unknown tag, this call goes through enter and
// returns need's code when the tag is no loaded UnitOfMeasure. On failure `symbol` is left
// unchanged.
status_t UnitOfMeasure::askSymbol(String& symbol) const {
    if (int rc = enter("UnitOfMeasure::askSymbol", tag())) return status_t(rc);
    Object* o = nullptr;
    if (int rc = need(tag(), "UnitOfMeasure", &o)) return status_t(rc);
    symbol = String(getString(*o, "symbol"));
    return status_t::OK;
}

tag_t OstraRelation::primary() const {
    const Object* o = find(tag());
    return o ? getTag(*o, "primary_object") : 0;
}
tag_t OstraRelation::secondary() const {
    const Object* o = find(tag());
    return o ? getTag(*o, "secondary_object") : 0;
}
// A relation's type is the object's own type tag, not a stored attribute.
tag_t OstraRelation::relationType() const {
    const Object* o = find(tag());
    return o ? o->type : 0;
}
tag_t OstraRelation::userData() const {
    const Object* o = find(tag());
    return o ? getTag(*o, "user_data") : 0;
}
