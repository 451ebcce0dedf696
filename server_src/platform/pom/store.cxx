// The current store: made on first use, installed, swapped and copied.
#include "pom/store.hxx"

#include "pom/loaded.hxx"

#include <memory>
#include <utility>

namespace vl::platform::store {

namespace {

// A function-local static is constructed on its first call, whatever order the static objects are
// initialized in.
std::unique_ptr<Store>& owned() {
    static std::unique_ptr<Store> s;
    return s;
}

void setCurrent(std::unique_ptr<Store> store) {
    owned() = std::move(store);
    // S() reads only the raw pointer, so it must be set together with the owner; a null store
    // leaves it null, and the next S() builds a fresh store.
    detail::current = owned().get();
}

}  // namespace

Store* detail::current = nullptr;

Store& detail::makeFirst() {
    auto s = std::make_unique<Store>();
    s->schema = std::make_shared<Schema>();
    setCurrent(std::move(s));
    return *owned();
}

void installStore(std::unique_ptr<Store> store) {
    dropLoaded();
    setCurrent(std::move(store));
}

std::unique_ptr<Store> swapStore(std::unique_ptr<Store> store) {
    // Unlike installStore, this does not drop loaded objects, and the previous store is returned
    // rather than destroyed.
    std::unique_ptr<Store> previous = std::move(owned());
    setCurrent(std::move(store));
    return previous;
}

std::unique_ptr<Store> copyStore(const Store& from) { return std::make_unique<Store>(from); }

}  // namespace vl::platform::store
