// Loaded objects: made by the registered factory of the class, dropped with the store.
#include "pom/loaded.hxx"

#include "pom/objects.hxx"
#include "pom/pom_object.hxx"
#include "pom/string_map.hxx"

#include <memory>
#include <unordered_map>
#include <vector>

namespace vl::platform::store {

namespace {

// Owns the object handed out for each tag until dropLoaded, so repeated calls for one tag return
// the same pointer.
std::unordered_map<tag_t, std::unique_ptr<POMObject>>& loadedObjects() {
    static std::unordered_map<tag_t, std::unique_ptr<POMObject>> m;
    return m;
}

}  // namespace

namespace {

StringMap<LoadedFactory>& factories() {
    static StringMap<LoadedFactory> f;
    return f;
}

}  // namespace

bool registerLoadedClass(const char* className, LoadedFactory make) {
    // The first registration of a name wins; a second one returns false and changes nothing.
    return factories().emplace(className, make).second;
}

POMObject* loaded(tag_t tag) {
    const Object* o = find(tag);
    // No stored object gives null, and no cache entry is made.
    if (!o) return nullptr;
    auto& m = loadedObjects();
    auto it = m.find(tag);
    if (it != m.end()) return it->second.get();
    LoadedFactory f = &makeLoaded<POMObject>;
    const auto& registered = factories();
    // The walk goes from the object's own class up through its parents, so the nearest registered
    // ancestor decides. With only A registered, an object of B derived from A comes from A's
    // factory; with none, it is a plain POMObject.
    for (const ClassDef* c = o->cls; c; c = c->parent)
        if (auto found = registered.find(c->name); found != registered.end()) {
            f = found->second;
            break;
        }
    return m.emplace(tag, std::unique_ptr<POMObject>(f(tag))).first->second.get();
}

namespace {
std::vector<void (*)()>& loadedCaches() {
    static std::vector<void (*)()> drops;
    return drops;
}
}  // namespace

bool registerLoadedCache(void (*drop)()) {
    loadedCaches().push_back(drop);
    return true;
}

void dropLoaded() {
    // The map is cleared before the library caches are dropped, in their registration order.
    loadedObjects().clear();
    for (void (*drop)() : loadedCaches()) drop();
}

}  // namespace vl::platform::store
