// Feeds arbitrary requests to every operation through the gateway, on a
// fresh store each time. Every request must be answered with a well-formed
// document, and leave no lock held, no markpoint placed and no platform block
// unfreed (request_input.hxx); anything else is a crash. Each input ends with
// a reset that gives back all the request took, the room its lists and
// caches grew included: an input leaves as many heap blocks as it found, so
// libFuzzer keeps checking every input for leaks, however long the run.
#include "request_input.hxx"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool loadSite() {
    std::string error;
    if (vl::platform::SITE_load(VL_DEFAULT_SITE, &error) != 0) {
        std::fprintf(stderr, "fuzz_requests: %s\n", error.c_str());
        std::abort();
    }
    vl::platform::SITE_reset();  // the seams as every input after a reset finds them
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool loaded = loadSite();
    (void)loaded;
    const vl::fuzz::InputFault fault =
        vl::fuzz::runRequestInput(std::string_view(reinterpret_cast<const char*>(data), size));
    if (fault) {
        std::fprintf(stderr, "fuzz_requests: %s\n--- request\n%s\n--- reply\n%s\n", fault.what.c_str(),
                     fault.request.c_str(), fault.reply.c_str());
        std::abort();
    }
    return 0;
}
