#pragma once
// Loaded objects: the POMObject each tag is handed out as, by the rule of its class.
#include "pom/pom_types.hxx"

class POMObject;

namespace vl::platform::store {

POMObject* loaded(tag_t tag);  // null (nothing stored) when gone
// Libraries on top of the store give the loaded form of their own classes
// (at load time, from a static initialiser): objects of the class and its
// subclasses are handed out as what `make` returns.
using LoadedFactory = POMObject* (*)(tag_t);
bool registerLoadedClass(const char* className, LoadedFactory make);
template <class T>
POMObject* makeLoaded(tag_t t) {
    return new T(t);
}
// A library's own objects kept like loaded objects: `drop` forgets them
// whenever loaded objects go (registered at load time).
bool registerLoadedCache(void (*drop)());
void dropLoaded();  // loaded objects and every registered cache

}  // namespace vl::platform::store
