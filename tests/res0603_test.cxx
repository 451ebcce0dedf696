// Core-2006-03-Reservation: check-out, check-in, cancel and the reservation
// history, through the gateway on the default site.
#include "dm0603_ops_support.hxx"
#include "platform_test_support.hxx"

#include "ae/dataset.hxx"
#include "aom/aom.hxx"
#include "aom/folder.hxx"
#include "aom/grm.hxx"
#include "aom/item.hxx"
#include "aom/loaded_objects.hxx"
#include "pom/pom.hxx"
#include "foundation/error_codes.hxx"
#include "foundation/error_store.hxx"
#include "pom/test_seams.hxx"
#include "reservation/reservation.hxx"
#include "soa_common/monitor.hxx"
#include "sa/sa.hxx"
#include "sm/scoped_smptr.hxx"
#include "tag/pom_ref.hxx"
#include "soa_services/core/skeletons/core/_2006_03/reservation/reservation_skeleton.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace {

using namespace dm0603;
namespace P = vl::platform;

// Tests the reservation service through the gateway: check-out, check-in, cancel and reservation
// history, and how a held object refuses other users' changes and deletions. Each test builds its
// request as an XML string, sends it with invoke under the service name held here, and checks the
// parsed reply for its root name, its updatedObj, deletedObj and plainObj lists, its partial
// errors keyed by uid and its history elements. The three fixtures build on each other:
// Res0603Test adds items to the default site, Res0603Reserved adds logins and a revision held by
// alice, and Res0603Cancel adds a pump and a two-file dataset with commit and ticket helpers. The
// session user set by the last login is the one later calls run as, so the order of asAlice and
// asAdmin calls decides who each request comes from. Most table-driven tests call SITE_reset at
// the top of each row and compare a store dump before and after a refused request to show it
// changed nothing.
const char* const kRes = "Core-2006-03-Reservation";

// The widget is alice's and checked out by her; the guide is not checked
// out, nor is alice's HOLD-1 with its master forms. ADM-1 is the
// administrator's, SPR-1 alice's.
const char* const kExtraSite = R"(
checkout @widget user=alice comment="first look" change=ECN-1
item @hold id=HOLD-1 name="Held form" owner=alice
item @adm id=ADM-1 name="Admin part" owner=admin
item @spare id=SPR-1 name="Spare" owner=alice
)";

// Builds "<root attrs>" followed by one object reference per uid, in the order given, so replies
// can be checked position by position. An empty list gives "<root></root>". attrs is pasted in as
// it stands, so it must begin with a space, as checkout's does.
std::string objects(const std::string& root, const std::vector<std::string>& uids, const std::string& attrs = "") {
    std::string xml = "<" + root + attrs + ">";
    for (const auto& u : uids) xml += refUid("object", u);
    return xml + "</" + root + ">";
}

// Both attributes are always written, escaped with esc, so a check-out with no comment or change
// id sends empty values. The history then shows them as empty strings, as the pinned-clock test
// expects.
std::string checkout(const std::vector<std::string>& uids, const std::string& comment = "",
                     const std::string& changeId = "") {
    return objects("CheckoutInput", uids, " changeId=\"" + esc(changeId) + "\" comment=\"" + esc(comment) + "\"");
}

// One history entry, with its fields in the order historiesOf reads the event attributes. The
// defaulted operator== compares all five fields, so a test can compare a whole expected vector in
// one EXPECT_EQ.
struct Event {
    std::string dateTime, user, activity, changeId, comment;
    bool operator==(const Event&) const = default;
};

// Lets gtest print an Event, and a vector of them, when an EXPECT_EQ on events fails.
std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << "{" << e.dateTime << ", " << e.user << ", " << e.activity << ", " << e.changeId << ", " << e.comment
               << "}";
}

// The history of one requested object: its uid as the reply gives it, and its events in reply
// order.
struct History {
    std::string object;
    std::vector<Event> events;
};

// Walks every "historie" child of the reply root and reads its object reference and each of its
// "event" children, all in document order. A reply without history elements, such as a ServiceData
// answer or one whose objects were all refused, yields an empty vector. Several tests use that to
// show that an operation returned no history.
std::vector<History> historiesOf(const Parsed& r) {
    std::vector<History> out;
    for (const XMLNode* h : childrenNamed(*r.root, "historie")) {
        History history{Parsed::outRef(*h, "object"), {}};
        for (const XMLNode* e : childrenNamed(*h, "event"))
            history.events.push_back({attrOr(*e, "dateTime"), attrOr(*e, "user"), attrOr(*e, "activity"),
                                      attrOr(*e, "changeId"), attrOr(*e, "comment")});
        out.push_back(history);
    }
    return out;
}

// Base fixture. The extra text given to the constructor is appended to kExtraSite, which lets a
// derived fixture add its own objects to the same site.
class Res0603Test : public ExtendedSiteTest {
protected:
    explicit Res0603Test(const std::string& more = "") : ExtendedSiteTest(kExtraSite + more) {}

    // Both helpers look their item up by id on every call instead of caching a uid.
    std::string widget() const { return uidOf(item("000100")); }
    std::string guide() const { return uidOf(item("DOC-0001")); }
    // Static and returning a value, so it must use EXPECT rather than ASSERT, because gtest's
    // ASSERT macros return from a void function. When the lookup fails the test is marked failed
    // and the tag the call left in t is returned; t starts at 0.
    static tag_t item(const char* id) {
        tag_t t = 0;
        EXPECT_EQ(ITEM_find_item(id, &t), 0);
        return t;
    }

    // Sends one getReservationHistory request for the uids. It records a failure when the root is
    // not GetReservationHistoryResponse, but it still returns whatever histories it can parse.
    std::vector<History> history(const std::vector<std::string>& uids) {
        Parsed r(invoke(kRes, "getReservationHistory", objects("GetReservationHistoryInput", uids)));
        EXPECT_EQ(r.root->name(), "GetReservationHistoryResponse") << r.text;
        return historiesOf(r);
    }
};

// Three folders are checked out in one request. The middle one is read-only, so only it fails and
// the other two are still reserved.
TEST_F(Res0603Test, ThreeObjectsTheSecondFailing) {
    const std::string a = uidOf(newFolder("A")), c = uidOf(newFolder("C"));
    const std::string b = uidOf(newFolder("B"));
    // Making B read-only is what makes its check-out fail with ERR_READ_ONLY_OBJECT.
    ASSERT_EQ(P::OBJ_set_read_only(tagOf(b), true), 0);
    Parsed r(invoke(kRes, "checkout", checkout({a, b, c}, "why", "CH-1")));
    ASSERT_EQ(r.root->name(), "ServiceData") << r.text;
    // The updated list keeps the input order and skips the refused object.
    EXPECT_EQ(r.list("updatedObj"), (std::vector<std::string>{a, c}));
    ASSERT_EQ(r.errors().size(), 1u) << r.text;
    EXPECT_EQ(r.errors()[0].uid, b);
    EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_READ_ONLY_OBJECT});

    // The history of the three: the failed one has none and is no plain object.
    Parsed h(invoke(kRes, "getReservationHistory", objects("GetReservationHistoryInput", {a, b, c})));
    auto histories = historiesOf(h);
    // One history element comes back for each requested uid, in request order, including the
    // folder whose check-out failed. That folder's entry has no events, and each of the others has
    // the single check-out event.
    ASSERT_EQ(histories.size(), 3u) << h.text;
    EXPECT_TRUE(histories[1].events.empty());
    EXPECT_EQ(histories[0].events.size(), 1u);
    EXPECT_EQ(histories[2].events.size(), 1u);

    // The middle uid names no object, so the check-in refuses it with ERR_INVALID_TAG and still
    // checks in the two folders.
    Parsed in(invoke(kRes, "checkin", objects("CheckinInput", {a, "NoSuchObject01", c})));
    EXPECT_EQ(in.list("updatedObj"), (std::vector<std::string>{a, c}));
    ASSERT_EQ(in.errors().size(), 1u) << in.text;
    EXPECT_EQ(in.errors()[0].codes, std::vector<int>{P::ERR_INVALID_TAG});
}

// When the same uid appears twice in one request, the first entry reserves it and the second is
// refused as already reserved. The history shows that only one event was recorded.
TEST_F(Res0603Test, TheSameObjectTwiceIsCheckedOutOnce) {
    const std::string f = uidOf(newFolder("Twice"));
    Parsed r(invoke(kRes, "checkout", checkout({f, f})));
    EXPECT_EQ(r.list("updatedObj"), std::vector<std::string>{f});
    ASSERT_EQ(r.errors().size(), 1u) << r.text;
    EXPECT_EQ(r.errors()[0].uid, f);
    EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_ALREADY_RESERVED});
    auto h = history({f});
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].events.size(), 1u);
}

// The session here is not alice's. The widget, which alice holds, refuses both give-backs as
// reserved by another user. The guide refuses them as not reserved. Neither object lands in
// updatedObj, and the widget is still held afterwards.
TEST_F(Res0603Test, OnlyTheHolderChecksInOrCancels) {
    for (const char* op : {"checkin", "cancelCheckout"}) {
        SCOPED_TRACE(op);
        // The input root depends on the operation: CheckinInput for checkin and
        // CancelCheckoutInput for cancelCheckout.
        Parsed r(invoke(kRes, op, objects(std::string(op) == "checkin" ? "CheckinInput" : "CancelCheckoutInput",
                                          {widget(), guide()})));
        EXPECT_TRUE(r.list("updatedObj").empty()) << r.text;
        ASSERT_EQ(r.errors().size(), 2u) << r.text;
        EXPECT_EQ(r.errors()[0].uid, widget());
        EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_RESERVED_BY_OTHER});
        EXPECT_EQ(r.errors()[1].uid, guide());
        EXPECT_EQ(r.errors()[1].codes, std::vector<int>{P::ERR_NOT_RESERVED});
    }
    // After both refused give-backs the fixture's reservation still stands, so a new check-out is
    // refused. The single history event is still the one the site text wrote, with alice's comment
    // and change id.
    Parsed again(invoke(kRes, "checkout", checkout({widget()})));
    ASSERT_EQ(again.errors().size(), 1u) << again.text;
    EXPECT_EQ(again.errors()[0].codes, std::vector<int>{P::ERR_ALREADY_RESERVED});
    auto h = history({widget()});
    ASSERT_EQ(h.size(), 1u);
    ASSERT_EQ(h[0].events.size(), 1u);
    EXPECT_EQ(h[0].events[0].user, "alice");
    EXPECT_EQ(h[0].events[0].activity, "Check-Out");
    EXPECT_EQ(h[0].events[0].comment, "first look");
    EXPECT_EQ(h[0].events[0].changeId, "ECN-1");
}

// Only workspace objects have reservations: every operation answers a file
// record 990003 under its uid, saying what was expected, and gives it no
// history.
TEST_F(Res0603Test, EachOperationRefusesWhatIsNoWorkspaceObject) {
    // Sends a file record's uid to each of the four operations. In every case the reply is still
    // ok and carries one ERR_WRONG_CLASS partial error with the exact message tested below.
    for (const char* op : {"checkout", "checkin", "cancelCheckout", "getReservationHistory"}) {
        SCOPED_TRACE(op);
        std::string root = op;
        // The input root is the operation name with its first letter raised, for example
        // "cancelCheckout" becomes "CancelCheckoutInput". The cast to unsigned char keeps
        // std::toupper from receiving a negative char value, which is undefined behaviour.
        root[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(root[0])));
        Parsed r(invoke(kRes, op, objects(root + "Input", {"fWidgetManual"})));
        // ok() still holds, because the refusal comes back as a partial error and not as a failed
        // request.
        ASSERT_TRUE(r.ok()) << r.text;
        EXPECT_TRUE(r.list("updatedObj").empty()) << r.text;
        EXPECT_TRUE(r.list("plainObj").empty()) << r.text;
        EXPECT_TRUE(historiesOf(r).empty()) << r.text;
        ASSERT_EQ(r.errors().size(), 1u) << r.text;
        EXPECT_EQ(r.errors()[0].uid, "fWidgetManual");
        EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_WRONG_CLASS});
        EXPECT_EQ(r.errors()[0].messages, std::vector<std::string>{"not a WorkspaceObject: fWidgetManual"});
    }
}

