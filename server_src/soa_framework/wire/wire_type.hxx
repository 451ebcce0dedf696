/*
 * Turns one field list per wire type into a reference-counted body class, a handle class over it,
 * and their XML reading, writing and description. Each VL_WIRE_FIELDS_X list takes three macro
 * names, so passing a different trio expands the same fields, in list order, into members,
 * accessors, readers, writers or descriptions. VL_WIRE_DECLARE gives the body X##Impl and the
 * handle X, whose accessors forward to the shared body. VL_WIRE_DEFINE gives the body's parse,
 * outputXML and drainXML. Parsing reads every attribute, skipping namespace declarations, then
 * every child, and throws through fail on any name no field claims.
 */
#pragma once
// Declares a wire type once; its body, accessors, parse, outputXML and clone
// are all expanded from one field list:
//
//   #define VL_WIRE_FIELDS_RefId(F, O, A) F(std::string, Uid)
//   VL_WIRE_DECLARE(RefId)        // in the header, inside the namespace
//   VL_WIRE_DEFINE(RefId)         // in one source, inside the namespace
//
// F(type, Name) is a plain field, O(type, Name) an optional one (with a flag
// telling whether it is set), A(type, Stem) an array. Types are std::string,
// int, bool, double or another wire type. See wire_io.hxx for the XML form;
// `describeFields()` gives the same list as data, for generated references.
#include "soa_framework/wire/field_description.hxx"
#include "soa_framework/wire/handle.hxx"
#include "soa_framework/wire/wire_io.hxx"

#include <string>
#include <utility>
#include <vector>

// Body members.
#define VL_WIRE_MEMBER_F(T, N) T m_##N{};
// The flag starts false, so a new body reports an optional field unset until a setter or the
// parser marks it. outputXML writes the field only when the flag is set.
#define VL_WIRE_MEMBER_O(T, N) \
    T m_##N{};                 \
    bool m_##N##Set = false;
// An array holds its entries by value; for wire-typed entries these are handles, so copying the
// vector shares each entry's body.
#define VL_WIRE_MEMBER_A(T, N) std::vector<T> m_##N;

// Body accessors. Setters take their value by copy, so a temporary is moved
// in.
#define VL_WIRE_BODY_ACCESS_F(T, N)           \
    T& get##N() { return m_##N; }             \
    const T& get##N() const { return m_##N; } \
    void set##N(T value) { m_##N = std::move(value); }
// Setting a value marks it set even when it equals the default. setIs##N##Set(false) hides the
// field from output without clearing the stored value, and setIs##N##Set(true) makes the default
// value written.
#define VL_WIRE_BODY_ACCESS_O(T, N)                    \
    T& get##N() { return m_##N; }                      \
    const T& get##N() const { return m_##N; }          \
    void set##N(T value) {                             \
        m_##N = std::move(value);                      \
        m_##N##Set = true;                             \
    }                                                  \
    bool is##N##Set() const { return m_##N##Set; }     \
    void setIs##N##Set(bool isSet) { m_##N##Set = isSet; }
// add##N appends at the end, so entries keep the order in which they were added or parsed.
// set##N##Array replaces the whole vector at once.
#define VL_WIRE_BODY_ACCESS_A(T, N)                                        \
    const std::vector<T>& get##N##Array() const { return m_##N; }         \
    std::vector<T>& get##N##Array() { return m_##N; }                     \
    void set##N##Array(std::vector<T> values) { m_##N = std::move(values); } \
    void add##N(T value) { m_##N.push_back(std::move(value)); }

// Wrapper accessors: forward to the body.
#define VL_WIRE_FWD_F(T, N)                                        \
    T& get##N() { return getHandleObject().get##N(); }             \
    const T& get##N() const { return getHandleObject().get##N(); } \
    void set##N(T value) { getHandleObject().set##N(std::move(value)); }
// Setting through the wrapper calls the body's setter, so it marks the optional field set too.
#define VL_WIRE_FWD_O(T, N)                                                   \
    VL_WIRE_FWD_F(T, N)                                                       \
    bool is##N##Set() const { return getHandleObject().is##N##Set(); }        \
    void setIs##N##Set(bool isSet) { getHandleObject().setIs##N##Set(isSet); }
