// What making and saving an object needs of business types, as registered.
#include "pom/type_knowledge.hxx"

#include "pom/store_internal.hxx"

namespace vl::platform::store {

TypeKnowledge& typeKnowledge() {
    static TypeKnowledge k;
    return k;
}

bool registerTypeKnowledge(const TypeKnowledge& k) {
    typeKnowledge() = k;
    return true;
}

}  // namespace vl::platform::store
