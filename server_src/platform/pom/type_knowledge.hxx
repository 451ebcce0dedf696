#pragma once
// Type knowledge: what making and saving an object needs of business types.
#include "pom/objects.hxx"
#include "pom/slot.hxx"

namespace vl::platform::store {

// What making and saving an object needs of business types, given by the
// library that keeps them (at load time, from a static initialiser).
struct TypeKnowledge {
    // The type an object of the class gets when none is named; 0 for none.
    tag_t (*typeOfClass)(const ClassDef* cls) = nullptr;
    // The object_type value the type's objects hold; null for no type.
    const Slot* (*typeNameValue)(tag_t type) = nullptr;
    // 0, or the stored code for a required attribute the object leaves empty.
    int (*checkRequired)(const Object& o) = nullptr;
};
bool registerTypeKnowledge(const TypeKnowledge& knowledge);

}  // namespace vl::platform::store
