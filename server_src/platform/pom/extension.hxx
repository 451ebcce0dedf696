#pragma once
// Store extensions: the state each domain keeps beside the objects, at a fixed place per domain.
#include "pom/pom_types.hxx"
#include "pom/slot.hxx"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vl::platform::store {

// State a platform domain keeps beside the objects. It is copied with the
// store, so a reset brings back what the fixture made (restore, where a
// domain can do that cheaper than a clone); the domain journals its own
// changes (journalUndo), so a roll-back undoes them; objectGone is called
// when an object is destroyed.
struct Extension {
    virtual ~Extension() = default;
    virtual std::unique_ptr<Extension> clone() const = 0;
    virtual void objectGone(tag_t) {}
    // A new request begins: the domain forgets what only the last one's
    // observers read, and says whether that changed anything.
    virtual bool requestBegins() { return false; }
    // Brings this state back to `fixture` (the same domain's); false leaves
    // it to a clone.
    virtual bool restore(const Extension& fixture) {
        (void)fixture;
        return false;
    }
    // Its whole state as text, the same for equal states (for STORE_dump).
    virtual std::string dump() const = 0;
};

// Whether `to` holds the memory a copy of `from` would. Assignment keeps a
// container's room (a vector's capacity, a hash table's buckets): what an
// input grew would outlive the reset, and the next input would find more
// blocks held than the last one did.
template <class T>
bool holdsAsCopyOf(const T&, const T&) {
    return true;
}
template <class T, class A>
bool holdsAsCopyOf(const std::vector<T, A>& to, const std::vector<T, A>& from) {
    return to.capacity() == from.size();
}
template <class K, class V, class H, class E, class A>
bool holdsAsCopyOf(const std::unordered_map<K, V, H, E, A>& to, const std::unordered_map<K, V, H, E, A>& from) {
    return to.bucket_count() == from.bucket_count();
}
template <class K, class H, class E, class A>
bool holdsAsCopyOf(const std::unordered_set<K, H, E, A>& to, const std::unordered_set<K, H, E, A>& from) {
    return to.bucket_count() == from.bucket_count();
}

// to = a fresh copy of from, unless they are equal already and `to` holds
// what a copy would: comparing allocates nothing, so restoring what was left
// as it was costs no block, and what an input grew is given back.
template <class T>
void restoreMember(T& to, const T& from) {
    if (!(to == from) || !holdsAsCopyOf(to, from)) to = T(from);
}

// A domain state that is a plain value (Derived has ==): a reset compares
// and copies only what differs, which for a small state left as it was
// allocates nothing.
template <class Derived>
struct ValueExtension : Extension {
    std::unique_ptr<Extension> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    bool restore(const Extension& fixture) override {
        restoreMember(static_cast<Derived&>(*this), static_cast<const Derived&>(fixture));
        return true;
    }
    bool operator==(const ValueExtension&) const { return true; }  // the state is Derived's members
};

// The lines sorted, each ended by a newline: a dump of an unordered container.
std::string joinSorted(std::vector<std::string> lines);
// A list of strings in a dump, each by its length, so none can pass for two.
std::string dumpStrings(const std::vector<std::string>& strings);
// A value in a dump, its kind first; strings by length, as dumpStrings.
std::string dumpValue(const Value& v);

// A copy is a clone that no one has used yet: resetting to a fixture brings
// back only the domains an input used.
class ExtensionSlot {
public:
    ExtensionSlot() = default;
    explicit ExtensionSlot(std::unique_ptr<Extension> e) : m_e(std::move(e)) {}
    ExtensionSlot(const ExtensionSlot& o) : m_e(o.m_e ? o.m_e->clone() : nullptr) {}
    ExtensionSlot& operator=(const ExtensionSlot& o) {
        if (this != &o) {
            m_e = o.m_e ? o.m_e->clone() : nullptr;
            m_used = false;
        }
        return *this;
    }
    ExtensionSlot(ExtensionSlot&&) = default;
    ExtensionSlot& operator=(ExtensionSlot&&) = default;
    Extension* get() const { return m_e.get(); }
    Extension* use() {
        m_used = true;
        return m_e.get();
    }
    bool used() const { return m_used; }
    // Back to the fixture's state of the same domain.
    void restoreFrom(const ExtensionSlot& fixture) {
        if (!m_e->restore(*fixture.m_e)) m_e = fixture.m_e->clone();
        m_used = false;
    }

private:
    std::unique_ptr<Extension> m_e;
    bool m_used = false;
};

namespace detail {
std::size_t newExtensionIndex(const char* name);
// A fixed place per domain in every store's extensions, handed out on first use.
template <class T>
[[gnu::always_inline]] inline std::size_t extensionIndex() {
    static const std::size_t index = newExtensionIndex(T::kName);
    return index;
}
}  // namespace detail
// The name of the domain at that place (T::kName).
const char* extensionName(std::size_t index);

}  // namespace vl::platform::store