// Pins the clock, runs check-out, check-in, check-out, cancel and check-out on one folder, and
// then compares the whole history. Each event is stamped with the pinned time, and the "T"
// separator of the pinned value comes back as a space.
TEST_F(Res0603Test, TheHistoryInOrderUnderAPinnedClock) {
    const std::string f = uidOf(newFolder("Pinned"));
    ASSERT_EQ(P::CLOCK_pin("2026-03-04T05:06:07"), 0);
    // A reply with no "partialError" anywhere in its raw text counts as fully done. The same test
    // is used for every setup step in this file.
    ASSERT_TRUE(invoke(kRes, "checkout", checkout({f}, "edit <1>", "CH-1")).find("partialError") == std::string::npos);
    ASSERT_TRUE(invoke(kRes, "checkin", objects("CheckinInput", {f})).find("partialError") == std::string::npos);
    ASSERT_EQ(P::CLOCK_pin("2026-12-31T23:59:58"), 0);
    ASSERT_TRUE(invoke(kRes, "checkout", checkout({f})).find("partialError") == std::string::npos);
    ASSERT_TRUE(invoke(kRes, "cancelCheckout", objects("CancelCheckoutInput", {f})).find("partialError") ==
                std::string::npos);
    ASSERT_TRUE(invoke(kRes, "checkout", checkout({f}, "again", "CH-2")).find("partialError") == std::string::npos);

    Parsed r(invoke(kRes, "getReservationHistory", objects("GetReservationHistoryInput", {f})));
    // The object whose history was read is listed as a plain object.
    EXPECT_EQ(r.list("plainObj"), std::vector<std::string>{f});
    auto h = historiesOf(r);
    ASSERT_EQ(h.size(), 1u) << r.text;
    EXPECT_EQ(h[0].object, f);
    // The check-in and cancel events carry the change id and comment of the check-out they end, so
    // the cancel after a check-out without them has empty ones. The comment "edit <1>" went out
    // escaped by esc and comes back as it was written.
    const std::vector<Event> expected = {
        {"2026-03-04 05:06:07", "admin", "Check-Out", "CH-1", "edit <1>"},
        {"2026-03-04 05:06:07", "admin", "Check-In", "CH-1", "edit <1>"},
        {"2026-12-31 23:59:58", "admin", "Check-Out", "", ""},
        {"2026-12-31 23:59:58", "admin", "Cancel Check-Out", "", ""},
        {"2026-12-31 23:59:58", "admin", "Check-Out", "CH-2", "again"},
    };
    EXPECT_EQ(h[0].events, expected);
    // A pin with month 13 is rejected with a non-zero return.
    EXPECT_NE(P::CLOCK_pin("2026-13-01T00:00:00"), 0);
}

// A fault injected into the audit-history read for the guide's tag makes that one object fail. The
// reply then has no history element for it, lists only the other two as plain objects and keys the
// ERR_INJECTED error to the guide's uid. The new folder, which has no events, still gets its own
// empty entry.
TEST_F(Res0603Test, HistoriesWithNoEventsAndOneThatCannotBeRead) {
    const std::string quiet = uidOf(newFolder("Quiet"));
    P::FAULT_inject("RES_ask_audit_history", P::ERR_INJECTED, item("DOC-0001"));
    Parsed r(invoke(kRes, "getReservationHistory", objects("GetReservationHistoryInput", {quiet, guide(), widget()})));
    auto h = historiesOf(r);
    ASSERT_EQ(h.size(), 2u) << r.text;
    EXPECT_EQ(h[0].object, quiet);
    EXPECT_TRUE(h[0].events.empty());
    EXPECT_EQ(h[1].object, widget());
    EXPECT_EQ(h[1].events.size(), 1u);
    EXPECT_EQ(r.list("plainObj"), (std::vector<std::string>{quiet, widget()}));
    ASSERT_EQ(r.errors().size(), 1u) << r.text;
    EXPECT_EQ(r.errors()[0].uid, guide());
    EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_INJECTED});
}

// Converts a local history to its wire form and back. The object is a tag for a uid the store does
// not have, so the wire object comes out with an empty uid while the events are copied unchanged.
TEST_F(Res0603Test, AHistoryWhoseObjectCannotBeConvertedIsWrittenWithTheNullObject) {
    using Skeleton = Velmora::Services::Core::_2006_03::ReservationIiopSkeleton;
    Skeleton::Reservation::ReservationHistory local;
    // tagOf is given a uid that names no object, so converting it to a wire reference cannot
    // succeed.
    local.object = tagOf("NoSuchObject02");
    local.events = {{"d1", "u1", "Check-Out", "c1", "m1"}, {"d2", "u2", "Check-In", "c2", "m2"}};
    auto wire = Skeleton::toWire(local);
    EXPECT_EQ(wire.getObject().getUid(), "");
    ASSERT_EQ(wire.getEventArray().size(), 2u);
    EXPECT_EQ(wire.getEventArray()[1].getDateTime(), "d2");
    EXPECT_EQ(wire.getEventArray()[1].getComment(), "m2");
    int stored = -1;
    // Reads the error store. A stored count of 0 shows that the failed object conversion left no
    // error behind in it.
    ERROR_store_ask(&stored, nullptr, nullptr, nullptr);
    EXPECT_EQ(stored, 0) << "the failed attempt leaves no error behind";
    // Converting back keeps every event field; the user, change id and activity are checked.
    auto back = Skeleton::toLocal(wire);
    ASSERT_EQ(back.events.size(), 2u);
    EXPECT_EQ(back.events[0].user, "u1");
    EXPECT_EQ(back.events[0].changeId, "c1");
    EXPECT_EQ(back.events[1].activity, "Check-In");
}

