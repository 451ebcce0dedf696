#pragma once
// Display names: how an object shows, by the name rule of its class.
#include "pom/objects.hxx"

#include <string>

namespace vl::platform::store {

std::string displayString(tag_t tag);  // "object_string" of an object: its uid unless its class names it
// How a library names the objects of its class and subclasses (at load time,
// from a static initialiser); the nearest class that has a name rule wins.
using DisplayName = std::string (*)(const Object& o);
bool registerDisplayName(const char* className, DisplayName name);

}  // namespace vl::platform::store
