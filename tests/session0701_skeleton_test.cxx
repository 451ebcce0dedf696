// The 2007_01 and internal 2007_05 session skeletons: their operation
// tables, the four spans of every operation, which failures each answers
// itself, requests that cannot be read, and the converters.
#include "session0701_support.hxx"

#include "foundation/error_codes.hxx"
#include "soa_common/monitor.hxx"
#include "soa_services/core/schemas/core/_2006_03/session/session_types.hxx"
#include "soa_services/core/skeletons/core/_2007_01/session/session_skeleton.hxx"
#include "soa_services/core/skeletons/internal/core/_2007_05/session/session_skeleton.hxx"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace session0701;
using vl::platform::SpanEvent;
using Skeleton = Velmora::Services::Core::_2007_01::SessionIiopSkeleton;
using Local = Velmora::Soa::Core::_2007_01::Session;
namespace Wire = Velmora::Schemas::Core::_2007_01::Session;

// Finds the service in the manager and downcasts it. An unregistered or non-IIOP service throws,
// naming the service, instead of yielding a null reference.
const Velmora::Soa::Internal::Server::IiopSkeleton& skeleton(const char* service) {
    auto* s = dynamic_cast<Velmora::Soa::Internal::Server::IiopSkeleton*>(VlServiceManager::instance().find(service));
    if (!s) throw std::runtime_error(std::string(service) + " is not registered");
    return *s;
}

// The span events recorded since the last MONITOR_clear; tests clear before each call so the log
// holds that call's spans alone.
std::vector<SpanEvent> spanLog() { return vl::platform::MONITOR_log(); }

// Writes any wire value under the given root element name, so its text can be compared with a
// document written by hand.
std::string write(const auto& wire, const std::string& root) {
    vl::skeleton::XmlStream out;
    wire.outputXML(out, root);
    return out.str();
}

// The opposite direction of write: hand-written XML is read into a default-constructed T through
// its own parse.
template <class T>
T parsed(const std::string& xml) {
    vl::test::Reply document(xml);
    T wire;
    wire.parse(*document.root);
    return wire;
}

// Span names are built from prefix: prefix + "IiopSkeleton::" + op for the skeleton and prefix +
// "Impl::" + op for the implementation.
struct Op {
    const char* service;
    const char* op;
    std::string prefix;  // "Velmora::Soa::<area>::<version>::Session"
};
// Order matters: EveryOperationRunsItsFourSpans pairs each entry with its request and reply root
// by position.
const Op kOps[] = {
    {kService, "getPreferences", "Velmora::Soa::Core::_2007_01::Session"},
    {kService, "getVLSessionInfo", "Velmora::Soa::Core::_2007_01::Session"},
    {kService, "setObjectPropertyPolicy", "Velmora::Soa::Core::_2007_01::Session"},
    {kInternalService, "refreshPOMCachePerRequest", "Velmora::Soa::Internal::Core::_2007_05::Session"},
};

class Session0701Skeleton : public Session0701Fixture {};

// The names are compared in the order operations() yields them, so the expected list fixes that
// order too. Both services report the serviceName Session although they are registered under
// different names.
TEST_F(Session0701Skeleton, Tables) {
    std::vector<std::string> names;
    for (const auto& [name, op] : skeleton(kService).operations()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"getPreferences", "getVLSessionInfo", "setObjectPropertyPolicy"}));
    EXPECT_EQ(skeleton(kService).serviceName(), "Session");
    names.clear();
    for (const auto& [name, op] : skeleton(kInternalService).operations()) names.push_back(name);
    EXPECT_EQ(names, std::vector<std::string>{"refreshPOMCachePerRequest"});
    EXPECT_EQ(skeleton(kInternalService).serviceName(), "Session");
}