// Each operation with an empty input answers its own root with nothing in it. The monitor also
// records exactly the spans that fourSpans builds from the skeleton's and the implementation's
// names for that operation.
TEST_F(Res0603Test, RootNamesAndSpansWithNoObjects) {
    const struct {
        const char* op;
        std::string request;
        const char* root;
    } cases[] = {
        {"checkout", "<CheckoutInput/>", "ServiceData"},
        {"checkin", "<CheckinInput/>", "ServiceData"},
        {"cancelCheckout", "<CancelCheckoutInput/>", "ServiceData"},
        {"getReservationHistory", "<GetReservationHistoryInput/>", "GetReservationHistoryResponse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        // Clearing the monitor before each call leaves only that call's spans for spanLog to
        // compare.
        P::MONITOR_clear();
        Parsed r(invoke(kRes, c.op, c.request));
        EXPECT_EQ(r.root->name(), c.root) << r.text;
        EXPECT_TRUE(r.list("updatedObj").empty());
        EXPECT_TRUE(historiesOf(r).empty());
        const std::string a = std::string("Velmora::Soa::Core::_2006_03::ReservationIiopSkeleton::") + c.op;
        const std::string b = std::string("Velmora::Soa::Core::_2006_03::ReservationImpl::") + c.op;
        EXPECT_EQ(vl::test::spanLog(), vl::test::fourSpans(a, b));
    }
}

// A reservation lives in the store. A rolled-back markpoint undoes a check-out. The reservation
// keeps the object from being deleted until it is checked in. Deleting the object removes its
// history, rolling the delete back restores both, and a site reset brings back only the fixture's
// reservation.
TEST_F(Res0603Test, ReservationsAreStoreState) {
    const tag_t f = newFolder("Kept");
    const std::string uid = uidOf(f);
    int mark = 0;
    ASSERT_EQ(POM_place_markpoint(&mark), 0);
    ASSERT_TRUE(invoke(kRes, "checkout", checkout({uid})).find("partialError") == std::string::npos);
    bool changed = false;
    ASSERT_EQ(POM_roll_to_markpoint(mark, &changed), 0);
    // After the rollback the folder still has a history entry, with no events.
    EXPECT_TRUE(history({uid})[0].events.empty()) << "rolled back";

    // Not deleted while checked out; checked in, gone with the object, and
    // back with it.
    ASSERT_TRUE(invoke(kRes, "checkout", checkout({uid})).find("partialError") == std::string::npos);
    // While the folder is checked out, a direct AOM_delete is refused with
    // ERR_RESERVED_NOT_DELETED.
    EXPECT_EQ(AOM_delete(f), P::ERR_RESERVED_NOT_DELETED);
    ASSERT_TRUE(invoke(kRes, "checkin", objects("CheckinInput", {uid})).find("partialError") == std::string::npos);
    // This markpoint is placed after the check-in and before the delete. Rolling back to it
    // therefore restores the folder along with its two events, the check-out and the check-in.
    ASSERT_EQ(POM_place_markpoint(&mark), 0);
    ASSERT_EQ(AOM_delete(f), 0);
    // Once the object is deleted, the history reply has no entry for it at all.
    EXPECT_TRUE(history({uid}).empty());
    ASSERT_EQ(POM_roll_to_markpoint(mark, &changed), 0);
    ASSERT_EQ(POM_forget_markpoint(mark), 0);
    EXPECT_EQ(history({uid})[0].events.size(), 2u);
    // The rollback restored the checked-in state, so a second check-in is refused as not reserved.
    Parsed twice(invoke(kRes, "checkin", objects("CheckinInput", {uid})));
    ASSERT_EQ(twice.errors().size(), 1u) << twice.text;
    EXPECT_EQ(twice.errors()[0].codes, std::vector<int>{P::ERR_NOT_RESERVED});

    // A reset brings the fixture's reservations back, and only those.
    P::SITE_reset();
    // The reset restores the widget's single fixture event. This test's own folder and its events
    // are not part of the site text.
    EXPECT_EQ(history({widget()})[0].events.size(), 1u);
}

// --- a check-out reserves the object ---

// alice's new item, its revision checked out by her, and a note of the
// administrator's to relate to it; the session is left as alice's.
struct Reserved {
    // Filled in by reserve(). All three stay empty, apart from the note, when the item could not
    // be created, which is why each test first asserts that rev is not empty.
    std::string item, rev, note;
};

// Attribute names are inserted without escaping, so they must not contain quotes.
std::string propertiesOf(const std::string& uid, const std::vector<std::string>& names) {
    std::string xml = "<GetPropertiesInput>" + refUid("object", uid);
    for (const auto& n : names) xml += "<attribute value=\"" + n + "\"/>";
    return xml + "</GetPropertiesInput>";
}

// Sends a single-value string vector for one property. Only the value is escaped.
std::string setProperty(const std::string& uid, const std::string& name, const std::string& value) {
    return "<SetPropertiesInput>" + refUid("object", uid) + "<attribute key=\"" + name +
           "\"><value><stringVec value=\"" + esc(value) + "\"/></value></attribute></SetPropertiesInput>";
}

std::string deleteObjects(const std::string& uid) {
    return "<DeleteObjectsInput>" + refUid("object", uid) + "</DeleteObjectsInput>";
}

// Adds logins and a revision held by alice on top of the base fixture, passing any extra site text
// through.
class Res0603Reserved : public Res0603Test {
protected:
    explicit Res0603Reserved(const std::string& more = "") : Res0603Test(more) {}
    // Sends a login to the session service. Later invokes run as that user, so each test's login
    // calls decide who sends each request. It returns true only when the reply root is
    // LoginResponse, so callers can assert on it.
    static bool loggedInAs(const std::string& user, const std::string& password, const std::string& group,
                           const std::string& role) {
        Parsed r(invoke("Core-2006-03-Session", "login", loginXml(user, password, group, role)));
        EXPECT_EQ(r.root->name(), "LoginResponse") << r.text;
        return r.root->name() == "LoginResponse";
    }
    static bool asAlice() { return loggedInAs("alice", "alice-pw", "engineering", "Designer"); }
    static bool asAdmin() { return loggedInAs("admin", "admin-pw", "dba", "DBA"); }

    // The note is created before the switch to alice, so it belongs to the session user at that
    // moment. alice then creates item RS-0001 and checks out its revision with comment "rework"
    // and change id ECN-7. The item itself is not checked out, and the session is left as alice's.
    // If creation returns no output, the function returns early with empty item and rev.
    Reserved reserve() {
        Reserved r;
        r.note = uidOf(newObject("WolfObject", "admin's note"));
        EXPECT_TRUE(asAlice());
        Parsed made(invoke(kService, "createItems",
                           "<CreateItemsInput relationType=\"\"><propertie clientId=\"held\" name=\"Held part\" "
                           "type=\"Item\" description=\"\" uom=\"\" revId=\"\" itemId=\"RS-0001\"/><container "
                           "uid=\"\"/></CreateItemsInput>"));
        EXPECT_EQ(made.outputs().size(), 1u) << made.text;
        if (made.outputs().empty()) return r;
        r.item = Parsed::outRef(*made.outputs()[0], "item");
        r.rev = Parsed::outRef(*made.outputs()[0], "itemRev");
        Parsed out(invoke(kRes, "checkout", checkout({r.rev}, "rework", "ECN-7")));
        EXPECT_TRUE(out.errors().empty()) << out.text;
        return r;
    }
    // at(0) throws if the reply has no object_name value, so a missing property ends the test with
    // an exception instead of a wrong comparison.
    std::string name(const std::string& uid) {
        return Parsed(invoke(kService, "getProperties", propertiesOf(uid, {"object_name"})))
            .properties(uid)["object_name"]
            .at(0);
    }
    // Returns the checked_out values followed by the checked_out_user values. A held object reads
    // {"1", holder uid}, and one not held reads {"0"} because no user value follows.
    std::vector<std::string> holder(const std::string& uid) {
        auto p = Parsed(invoke(kService, "getProperties", propertiesOf(uid, {"checked_out", "checked_out_user"})))
                     .properties(uid);
        std::vector<std::string> out = p["checked_out"];
        for (const auto& v : p["checked_out_user"]) out.push_back(v);
        return out;
    }
};

// The administrator (who may write anything) changes none of it: each
// request answers a partial error naming alice, and the store is as it was.
TEST_F(Res0603Reserved, AnotherUsersChangesAreRefused) {
    const Reserved h = reserve();
    ASSERT_FALSE(h.rev.empty());
    ASSERT_TRUE(asAdmin());
    tag_t admin = 0, dba = 0;
    ASSERT_EQ(SA_find_user("admin", &admin), 0);
    ASSERT_EQ(SA_find_group("dba", &dba), 0);
    const struct {
        const char* what;
        const char* service;
        const char* operation;
        std::string request;
        std::string key;  // the uid the error is under ("" none)
        int code;
    } rows[] = {
        {"rename", "Core-2007-01-DataManagement", "setProperties", setProperty(h.rev, "object_name", "Renamed"), h.rev,
         P::ERR_RESERVED_BY_OTHER},
        // Refused by its privilege check, unkeyed as that check's refusals are.
        {"rename by display value", kService, "setDisplayProperties",
         "<SetDisplayPropertiesInput>" + refUid("object", h.rev) +
             "<attribute key=\"object_name\" value=\"Renamed\"/></SetDisplayPropertiesInput>",
         "", P::ERR_NOT_MODIFIABLE},
        {"relate to it", kService, "createRelations",
         "<CreateRelationsInput><input clientId=\"r\" relationType=\"Reference\">" + refUid("primaryObject", h.rev) +
             refUid("secondaryObject", h.note) + refUid("userData", "") + "</input></CreateRelationsInput>",
         "", P::ERR_RESERVED_BY_OTHER},
        {"take it over", kService, "changeOwnership",
         "<ChangeOwnershipInput><input>" + refUid("object", h.rev) + ref("owner", admin) + ref("group", dba) +
             "</input></ChangeOwnershipInput>",
         h.rev, P::ERR_RESERVED_BY_OTHER},
        {"delete its item", kService, "deleteObjects", deleteObjects(h.item), "", P::ERR_RESERVED_NOT_DELETED},
    };
    // The dump is taken per row, so any difference is charged to that row's request alone.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string before = P::STORE_dump();
        Parsed r(invoke(row.service, row.operation, row.request));
        ASSERT_TRUE(r.ok()) << r.text;
        EXPECT_TRUE(r.list("updatedObj").empty()) << r.text;
        EXPECT_TRUE(r.list("deletedObj").empty()) << r.text;
        EXPECT_TRUE(r.outputs().empty()) << r.text;
        ASSERT_EQ(r.errors().size(), 1u) << r.text;
        EXPECT_EQ(r.errors()[0].uid, row.key);
        // The code only has to appear among the error's codes, because an error may carry more
        // than one.
        EXPECT_NE(std::find(r.errors()[0].codes.begin(), r.errors()[0].codes.end(), row.code),
                  r.errors()[0].codes.end())
            << r.text;
        EXPECT_NE(r.text.find(" is checked out by alice"), std::string::npos) << r.text;
        EXPECT_EQ(P::STORE_dump(), before) << "the refused request changed the store";
    }
    // After all five refusals the name is still the one reserve() gave, and the history still
    // shows only the check-out.
    EXPECT_EQ(name(h.rev), "Held part");
    EXPECT_EQ(history({h.rev})[0].events.size(), 1u);
    // What getProperties says the administrator may change: nothing of it.
    const std::string read = invoke(kService, "getProperties", propertiesOf(h.rev, {"object_name"}));
    EXPECT_NE(read.find("modifiable=\"false\""), std::string::npos) << read;
    EXPECT_EQ(read.find("modifiable=\"true\""), std::string::npos) << read;
}

// alice works on as before, but deletes neither the revision nor its item
// until she checks it in or cancels; the computed properties show who holds
// it. After that the administrator may change it again.
TEST_F(Res0603Reserved, TheHolderWorksAndCheckInOrCancelGivesItBack) {
    const Reserved h = reserve();
    ASSERT_FALSE(h.rev.empty());
    tag_t alice = 0;
    ASSERT_EQ(SA_find_user("alice", &alice), 0);
    // Only the revision is held, so its holder reads as "1" with alice's uid while the item reads
    // "0".
    EXPECT_EQ(holder(h.rev), (std::vector<std::string>{"1", uidOf(alice)}));
    EXPECT_EQ(holder(h.item), std::vector<std::string>{"0"});

    Parsed renamed(invoke("Core-2007-01-DataManagement", "setProperties", setProperty(h.rev, "object_name", "Mine")));
    EXPECT_TRUE(renamed.errors().empty()) << renamed.text;
    EXPECT_EQ(name(h.rev), "Mine");
    // alice's own delete of the item is still refused while its revision is held, and the history
    // stays with the revision.
    Parsed kept(invoke(kService, "deleteObjects", deleteObjects(h.item)));
    ASSERT_EQ(kept.errors().size(), 1u) << kept.text;
    EXPECT_EQ(kept.errors()[0].codes, std::vector<int>{P::ERR_RESERVED_NOT_DELETED});
    EXPECT_TRUE(kept.list("deletedObj").empty());
    EXPECT_EQ(history({h.rev})[0].events.size(), 1u) << "the history stays with the revision";

    // The first pass checks in the reservation from reserve(). The second pass needs a fresh
    // check-out, made by alice, before it can cancel.
    for (const char* giveBack : {"checkin", "cancelCheckout"}) {
        SCOPED_TRACE(giveBack);
        ASSERT_TRUE(asAlice());
        const bool checkin = std::string(giveBack) == "checkin";
        if (!checkin) {
            ASSERT_TRUE(invoke(kRes, "checkout", checkout({h.rev})).find("partialError") == std::string::npos);
        }
        Parsed back(invoke(kRes, giveBack, objects(checkin ? "CheckinInput" : "CancelCheckoutInput", {h.rev})));
        ASSERT_TRUE(back.errors().empty()) << back.text;
        EXPECT_EQ(holder(h.rev), std::vector<std::string>{"0"});
        // After each give-back the administrator may rename the revision, using the operation's
        // name as the new name. The next pass logs back in as alice at its top.
        ASSERT_TRUE(asAdmin());
        Parsed r(invoke("Core-2007-01-DataManagement", "setProperties", setProperty(h.rev, "object_name", giveBack)));
        EXPECT_TRUE(r.errors().empty()) << r.text;
        EXPECT_EQ(name(h.rev), giveBack);
    }
    // With nothing held any more, deleting the item succeeds and lists the item before its
    // revision.
    Parsed gone(invoke(kService, "deleteObjects", deleteObjects(h.item)));
    EXPECT_TRUE(gone.errors().empty()) << gone.text;
    // The revision goes with its item, and is listed with it.
    EXPECT_EQ(gone.list("deletedObj"), (std::vector<std::string>{h.item, h.rev}));
}

