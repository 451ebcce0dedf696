#pragma once
// The object-store markpoint one input of a request runs under: what the
// input changes after it is placed can be taken back whole, and it outlives
// the input on no path, not even when its roll-back fails.
#include "soa_server/service_data.hxx"

namespace Velmora::Soa::Core {

class InputMarkpoint {
public:
    // A failed release is recorded in `data`, without key.
    explicit InputMarkpoint(Velmora::Soa::Server::ServiceData& data) : m_data(data) {}
    // Releases the markpoint when it is still placed: every way out of the
    // input passes here.
    ~InputMarkpoint() { forget(); }
    InputMarkpoint(const InputMarkpoint&) = delete;
    InputMarkpoint& operator=(const InputMarkpoint&) = delete;

    // Throws IFail when the store cannot place it.
    void place();
    bool placed() const { return m_id > 0; }

    // Undoes what the input changed since the markpoint; true as well when
    // none was placed. False when the roll-back failed: its error is left in
    // the error store for the caller's partial error, and what the input made
    // and locked is still there, for the caller to take back by hand. The
    // markpoint stays placed until it is released.
    bool rollBack();

    // Releases the markpoint now, keeping what was changed since. A failure
    // throws IFail and leaves it placed, so that the caller's handler can
    // still roll back to it.
    void release();

    // Releases the markpoint when it is still placed; a failure is a partial
    // error without key, and the markpoint is not tried again.
    void forget();

private:
    Velmora::Soa::Server::ServiceData& m_data;
    int m_id = 0;
};

}  // namespace Velmora::Soa::Core
