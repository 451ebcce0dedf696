#pragma once
// One input of the request fuzzer, run and checked: its first line names the
// service and the operation, the rest is the request document. The reply must
// be well-formed, and the request must leave no lock held, no unsaved change,
// no markpoint placed and no platform block unfreed. Afterwards the store is
// reset to its fixture, so each input finds the store, and the heap, as the
// last one found them. A header, so that the suite shows what the fuzz target
// refuses without libFuzzer, and that a long run leaves the heap as it found
// it.
#include "gateway/vl_service_manager.hxx"
#include "pom/test_seams.hxx"
#include "sm/sm.hxx"
#include "soa_common/monitor.hxx"
#include "soa_common/xml.hxx"

#include <string>
#include <string_view>

namespace vl::fuzz {

// What an input broke: empty when nothing.
struct InputFault {
    std::string what, request, reply;
    explicit operator bool() const { return !what.empty(); }
};

inline InputFault runRequestInput(std::string_view input) {
    const std::size_t eol = input.find('\n');
    if (eol == std::string_view::npos) return {};
    const std::string_view header = input.substr(0, eol);
    const std::size_t space = header.find(' ');
    if (space == std::string_view::npos) return {};
    const std::string service(header.substr(0, space)), operation(header.substr(space + 1));
    InputFault fault;
    fault.request = input.substr(eol + 1);

    const long blocks = vl::platform::SM_outstanding_blocks();
    if (VlServiceManager::instance().invoke(service, operation, fault.request, &fault.reply)) {
        Velmora::Soa::Common::Xml::SAXToNodeParser parser;
        try {
            parser.parseString(fault.reply);
        } catch (const Velmora::Soa::Common::Exceptions::DomException& e) {
            fault.what = "reply is not well-formed: " + e.getMessage();
        }
        if (!fault && !vl::platform::LOCKS_held().empty()) fault.what = "a lock is left held";
        // Each input starts from the fixture, which holds none.
        if (!fault && !vl::platform::UNSAVED_changes().empty()) fault.what = "an unsaved change is left";
        // The reset drops it, but an input must not rely on that.
        if (!fault && !vl::platform::MARKPOINTS_placed().empty()) fault.what = "a markpoint is left placed";
        if (!fault && vl::platform::SM_outstanding_blocks() != blocks) fault.what = "a platform block is left unfreed";
    }
    vl::platform::SITE_reset();
    vl::platform::MONITOR_clear();  // its log would grow to its cap, an input at a time
    return fault;
}

}  // namespace vl::fuzz