// What deletions do around alice's held revision, by her and by the
// administrator: a relation the revision is primary of goes only by her
// hand, whether deleteRelations or deleteObjects names it; its item is
// nobody's to delete, and the refusal comes before any folder loses its
// entry (a put-back that would fail is never called). A refused request
// leaves the store as it was.
TEST_F(Res0603Reserved, DeletionsAroundAHeldRevision) {
    // Each row sets up a fresh site with a revision held by alice and a Reference relation from it
    // to her home folder. It then deletes that relation, either by deleteObjects of the relation
    // or by deleteRelations, or deletes the item, either as alice or as the administrator.
    enum What { RelationAsObject, RelationAsRelation, ItsItem };
    const struct {
        const char* name;
        What what;
        bool byHolder;
        int code;  // 0: it goes
    } rows[] = {
        {"deleteObjects of its relation, by alice", RelationAsObject, true, 0},
        {"deleteObjects of its relation, by admin", RelationAsObject, false, P::ERR_RESERVED_BY_OTHER},
        {"deleteRelations of its relation, by alice", RelationAsRelation, true, 0},
        {"deleteRelations of its relation, by admin", RelationAsRelation, false, P::ERR_RESERVED_BY_OTHER},
        {"deleteObjects of its item, by alice", ItsItem, true, P::ERR_RESERVED_NOT_DELETED},
        {"deleteObjects of its item, by admin", ItsItem, false, P::ERR_RESERVED_NOT_DELETED},
    };
    const tag_t reference = vl::test::relationTypeNamed("Reference");
    // Lists the tags that the revision is primary of under Reference. The scoped_smptr frees the
    // returned array after the tags have been copied into the vector.
    auto referenceList = [&](const std::string& rev) {
        int count = 0;
        scoped_smptr<tag_t> secondaries;
        EXPECT_EQ(GRM_list_secondary_objects_only(tagOf(rev), reference, &count, &secondaries), 0);
        return std::vector<tag_t>(secondaries.get(), secondaries.get() + count);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The reset at the start of every row lets reserve() create RS-0001 again and keeps one
        // row's deletions from reaching the next.
        P::SITE_reset();
        const Reserved h = reserve();  // the session is alice's
        ASSERT_FALSE(h.rev.empty());
        tag_t alice = 0, home = 0;
        ASSERT_EQ(SA_find_user("alice", &alice), 0);
        ASSERT_EQ(SA_ask_user_home_folder(alice, &home), 0);
        // The relation is made while the session is still alice's, straight after reserve().
        Parsed related(invoke(kService, "createRelations",
                              "<CreateRelationsInput><input clientId=\"r\" relationType=\"Reference\">" +
                                  refUid("primaryObject", h.rev) + ref("secondaryObject", home) +
                                  refUid("userData", "") + "</input></CreateRelationsInput>"));
        ASSERT_EQ(related.outputs().size(), 1u) << related.text;
        const std::string relation = Parsed::outRef(*related.outputs()[0], "relation");
        // The item stands in her home folder and, among others, in a folder of hers.
        const tag_t parts = newFolder("Parts");
        // Puts the item into her home folder, and into a new folder between two other objects.
        // Each folder is saved and refreshed so the store holds these contents before the request.
        for (auto [folder, entries] : {std::pair{home, std::vector<tag_t>{tagOf(h.item)}},
                                       std::pair{parts, std::vector<tag_t>{newObject("WolfObject", "before"),
                                                                           tagOf(h.item),
                                                                           newObject("WolfObject", "after")}}}) {
            for (tag_t e : entries) ASSERT_EQ(FL_insert(folder, e, 999), 0);
            ASSERT_EQ(AOM_save(folder), 0);
            ASSERT_EQ(AOM_refresh(folder, 0), 0);
        }
        // The folder contents recorded here are what a refused request must leave in place.
        const std::vector<unsigned int> homeHolds = contentsOf(home), partsHold = contentsOf(parts);
        ASSERT_TRUE(row.byHolder ? asAlice() : asAdmin());

        std::string request;
        if (row.what == RelationAsRelation)
            request = "<DeleteRelationsInput><input clientId=\"\" relationType=\"Reference\">" +
                      refUid("primaryObject", h.rev) + ref("secondaryObject", home) + refUid("userData", "") +
                      "</input></DeleteRelationsInput>";
        else
            request = deleteObjects(row.what == ItsItem ? h.item : relation);
        const std::string before = P::STORE_dump();
        // FL_insert is armed to fail only after setup. If a deletion took an entry out of a folder
        // and later tried to put it back, this fault would be used up. A pending count of 1
        // afterwards shows that no put-back was attempted, and the call log shows no FL_remove.
        P::FAULT_inject("FL_insert", P::ERR_INJECTED);
        P::CALLS_clear();
        Parsed r(invoke(kService, row.what == RelationAsRelation ? "deleteRelations" : "deleteObjects", request));
        ASSERT_TRUE(r.ok()) << r.text;
        const std::vector<std::string> calls = P::CALLS_log();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "FL_remove"), 0) << "no entry is taken out";
        EXPECT_EQ(P::FAULT_pending(), 1) << "nothing is put back";
        if (row.code) {
            ASSERT_EQ(r.errors().size(), 1u) << r.text;
            EXPECT_EQ(r.errors()[0].uid, "");
            // The refusal is unkeyed. Its index is the input position, 0, for deleteRelations, and
            // -1 for deleteObjects.
            EXPECT_EQ(r.errors()[0].index, row.what == RelationAsRelation ? 0 : -1);
            EXPECT_EQ(r.errors()[0].codes, std::vector<int>{row.code}) << r.text;
            EXPECT_NE(r.text.find(" is checked out by alice"), std::string::npos) << r.text;
            EXPECT_TRUE(r.list("deletedObj").empty()) << r.text;
            EXPECT_EQ(P::STORE_dump(), before) << "the refused request changed the store";
            EXPECT_EQ(referenceList(h.rev), std::vector<tag_t>{home});
            EXPECT_EQ(contentsOf(home), homeHolds);
            EXPECT_EQ(contentsOf(parts), partsHold);
        } else {
            EXPECT_TRUE(r.errors().empty()) << r.text;
            EXPECT_EQ(r.list("deletedObj"),
                      row.what == RelationAsObject ? std::vector<std::string>{relation} : std::vector<std::string>{});
            EXPECT_TRUE(referenceList(h.rev).empty());
        }
    }
}

// A second check-out is refused whoever asks, the holder too; the refusal
// names the object and who holds it, as a refused change does.
TEST_F(Res0603Reserved, ACheckOutOfAHeldObjectNamesItsHolder) {
    // Runs the administrator first and then alice. In both cases the reply message gives the item
    // id and name, the uid in parentheses and the holder, ending with "already".
    for (const bool byHolder : {false, true}) {
        SCOPED_TRACE(byHolder ? "alice" : "admin");
        ASSERT_TRUE(byHolder ? asAlice() : asAdmin());
        Parsed r(invoke(kRes, "checkout", checkout({widget()})));
        EXPECT_TRUE(r.list("updatedObj").empty()) << r.text;
        ASSERT_EQ(r.errors().size(), 1u) << r.text;
        EXPECT_EQ(r.errors()[0].uid, widget());
        EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_ALREADY_RESERVED});
        EXPECT_EQ(r.errors()[0].messages,
                  std::vector<std::string>{"000100-Widget (" + widget() + ") is checked out by alice already"});
        EXPECT_EQ(history({widget()})[0].events.size(), 1u);
    }
}

// --- what belongs to a held object goes with it ---

// A master form goes with its item or revision: while alice holds the form
// (her item and its revision are not checked out), its relation to its
// owner goes only by her hand, whether deleteRelations or deleteObjects
// names it. So no deletion of the owner leaves her form behind: the
// administrator's detach is refused with 990133 naming her, the store as it
// was, and the item still is not deleted (990150).
TEST_F(Res0603Reserved, AHeldMasterFormIsNotTakenFromItsOwner) {
    // Eight combinations: the item's or the revision's master form of HOLD-1, by deleteRelations
    // or by deleteObjects of the relation, and by alice or by the administrator. In each one alice
    // checks out only the form.
    const tag_t masterForm = vl::test::relationTypeNamed("OSTRA_master_form");
    for (const bool ofRevision : {false, true})
        for (const bool asRelation : {true, false})
            for (const bool byHolder : {false, true}) {
                SCOPED_TRACE(std::string(ofRevision ? "the revision's" : "the item's") + " form, " +
                             (asRelation ? "deleteRelations" : "deleteObjects of the relation") + ", by " +
                             (byHolder ? "alice" : "admin"));
                P::SITE_reset();
                ASSERT_TRUE(asAlice());
                tag_t rev = 0;
                ASSERT_EQ(ITEM_ask_latest_rev(item("HOLD-1"), &rev), 0);
                const std::string owner = uidOf(ofRevision ? rev : item("HOLD-1"));
                int count = 0;
                scoped_smptr<tag_t> forms;
                ASSERT_EQ(GRM_list_secondary_objects_only(tagOf(owner), masterForm, &count, &forms), 0);
                // Each owner is expected to have exactly one master form; forms[0] is used below.
                ASSERT_EQ(count, 1);
                const std::string form = uidOf(forms[0]);
                tag_t relation = 0;
                // The relation's tag is needed both to name it in deleteObjects and to check that
                // the same relation is still there after a refusal.
                ASSERT_EQ(GRM_find_relation(tagOf(owner), forms[0], masterForm, &relation), 0);
                ASSERT_NE(relation, 0u);
                ASSERT_TRUE(invoke(kRes, "checkout", checkout({form})).find("partialError") == std::string::npos);
                ASSERT_TRUE(byHolder ? asAlice() : asAdmin());

                const std::string before = P::STORE_dump();
                Parsed r(invoke(kService, asRelation ? "deleteRelations" : "deleteObjects",
                                asRelation ? "<DeleteRelationsInput><input clientId=\"\" "
                                             "relationType=\"OSTRA_master_form\">" +
                                                 refUid("primaryObject", owner) + refUid("secondaryObject", form) +
                                                 refUid("userData", "") + "</input></DeleteRelationsInput>"
                                           : deleteObjects(uidOf(relation))));
                ASSERT_TRUE(r.ok()) << r.text;
                tag_t left = 0;
                // left is 0 when the relation is gone and the old relation's tag when it stayed.
                ASSERT_EQ(GRM_find_relation(tagOf(owner), tagOf(form), masterForm, &left), 0);
                tag_t alice = 0;
                ASSERT_EQ(SA_find_user("alice", &alice), 0);
                // Whichever path was taken, the form itself is still held by alice.
                EXPECT_EQ(holder(form), (std::vector<std::string>{"1", uidOf(alice)})) << "still hers";
                if (byHolder) {
                    EXPECT_TRUE(r.errors().empty()) << r.text;
                    EXPECT_EQ(left, 0u) << "the holder detaches her form";
                    EXPECT_EQ(r.list("deletedObj"),
                              asRelation ? std::vector<std::string>{} : std::vector<std::string>{uidOf(relation)});
                    // The holder's path stops here; everything below checks the administrator's
                    // refusal.
                    continue;
                }
                ASSERT_EQ(r.errors().size(), 1u) << r.text;
                EXPECT_EQ(r.errors()[0].uid, "");
                EXPECT_EQ(r.errors()[0].index, asRelation ? 0 : -1);
                EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_RESERVED_BY_OTHER}) << r.text;
                // The matched text begins with the closing parenthesis, which follows the uid that
                // the message names.
                EXPECT_NE(r.text.find(") is checked out by alice"), std::string::npos) << r.text;
                EXPECT_EQ(left, relation);
                EXPECT_EQ(P::STORE_dump(), before) << "the refused request changed the store";
                // The item delete is compared with the same "before" dump, so neither the refused
                // detach nor this refusal may have changed the store.
                Parsed kept(invoke(kService, "deleteObjects", deleteObjects(uidOf(item("HOLD-1")))));
                ASSERT_EQ(kept.errors().size(), 1u) << kept.text;
                EXPECT_EQ(kept.errors()[0].codes, std::vector<int>{P::ERR_RESERVED_NOT_DELETED});
                EXPECT_EQ(P::STORE_dump(), before) << "the item and its form are still there";
            }
}

