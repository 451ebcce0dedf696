#pragma once
// Objects: what one holds, and making, finding and destroying them.
#include "pom/pom_types.hxx"
#include "pom/pool.hxx"
#include "pom/schema.hxx"
#include "pom/slot_array.hxx"
#include "pom/uids.hxx"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vl::platform::store {

// An object: a tag, a class, a business type, a uid and one value per
// attribute of the class. Changes go through setValue so that the reverse
// references, the key indexes, the saved state and the markpoint journal
// stay right.
struct Object {
    tag_t tag = 0;
    tag_t type = 0;  // business type (an OstraType object)
    const ClassDef* cls = nullptr;
    Uid uid;
    SlotArray values;  // parallel to cls->attrs
    std::uint32_t epoch = 0;  // journal epoch of its last state snapshot
    std::uint32_t born = 0;   // journal epoch it was made in (0: outside any)
    int dm = 1;
    bool locked = false;
    bool readOnly = false;
    bool pending = false;  // has unsaved changes (their saved values: Store::saved)
    // How many domains have a say on its changes (see checkChange): an
    // object none guards costs a change one test.
    std::uint8_t guards = 0;
    VL_POOLED
};

static_assert(sizeof(Object) <= 56, "an object's fixed part fits a 64-byte block, with room for a heap header");

Object* find(tag_t tag);
// The uid the tag stands for: a live object's, a deleted one's, or the one a
// request sent that names nothing; "" for the null tag.
std::string givenUid(tag_t tag);
// The live object, or ERR_INVALID_TAG (null tag, unknown, deleted) stored,
// quoting the tag's uid as it was sent ("invalid tag: \"QnoSuch...\""), so a
// client that sent several tells which one names nothing. Every call that
// turns a tag into an object refuses through here.
int need(tag_t tag, Object** out);
// ... also of class `className` (ERR_WRONG_CLASS).
int need(tag_t tag, const char* className, Object** out);
bool isA(const Object& o, const char* className);
tag_t newTag();
// A new object of the class with the business type (0: the class's own type),
// open for change, owned by the session's user and group when the class has
// owners; `uid` empty makes one.
Object& create(const ClassDef* cls, tag_t type, const std::string& uid = std::string());
Object& create(const char* className, tag_t type = 0);
// Removes the object (no checks).
void destroy(Object& o);
// Live objects of the class and its subclasses, in creation order.
std::vector<tag_t> instancesOf(const std::string& className);

}  // namespace vl::platform::store
