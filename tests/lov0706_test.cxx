// The list-of-values service: its frame (table, spans, root, handlers), the
// converters, and getAttachedLOVs's keys, indexes and what survives a
// failed look-up.
#include "support/service_test.hxx"

#include "platform_test_support.hxx"

#include "foundation/error_codes.hxx"
#include "foundation/error_store.hxx"
#include "propdesc/property_descriptor.hxx"
#include "propdesc/soa_view.hxx"
#include "soa_common/monitor.hxx"
#include "soa_server/iiop_skeleton.hxx"
#include "soa_services/core/skeletons/core/_2007_06/lov/lov_skeleton.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

using Skeleton = Velmora::Services::Core::_2007_06::LOVIiopSkeleton;
using Local = Skeleton::Local;
namespace Wire = Velmora::Schemas::Core::_2007_06::Lov;
using vl::test::esc;
using vl::test::uidOf;

const char* const kService = "Core-2007-06-LOV";

// One <input> of a request: a type name and the property names asked for it.
struct Info {
    std::string typeName;
    std::vector<std::string> propNames;
};

// Values are escaped, so names that contain markup characters stay literal. No infos give an open
// and a close tag with nothing between them.
std::string lovsXml(const std::vector<Info>& infos) {
    std::string xml = "<GetAttachedLOVsInput>";
    for (const auto& i : infos) {
        xml += "<input typeName=\"" + esc(i.typeName) + "\">";
        for (const auto& p : i.propNames) xml += "<propName value=\"" + esc(p) + "\"/>";
        xml += "</input>";
    }
    return xml + "</GetAttachedLOVsInput>";
}

// t starts at 0 and keeps that value unless LOV_find sets it; LOV_find's return code is ignored.
tag_t lovNamed(const char* name) {
    tag_t t = 0;
    LOV_find(name, &t);
    return t;
}

// Counts calls named LOV_find_attached_prop in the platform's call log, so callers clear the log
// before the request they measure.
int lookUps() {
    auto log = vl::platform::CALLS_log();
    return static_cast<int>(std::count(log.begin(), log.end(), "LOV_find_attached_prop"));
}

// A reply read back: entries as "type: prop=uid ...", plain objects, and
// partial errors as "key:code,code".
struct Answer {
    std::vector<std::string> entries, plain, errors;
};

// Any other root, such as an exception document, is reported as a failure and gives an empty
// Answer, so the reply is not parsed as a response. Error keys prefer the client id, then the
// index, then "none", and a colon and code are appended per error value. Example: index 0 with
// code 214171 gives "index=0:214171".
Answer answerOf(const std::string& reply) {
    vl::test::Reply r(reply);
    Answer a;
    EXPECT_EQ(r.root->name(), "AttachedLOVsResponse") << reply;
    if (r.root->name() != "AttachedLOVsResponse") return a;
    Wire::AttachedLOVsResponse wire;
    wire.parse(*r.root);
    for (const auto& entry : wire.getInputTypeNameToLOVOutputArray()) {
        std::string text = entry.getKey() + ":";
        for (const auto& v : entry.getValueArray()) text += " " + v.getPropName() + "=" + v.getLov().getUid();
        a.entries.push_back(text);
    }
    const auto& data = wire.getServiceData();
    for (const auto& p : data.getPlainObjArray()) a.plain.push_back(p.getUid());
    for (const auto& e : data.getPartialErrorArray()) {
        std::string key = e.isClientIdSet() ? "id=" + e.getClientId()
                          : e.isClientIndexSet() ? "index=" + std::to_string(e.getClientIndex())
                                                 : "none";
        for (const auto& v : e.getErrorValueArray()) key += ':' + std::to_string(v.getCode());
        a.errors.push_back(key);
    }
    return a;
}

// SetUp runs the base SetUp first, so the store is loaded before the uids of the Units and
// Categories lists are looked up for the tests to compare against.
class Lov0706 : public vl::test::ServiceTest {
protected:
    static Answer ask(const std::vector<Info>& infos) { return answerOf(invoke(kService, "getAttachedLOVs", lovsXml(infos))); }
    void SetUp() override {
        ServiceTest::SetUp();
        units = uidOf(lovNamed("Units"));
        categories = uidOf(lovNamed("Categories"));
    }
    std::string units, categories;
};

// Throws when the name is not registered or the service found is not an IiopSkeleton; either way,
// the dynamic_cast gives null.
const Velmora::Soa::Internal::Server::IiopSkeleton& skeleton() {
    auto* s = dynamic_cast<Velmora::Soa::Internal::Server::IiopSkeleton*>(VlServiceManager::instance().find(kService));
    if (!s) throw std::runtime_error("the list-of-values service is not registered");
    return *s;
}