// Relating a form as a master form changes it as taking it away does: while
// alice holds HOLD-1's form, the administrator's createRelations of it as
// the master form of his own item is refused with 990133 naming her, and
// nothing is made, so no relation is left that he could not remove nor an
// item he could not delete; she relates it to an item of hers, once she took
// that item's own master form off and the form off HOLD-1 (an item has one
// master form, and a form is one object's).
TEST_F(Res0603Reserved, AHeldFormIsRelatedAsAMasterFormByItsHolderAlone) {
    // For each user the form held from HOLD-1 is related as master form to that user's own item.
    // The administrator's request is refused and must leave nothing behind, while alice's succeeds
    // once she has cleared both sides.
    const tag_t masterForm = vl::test::relationTypeNamed("OSTRA_master_form");
    for (const bool byHolder : {false, true}) {
        SCOPED_TRACE(byHolder ? "alice, to SPR-1" : "admin, to ADM-1");
        P::SITE_reset();
        ASSERT_TRUE(asAlice());
        int count = 0;
        scoped_smptr<tag_t> forms;
        ASSERT_EQ(GRM_list_secondary_objects_only(item("HOLD-1"), masterForm, &count, &forms), 0);
        ASSERT_EQ(count, 1);
        const tag_t form = forms[0];
        ASSERT_TRUE(invoke(kRes, "checkout", checkout({uidOf(form)})).find("partialError") == std::string::npos);
        ASSERT_TRUE(byHolder ? asAlice() : asAdmin());
        const tag_t primary = item(byHolder ? "SPR-1" : "ADM-1");
        // alice first deletes, directly through GRM, SPR-1's own master-form relation and the
        // form's relation to HOLD-1. This leaves SPR-1 without a master form and the form free.
        if (byHolder)
            for (const auto& [owner, held] : {std::pair{primary, masterFormOf(primary)}, std::pair{item("HOLD-1"), form}}) {
                tag_t own = 0;
                ASSERT_EQ(GRM_find_relation(owner, held, masterForm, &own), 0);
                ASSERT_EQ(GRM_delete_relation(own), 0);
            }

        const std::string before = P::STORE_dump();
        Parsed r(invoke(kService, "createRelations",
                        "<CreateRelationsInput><input clientId=\"mf\" relationType=\"OSTRA_master_form\">" +
                            ref("primaryObject", primary) + ref("secondaryObject", form) + refUid("userData", "") +
                            "</input></CreateRelationsInput>"));
        ASSERT_TRUE(r.ok()) << r.text;
        tag_t made = 0;
        // made is 0 when no relation from the primary to the form exists.
        ASSERT_EQ(GRM_find_relation(primary, form, masterForm, &made), 0);
        if (byHolder) {
            EXPECT_TRUE(r.errors().empty()) << r.text;
            ASSERT_EQ(r.outputs().size(), 1u) << r.text;
            EXPECT_EQ(Parsed::outRef(*r.outputs()[0], "relation"), uidOf(made));
            EXPECT_NE(made, 0u);
            continue;
        }
        EXPECT_TRUE(r.outputs().empty()) << r.text;
        ASSERT_EQ(r.errors().size(), 1u) << r.text;
        EXPECT_EQ(r.errors()[0].uid, "");
        EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_RESERVED_BY_OTHER}) << r.text;
        // The refusal names the form by the text "HOLD-1" followed by the form's uid.
        EXPECT_EQ(r.errors()[0].messages,
                  std::vector<std::string>{"HOLD-1 (" + uidOf(form) + ") is checked out by alice"});
        EXPECT_EQ(made, 0u);
        EXPECT_EQ(P::STORE_dump(), before) << "the refused request changed the store";
        // Because nothing was made, the administrator can still delete his own item.
        Parsed gone(invoke(kService, "deleteObjects", deleteObjects(uidOf(primary))));
        EXPECT_TRUE(gone.errors().empty()) << gone.text;
    }
}

// A file goes with the datasets that list it: while alice holds the
// dataset, its file record is renamed by her alone. The administrator is
// refused, whether by setProperties (990133 under the file) or
// setDisplayProperties (its privilege check's unkeyed 525084), each naming
// alice, the dataset and the file; the store stays as it was, and a reply
// shows the file as not modifiable to him.
TEST_F(Res0603Reserved, AHeldDatasetsFileIsRenamedByItsHolderAlone) {
    const std::string file = "fWidgetManual";
    const std::string refusal =
        "Widget manual (dsWidgetManual) is checked out by alice, and its file manual.txt (fWidgetManual) with it";
    // Four runs: renaming through setProperties or setDisplayProperties, each as alice and as the
    // administrator. Every run starts from a reset site in which alice has checked out the
    // dataset.
    for (const bool display : {false, true})
        for (const bool byHolder : {false, true}) {
            SCOPED_TRACE(std::string(display ? "setDisplayProperties" : "setProperties") + " by " +
                         (byHolder ? "alice" : "admin"));
            P::SITE_reset();
            ASSERT_TRUE(asAlice());
            ASSERT_TRUE(invoke(kRes, "checkout", checkout({"dsWidgetManual"})).find("partialError") ==
                        std::string::npos);
            ASSERT_TRUE(byHolder ? asAlice() : asAdmin());
            // Before the request, the file's name reads as modifiable to alice and as not
            // modifiable to the administrator.
            const std::string read = invoke(kService, "getProperties", propertiesOf(file, {"original_file_name"}));
            EXPECT_NE(read.find(byHolder ? "modifiable=\"true\"" : "modifiable=\"false\""), std::string::npos)
                << read;

            const std::string before = P::STORE_dump();
            Parsed r(display ? invoke(kService, "setDisplayProperties",
                                      "<SetDisplayPropertiesInput>" + refUid("object", file) +
                                          "<attribute key=\"original_file_name\" "
                                          "value=\"renamed.txt\"/></SetDisplayPropertiesInput>")
                             : invoke("Core-2007-01-DataManagement", "setProperties",
                                      setProperty(file, "original_file_name", "renamed.txt")));
            ASSERT_TRUE(r.ok()) << r.text;
            // Reads the file's stored name directly. A null result reads as an empty string.
            auto fileName = [&] {
                scoped_smptr<char> name;
                EXPECT_EQ(AOM_ask_value_string(tagOf(file), "original_file_name", &name), 0);
                return std::string(name.get() ? name.get() : "");
            };
            if (byHolder) {
                EXPECT_TRUE(r.errors().empty()) << r.text;
                EXPECT_EQ(fileName(), "renamed.txt");
                continue;
            }
            EXPECT_TRUE(r.list("updatedObj").empty()) << r.text;
            ASSERT_EQ(r.errors().size(), 1u) << r.text;
            // setProperties keys the refusal to the file's uid, while setDisplayProperties leaves
            // it unkeyed.
            EXPECT_EQ(r.errors()[0].uid, display ? "" : file);
            const std::vector<int> codes = r.errors()[0].codes;
            EXPECT_NE(std::find(codes.begin(), codes.end(),
                                display ? P::ERR_NOT_MODIFIABLE : P::ERR_RESERVED_BY_OTHER),
                      codes.end())
                << r.text;
            const std::vector<std::string> messages = r.errors()[0].messages;
            // The exact refusal text has to be one of the error's messages; it names the dataset,
            // its holder and the file.
            EXPECT_NE(std::find(messages.begin(), messages.end(), refusal), messages.end()) << r.text;
            EXPECT_EQ(fileName(), "manual.txt");
            EXPECT_EQ(P::STORE_dump(), before) << "the refused request changed the store";
        }
}

// --- a cancel puts the holder's changes back ---

// alice's pump with its revision and master forms, and her dataset of two
// files at version 2.
const char* const kCancelSite = R"(
item @pump id=PMP-1 name="Pump" desc="Centrifugal" owner=alice uom=each
dataset @sheets type=Text name="Pump sheets" desc="Data" owner=alice version=2 uid=dsPumpSheets
file @notes dataset=@sheets ref=Text name=notes.txt uid=fPumpNotes
file @sheet dataset=@sheets ref=Text name=sheet.txt uid=fPumpSheet
)";

// The uid given to the dataset in kCancelSite.
const char* const kSheets = "dsPumpSheets";

// The store as STORE_dump shows it but for the journal's own bookkeeping
// (its epoch and markpoint counters), which a markpoint placed and rolled
// back moves on.
std::string storeState() {
    std::string dump = P::STORE_dump();
    const std::size_t at = dump.find("\njournal ");
    if (at != std::string::npos) dump.erase(at + 1, dump.find('\n', at + 1) - at);
    return dump;
}

// Adds kCancelSite to the reserved fixture, so every test here also has the pump PMP-1 and the
// dataset dsPumpSheets at version 2 with notes.txt and sheet.txt.
class Res0603Cancel : public Res0603Reserved {
protected:
    Res0603Cancel() : Res0603Reserved(kCancelSite) {}

    static std::string pump() { return uidOf(item("PMP-1")); }
    static std::string pumpRevision() { return uidOf(latestRevisionOf("PMP-1")); }
    // Returns the uid of the pump item's first master form, or an empty string when it has none.
    static std::string pumpForm() {
        int count = 0;
        scoped_smptr<tag_t> forms;
        EXPECT_EQ(GRM_list_secondary_objects_only(item("PMP-1"), vl::test::relationTypeNamed("OSTRA_master_form"),
                                                  &count, &forms),
                  0);
        return count ? uidOf(forms[0]) : std::string();
    }

    // The properties as getProperties shows them, "name=value,value," each.
    std::vector<std::string> read(const std::string& uid, const std::vector<std::string>& names) {
        // Each entry lists a property's values with a comma after each one. For example, the
        // pump's description reads "object_desc=Centrifugal,", and a property with no values reads
        // just "name=".
        auto p = Parsed(invoke(kService, "getProperties", propertiesOf(uid, names))).properties(uid);
        std::vector<std::string> out;
        for (const auto& n : names) {
            std::string line = n + "=";
            for (const auto& v : p[n]) line += v + ",";
            out.push_back(line);
        }
        return out;
    }
    // The dataset's file records: uid, then "reference:name".
    static std::vector<std::pair<std::string, std::string>> recordsOf(const std::string& dataset) {
        int count = 0;
        scoped_smptr<char*> references;
        scoped_smptr<tag_t> files;
        EXPECT_EQ(AE_ask_dataset_named_refs(tagOf(dataset), &count, &references, &files), 0);
        std::vector<std::pair<std::string, std::string>> out;
        for (int i = 0; i < count; ++i) {
            POMRef<OstraFile> file(files[i]);
            out.emplace_back(uidOf(files[i]), std::string(references[i]) + ":" + file->originalFileName());
        }
        return out;
    }
    // The dataset's version, then each file record's uid, reference and name.
    static std::vector<std::string> filesOf(const std::string& dataset) {
        // The first entry is the version read from the dataset's anchor, such as "version 2".
        // Comparing the whole vector therefore checks the version, the order of the list and every
        // name at once.
        POMRef<Dataset> d(tagOf(dataset));
        POMRef<RevisionAnchor> anchor(d->anchor());
        std::vector<std::string> out{"version " + std::to_string(anchor->version())};
        for (const auto& [uid, file] : recordsOf(dataset)) out.push_back(uid + " " + file);
        return out;
    }
    static std::vector<std::string> fileUids(const std::string& dataset) {
        std::vector<std::string> out;
        for (const auto& record : recordsOf(dataset)) out.push_back(record.first);
        return out;
    }

    // Sends every pair in one setDisplayProperties request and expects it to succeed with no
    // partial error.
    void setDisplay(const std::string& uid, const std::vector<std::pair<std::string, std::string>>& values) {
        std::string xml = "<SetDisplayPropertiesInput>" + refUid("object", uid);
        for (const auto& [name, value] : values)
            xml += "<attribute key=\"" + name + "\" value=\"" + esc(value) + "\"/>";
        Parsed r(invoke(kService, "setDisplayProperties", xml + "</SetDisplayPropertiesInput>"));
        EXPECT_TRUE(r.ok() && r.errors().empty()) << r.text;
    }
    void rename(const std::string& file, const std::string& name) {
        Parsed r(invoke("Core-2007-01-DataManagement", "setProperties", setProperty(file, "original_file_name", name)));
        EXPECT_TRUE(r.ok() && r.errors().empty()) << r.text;
    }
    // A text file committed to the dataset as a client does it: a write
    // ticket, then the commit.
    void commit(const std::string& dataset, const std::string& fileName, bool newVersion, bool replace = false) {
        const std::string flag = newVersion ? "true" : "false";
        const std::string info = std::string("<datasetFileInfo clientId=\"c\" allowReplace=\"") +
                                 (replace ? "true" : "false") + "\" namedReferencedName=\"Text\" isText=\"true\" " +
                                 "fileName=\"" + esc(fileName) + "\"/>";
        Parsed t(invoke(kFm, "getDatasetWriteTickets",
                        "<GetDatasetWriteTicketsInput><input createNewVersion=\"" + flag + "\">" +
                            refUid("dataset", dataset) + info + "</input></GetDatasetWriteTicketsInput>"));
        const auto infos = childrenNamed(*t.root, "commitInfo");
        ASSERT_EQ(infos.size(), 1u) << t.text;
        const auto tickets = childrenNamed(*infos[0], "datasetFileTicketInfo");
        ASSERT_EQ(tickets.size(), 1u) << t.text;
        Parsed c(invoke(kFm, "commitDatasetFiles",
                        "<CommitDatasetFilesInput><commitInput createNewVersion=\"" + flag + "\">" +
                            refUid("dataset", dataset) + "<datasetFileTicketInfo ticket=\"" +
                            attrOr(*tickets[0], "ticket") + "\">" + info +
                            "</datasetFileTicketInfo></commitInput></CommitDatasetFilesInput>"));
        EXPECT_TRUE(c.ok() && c.errors().empty()) << c.text;
    }
    // Read tickets for the records, one each and no refusal: each is a live file.
    bool readable(const std::vector<std::string>& files) {
        std::string xml = "<GetFileReadTicketsInput>";
        for (const auto& f : files) xml += refUid("file", f);
        Parsed r(invoke(kFm, "getFileReadTickets", xml + "</GetFileReadTicketsInput>"));
        EXPECT_TRUE(r.errors().empty()) << r.text;
        return r.errors().empty() && childrenNamed(*r.root, "ticket").size() == files.size();
    }
    // The session's user gives the object to bob, in manufacturing.
    void handOver(const std::string& uid) {
        tag_t bob = 0, manufacturing = 0;
        ASSERT_EQ(SA_find_user("bob", &bob), 0);
        ASSERT_EQ(SA_find_group("manufacturing", &manufacturing), 0);
        Parsed given(invoke(kService, "changeOwnership",
                            "<ChangeOwnershipInput><input>" + refUid("object", uid) + ref("owner", bob) +
                                ref("group", manufacturing) + "</input></ChangeOwnershipInput>"));
        EXPECT_TRUE(given.errors().empty()) << given.text;
    }
    // Sends checkin, or otherwise cancelCheckout, for a single uid, with the input root that
    // matches the operation.
    static Parsed giveBack(const char* operation, const std::string& uid) {
        return Parsed(invoke(kRes, operation,
                             objects(std::string(operation) == "checkin" ? "CheckinInput" : "CancelCheckoutInput", {uid})));
    }

