#pragma once
// What a wire type's declaration says about its XML form, for references
// generated from the declarations (host/soa_docs.cxx): each field's token,
// whether it is always written, optional or repeated, and its value type. A
// scalar field is an attribute, any other an element (wire_io.hxx).
#include "soa_framework/wire/wire_io.hxx"

#include <string>
#include <string_view>
#include <vector>

namespace vl::wire {

enum class Presence {
    Always,    // F: an attribute or element every reply carries
    Optional,  // O: written only when set
    Repeated,  // A: one element per entry, none for an empty array
};

struct FieldDescription;
using DescribeFields = std::vector<FieldDescription> (*)();

struct FieldDescription {
    std::string_view token;     // "ClientId"; the XML name is xmlName(token)
    Presence presence;
    std::string_view valueType;  // "string", "int", "bool", "double" or a wire type's name
    DescribeFields fields;       // a wire type's own fields; null for a scalar
    bool isAttribute() const { return fields == nullptr && presence != Presence::Repeated; }
};

template <class T>
constexpr std::string_view scalarName() {
    if constexpr (std::is_same_v<T, std::string>)
        return "string";
    else if constexpr (std::is_same_v<T, int>)
        return "int";
    else if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else
        return "double";
}

template <class T>
FieldDescription describeField(std::string_view token, Presence presence) {
    if constexpr (IsScalar<T>)
        return {token, presence, scalarName<T>(), nullptr};
    else
        return {token, presence, T::typeName(), &T::describeFields};
}

// A document with every attribute and element a description names, an array
// with one entry, nested types to a depth of eight (a type that holds itself
// stops there): what the type's parser must take, and its output write back.
std::string sampleDocument(const std::string& name, DescribeFields describe);

}  // namespace vl::wire