TEST_F(Session0701Skeleton, EveryOperationRunsItsFourSpans) {
    const std::string requests[] = {getPrefsXml({{"site", {"Display_Mode"}}}), "<GetVLSessionInfoInput/>",
                                    policyXml("empty"), refreshXml(true)};
    const char* roots[] = {"MultiPreferencesResponse", "GetVLSessionInfoResponse", "SetObjectPropertyPolicyOutput",
                           "RefreshPOMCachePerRequestOutput"};
    for (std::size_t i = 0; i < std::size(kOps); ++i) {
        const Op& c = kOps[i];
        SCOPED_TRACE(c.op);
        vl::platform::MONITOR_clear();
        // Goes through invoke with each entry's service, because the last operation belongs to
        // kInternalService and not to call's kService.
        Parsed r(invoke(c.service, c.op, requests[i]));
        EXPECT_EQ(r.name(), roots[i]) << r.text;
        const std::string a = c.prefix + "IiopSkeleton::" + c.op, impl = c.prefix + "Impl::" + c.op;
        // The trace of a successful call: the outer skeleton span encloses wireToLocal, the
        // implementation and localToWire, each closed before the next opens.
        const std::vector<SpanEvent> expected = {
            {SpanEvent::Start, a},         {SpanEvent::Start, a + "::wireToLocal"},
            {SpanEvent::End, a + "::wireToLocal"}, {SpanEvent::Start, impl},
            {SpanEvent::End, impl},        {SpanEvent::Start, a + "::localToWire"},
            {SpanEvent::End, a + "::localToWire"}, {SpanEvent::End, a},
        };
        EXPECT_EQ(spanLog(), expected);
    }
}