    static constexpr const char* kFm = "Core-2006-03-FileManagement";
};

// What alice writes while she holds an object: a cancel puts it back as it
// read at the check-out, saved (a refresh brings nothing else back) and
// released, and deletes the file record a commit added; a check-in keeps it
// all. A replacing commit takes the record it replaces out of the list, but
// the check-out keeps it: a cancel puts it back in its place (the list, its
// names and the version as at the check-out, every record readable) and
// deletes the replacement, and a check-in deletes the kept record and keeps
// the replacement; each lists what it deletes. The same in a new version,
// for a second replacement (the first, added while held, goes with the
// second commit) and for a file an earlier check-out added and checked in.
TEST_F(Res0603Cancel, ACancelPutsBackWhatTheHolderWroteAndACheckInKeepsIt) {
    // Describes one held object: how to get its uid, what alice changes while holding it, and what
    // is read back to compare the states before, after and following the give-back.
    struct Row {
        const char* what;
        std::function<std::string()> held;
        std::function<void(const std::string& held)> change;
        std::function<std::vector<std::string>(const std::string& held)> read;
    };
    const std::vector<Row> rows = {
        {"a revision's name and description", [] { return pumpRevision(); },
         [&](const std::string& h) { setDisplay(h, {{"object_name", "Pump (draft)"}, {"object_desc", "tentative"}}); },
         [&](const std::string& h) { return read(h, {"object_name", "object_desc"}); }},
        {"an item's id and a reference set through a property", [] { return pump(); },
         [&](const std::string& h) { setDisplay(h, {{"item_id", "PMP-2"}, {"uom_tag", "kg"}}); },
         [&](const std::string& h) { return read(h, {"item_id", "uom_tag", "object_name"}); }},
        {"a master form's values", [] { return pumpForm(); },
         [&](const std::string& h) { setDisplay(h, {{"project_code", "P-7"}, {"weight", "2.5"}, {"keywords", "a,b"}}); },
         [&](const std::string& h) { return read(h, {"project_code", "weight", "keywords"}); }},
        {"a dataset's files and version", [] { return std::string(kSheets); },
         [&](const std::string& h) {
             commit(h, "draft.txt", true);
             setDisplay(h, {{"object_desc", "with a draft"}});
         },
         [&](const std::string& h) {
             auto out = filesOf(h);
             out.push_back(read(h, {"object_desc"})[0]);
             return out;
         }},
        {"a file record's name", [] { return std::string(kSheets); },
         [&](const std::string&) { rename("fPumpSheet", "renamed.txt"); },
         [&](const std::string& h) { return filesOf(h); }},
        {"a file record replaced", [] { return std::string(kSheets); },
         [&](const std::string& h) { commit(h, "sheet.txt", false, true); },
         [&](const std::string& h) { return filesOf(h); }},
        {"a file record replaced in a new version", [] { return std::string(kSheets); },
         [&](const std::string& h) { commit(h, "sheet.txt", true, true); },
         [&](const std::string& h) { return filesOf(h); }},
        {"a file record replaced twice", [] { return std::string(kSheets); },
         [&](const std::string& h) {
             commit(h, "sheet.txt", false, true);
             // The first replacement is the last record in the list after the first commit. The
             // second, replacing commit must then leave it unloadable.
             const std::string first = fileUids(h).back();
             commit(h, "sheet.txt", true, true);
             EXPECT_NE(AOM_load(tagOf(first)), 0) << "the second commit deleted the first replacement";
         },
         [&](const std::string& h) { return filesOf(h); }},
        {"a file record checked in before, replaced",
         [&] {
             EXPECT_TRUE(invoke(kRes, "checkout", checkout({kSheets})).find("partialError") == std::string::npos);
             commit(kSheets, "g.txt", false);
             EXPECT_TRUE(giveBack("checkin", kSheets).errors().empty());
             return std::string(kSheets);
         },
         [&](const std::string& h) { commit(h, "g.txt", false, true); },
         [&](const std::string& h) { return filesOf(h); }},
        // Each name is free again only once both are back.
        {"two file records' names swapped", [] { return std::string(kSheets); },
         [&](const std::string&) {
             rename("fPumpNotes", "swapping.txt");
             rename("fPumpSheet", "notes.txt");
             rename("fPumpNotes", "sheet.txt");
         },
         [&](const std::string& h) { return filesOf(h); }},
    };
    // Returns the entries of "from" that are not in "these", in from's order. For example, from
    // {notes, sheet, X} and these {notes, sheet} give {X}. It is used to find the records a change
    // added to the list and the records it took out.
    auto without = [](const std::vector<std::string>& from, const std::vector<std::string>& these) {
        std::vector<std::string> out;
        for (const std::string& f : from)
            if (std::find(these.begin(), these.end(), f) == these.end()) out.push_back(f);
        return out;
    };
    // Every row is run twice, once for a cancel and once for a check-in, each time from a reset
    // site.
    for (const Row& row : rows)
        for (const char* operation : {"cancelCheckout", "checkin"}) {
            SCOPED_TRACE(std::string(row.what) + ", " + operation);
            const bool cancel = std::string(operation) == "cancelCheckout";
            P::SITE_reset();
            ASSERT_TRUE(asAlice());
            const std::string held = row.held();
            const std::vector<std::string> before = row.read(held);
            // The dataset's records are read for every row, so for rows that do not touch the
            // dataset both added and kept come out empty.
            const std::vector<std::string> filesBefore = fileUids(kSheets);
            // The number of events before the check-out, which is not 0 for the row whose getter
            // already checked in once.
            const std::size_t events = history({held})[0].events.size();
            ASSERT_TRUE(invoke(kRes, "checkout", checkout({held})).find("partialError") == std::string::npos);
            row.change(held);
            const std::vector<std::string> changed = row.read(held);
            ASSERT_NE(changed, before) << "the change changed nothing";
            // The file records the change added to the list, and those it
            // took out of it, which the check-out keeps.
            const std::vector<std::string> added = without(fileUids(kSheets), filesBefore);
            // A record the change took out of the list is kept by the check-out, so it must still
            // be readable.
            const std::vector<std::string> kept = without(filesBefore, fileUids(kSheets));
            EXPECT_TRUE(kept.empty() || readable(kept));

            Parsed r = giveBack(operation, held);
            ASSERT_TRUE(r.ok()) << r.text;
            EXPECT_TRUE(r.errors().empty()) << r.text;
            EXPECT_EQ(r.list("updatedObj"), std::vector<std::string>{held});
            // A cancel deletes and lists the records the change added, and a check-in deletes and
            // lists the records the change took out.
            EXPECT_EQ(r.list("deletedObj"), cancel ? added : kept);
            EXPECT_EQ(row.read(held), cancel ? before : changed);
            // AOM_load succeeding means the record still exists: after a check-in an added record
            // lives and a kept one is gone, and after a cancel the reverse holds.
            for (const std::string& f : added)
                EXPECT_EQ(AOM_load(tagOf(f)) == 0, !cancel) << "the added record " << f;
            for (const std::string& f : kept)
                EXPECT_EQ(AOM_load(tagOf(f)) == 0, cancel) << "the kept record " << f;
            EXPECT_TRUE(readable(fileUids(kSheets)));
            EXPECT_EQ(holder(held), std::vector<std::string>{"0"});
            EXPECT_TRUE(P::LOCKS_held().empty());
            // Saved: a refresh of the object and of the dataset's records
            // brings nothing back.
            for (const std::string& uid : fileUids(kSheets)) ASSERT_EQ(AOM_refresh(tagOf(uid), 0), 0);
            // The refreshes reload the stored values. Reading the same result again shows that the
            // give-back's outcome was saved and not just held in memory.
            ASSERT_EQ(AOM_refresh(tagOf(held), 0), 0);
            EXPECT_EQ(row.read(held), cancel ? before : changed) << "after a refresh";
            const auto after = history({held})[0].events;
            // The give-back adds one event of its own to the check-out's, so the history grows by
            // two in all.
            ASSERT_EQ(after.size(), events + 2);
            EXPECT_EQ(after.back().activity, cancel ? "Cancel Check-Out" : "Check-In");
        }
}

// What the holder made or removed as objects of their own stays: what was
// created into a held folder, a revision revised from a held item (its
// revision list) and a relation made with it. Only its own values go back.
TEST_F(Res0603Cancel, WhatTheHolderMadeStays) {
    // alice creates a folder and checks it out together with the pump. While holding both she
    // renames the folder and changes the pump's description, and she also creates a folder inside
    // it, revises the pump to B and relates the pump to the folder. The cancel reverts only the
    // two changed values.
    ASSERT_TRUE(asAlice());
    Parsed made(invoke(kService, "createFolders", "<CreateFoldersInput><folder clientId=\"f\" name=\"Pump project\"/></CreateFoldersInput>"));
    ASSERT_EQ(made.outputs().size(), 1u) << made.text;
    const std::string folder = Parsed::outRef(*made.outputs()[0], "folder");
    const std::string revisionA = pumpRevision();
    ASSERT_TRUE(invoke(kRes, "checkout", checkout({folder, pump()})).find("partialError") == std::string::npos);

    setDisplay(folder, {{"object_name", "Pump project (draft)"}});
    setDisplay(pump(), {{"object_desc", "tentative"}});
    Parsed inside(invoke(kService, "createFolders",
                         "<CreateFoldersInput><folder clientId=\"f\" name=\"Inside\"/>" + refUid("container", folder) +
                             "</CreateFoldersInput>"));
    ASSERT_EQ(inside.outputs().size(), 1u) << inside.text;
    const std::string insideFolder = Parsed::outRef(*inside.outputs()[0], "folder");
    Parsed revised(invoke(kService, "revise",
                          "<ReviseInput><input>" + refUid("key", revisionA) +
                              "<value revId=\"B\" name=\"Pump\" description=\"\"/></input></ReviseInput>"));
    ASSERT_TRUE(revised.errors().empty()) << revised.text;
    Parsed related(invoke(kService, "createRelations",
                          "<CreateRelationsInput><input clientId=\"r\" relationType=\"Reference\">" +
                              refUid("primaryObject", pump()) + refUid("secondaryObject", folder) +
                              refUid("userData", "") + "</input></CreateRelationsInput>"));
    ASSERT_EQ(related.outputs().size(), 1u) << related.text;
    const std::vector<std::string> revisions = read(pump(), {"revision_list"});
    const std::vector<std::string> contents = read(folder, {"contents"});

    Parsed r(invoke(kRes, "cancelCheckout", objects("CancelCheckoutInput", {folder, pump()})));
    EXPECT_TRUE(r.errors().empty()) << r.text;
    EXPECT_EQ(r.list("updatedObj"), (std::vector<std::string>{folder, pump()}));
    EXPECT_EQ(read(folder, {"object_name", "contents"}),
              (std::vector<std::string>{"object_name=Pump project,", "contents=" + insideFolder + ","}));
    EXPECT_EQ(read(folder, {"contents"}), contents);
    EXPECT_EQ(read(pump(), {"object_desc"}), std::vector<std::string>{"object_desc=Centrifugal,"});
    EXPECT_EQ(read(pump(), {"revision_list"}), revisions);
    EXPECT_NE(revisions[0].find(revisionA + ","), std::string::npos) << revisions[0];
    // Two commas mean two revisions, A and the B made while the pump was held; the cancel did not
    // drop B.
    EXPECT_EQ(std::count(revisions[0].begin(), revisions[0].end(), ','), 2) << revisions[0];
    tag_t relation = 0;
    ASSERT_EQ(GRM_find_relation(tagOf(pump()), tagOf(folder), vl::test::relationTypeNamed("Reference"), &relation), 0);
    EXPECT_NE(relation, 0u) << "the relation stays";
}

