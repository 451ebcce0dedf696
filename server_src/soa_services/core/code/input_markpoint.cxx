/*
 * Wraps the object-store markpoint calls. place stores the id, rollBack rolls back to it, and
 * release and forget clear it; forget records a failure in the shared service data instead of
 * throwing.
 */
#include "soa_services/core/code/input_markpoint.hxx"

#include "foundation/ifail.hxx"
#include "pom/pom.hxx"

#include <utility>

namespace Velmora::Soa::Core {

void InputMarkpoint::place() {
    PomResultStatus status;
    int id = 0;
    status = POM_place_markpoint(&id);
    m_id = id;
}

bool InputMarkpoint::rollBack() {
    bool changed = false;
    return m_id <= 0 || POM_roll_to_markpoint(m_id, &changed) == 0;
}

void InputMarkpoint::release() {
    if (m_id <= 0) return;
    PomResultStatus status;
    status = POM_forget_markpoint(m_id);
    m_id = 0;
}

void InputMarkpoint::forget() {
    if (m_id <= 0) return;
    if (POM_forget_markpoint(std::exchange(m_id, 0)) != 0) m_data.addErrorStack();
}

}  // namespace Velmora::Soa::Core
