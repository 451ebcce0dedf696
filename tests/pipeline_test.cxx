// The road of one operation: spans in order, handlers by operation, and
// every failure answered with a document.
#include "foundation/error_codes.hxx"
#include "foundation/error_store.hxx"
#include "gateway/vl_service_manager.hxx"
#include "soa_common/monitor.hxx"
#include "soa_framework/skeleton/pipeline.hxx"
#include "support/service_test.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <stdexcept>

namespace Velmora::Schemas::Test::_2006_03::Echo {
// Text is declared with F and Word with A; the request's repeated word elements fill Word and
// getWordArray reads them back, while EchoResponse pairs Text with the ServiceData that toWire
// converts.
#define VL_WIRE_FIELDS_EchoInput(F, O, A) F(std::string, Text) A(std::string, Word)
#define VL_WIRE_FIELDS_EchoResponse(F, O, A) F(std::string, Text) F(Velmora::Schemas::Soa::_2006_03::Base::ServiceData, ServiceData)
VL_WIRE_DECLARE(EchoInput)
VL_WIRE_DECLARE(EchoResponse)
VL_WIRE_DEFINE(EchoInput)
VL_WIRE_DEFINE(EchoResponse)
}  // namespace Velmora::Schemas::Test::_2006_03::Echo

namespace {

namespace Wire = Velmora::Schemas::Test::_2006_03::Echo;
namespace Exceptions = Velmora::Schemas::Soa::_2006_03::Exceptions;
using vl::platform::SpanEvent;
using vl::skeleton::Handlers;

// The local reply the implementation returns; toWire turns it into the wire type, converting
// serviceData through toWireServiceData.
struct EchoResponse {
    std::string text;
    Velmora::Soa::Server::ServiceData serviceData;
};

// What the fake implementation does next.
std::function<void()> g_behaviour;

// Fake implementation: echo first runs g_behaviour, if one is set, so a test can throw or store
// errors inside the operation, then joins text and words with "+", e.g. "hi" with a and b gives
// "hi+a+b".
class EchoImpl {
public:
    virtual ~EchoImpl() = default;
    virtual EchoResponse echo(const std::string& text, const std::vector<std::string>& words) {
        if (g_behaviour) g_behaviour();
        EchoResponse r;
        r.text = text;
        for (const auto& w : words) r.text += "+" + w;
        return r;
    }
};

Wire::EchoResponse toWire(EchoResponse local) {
    Wire::EchoResponse wire;
    wire.setText(local.text);
    wire.setServiceData(vl::skeleton::toWireServiceData(local.serviceData));
    return wire;
}

// Three operations share one body and differ only in handler policy: plain takes None, guarded
// ServiceAndIFail, login InvalidCredentials; HandlerMatrix depends on exactly this pairing.
class EchoSkeleton : public vl::skeleton::ServiceSkeleton<EchoSkeleton, EchoImpl> {
public:
    EchoSkeleton() : ServiceSkeleton("Echo") {
        bind("plain", &plain);
        bind("guarded", &guarded);
        bind("login", &login);
    }

    template <Handlers H>
    static std::string run(const std::string& op, const std::string& xml) {
        // A static local in a function template exists once per H, and is built from the op of its
        // first call; each H is bound to one op here, so the span labels stay right, but a second
        // op under the same H would reuse the first op's labels.
        static const vl::skeleton::Spans spans("Core", "_2006_03", "Echo", op);
        // The first lambda pairs text with the word array (the wireToLocal span), the second calls
        // the static _service (the implementation span), and toWire builds the reply (the
        // localToWire span).
        return vl::skeleton::run<H, Wire::EchoInput>(
            spans, "EchoResponse", xml,
            [](const Wire::EchoInput& in) { return std::make_pair(in.getText(), in.getWordArray()); },
            [](auto& args) { return _service->echo(args.first, args.second); }, &toWire);
    }
    static std::string plain(const std::string& xml) { return run<Handlers::None>("plain", xml); }
    static std::string guarded(const std::string& xml) { return run<Handlers::ServiceAndIFail>("guarded", xml); }
    static std::string login(const std::string& xml) { return run<Handlers::InvalidCredentials>("login", xml); }
};

// Kept so that SetUpTestSuite creates and registers the skeleton only once across suites.
EchoSkeleton* g_skeleton = nullptr;

struct PipelineTest : ::testing::Test {
    static void SetUpTestSuite() {
        if (g_skeleton) return;
        EchoSkeleton::_service = new EchoImpl;
        g_skeleton = new EchoSkeleton;
        VlServiceManager::instance().registerService("Test-2006-03-Echo", g_skeleton);
    }
    // Each test starts with no behaviour, no logged spans and no stored errors, so counts and
    // replies come only from that test's calls.
    void SetUp() override {
        // The default site's session: the gateway answers nothing without one.
        vl::test::loadDefaultSite();
        g_behaviour = nullptr;
        vl::platform::MONITOR_clear();
        ERROR_store_clear();
    }
    // Clears the thrower so that it is not still set in a later test.
    void TearDown() override { g_behaviour = nullptr; }