// A record the check-out keeps goes with the held dataset, as one it lists
// does: nobody deletes it (990150, the holder included), and nobody but the
// holder renames it or gives it away (990133); each refusal names the
// dataset, its holder and the record, and changes nothing.
TEST_F(Res0603Cancel, AKeptRecordGoesWithTheHeldDataset) {
    // Every refused row must give this text as the first message, and the delete rows add the
    // advice to check it in or cancel.
    const std::string heldWith =
        "Pump sheets (dsPumpSheets) is checked out by alice, and its file sheet.txt (fPumpSheet) with it";
    tag_t admin = 0, dba = 0;
    ASSERT_EQ(SA_find_user("admin", &admin), 0);
    ASSERT_EQ(SA_find_group("dba", &dba), 0);
    const struct {
        const char* what;
        bool byHolder;
        const char* service;
        const char* operation;
        std::string request;
        std::string key;
        int code;  // 0: done
        std::string message;
    } rows[] = {
        {"deleted by alice", true, kService, "deleteObjects", deleteObjects("fPumpSheet"), "",
         P::ERR_RESERVED_NOT_DELETED, heldWith + "; check it in or cancel the check-out first"},
        {"deleted by admin", false, kService, "deleteObjects", deleteObjects("fPumpSheet"), "",
         P::ERR_RESERVED_NOT_DELETED, heldWith + "; check it in or cancel the check-out first"},
        {"renamed by admin", false, "Core-2007-01-DataManagement", "setProperties",
         setProperty("fPumpSheet", "original_file_name", "other.txt"), "fPumpSheet", P::ERR_RESERVED_BY_OTHER,
         heldWith},
        {"taken over by admin", false, kService, "changeOwnership",
         "<ChangeOwnershipInput><input>" + refUid("object", "fPumpSheet") + ref("owner", admin) + ref("group", dba) +
             "</input></ChangeOwnershipInput>",
         "fPumpSheet", P::ERR_RESERVED_BY_OTHER, heldWith},
        {"renamed by alice", true, "Core-2007-01-DataManagement", "setProperties",
         setProperty("fPumpSheet", "original_file_name", "other.txt"), "", 0, ""},
    };
    // Each row resets the site, then alice checks out the dataset and commits a replacement for
    // sheet.txt. fPumpSheet is then out of the list but kept by the check-out, and the row's user
    // acts on it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        P::SITE_reset();
        ASSERT_TRUE(asAlice());
        ASSERT_TRUE(invoke(kRes, "checkout", checkout({kSheets})).find("partialError") == std::string::npos);
        commit(kSheets, "sheet.txt", false, true);
        ASSERT_TRUE(row.byHolder ? asAlice() : asAdmin());
        // storeState is used instead of the raw dump, so only the journal's own counters may
        // differ.
        const std::string before = storeState();

        Parsed r(invoke(row.service, row.operation, row.request));
        ASSERT_TRUE(r.ok()) << r.text;
        // A row without a code, such as alice's rename, is expected to go through, and the refusal
        // checks are skipped for it.
        if (!row.code) {
            EXPECT_TRUE(r.errors().empty()) << r.text;
            continue;
        }
        EXPECT_TRUE(r.list("updatedObj").empty()) << r.text;
        EXPECT_TRUE(r.list("deletedObj").empty()) << r.text;
        ASSERT_EQ(r.errors().size(), 1u) << r.text;
        EXPECT_EQ(r.errors()[0].uid, row.key);
        const std::vector<int> codes = r.errors()[0].codes;
        EXPECT_NE(std::find(codes.begin(), codes.end(), row.code), codes.end()) << r.text;
        EXPECT_EQ(r.errors()[0].messages.at(0), row.message) << r.text;
        EXPECT_EQ(storeState(), before) << "the refused request changed the store";
    }
}

// A record of the check-out's list that is gone by the cancel (a platform
// call took it out of the list, and it was deleted) is not put back: the
// record standing under its name now takes its place and stays, and where
// none does the list drops it with its reference name.
TEST_F(Res0603Cancel, ARecordGoneSinceGivesItsPlaceToTheOneUnderItsName) {
    // Runs once with another sheet.txt committed after the deletion and once without one.
    for (const bool standsIn : {true, false}) {
        SCOPED_TRACE(standsIn ? "another sheet.txt committed" : "no other sheet.txt");
        P::SITE_reset();
        ASSERT_TRUE(asAlice());
        ASSERT_TRUE(invoke(kRes, "checkout", checkout({kSheets})).find("partialError") == std::string::npos);
        ASSERT_EQ(AOM_refresh(tagOf(kSheets), 1), 0);
        // fPumpSheet is taken out of the held dataset's list by direct platform calls, not by a
        // commit, and saved. The service then deletes it and lists it as deleted.
        ASSERT_EQ(AE_remove_dataset_named_ref(tagOf(kSheets), "Text", tagOf("fPumpSheet")), 0);
        ASSERT_EQ(AOM_save(tagOf(kSheets)), 0);
        ASSERT_EQ(AOM_refresh(tagOf(kSheets), 0), 0);
        Parsed gone(invoke(kService, "deleteObjects", deleteObjects("fPumpSheet")));
        ASSERT_EQ(gone.list("deletedObj"), std::vector<std::string>{"fPumpSheet"}) << gone.text;
        if (standsIn) commit(kSheets, "sheet.txt", false);
        const std::vector<std::string> files = fileUids(kSheets);

        Parsed r = giveBack("cancelCheckout", kSheets);
        EXPECT_TRUE(r.errors().empty()) << r.text;
        EXPECT_TRUE(r.list("deletedObj").empty()) << r.text;
        const std::vector<std::string> list =
            standsIn ? std::vector<std::string>{"ref_list=fPumpNotes," + files.at(1) + ",", "ref_names=Text,Text,"}
                     : std::vector<std::string>{"ref_list=fPumpNotes,", "ref_names=Text,"};
        EXPECT_EQ(read(kSheets, {"ref_list", "ref_names"}), list);
        EXPECT_TRUE(readable(fileUids(kSheets)));
    }
}

// A cancel asks of each record what a direct call asks: one alice renamed,
// or one the check-out kept, that she then gave to bob is his, so putting it
// back (a rename, or back into the list) is refused naming it and its owner,
// and so is deleting one a commit added; nothing changes. Her check-in ends
// the check-out and leaves each where it is, with bob.
TEST_F(Res0603Cancel, ARecordGivenAwayRefusesTheCancel) {
    const struct {
        const char* what;
        std::function<std::string()> change;  // the record given away
        std::function<std::string(const std::string& record)> refusal;
    } rows[] = {
        {"renamed",
         [&] {
             rename("fPumpNotes", "renamed.txt");
             return std::string("fPumpNotes");
         },
         [](const std::string&) { return std::string("Alice (alice) may not change renamed.txt (fPumpNotes)"); }},
        {"kept",
         [&] {
             commit(kSheets, "sheet.txt", false, true);
             return std::string("fPumpSheet");
         },
         [](const std::string&) { return std::string("Alice (alice) may not change sheet.txt (fPumpSheet)"); }},
        {"added",
         [&] {
             commit(kSheets, "draft.txt", false);
             return fileUids(kSheets).back();
         },
         [](const std::string& record) { return "Alice (alice) may not delete draft.txt (" + record + ")"; }},
    };
    // Each row gives one record to bob while alice holds the dataset. Her cancel is then refused
    // under the dataset's uid with ERR_NO_ACCESS, and the message is the row's refusal followed by
    // ", owned by Bob (bob)".
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        P::SITE_reset();
        ASSERT_TRUE(asAlice());
        ASSERT_TRUE(invoke(kRes, "checkout", checkout({kSheets})).find("partialError") == std::string::npos);
        const std::string record = row.change();
        handOver(record);
        const std::vector<std::string> files = filesOf(kSheets);
        const std::string before = storeState();

        Parsed r = giveBack("cancelCheckout", kSheets);
        EXPECT_TRUE(r.list("updatedObj").empty()) << r.text;
        ASSERT_EQ(r.errors().size(), 1u) << r.text;
        EXPECT_EQ(r.errors()[0].uid, kSheets);
        EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_NO_ACCESS}) << r.text;
        // messages.at(0) throws if the refusal carries no message at all.
        EXPECT_EQ(r.errors()[0].messages.at(0), row.refusal(record) + ", owned by Bob (bob)") << r.text;
        EXPECT_EQ(storeState(), before) << "the refused cancel changed the store";

        // The check-in ends the check-out without deleting anything, even the kept fPumpSheet,
        // because it is now bob's. The list and version stay as they were before the cancel.
        Parsed in = giveBack("checkin", kSheets);
        EXPECT_TRUE(in.errors().empty()) << in.text;
        EXPECT_TRUE(in.list("deletedObj").empty()) << in.text;
        EXPECT_EQ(filesOf(kSheets), files);
        EXPECT_TRUE(readable({record}));
        EXPECT_EQ(holder(kSheets), std::vector<std::string>{"0"});
    }
}