TEST_F(Lov0706, TableSpansAndAnEmptyInput) {
    std::vector<std::string> names;
    for (const auto& [name, op] : skeleton().operations()) names.push_back(name);
    EXPECT_EQ(names, std::vector<std::string>{"getAttachedLOVs"});
    EXPECT_EQ(skeleton().serviceName(), "LOV");

    // The monitor is cleared first, so the span log holds only this request's spans: those of the
    // skeleton and of the implementation.
    vl::platform::MONITOR_clear();
    EXPECT_EQ(invoke(kService, "getAttachedLOVs", "<GetAttachedLOVsInput/>"),
              "<AttachedLOVsResponse><serviceData/></AttachedLOVsResponse>");
    const std::string a = "Velmora::Soa::Core::_2007_06::LOVIiopSkeleton::getAttachedLOVs";
    const std::string impl = "Velmora::Soa::Core::_2007_06::LOVImpl::getAttachedLOVs";
    EXPECT_EQ(vl::test::spanLog(), vl::test::fourSpans(a, impl));
}

// Lists by the type's own rule and by an ancestor's; a property without a
// list gives nothing and no error; entries in ascending order of type name.
TEST_F(Lov0706, ListsPerTypeInTypeNameOrder) {
    // Folder's properties have no list, so Folder gets no entry at all. The plain objects list
    // each list once, in the order first found: units from Item, then categories from Document.
    Answer a = ask({{"Item", {"uom_tag", "object_name"}}, {"Document", {"doc_category", "uom_tag"}},
                    {"Folder", {"object_name", "object_desc"}}});
    EXPECT_EQ(a.entries, (std::vector<std::string>{"Document: doc_category=" + categories + " uom_tag=" + units,
                                                   "Item: uom_tag=" + units}));
    EXPECT_EQ(a.plain, (std::vector<std::string>{units, categories}));
    EXPECT_TRUE(a.errors.empty());
}

// Three look-ups: Item's uom_tag, then Document's doc_category and uom_tag. The info without a
// type name is keyed by its empty client id ("id=") and is not counted in the index, so Item is
// index 0 although it is sent second. Empty property names give an error, but the info's other
// properties are still looked up and listed.
TEST_F(Lov0706, BadInputIsKeyedAndTheIndexCountsTypedInfosOnly) {
    vl::platform::CALLS_clear();
    Answer a = ask({{"", {"uom_tag", "doc_category"}},
                    {"Item", {"", "uom_tag"}},
                    {"Document", {"doc_category", "", "uom_tag"}}});
    EXPECT_EQ(lookUps(), 3) << "no look-up for the info without a type name";
    EXPECT_EQ(a.errors, (std::vector<std::string>{"id=:214170", "index=0:214171", "index=1:214171"}));
    EXPECT_EQ(a.entries, (std::vector<std::string>{"Document: doc_category=" + categories + " uom_tag=" + units,
                                                   "Item: uom_tag=" + units}));
}

// The second of three look-ups fails: the info keeps nothing, its third
// property is not looked up, the list already found stays a plain object,
// and the next info has the next index.
TEST_F(Lov0706, AFailedLookUpDropsTheInfo) {
    // Look-ups: doc_category succeeds, no_such_property fails, uom_tag is skipped, and Item's
    // uom_tag is the third. Document gets no entry, yet categories stays first among the plain
    // objects.
    vl::platform::CALLS_clear();
    Answer a = ask({{"Document", {"doc_category", "no_such_property", "uom_tag"}}, {"Item", {"", "uom_tag"}}});
    EXPECT_EQ(lookUps(), 3);
    EXPECT_EQ(a.entries, std::vector<std::string>{"Item: uom_tag=" + units});
    EXPECT_EQ(a.plain, (std::vector<std::string>{categories, units}));
    EXPECT_EQ(a.errors, (std::vector<std::string>{"index=0:" + std::to_string(vl::platform::ERR_NO_SUCH_ATTRIBUTE),
                                                  "index=1:214171"}));
}

// The first info of a type name wins; an earlier info without a list does
// not block a later one.
TEST_F(Lov0706, ATypeNameTwiceKeepsTheFirstOutputs) {
    // The first Document info finds no list and makes no entry. The second one's entry wins, and
    // the third's units list still becomes a plain object.
    Answer a = ask({{"Document", {"object_name"}}, {"Document", {"doc_category"}}, {"Document", {"uom_tag"}}});
    EXPECT_EQ(a.entries, std::vector<std::string>{"Document: doc_category=" + categories});
    EXPECT_EQ(a.plain, (std::vector<std::string>{categories, units})) << "both lists are plain objects";
}

