// Test and host seam: workspace objects of any workspace business type.
#include "aom/test_objects.hxx"

#include "foundation/error_codes.hxx"
#include "pom/entry.hxx"
#include "pom/errors.hxx"
#include "pom/objects.hxx"
#include "pom/saves.hxx"
#include "pom/values.hxx"
#include "propdesc/business_types.hxx"

namespace vl::platform {

using namespace store;
using namespace propdesc;

int OBJ_create_workspace_object(const std::string& typeName, const std::string& name, tag_t* object) {
    VL_ENTER("OBJ_create_workspace_object", 0);
    // Cleared first so that every early return leaves the caller 0, not a stale tag.
    if (object) *object = 0;
    const TypeDef* type = typeNamed(typeName);
    // An unknown type name and a type outside WorkspaceObject are both refused before anything is
    // created.
    if (!type) return fail(ERR_TYPE_NOT_FOUND, typeName);
    if (!type->cls->isA("WorkspaceObject")) return fail(ERR_WRONG_CLASS, typeName);
    Object& made = create(type->cls, type->tag);
    initValue(made, "object_name", std::vector<std::string>{name});
    // A failed save returns its code with *object still 0.
    if (int rc = save(made)) return rc;
    unlock(made);
    if (object) *object = made.tag;
    return 0;
}

}  // namespace vl::platform