// The wrapper exposes only a const array getter. Changes go through set##N##Array or add##N, which
// reach the body that every copy of this handle shares.
#define VL_WIRE_FWD_A(T, N)                                                                       \
    const std::vector<T>& get##N##Array() const { return getHandleObject().get##N##Array(); }     \
    void set##N##Array(std::vector<T> values) { getHandleObject().set##N##Array(std::move(values)); } \
    void add##N(T value) { getHandleObject().add##N(std::move(value)); }

// Reading attributes (scalar fields) and children (wire fields, arrays).
#define VL_WIRE_ATTR_F(T, N) \
    if (::vl::wire::nameIs(key, #N) && ::vl::wire::readAttribute(node, key, text, m_##N)) continue;
// The field counts as set only when readAttribute accepts the text. Otherwise the key falls
// through the remaining fields to the unknown-attribute fail.
#define VL_WIRE_ATTR_O(T, N)                                                                  \
    if (::vl::wire::nameIs(key, #N) && ::vl::wire::readAttribute(node, key, text, m_##N)) { \
        m_##N##Set = true;                                                                    \
        continue;                                                                             \
    }
// Arrays are always elements, so an attribute with an array's name falls through to the
// unknown-attribute fail.
#define VL_WIRE_ATTR_A(T, N)
// seen_N is the counter VL_WIRE_SEEN declares for this parse call; readChild gets it with each
// child whose name matches.
#define VL_WIRE_CHILD_F(T, N) \
    if (::vl::wire::nameIs(child->name(), #N) && ::vl::wire::readChild(*child, m_##N, seen_##N)) continue;
#define VL_WIRE_CHILD_O(T, N)                                                                      \
    if (::vl::wire::nameIs(child->name(), #N) && ::vl::wire::readChild(*child, m_##N, seen_##N)) { \
        m_##N##Set = true;                                                                         \
        continue;                                                                                  \
    }
// Every child with the array's name becomes one more entry through readEntry. Nothing counts them,
// so any number of entries is taken, zero included.
#define VL_WIRE_CHILD_A(T, N)                         \
    if (::vl::wire::nameIs(child->name(), #N)) {      \
        ::vl::wire::readEntry(*child, m_##N);         \
        continue;                                     \
    }
// Declared after the attribute loop and before the children loop, so each parse call starts every
// count at zero.
#define VL_WIRE_SEEN_F(T, N) [[maybe_unused]] int seen_##N = 0;
// An optional child is counted like a plain one.
#define VL_WIRE_SEEN_O(T, N) VL_WIRE_SEEN_F(T, N)
#define VL_WIRE_SEEN_A(T, N)

// Writing: attributes first, then children.
#define VL_WIRE_OUT_ATTR_F(T, N)                                        \
    {                                                                   \
        static const std::string name = ::vl::wire::xmlName(#N);       \
        ::vl::wire::writeAttribute(out, name, m_##N, buffer);           \
    }
// Each static name is computed by xmlName the first time its block runs and is kept for later
// calls, so field Uid is written as uid.
#define VL_WIRE_OUT_ATTR_O(T, N)                                        \
    if (m_##N##Set) {                                                   \
        static const std::string name = ::vl::wire::xmlName(#N);       \
        ::vl::wire::writeAttribute(out, name, m_##N, buffer);           \
    }
// Arrays write no attribute, matching the reader.
#define VL_WIRE_OUT_ATTR_A(T, N)
// A child or the entries of an array, written by `write` (writeChild,
// writeEntries, or their draining forms).
#define VL_WIRE_CHILD_WITH(write, N)                                    \
    {                                                                   \
        static const std::string name = ::vl::wire::xmlName(#N);       \
        ::vl::wire::write(out, name, m_##N);                            \
    }
// A plain child is handed to writeChild on every write, whatever its value.
#define VL_WIRE_OUT_CHILD_F(T, N) VL_WIRE_CHILD_WITH(writeChild, N)
// VL_WIRE_CHILD_WITH expands to a braced block, so the if guards the name's setup and the write
// together.
#define VL_WIRE_OUT_CHILD_O(T, N) \
    if (m_##N##Set) VL_WIRE_CHILD_WITH(writeChild, N)
// Arrays have no set flag: an empty array is handed to writeEntries like any other.
#define VL_WIRE_OUT_CHILD_A(T, N) VL_WIRE_CHILD_WITH(writeEntries, N)

// Draining: written as above, and every part held by nothing else let go
// of as soon as it is written.
#define VL_WIRE_DRAIN_CHILD_F(T, N) VL_WIRE_CHILD_WITH(drainChild, N)
// An unset optional child is neither written nor drained.
#define VL_WIRE_DRAIN_CHILD_O(T, N) \
    if (m_##N##Set) VL_WIRE_CHILD_WITH(drainChild, N)
#define VL_WIRE_DRAIN_CHILD_A(T, N) VL_WIRE_CHILD_WITH(drainEntries, N)

// Describing: one entry per field, in declaration order.
#define VL_WIRE_DESCRIBE_F(T, N) ::vl::wire::describeField<T>(#N, ::vl::wire::Presence::Always),
// Each entry ends with a comma so the expansions join into one braced list; the last trailing
// comma is allowed there.
#define VL_WIRE_DESCRIBE_O(T, N) ::vl::wire::describeField<T>(#N, ::vl::wire::Presence::Optional),
// An array is described by its element type T, not by the vector.
#define VL_WIRE_DESCRIBE_A(T, N) ::vl::wire::describeField<T>(#N, ::vl::wire::Presence::Repeated),

// reallyClone copies every member through the default copy constructor, so a clone's array vectors
// hold copies of the same entry handles. The body's destructor is protected, so no body is made on
// the stack or deleted from outside; it goes through the handle's count. X() makes a fresh body
// held once. Copying or assigning X shares the body and copies m_wireFlags, while clone() gives a
// new body with its own count. drainXML empties the body only when its count is one, so no other
// handle can see it; otherwise it writes the body unchanged.
#define VL_WIRE_DECLARE(X)                                                                   \
    class X##Impl : public ::Velmora::Soa::Common::Xml::BaseObject {                          \
    public:                                                                                  \
        X##Impl() = default;                                                                 \
        X##Impl(const X##Impl&) = default;                                                   \
        ::Velmora::Soa::Common::Xml::BaseObject* reallyClone() const override {              \
            return new X##Impl(*this);                                                       \
        }                                                                                    \
        VL_WIRE_FIELDS_##X(VL_WIRE_BODY_ACCESS_F, VL_WIRE_BODY_ACCESS_O, VL_WIRE_BODY_ACCESS_A) \
        void parse(const ::Velmora::Soa::Common::Xml::XMLNode& node);                       \
        void outputXML(::Velmora::Soa::Common::Xml::XmlStream& out,                          \
                       const std::string& elementName) const;                                \
        void drainXML(::Velmora::Soa::Common::Xml::XmlStream& out, const std::string& elementName); \
                                                                                             \
    protected:                                                                               \
        ~X##Impl() override = default;                                                       \
                                                                                             \
    private:                                                                                 \
        VL_WIRE_FIELDS_##X(VL_WIRE_MEMBER_F, VL_WIRE_MEMBER_O, VL_WIRE_MEMBER_A)             \
    };                                                                                       \
    class X : public ::Velmora::Soa::Common::Xml::Handle<X##Impl> {                          \
    public:                                                                                  \
        using Impl = X##Impl;                                                                \
        static constexpr const char* typeName() { return #X; }                             \
        /* The fields as the XML carries them (field_description.hxx). */                   \
        static std::vector<::vl::wire::FieldDescription> describeFields() {                  \
            return {VL_WIRE_FIELDS_##X(VL_WIRE_DESCRIBE_F, VL_WIRE_DESCRIBE_O, VL_WIRE_DESCRIBE_A)}; \
        }                                                                                    \
        X() : ::Velmora::Soa::Common::Xml::Handle<X##Impl>(new X##Impl) {}                  \
        X(const X&) = default;                                                               \
        X& operator=(const X& other) {                                                       \
            ::Velmora::Soa::Common::Xml::Handle<X##Impl>::operator=(other);                  \
            m_wireFlags = other.m_wireFlags;                                                 \
            return *this;                                                                    \
        }                                                                                    \
        ~X() override = default;                                                             \
        /* A new object with a copy of the body (array entries still shared). */             \
        X clone() const { return X(cloneBody(), m_wireFlags); }                              \
        VL_WIRE_FIELDS_##X(VL_WIRE_FWD_F, VL_WIRE_FWD_O, VL_WIRE_FWD_A)                      \
        void parse(const ::Velmora::Soa::Common::Xml::XMLNode& node) {                       \
            getHandleObject().parse(node);                                                   \
        }                                                                                    \
        void outputXML(::Velmora::Soa::Common::Xml::XmlStream& out,                          \
                       const std::string& elementName) const {                               \
            getHandleObject().outputXML(out, elementName);                                   \
        }                                                                                    \
        /* Writes as outputXML does; a body this handle alone holds is emptied on the way,  \
           each part it alone holds freed once written (a large reply is let go of while    \
           it is still in the cache, and never lies beside its whole text). */               \
        void drainXML(::Velmora::Soa::Common::Xml::XmlStream& out, const std::string& elementName) { \
            if (get()->askRefCount() == 1)                                                   \
                getHandleObject().drainXML(out, elementName);                                \
            else                                                                             \
                getHandleObject().outputXML(out, elementName);                               \
        }                                                                                    \
                                                                                             \
    private:                                                                                 \
        X(X##Impl* body, int flags)                                                          \
            : ::Velmora::Soa::Common::Xml::Handle<X##Impl>(body), m_wireFlags(flags) {}      \
        int m_wireFlags = 0;                                                                 \
    };

#define VL_WIRE_DEFINE(X)                                                                    \
    void X##Impl::parse(const ::Velmora::Soa::Common::Xml::XMLNode& node) {                  \
        for (const auto& [key, text] : node.attrs()) {                                       \
            if (::vl::wire::isNamespaceDeclaration(key)) continue;                           \
            VL_WIRE_FIELDS_##X(VL_WIRE_ATTR_F, VL_WIRE_ATTR_O, VL_WIRE_ATTR_A)               \
            ::vl::wire::fail(node, "unknown attribute '" + key + "'");                       \
        }                                                                                    \
        VL_WIRE_FIELDS_##X(VL_WIRE_SEEN_F, VL_WIRE_SEEN_O, VL_WIRE_SEEN_A)                   \
        for (const ::Velmora::Soa::Common::Xml::XMLNode* child : node.children()) {          \
            VL_WIRE_FIELDS_##X(VL_WIRE_CHILD_F, VL_WIRE_CHILD_O, VL_WIRE_CHILD_A)            \
            ::vl::wire::fail(*child, "unexpected element in <" + node.name() + ">");         \
        }                                                                                    \
    }                                                                                        \
    void X##Impl::outputXML(::Velmora::Soa::Common::Xml::XmlStream& out,                     \
                            const std::string& elementName) const {                          \
        [[maybe_unused]] std::string buffer;                                                 \
        out.startElement(elementName);                                                       \
        VL_WIRE_FIELDS_##X(VL_WIRE_OUT_ATTR_F, VL_WIRE_OUT_ATTR_O, VL_WIRE_OUT_ATTR_A)       \
        VL_WIRE_FIELDS_##X(VL_WIRE_OUT_CHILD_F, VL_WIRE_OUT_CHILD_O, VL_WIRE_OUT_CHILD_A)    \
        out.endElement();                                                                    \
    }                                                                                        \
    void X##Impl::drainXML(::Velmora::Soa::Common::Xml::XmlStream& out, const std::string& elementName) { \
        [[maybe_unused]] std::string buffer;                                                 \
        out.startElement(elementName);                                                       \
        VL_WIRE_FIELDS_##X(VL_WIRE_OUT_ATTR_F, VL_WIRE_OUT_ATTR_O, VL_WIRE_OUT_ATTR_A)       \
        VL_WIRE_FIELDS_##X(VL_WIRE_DRAIN_CHILD_F, VL_WIRE_DRAIN_CHILD_O, VL_WIRE_DRAIN_CHILD_A) \
        out.endElement();                                                                    \
    }
