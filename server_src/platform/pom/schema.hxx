#pragma once
// Classes and their attributes: the schema a fixture declares, and the value each attribute type holds.
#include "pom/pom_types.hxx"
#include "pom/slot.hxx"
#include "pom/string_map.hxx"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vl::platform::store {

bool isReference(PROP_value_type_e type);
Value emptyValue(PROP_value_type_e type);
std::size_t valueIndexOf(PROP_value_type_e type);  // the Value alternative of the type

struct AttrDef {
    std::string name;
    PROP_value_type_e type = PROP_string;
    int arraySize = 1;  // 1 single, -1 any length, n at most n
    int maxLength = 0;  // strings; 0 no limit
    std::string refClass;
    bool required = false;
    bool system = false;   // set by the platform only (owner, type, dates)
    bool backRef = false;  // a structural back pointer: not a "where referenced" use
    bool key = false;      // unique per declaring class (item ids, user ids, ...)
    std::string declaringClass;
};

// Indexes of the attributes the platform itself sets on every object, and
// the base classes that decide which; -1 and false when the class has none.
struct KnownAttrs {
    bool applicationObject = false, workspaceObject = false;
    int owningUser = -1, owningGroup = -1, objectType = -1;
    int creationDate = -1, lastModDate = -1, lastModUser = -1;
};

// A class: single inheritance rooted at "POMObject".
struct ClassDef {
    tag_t id = 0;
    std::string name;
    const ClassDef* parent = nullptr;
    std::vector<AttrDef> attrs;  // inherited ones first
    StringMap<int> index;
    KnownAttrs known;  // kept right by refreshKnown after each change of attrs
    std::vector<Slot> nullValues;  // per attribute the null value of its type, the same
    // Every change of its objects is asked of the domains, guarded or not
    // (registerGuardedClass); kept right by refreshKnown.
    bool guarded = false;
    bool isA(const ClassDef* other) const;
    bool isA(std::string_view className) const;
    int attr(std::string_view attrName) const;  // -1 when none
    void refreshKnown();
};

struct Schema {
    StringMap<std::unique_ptr<ClassDef>> byName;
    std::unordered_map<tag_t, const ClassDef*> byId;
    std::vector<const ClassDef*> order;  // declaration order
    const ClassDef* find(std::string_view name) const;
    const ClassDef* find(tag_t id) const;
};

// The class of that name in the current store's schema, or null.
const ClassDef* classNamed(std::string_view name);

}  // namespace vl::platform::store