// Keys come out in byte order, so upper case sorts before lower case: "Item" < "ItemRevision" <
// "item". An empty local value gives an empty value array.
TEST_F(Lov0706, ConvertersOrderKeysAndKeepUnconvertibleLists) {
    Skeleton::LocalMap local;
    for (const char* key : {"item", "ItemRevision", "Item"}) local[key] = {{"p", POMRef<ListOfValues>(lovNamed("Units"))}};
    local["Empty"] = {};
    std::vector<std::string> keys;
    for (const auto& entry : Skeleton::toWireInputTypeNameToLOVOutputMap(local)) {
        keys.push_back(entry.getKey());
        EXPECT_EQ(entry.getValueArray().size(), entry.getKey() == "Empty" ? 0u : 1u);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Empty", "Item", "ItemRevision", "item"}));

    // A reference that cannot be converted keeps its property name, gets the null object's empty
    // uid, and stores no error code.
    Wire::LOVOutput unconvertible = Skeleton::toWire(Local::LOVOutput{"uom_tag", POMRef<ListOfValues>(vl::platform::uidToTag("zzzzzzzz"))});
    EXPECT_EQ(unconvertible.getPropName(), "uom_tag");
    EXPECT_EQ(unconvertible.getLov().getUid(), "") << "the null object";
    EXPECT_TRUE(vl::test::storedCodes().empty());

    // Back to local: a later entry with an equal key replaces an earlier one.
    std::vector<Wire::InputTypeNameToLOVOutputMap> wire(2);
    for (int i = 0; i < 2; ++i) {
        wire[i].setKey("Item");
        wire[i].addValue(Skeleton::toWire(Local::LOVOutput{i ? "second" : "first", POMRef<ListOfValues>(lovNamed("Units"))}));
    }
    // Both wire entries have the key "Item", so the map keeps one key with the later entry's
    // output. Its reference holds the tag but has no cached object.
    Skeleton::LocalMap back = Skeleton::toLocalInputTypeNameToLOVOutputMap(wire);
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back["Item"].size(), 1u);
    EXPECT_EQ(back["Item"][0].propName, "second");
    EXPECT_EQ(back["Item"][0].lov.value(), lovNamed("Units"));
    EXPECT_EQ(back["Item"][0].lov.cached(), nullptr);

    Local::LOVInfo info = Skeleton::toLocal(Skeleton::toWire(Local::LOVInfo{"Item", {"a", "b"}}));
    EXPECT_EQ(info.typeName, "Item");
    EXPECT_EQ(info.propNames, (std::vector<std::string>{"a", "b"}));
}

// An implementation that throws what it is told to.
class ThrowingImpl : public Velmora::Soa::Core::_2007_06::LOVImpl {
public:
    bool serviceException = false;
    AttachedLOVsResponse getAttachedLOVs(const std::vector<LOVInfo>&) override {
        if (serviceException) throw Velmora::Soa::Server::ServiceException("no lists today");
        throw IFail(vl::platform::ERR_INJECTED, IFail::AlreadyStored{});
    }
};

TEST_F(Lov0706, WhatLeavesTheImplementationBecomesTheReplyText) {
    ThrowingImpl impl;
    // Puts the throwing implementation in place and restores the saved one when the scope ends,
    // including when an assertion returns early.
    struct Swap {
        explicit Swap(ThrowingImpl* impl) : saved(Skeleton::_service) { Skeleton::_service = impl; }
        ~Swap() { Skeleton::_service = saved; }
        Velmora::Soa::Core::_2007_06::LOVImpl* saved;
        vl::test::StandIn standIn;
    } swap(&impl);
    auto op = skeleton().operations().at("getAttachedLOVs");

    // The expected reply text when the implementation throws IFail: the exception document written
    // from a default-constructed ServiceException.
    std::string empty = [] {
        Velmora::Soa::Server::ServiceException e;
        Velmora::Schemas::Soa::_2006_03::Exceptions::ServiceException copy = e.getWireData();
        return vl::skeleton::writeException(copy);
    }();
    vl::platform::MONITOR_clear();
    EXPECT_EQ(op("<GetAttachedLOVsInput/>"), empty) << "the empty default service exception";
    // The request is not ended yet, so both spans are still open. MONITOR_end_request closes them
    // before the next call.
    std::vector<std::string> open = vl::platform::MONITOR_open_spans();
    EXPECT_EQ(open, (std::vector<std::string>{"Velmora::Soa::Core::_2007_06::LOVIiopSkeleton::getAttachedLOVs",
                                              "Velmora::Soa::Core::_2007_06::LOVImpl::getAttachedLOVs"}));
    vl::platform::MONITOR_end_request();

    impl.serviceException = true;
    std::string reply = op("<GetAttachedLOVsInput/>");
    EXPECT_NE(reply.find("message=\"no lists today\""), std::string::npos) << reply;
    vl::platform::MONITOR_end_request();

    // An unreadable request is not the operation's to answer.
    EXPECT_THROW(op("<GetAttachedLOVsInput><typeName value=\"x\"/></GetAttachedLOVsInput>"),
                 Velmora::Soa::Common::Exceptions::DomException);
    vl::platform::MONITOR_end_request();
    // Clears the error store, so codes left by these calls do not carry into later tests.
    ERROR_store_clear();
}

}  // namespace
