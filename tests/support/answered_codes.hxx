#pragma once
// The codes each operation answers, as the suite meets them: when
// $VL_CODES_LOG names a folder, every reply's error codes (of its partial
// errors and of an exception document) are written to the file of the test
// that met them there ("Suite.Test.log"), one line "SERVICE OPERATION CODE
// TEST" per code and reply. A test's file is emptied when the test starts, so
// the folder holds the latest run of each test, whichever tests ran last;
// `soa-docs --codes` then checks that every such code is on its operation's
// page.
#include "pom/test_seams.hxx"
#include "soa_common/xml.hxx"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

namespace vl::test {

// Held while a test answers through a stand-in of its own (an implementation
// in place of the service's, a user exit or a platform seam made to fail):
// such replies are no client's, so their codes are not recorded. Injected
// faults need none: the fixture sees them fire.
class StandIn {
public:
    StandIn() { ++held(); }
    ~StandIn() { --held(); }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;
    static bool active() { return held() > 0; }

private:
    static int& held() {
        static int n = 0;
        return n;
    }
};

inline void collectCodes(const Velmora::Soa::Common::Xml::XMLNode& node, std::set<std::string>& codes) {
    if (node.name() == "errorValue")
        if (const std::string* code = node.attr("code")) codes.insert(*code);
    for (const auto* child : node.children()) collectCodes(*child, codes);
}

// The running test's file in the folder $VL_CODES_LOG names; empty when
// the variable is not set.
inline std::string answeredCodesFile() {
    const char* folder = std::getenv("VL_CODES_LOG");
    if (!folder || !*folder) return {};
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "no-test";
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests
    return std::string(folder) + "/" + name + ".log";
}

// Empties each test's file as it starts: what it recorded before is no more
// what it answers.
class AnsweredCodesReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        if (const std::string file = answeredCodesFile(); !file.empty()) ::unlink(file.c_str());
    }
};
inline const bool kAnsweredCodesReset = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new AnsweredCodesReset);
    return true;
}();

inline void recordAnsweredCodes(const std::string& service, const std::string& operation, const std::string& reply) {
    const std::string path = answeredCodesFile();
    if (path.empty() || StandIn::active()) return;
    std::set<std::string> codes;
    try {
        Velmora::Soa::Common::Xml::SAXToNodeParser parser;
        collectCodes(parser.parseString(reply), codes);
    } catch (const Velmora::Soa::Common::Exceptions::DomException&) {
        return;  // the test that sent it says what is wrong with the reply
    }
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string by = test ? std::string(" ") + test->test_suite_name() + "." + test->name() : "";
    std::string lines;
    for (const std::string& code : codes) lines += service + " " + operation + " " + code + by + "\n";
    if (lines.empty()) return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write(fd, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
    if (fd >= 0) ::close(fd);
    EXPECT_TRUE(written) << "cannot append to " << path;
}

// The reply `send` gets for one request, its codes recorded unless an
// injected fault fired while it ran: no client meets that reply.
template <class Send>
std::string recordedReply(const std::string& service, const std::string& operation, Send send) {
    const int faults = vl::platform::FAULT_pending();
    std::string reply = send();
    if (vl::platform::FAULT_pending() == faults) recordAnsweredCodes(service, operation, reply);
    return reply;
}

}  // namespace vl::test
