#pragma once
// Keys: a key attribute's value is held by one object of its declaring class at most.
#include "pom/slot.hxx"

#include <string>
#include <string_view>

namespace vl::platform::store {

// The text of a key value ("" for none): a single string, or an int in decimal.
std::string_view keyText(const Slot& v, char (&buffer)[16]);
// The object whose key value it is, or 0.
tag_t findByKey(const std::string& declaringClass, const std::string& value);
// The same, or the object keeping it as the saved value of an unsaved
// change: 0 when a new object may take it.
tag_t keyInUse(const std::string& declaringClass, const std::string& value);

}  // namespace vl::platform::store