// The three 2007_01 operations write their own exception documents (the
// outer and implementation spans stay open); the operation itself answers.
TEST_F(Session0701Skeleton, ExceptionDocuments) {
    // Each case makes one 2007_01 operation fail: the scope "Site", which unlike "site" above is
    // answered with ERR_UNKNOWN_PREF_SCOPE, a fault injected into POM_get_user, and a policy that
    // does not parse and yields two codes in that order.
    struct Case {
        const char* op;
        std::string xml;
        const char* fault;
        std::vector<int> codes;
    } cases[] = {
        {"getPreferences", getPrefsXml({{"Site", {}}}), nullptr, {vl::platform::ERR_UNKNOWN_PREF_SCOPE}},
        {"getVLSessionInfo", "<GetVLSessionInfoInput/>", "POM_get_user", {vl::platform::ERR_INJECTED}},
        {"setObjectPropertyPolicy", policyXml("<bad"), nullptr,
         {vl::platform::ERR_POLICY_REFUSED, vl::platform::ERR_POLICY_PARSE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        vl::platform::MONITOR_clear();
        // Armed just before the call, so the fault fires inside it; the null-fault cases fail on
        // their input alone.
        if (c.fault) vl::platform::FAULT_inject(c.fault, vl::platform::ERR_INJECTED);
        Parsed r(call(c.op, c.xml));
        EXPECT_EQ(r.name(), "ServiceException") << r.text;
        EXPECT_EQ(r.codes(), c.codes);
        const std::string a = std::string("Velmora::Soa::Core::_2007_01::SessionIiopSkeleton::") + c.op;
        const std::string impl = std::string("Velmora::Soa::Core::_2007_01::SessionImpl::") + c.op;
        // Unlike the success trace, localToWire never starts, and the implementation and outer
        // spans are logged as LeftOpen instead of End.
        const std::vector<SpanEvent> expected = {
            {SpanEvent::Start, a},          {SpanEvent::Start, a + "::wireToLocal"},
            {SpanEvent::End, a + "::wireToLocal"}, {SpanEvent::Start, impl},
            {SpanEvent::LeftOpen, impl},    {SpanEvent::LeftOpen, a},
        };
        EXPECT_EQ(spanLog(), expected);

        // Armed again so that the direct call below meets the same failure.
        if (c.fault) vl::platform::FAULT_inject(c.fault, vl::platform::ERR_INJECTED);
        std::string direct;
        // Calling the table entry directly bypasses invokeMethod. Because it does not throw and
        // still returns the same codes, the operation writes the exception document itself.
        EXPECT_NO_THROW(direct = skeleton(kService).operations().at(c.op)(c.xml));
        EXPECT_EQ(Parsed(direct).codes(), c.codes);
        vl::platform::MONITOR_clear();
    }
}

// A request that cannot be read leaves every operation, handlers or not;
// invokeMethod answers it.
TEST_F(Session0701Skeleton, UnreadableRequestsReachInvokeMethod) {
    // Each document is unreadable in its own way: empty text, a wrong root, an unknown attribute,
    // a refresh flag that is neither true nor false, and two duplicated attributes. Every document
    // goes to all four operations.
    const char* bad[] = {"", "<Wrong/>", "<GetVLSessionInfoInput x=\"1\"/>",
                         "<RefreshPOMCachePerRequestInput refresh=\"maybe\"/>",
                         "<GetPreferencesInput><requestedPref scope=\"all\" scope=\"all\"/></GetPreferencesInput>",
                         "<SetObjectPropertyPolicyInput policyName=\"a\" policyName=\"b\"/>"};
    for (const Op& c : kOps) {
        for (const char* xml : bad) {
            SCOPED_TRACE(std::string(c.op) + " " + xml);
            Parsed r(invoke(c.service, c.op, xml));
            EXPECT_EQ(r.name(), "ServiceException") << r.text;
            // Whichever operation and document, the only code is ERR_BAD_REQUEST.
            EXPECT_EQ(r.codes(), std::vector<int>{vl::platform::ERR_BAD_REQUEST}) << r.text;
            // Unlike ExceptionDocuments, the direct call throws here, so the ServiceException
            // above is written by invokeMethod and not by the operation.
            EXPECT_ANY_THROW(skeleton(c.service).operations().at(c.op)(xml));
            vl::platform::MONITOR_clear();
        }
    }
}

TEST_F(Session0701Skeleton, ExtraInfoAndMatchedConverters) {
    // Given b before a, the wire list comes out ordered by key, a then b.
    const std::vector<Wire::ExtraInfo> wire = Skeleton::toWireExtraInfo({{"b", "2"}, {"a", "1"}});
    ASSERT_EQ(wire.size(), 2u);
    EXPECT_EQ(wire[0].getKey(), "a");
    EXPECT_EQ(wire[0].getValue(), "1");
    EXPECT_EQ(wire[1].getKey(), "b");
    EXPECT_EQ(wire[1].getValue(), "2");
    // A second entry for "a" follows the first, and toLocalExtraInfo keeps the later value: a maps
    // to later, b stays 2.
    std::vector<Wire::ExtraInfo> twice(wire);
    Wire::ExtraInfo again;
    again.setKey("a");
    again.setValue("later");
    twice.push_back(again);
    EXPECT_EQ(Skeleton::toLocalExtraInfo(twice), (std::map<std::string, std::string>{{"a", "later"}, {"b", "2"}}));

    const Local::TextInfo text{"real", "display"};
    const Local::TextInfo textBack = Skeleton::toLocal(Skeleton::toWire(text));
    EXPECT_EQ(textBack.realName, "real");
    EXPECT_EQ(textBack.displayName, "display");
    // TextInfo's first field is realName, yet the writer puts displayName before realName.
    EXPECT_EQ(write(Skeleton::toWire(text), "TextInfo"), "<TextInfo displayName=\"display\" realName=\"real\"/>");

    // Each direction against a document written by hand, so that a field
    // swapped both ways cannot pass.
    const std::string prefXml = "<ReturnedPreferences name=\"n\" scope=\"group\"><value value=\"b\"/>"
                                "<value value=\"\"/><value value=\"a\"/></ReturnedPreferences>";
    // Values keep their order b, empty, a in both directions, and the empty string survives as a
    // value of its own.
    const Local::ReturnedPreferences pref{"n", "group", {"b", "", "a"}};
    EXPECT_EQ(write(Skeleton::toWire(pref), "ReturnedPreferences"), prefXml);
    const Local::ReturnedPreferences prefBack = Skeleton::toLocal(parsed<Wire::ReturnedPreferences>(prefXml));
    EXPECT_EQ(prefBack.name, "n");
    EXPECT_EQ(prefBack.scope, "group");
    EXPECT_EQ(prefBack.values, pref.values);

    const std::string namesXml =
        "<ScopedPreferenceNames scope=\"role\"><name value=\"y\"/><name value=\"x\"/></ScopedPreferenceNames>";
    // Names stay in document order, y before x; neither direction sorts them.
    const Local::ScopedPreferenceNames names{"role", {"y", "x"}};
    EXPECT_EQ(write(Skeleton::toWire(names), "ScopedPreferenceNames"), namesXml);
    const Local::ScopedPreferenceNames namesBack = Skeleton::toLocal(parsed<Wire::ScopedPreferenceNames>(namesXml));
    EXPECT_EQ(namesBack.scope, "role");
    EXPECT_EQ(namesBack.names, names.names);
}

// A reference the reply cannot carry is the null reference, and no error is
// left behind; text infos and extra info are written in order.
TEST_F(Session0701Skeleton, SessionInfoConversion) {
    // The fields not set below stay value-initialised; the three other journaling flags are
    // expected false on the wire.
    Local::GetVLSessionInfoResponse local{};
    // A uid that names no object gives a site reference the reply cannot carry; it must come out
    // as an empty uid.
    local.site = POMRef<Site>(Velmora::Soa::Internal::Server::Utils::uidToTag("NoSuchUid12345"));
    local.user = POMRef<User>(session0603::user("admin"));
    local.textInfos = {{"r1", "d1"}, {"r2", "d2"}};
    local.extraInfo = {{"z", "last"}, {"m", "mid"}};
    local.moduleNumber = -1;
    local.journaling = true;
    Wire::GetVLSessionInfoResponse wire = Skeleton::toWire(local);
    EXPECT_EQ(wire.getSite().getUid(), "");
    EXPECT_EQ(wire.getUser().getUid(), vl::test::uidOf(session0603::user("admin")));
    EXPECT_EQ(storedErrorCount(), 0);
    EXPECT_TRUE(wire.getServiceData().getPartialErrorArray().empty());
    EXPECT_TRUE(wire.getJournaling());
    EXPECT_FALSE(wire.getAppJournaling());
    EXPECT_FALSE(wire.getSecJournaling());
    EXPECT_FALSE(wire.getAdmJournaling());
    const std::string text = write(wire, "GetVLSessionInfoResponse");
    // The extra info comes out m then z, ordered by key, although z was given first.
    EXPECT_NE(text.find("<site uid=\"\"/><textInfo displayName=\"d1\" realName=\"r1\"/><textInfo displayName=\"d2\" "
                        "realName=\"r2\"/><extraInfo key=\"m\" value=\"mid\"/><extraInfo key=\"z\" value=\"last\"/>"),
              std::string::npos)
        << text;
    // rfind at position 0 is a prefix test: the reply must open with this root and these
    // attributes in exactly this order, with moduleNumber written as -1.
    EXPECT_EQ(text.rfind("<GetVLSessionInfoResponse moduleNumber=\"-1\" transientVolRootDir=\"\" admJournaling=\"false\"", 0),
              0u)
        << text;
}

}  // namespace

namespace {

// The request documents read into their types and write back as they were;
// the two services' GetPreferencesInput are different types, and each
// refuses the other's form.
TEST(Session0701WireTypes, RequestDocumentsRoundTrip) {
    // The request is taken by value, so each call parses into a fresh default-constructed object
    // and writes it back under the parsed root's name.
    auto roundTrip = [](auto request, const std::string& xml) {
        vl::test::Reply parsed(xml);
        request.parse(*parsed.root);
        return write(request, parsed.root->name());
    };
    const std::string prefs = "<GetPreferencesInput><requestedPref scope=\"site\"><name value=\"a\"/><name value=\"b\"/>"
                              "</requestedPref><requestedPref scope=\"all\"/></GetPreferencesInput>";
    EXPECT_EQ(roundTrip(Wire::GetPreferencesInput(), prefs), prefs);
    // The policy name holds escaped markup. The round trip must reproduce the entities exactly, so
    // parse unescapes the text and write escapes it again.
    const std::string policy = "<SetObjectPropertyPolicyInput policyName=\"&lt;x a=&quot;1&quot;/&gt;\"/>";
    EXPECT_EQ(roundTrip(Wire::SetObjectPropertyPolicyInput(), policy), policy);
    const std::string refresh = "<RefreshPOMCachePerRequestInput refresh=\"false\"/>";
    EXPECT_EQ(roundTrip(Velmora::Schemas::Internal::Core::_2007_05::Session::RefreshPOMCachePerRequestInput(), refresh),
              refresh);
    EXPECT_EQ(roundTrip(Wire::GetVLSessionInfoInput(), "<GetVLSessionInfoInput/>"), "<GetVLSessionInfoInput/>");

    // The 2006_03 form, with a prefScope attribute and prefName children, must be refused by the
    // 2007_01 type. The 2007_01 requestedPref form must be refused by the 2006_03 type.
    vl::test::Reply older("<GetPreferencesInput prefScope=\"all\"><prefName value=\"a\"/></GetPreferencesInput>");
    EXPECT_ANY_THROW(Wire::GetPreferencesInput().parse(*older.root));
    vl::test::Reply newer(prefs);
    EXPECT_ANY_THROW(Velmora::Schemas::Core::_2006_03::Session::GetPreferencesInput().parse(*newer.root));
}

}  // namespace
