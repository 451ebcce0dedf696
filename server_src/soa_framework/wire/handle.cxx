#include "soa_framework/wire/handle.hxx"

#include "foundation/size_pool.hxx"

namespace Velmora::Soa::Common::Xml {

namespace {
// Bodies have a pool of their own, apart from the store's objects, so that a
// request's bodies lie together and its new objects do too. Never destroyed:
// static bodies are dropped at exit, after any of this file's destructors.
vl::platform::SizePool& bodies() {
    static vl::platform::SizePool* const p = new vl::platform::SizePool;
    return *p;
}
}  // namespace

void* BaseObject::operator new(std::size_t size) { return vl::platform::allocateFrom(bodies(), size); }

void BaseObject::operator delete(void* body, std::size_t size) noexcept {
    vl::platform::releaseTo(bodies(), body, size);
}

}  // namespace Velmora::Soa::Common::Xml
