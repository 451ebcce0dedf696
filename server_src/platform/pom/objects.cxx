// Objects: making, finding, placing and destroying them.
#include "pom/objects.hxx"

#include "foundation/error_codes.hxx"
#include "foundation/quoted.hxx"
#include "pom/errors.hxx"
#include "pom/extension.hxx"
#include "pom/store_internal.hxx"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace vl::platform::store {

namespace {

// Reference values add referencer entries and key attributes enter the key index; unindexAll
// undoes both the same way.
void indexAll(Store& s, const Object& o) {
    for (std::size_t i = 0; i < o.values.size(); ++i) {
        const AttrDef& a = o.cls->attrs[i];
        if (isReference(a.type)) addRefs(s, o.tag, o.values[i].tags());
        if (a.key) indexKey(s, o, a);
    }
}

void unindexAll(Store& s, const Object& o) {
    for (std::size_t i = 0; i < o.values.size(); ++i) {
        const AttrDef& a = o.cls->attrs[i];
        if (isReference(a.type)) dropRefs(s, o.tag, o.values[i].tags());
        if (a.key) unindexKey(s, o, a);
    }
}

}  // namespace

// This takes the object out of every index, its class's instance list and the saved values, then
// the table. It journals nothing and records nothing as gone; removeObject does that.
void unplaceObject(Store& s, const Object& o) {
    const tag_t t = o.tag;
    unindexAll(s, o);
    listInstance(s, o, false);
    if (o.pending) {
        indexSaved(s, o, false);
        s.saved.erase(t);
    }
    s.objects.erase(t);
}

// The reference returned by insert points into a heap slot, so it stays valid for the indexing
// that follows. Saved values are stored before indexSaved reads them.
Object& placeObject(Store& s, Object o, std::optional<SavedValues> saved) {
    Object& placed = s.objects.insert(std::move(o));
    listInstance(s, placed, true);
    indexAll(s, placed);
    if (saved) {
        s.saved[placed.tag] = std::move(*saved);
        indexSaved(s, placed, true);
    }
    return placed;
}

// The uid goes into gone so givenUid still answers for the tag. If referencers are still held
// after unplacing, the tag is recorded as dangling.
void removeObject(Store& s, const Object& o) {
    const tag_t t = o.tag;
    s.sinceFixture.note(t);
    s.gone.add(t, o.uid);
    unplaceObject(s, o);
    if (heldReferencers(s, t)) s.dangling.insert(t);
}

Object* find(tag_t tag) { return S().objects.find(tag); }

// The lookup tries a live object, then a gone one, then unknownTags; tag 0 and an unknown tag give
// "".
std::string givenUid(tag_t tag) {
    if (!tag) return {};
    Store& s = S();
    if (const Object* o = find(tag)) return o->uid;
    if (const Uid* uid = s.gone.uidOf(tag)) return *uid;
    if (auto it = s.unknownTags.find(tag); it != s.unknownTags.end()) return it->second;
    return {};
}

// *out is set even on failure, to null.
int need(tag_t tag, Object** out) {
    Object* o = find(tag);
    if (out) *out = o;
    if (!o) return failAbout(ERR_INVALID_TAG, quoted(givenUid(tag)));
    return 0;
}

namespace {
// What a refusal calls an object of the class: the object model's words where
// the class is one no client names.
std::string kindOf(std::string_view className) {
    if (className == "POM_application_object") return "an object with an owner";
    return withArticle(className);
}
}  // namespace

int need(tag_t tag, const char* className, Object** out) {
    Object* o = nullptr;
    if (int rc = need(tag, &o)) {
        if (out) *out = nullptr;
        return rc;
    }
    if (!o->cls->isA(className)) {
        if (out) *out = nullptr;
        return fail(ERR_WRONG_CLASS, "not " + kindOf(className) + ": " + o->uid);
    }
    if (out) *out = o;
    return 0;
}

bool isA(const Object& o, const char* className) { return o.cls && o.cls->isA(className); }

// Tags only grow, so a new one never reuses a tag, gone or live.
tag_t newTag() { return S().nextTag++; }

// The type is the one given; otherwise the class's type from the type knowledge if there is such a
// mapping; otherwise 0. An empty uid gets a new one. The object starts locked.
Object& create(const ClassDef* cls, tag_t type, const std::string& uid) {
    Store& s = S();
    tag_t t = s.nextTag++;
    Object o;
    o.tag = t;
    o.cls = cls;
    const TypeKnowledge& types = typeKnowledge();
    o.type = type ? type : types.typeOfClass ? types.typeOfClass(cls) : 0;
    o.uid = uid.empty() ? newUid() : uid;
    o.locked = true;
    o.values = SlotArray(cls->nullValues);
    if (!s.markpoints.empty()) {
        JournalEntry e;
        e.kind = JournalEntry::Created;
        e.tag = t;
        s.journal.push_back(std::move(e));
        // born and epoch are set to the current epoch. destroy compares born with it, so an object
        // made and destroyed in one epoch journals no Destroyed entry. Its Created entry finds
        // nothing and does nothing.
        o.epoch = o.born = s.epoch;
    }
    Object& placed = s.objects.insert(std::move(o));
    listInstance(s, placed, true);
    const KnownAttrs& k = cls->known;
    if (k.applicationObject) {
        // Owner fields are stamped only from a nonzero identity user or group.
        if (k.owningUser >= 0 && s.identity.user) applyValue(s, placed, k.owningUser, Slot::one<tag_t>(s.identity.user));
        if (k.owningGroup >= 0 && s.identity.group)
            applyValue(s, placed, k.owningGroup, Slot::one<tag_t>(s.identity.group));
    }
    // object_type gets the type's name value when the type knowledge gives one.
    if (k.workspaceObject && k.objectType >= 0 && types.typeNameValue)
        if (const Slot* name = types.typeNameValue(placed.type)) applyValue(s, placed, k.objectType, *name);
    return placed;
}

Object& create(const char* className, tag_t type) {
    const ClassDef* c = classNamed(className);
    if (!c) {
        // Only reachable with a fixture that lacks a built-in class.
        std::fprintf(stderr, "platform: class %s is not defined\n", className);
        std::abort();
    }
    return create(c, type);
}

void destroy(Object& o) {
    Store& s = S();
    const tag_t gone = o.tag;
    // Extensions hear of the loss while the object is still in the store.
    for (ExtensionSlot& slot : s.extensions)
        if (slot.get()) slot.use()->objectGone(gone);
    if (!s.markpoints.empty() && o.born != s.epoch) {
        JournalEntry e;
        e.kind = JournalEntry::Destroyed;
        e.tag = gone;
        e.before = o;
        if (o.pending) e.saved = s.saved[o.tag];
        s.journal.push_back(std::move(e));
    }
    removeObject(s, o);
}

// Each matching class's tags are appended, then merged with what came before. With lists in
// ascending order the result stays in ascending tag order: A's [1,5] and then B's [3] give
// [1,3,5].
std::vector<tag_t> instancesOf(const std::string& className) {
    Store& s = S();
    std::vector<tag_t> out;
    for (const auto& [cls, tags] : s.instances) {
        if (!cls->isA(className)) continue;
        const std::size_t from = out.size();
        tags.forEach([&](tag_t t) { out.push_back(t); });
        std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
    }
    return out;
}

}  // namespace vl::platform::store