// The holder who gave the held object away may change it no more, so his
// cancel, which would write it, is refused naming it and its new owner,
// whether or not there is anything to put back, and the new owner's object
// reads as it did. His check-in ends the check-out: it keeps every change,
// and deletes the records the check-out kept that are still his.
TEST_F(Res0603Cancel, AHeldObjectGivenAwayIsCheckedInNotCancelled) {
    const struct {
        const char* what;
        std::function<std::string()> held;
        std::function<void(const std::string& held)> change;
        std::function<std::vector<std::string>(const std::string& held)> read;
        // The object's name as the refusal shows it. An item reads as its id and name joined by
        // "-", taken after the change.
        std::string shown;  // after the change
        std::vector<std::string> deleted;  // by the check-in
    } rows[] = {
        {"an item renamed", [] { return pump(); },
         [&](const std::string& h) { setDisplay(h, {{"item_id", "PMP-2"}, {"object_name", "Pump (draft)"}}); },
         [&](const std::string& h) { return read(h, {"item_id", "object_name", "owning_user"}); },
         "PMP-2-Pump (draft)", {}},
        {"an item unchanged", [] { return pump(); }, [](const std::string&) {},
         [&](const std::string& h) { return read(h, {"item_id", "object_name", "owning_user"}); }, "PMP-1-Pump", {}},
        {"a dataset with a file added and one replaced", [] { return std::string(kSheets); },
         [&](const std::string& h) {
             commit(h, "draft.txt", false);
             commit(h, "sheet.txt", true, true);
         },
         [&](const std::string& h) { return filesOf(h); }, "Pump sheets", {"fPumpSheet"}},
    };
    // Each row hands the held object itself to bob after alice's change, so it is bob's when she
    // tries to give it back.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        P::SITE_reset();
        ASSERT_TRUE(asAlice());
        const std::string held = row.held();
        ASSERT_TRUE(invoke(kRes, "checkout", checkout({held})).find("partialError") == std::string::npos);
        row.change(held);
        handOver(held);
        const std::vector<std::string> given = row.read(held);
        const std::string before = storeState();

        Parsed r = giveBack("cancelCheckout", held);
        EXPECT_TRUE(r.list("updatedObj").empty()) << r.text;
        EXPECT_TRUE(r.list("deletedObj").empty()) << r.text;
        ASSERT_EQ(r.errors().size(), 1u) << r.text;
        EXPECT_EQ(r.errors()[0].uid, held);
        EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_NO_ACCESS}) << r.text;
        // The message names the object by its shown name and uid, then its new owner.
        EXPECT_EQ(r.errors()[0].messages.at(0),
                  "Alice (alice) may not change " + row.shown + " (" + held + "), owned by Bob (bob)")
            << r.text;
        EXPECT_EQ(storeState(), before) << "the refused cancel changed the store";
        EXPECT_EQ(row.read(held), given);

        Parsed in = giveBack("checkin", held);
        EXPECT_TRUE(in.errors().empty()) << in.text;
        EXPECT_EQ(in.list("updatedObj"), std::vector<std::string>{held});
        // The check-in deletes only the records the check-out kept. For the dataset row that is
        // fPumpSheet, which is still alice's because only the dataset was handed over.
        EXPECT_EQ(in.list("deletedObj"), row.deleted);
        EXPECT_EQ(row.read(held), given);
        EXPECT_EQ(holder(held), std::vector<std::string>{"0"});
    }
}

// An id another item has taken since refuses the cancel with the key's code,
// naming the value; the check-out and every change stay, the description
// the put-back had written already too. Once the id is free the cancel goes
// through.
TEST_F(Res0603Cancel, AnIdTakenMeanwhileRefusesTheCancel) {
    // alice changes the pump's id from PMP-1 to PMP-2 and its description, and a second item is
    // then created with the freed id PMP-1.
    ASSERT_TRUE(asAlice());
    const std::string pump = Res0603Cancel::pump();
    ASSERT_TRUE(invoke(kRes, "checkout", checkout({pump})).find("partialError") == std::string::npos);
    setDisplay(pump, {{"object_desc", "tentative"}, {"item_id", "PMP-2"}});
    Parsed other(invoke(kService, "createItems",
                        "<CreateItemsInput relationType=\"\"><propertie clientId=\"other\" name=\"Other pump\" "
                        "type=\"Item\" description=\"\" uom=\"\" revId=\"\" itemId=\"PMP-1\"/><container "
                        "uid=\"\"/></CreateItemsInput>"));
    ASSERT_EQ(other.outputs().size(), 1u) << other.text;
    const std::string taker = Parsed::outRef(*other.outputs()[0], "item");
    EXPECT_EQ(read(taker, {"item_id"}), std::vector<std::string>{"item_id=PMP-1,"});
    const std::string before = storeState();

    Parsed r = giveBack("cancelCheckout", pump);
    ASSERT_TRUE(r.ok()) << r.text;
    EXPECT_TRUE(r.list("updatedObj").empty()) << r.text;
    ASSERT_EQ(r.errors().size(), 1u) << r.text;
    EXPECT_EQ(r.errors()[0].uid, pump);
    // The cancel would restore the id PMP-1, which the new item now has, so it is refused with
    // ERR_DUPLICATE. The message quotes item_id with that value.
    EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_DUPLICATE}) << r.text;
    EXPECT_NE(r.errors()[0].messages.at(0).find("item_id \"PMP-1\""), std::string::npos) << r.text;
    EXPECT_EQ(storeState(), before) << "the refused cancel changed the store";
    EXPECT_EQ(read(pump, {"item_id", "object_desc", "checked_out"}),
              (std::vector<std::string>{"item_id=PMP-2,", "object_desc=tentative,", "checked_out=1,"}));
    // A single event, the check-out, shows that the refused cancel recorded none.
    EXPECT_EQ(history({pump})[0].events.size(), 1u);

    Parsed gone(invoke(kService, "deleteObjects", deleteObjects(taker)));
    ASSERT_TRUE(gone.errors().empty()) << gone.text;
    // With the new item deleted the id is free again, and the retried cancel restores both the id
    // and the description and releases the pump.
    Parsed again = giveBack("cancelCheckout", pump);
    EXPECT_TRUE(again.errors().empty()) << again.text;
    EXPECT_EQ(read(pump, {"item_id", "object_desc", "checked_out"}),
              (std::vector<std::string>{"item_id=PMP-1,", "object_desc=Centrifugal,", "checked_out=0,"}));
}

// Each platform call a cancel or a check-in makes, failing once, and a rule
// met on the way (a record a cancel renames back or puts back into the list
// that has become read-only) leave the check-out and the changes as they
// were: the store reads back unchanged, with no lock or markpoint left. The
// call then goes through.
TEST_F(Res0603Cancel, ACancelOrACheckInThatFailsOnTheWayChangesNothing) {
    std::string draft, replacement;
    // Resets the site and, as alice, checks out the dataset. It then changes the description,
    // renames the notes record, commits draft.txt as a new version and commits a replacement for
    // sheet.txt. The uids of the two added records are stored for the rows.
    auto prepare = [&] {
        P::SITE_reset();
        ASSERT_TRUE(asAlice());
        ASSERT_TRUE(invoke(kRes, "checkout", checkout({kSheets})).find("partialError") == std::string::npos);
        setDisplay(kSheets, {{"object_desc", "with a draft"}});
        rename("fPumpNotes", "renamed.txt");
        commit(kSheets, "draft.txt", true);
        draft = fileUids(kSheets).back();
        commit(kSheets, "sheet.txt", false, true);
        replacement = fileUids(kSheets).back();
    };
    const struct {
        const char* operation;
        std::vector<std::string> calls;
        std::function<std::vector<std::string>()> deleted;
    } operations[] = {
        {"cancelCheckout", {"RES_cancel_checkout", "AOM_save", "AOM_save", "AOM_delete", "AOM_delete"},
         [&] { return std::vector<std::string>{draft, replacement}; }},
        {"checkin", {"RES_checkin", "AOM_delete"}, [] { return std::vector<std::string>{"fPumpSheet"}; }},
    };
    // Runs each operation once without faults through the direct calls and checks the exact
    // sequence of platform calls it makes and the uids it reports as deleted. This is the sequence
    // the fault rows below are built from.
    for (const auto& op : operations) {
        SCOPED_TRACE(op.operation);
        prepare();
        P::CALLS_clear();
        int count = 0;
        scoped_smptr<char*> uids;
        // The check-in and the cancel are called through their direct interfaces. Each returns the
        // count and uids of the records it deleted.
        ASSERT_EQ(std::string(op.operation) == "checkin"
                      ? RES_checkin_reporting(tagOf(kSheets), &count, &uids)
                      : RES_cancel_checkout_reporting(tagOf(kSheets), false, &count, &uids),
                  0);
        EXPECT_EQ(P::CALLS_log(), op.calls) << "every call it makes has its row below";
        EXPECT_EQ(std::vector<std::string>(uids.get(), uids.get() + count), op.deleted());
    }

    const std::function<std::string()> sheets = [] { return std::string(kSheets); };
    const struct {
        const char* operation;
        const char* call;  // injected to fail once; null: the record is read-only
        std::function<std::string()> tag;
        int code;
    } rows[] = {
        {"cancelCheckout", "RES_cancel_checkout", sheets, P::ERR_INJECTED},
        {"cancelCheckout", "AOM_save", sheets, P::ERR_INJECTED},
        {"cancelCheckout", "AOM_save", [] { return std::string("fPumpNotes"); }, P::ERR_INJECTED},
        {"cancelCheckout", "AOM_delete", [&] { return draft; }, P::ERR_INJECTED},
        {"cancelCheckout", "AOM_delete", [&] { return replacement; }, P::ERR_INJECTED},
        {"cancelCheckout", nullptr, [] { return std::string("fPumpNotes"); }, P::ERR_READ_ONLY_OBJECT},
        {"cancelCheckout", nullptr, [] { return std::string("fPumpSheet"); }, P::ERR_READ_ONLY_OBJECT},
        {"checkin", "RES_checkin", sheets, P::ERR_INJECTED},
        {"checkin", "AOM_delete", [] { return std::string("fPumpSheet"); }, P::ERR_INJECTED},
    };
    // Every row starts from the same prepared state. It either arms a single failure of one call
    // on one tag, or makes a record read-only so that the cancel's rename back or put-back into
    // the list meets a rule.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.operation) + ", " +
                     (row.call ? row.call + (" of " + row.tag()) : "a read-only " + row.tag()));
        prepare();
        const tag_t at = tagOf(row.tag());
        if (row.call) {
            P::FAULT_inject(row.call, P::ERR_INJECTED, at);
        } else {
            ASSERT_EQ(P::OBJ_set_read_only(at, true), 0);
        }
        const std::string before = storeState();
        const std::vector<std::string> files = filesOf(kSheets);
        Parsed r = giveBack(row.operation, kSheets);
        ASSERT_TRUE(r.ok()) << r.text;
        // For the read-only rows no fault was armed, so the pending count is trivially 0.
        EXPECT_EQ(P::FAULT_pending(), 0) << "the fault fired";
        EXPECT_TRUE(r.list("updatedObj").empty()) << r.text;
        EXPECT_TRUE(r.list("deletedObj").empty()) << r.text;
        ASSERT_EQ(r.errors().size(), 1u) << r.text;
        EXPECT_EQ(r.errors()[0].uid, kSheets);
        EXPECT_EQ(r.errors()[0].codes, std::vector<int>{row.code}) << r.text;
        // After the failure the store reads as it did before, and no lock or markpoint is left
        // behind.
        EXPECT_EQ(storeState(), before) << "the failed call changed the store";
        EXPECT_EQ(filesOf(kSheets), files);
        EXPECT_TRUE(P::LOCKS_held().empty());
        EXPECT_TRUE(P::MARKPOINTS_placed().empty());

        // Clearing the read-only flag lets the retry below go through. A fault-injection row needs
        // no clean-up, because its fault fired once.
        if (!row.call) {
            ASSERT_EQ(P::OBJ_set_read_only(at, false), 0);
        }
        const bool cancel = std::string(row.operation) == "cancelCheckout";
        Parsed again = giveBack(row.operation, kSheets);
        EXPECT_TRUE(again.errors().empty()) << again.text;
        const std::vector<std::string> deleted =
            cancel ? std::vector<std::string>{draft, replacement} : std::vector<std::string>{"fPumpSheet"};
        EXPECT_EQ(again.list("deletedObj"), deleted);
        // The site's dataset was at version 2 and the draft commit made a new one. The cancel
        // therefore returns to version 2, while the check-in keeps version 3.
        EXPECT_EQ(filesOf(kSheets)[0], cancel ? "version 2" : "version 3");
    }
}

}  // namespace