    // The manager is expected to report success even when the operation fails, since every failure
    // is answered with a document; the reply is returned for matching.
    static std::string invoke(const std::string& op, const std::string& xml) {
        std::string reply;
        EXPECT_TRUE(VlServiceManager::instance().invoke("Test-2006-03-Echo", op, xml, &reply));
        return reply;
    }
    static std::vector<SpanEvent> log() { return vl::platform::MONITOR_log(); }
};

// A names the outer skeleton span and B the implementation span, both for the plain operation
// only.
const std::string A = "Velmora::Soa::Core::_2006_03::EchoIiopSkeleton::plain";
const std::string B = "Velmora::Soa::Core::_2006_03::EchoImpl::plain";
const char* kRequest = "<EchoInput text=\"hi\"><word value=\"a\"/><word value=\"b\"/></EchoInput>";

// Eight events: the outer span opens first, brackets wireToLocal, the implementation and
// localToWire in that order, and closes last.
TEST_F(PipelineTest, FourSpansInOrderAndTheReplyUnderItsRoot) {
    EXPECT_EQ(invoke("plain", kRequest),
              "<EchoResponse text=\"hi+a+b\"><serviceData/></EchoResponse>");
    std::vector<SpanEvent> expected = {
        {SpanEvent::Start, A},
        {SpanEvent::Start, A + "::wireToLocal"},
        {SpanEvent::End, A + "::wireToLocal"},
        {SpanEvent::Start, B},
        {SpanEvent::End, B},
        {SpanEvent::Start, A + "::localToWire"},
        {SpanEvent::End, A + "::localToWire"},
        {SpanEvent::End, A},
    };
    EXPECT_EQ(log(), expected);
}

// Which exceptions each handler policy turns into its reply, and which reach
// invokeMethod; both give a document, told apart by the spans left open.
TEST_F(PipelineTest, HandlerMatrix) {
    // leftOperation tells whether the exception escapes the bound operation function when it is
    // called directly, meaning its policy does not cover it; through invoke a document comes back
    // either way.
    struct Case {
        const char* op;
        std::function<void()> thrower;
        const char* replyHas;
        bool leftOperation;
    } cases[] = {
        {"guarded", [] { throw IFail(214104); }, "code=\"214104\"", false},
        {"guarded",
         [] {
             // Stored before throwing, because the handler takes the reply's code from the error
             // store rather than from the exception.
             ERROR_store(3, 214105);
             throw Velmora::Soa::Server::ServiceException();
         },
         "code=\"214105\"", false},
        {"guarded", [] { throw std::runtime_error("boom"); }, "Internal error: boom", true},
        {"login", [] { throw Exceptions::InvalidCredentialsException("wrong user or password"); },
         "<InvalidCredentialsException", false},
        {"login", [] { throw IFail(214100); }, "code=\"214100\"", true},
        {"plain", [] { throw IFail(214101); }, "code=\"214101\"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        vl::platform::MONITOR_clear();
        g_behaviour = c.thrower;
        std::string op = c.op;
        std::string reply = invoke(op, kRequest);
        EXPECT_NE(reply.find(c.replyHas), std::string::npos) << reply;
        // The implementation span and the outer span stay open either way.
        auto open = vl::platform::MONITOR_log();
        int leftOpen = 0;
        for (const auto& e : open) leftOpen += e.kind == SpanEvent::LeftOpen;
        EXPECT_EQ(leftOpen, 2) << reply;
        // A handled exception is written by the operation itself.
        bool escaped = false;
        // Calling the bound function directly skips invokeMethod's catch, so escaped shows whether
        // the policy itself handled the exception; g_behaviour is still set, so it throws again
        // here.
        try {
            g_skeleton->operations().at(op)(kRequest);
        } catch (...) {
            escaped = true;
        }
        EXPECT_EQ(escaped, c.leftOperation);
    }
}

TEST_F(PipelineTest, DefaultServiceExceptionReportsAndTakesTheStoredErrors) {
    g_behaviour = [] {
        ERROR_store(3, 214104);
        ERROR_store(3, 214105);
        throw Velmora::Soa::Server::ServiceException();
    };
    std::string reply = invoke("guarded", kRequest);
    EXPECT_NE(reply.find("code=\"214104\""), std::string::npos);
    EXPECT_NE(reply.find("code=\"214105\""), std::string::npos);
    // Starts at -1 so that a call that never writes n fails the check instead of passing on 0.
    int n = -1;
    ERROR_store_ask(&n, nullptr, nullptr, nullptr);
    // Zero means the handler took both stored errors out of the store after writing them into the
    // reply.
    EXPECT_EQ(n, 0);
}

// Empty input, an unclosed element, a wrong root, an unknown attribute on a word and a DTD entity
// are each refused before the operation runs, naming the reason and carrying ERR_BAD_REQUEST; the
// root message reads escaped because it sits inside XML.
TEST_F(PipelineTest, BadRequestsAreAnsweredNotHandledByTheOperation) {
    struct Case {
        const char* xml;
        const char* replyHas;
    } cases[] = {
        {"", "could not be read"},
        {"<EchoInput text=\"x\">", "could not be read"},
        {"<Other text=\"x\"/>", "root element must be &lt;EchoInput&gt;"},
        {"<EchoInput text=\"x\"><word value=\"a\" extra=\"1\"/></EchoInput>", "unknown attribute"},
        {"<!DOCTYPE a [<!ENTITY e \"x\">]><EchoInput text=\"&e;\"/>", "could not be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        std::string reply = invoke("guarded", c.xml);
        EXPECT_NE(reply.find(c.replyHas), std::string::npos) << reply;
        EXPECT_NE(reply.find("code=\"" + std::to_string(vl::platform::ERR_BAD_REQUEST) + "\""), std::string::npos)
            << reply;
    }
}

TEST_F(PipelineTest, UnknownOperationIsAnsweredWithAClearDocument) {
    std::string reply = invoke("nosuch", kRequest);
    // The quotes around the name appear as &quot; because the message is inside the reply
    // document.
    EXPECT_NE(reply.find("has no operation &quot;nosuch&quot;"), std::string::npos) << reply;
}

// The bounded log against a plain deque: past its bound it keeps the latest
// events, oldest first, each with its own label, across several wraps.
TEST(MonitorLog, KeepsTheLatestEventsInOrderAsADequeWould) {
    using Velmora::Soa::Internal::Common::Monitor;
    vl::platform::MONITOR_clear();
    // A 90-character label and an empty label check that every kept event holds its own label
    // whatever its length.
    const std::vector<std::string> labels = {"a", std::string(90, 'b'), "", "c::wireToLocal"};
    std::deque<SpanEvent> model;
    const auto check = [&] {
        const std::vector<SpanEvent> log = vl::platform::MONITOR_log();
        ASSERT_EQ(log.size(), model.size());
        EXPECT_TRUE(std::equal(log.begin(), log.end(), model.begin()));
    };
    // 2 * kMonitorLogMax + 7 events make the bounded log wrap more than twice, while the deque
    // model drops its front past the bound.
    for (std::size_t i = 0; i < 2 * vl::platform::kMonitorLogMax + 7; ++i) {
        // (i * 7 / 3) % 4 picks labels out of step with i: i = 0 gives "a", 1 gives "" (7 / 3 =
        // 2), 2 gives "a" (14 / 3 = 4), 3 gives "c::wireToLocal" (21 / 3 = 7).
        const std::string& label = labels[(i * 7 / 3) % labels.size()];
        // Every third event, starting at i = 0, is an end; the others are starts.
        const bool start = i % 3 != 0;
        if (start)
            Monitor::markStart(label);
        else
            Monitor::markEnd(label);
        model.push_back({start ? SpanEvent::Start : SpanEvent::End, label});
        if (model.size() > vl::platform::kMonitorLogMax) model.pop_front();
        // Checked before the bound (i = 5), when the log first holds kMonitorLogMax events, and
        // four events after the first wrap.
        if (i == 5 || i == vl::platform::kMonitorLogMax - 1 || i == vl::platform::kMonitorLogMax + 3) check();
    }
    check();
    // Ending the request and clearing must leave the log empty.
    vl::platform::MONITOR_end_request();
    vl::platform::MONITOR_clear();
    EXPECT_TRUE(vl::platform::MONITOR_log().empty());
}

}  // namespace
