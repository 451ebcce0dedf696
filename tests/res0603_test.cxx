// Core-2006-03-Reservation: check-out, check-in, cancel and the reservation
// history, through the gateway on the default site.
#include "dm0603_ops_support.hxx"
#include "platform_test_support.hxx"

#include "aom/aom.hxx"
#include "aom/folder.hxx"
#include "aom/grm.hxx"
#include "aom/item.hxx"
#include "pom/pom.hxx"
#include "foundation/error_codes.hxx"
#include "foundation/error_store.hxx"
#include "pom/test_seams.hxx"
#include "soa_common/monitor.hxx"
#include "sa/sa.hxx"
#include "sm/scoped_smptr.hxx"
#include "soa_services/core/skeletons/core/_2006_03/reservation/reservation_skeleton.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace dm0603;
namespace P = vl::platform;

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

std::string objects(const std::string& root, const std::vector<std::string>& uids, const std::string& attrs = "") {
    std::string xml = "<" + root + attrs + ">";
    for (const auto& u : uids) xml += refUid("object", u);
    return xml + "</" + root + ">";
}

std::string checkout(const std::vector<std::string>& uids, const std::string& comment = "",
                     const std::string& changeId = "") {
    return objects("CheckoutInput", uids, " changeId=\"" + esc(changeId) + "\" comment=\"" + esc(comment) + "\"");
}

struct Event {
    std::string dateTime, user, activity, changeId, comment;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << "{" << e.dateTime << ", " << e.user << ", " << e.activity << ", " << e.changeId << ", " << e.comment
               << "}";
}

struct History {
    std::string object;
    std::vector<Event> events;
};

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

class Res0603Test : public ExtendedSiteTest {
protected:
    Res0603Test() : ExtendedSiteTest(kExtraSite) {}

    std::string widget() const { return uidOf(item("000100")); }
    std::string guide() const { return uidOf(item("DOC-0001")); }
    static tag_t item(const char* id) {
        tag_t t = 0;
        EXPECT_EQ(ITEM_find_item(id, &t), 0);
        return t;
    }

    std::vector<History> history(const std::vector<std::string>& uids) {
        Parsed r(invoke(kRes, "getReservationHistory", objects("GetReservationHistoryInput", uids)));
        EXPECT_EQ(r.root->name(), "GetReservationHistoryResponse") << r.text;
        return historiesOf(r);
    }
};

TEST_F(Res0603Test, ThreeObjectsTheSecondFailing) {
    const std::string a = uidOf(newFolder("A")), c = uidOf(newFolder("C"));
    const std::string b = uidOf(newFolder("B"));
    ASSERT_EQ(P::OBJ_set_read_only(tagOf(b), true), 0);
    Parsed r(invoke(kRes, "checkout", checkout({a, b, c}, "why", "CH-1")));
    ASSERT_EQ(r.root->name(), "ServiceData") << r.text;
    EXPECT_EQ(r.list("updatedObj"), (std::vector<std::string>{a, c}));
    ASSERT_EQ(r.errors().size(), 1u) << r.text;
    EXPECT_EQ(r.errors()[0].uid, b);
    EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_READ_ONLY_OBJECT});

    // The history of the three: the failed one has none and is no plain object.
    Parsed h(invoke(kRes, "getReservationHistory", objects("GetReservationHistoryInput", {a, b, c})));
    auto histories = historiesOf(h);
    ASSERT_EQ(histories.size(), 3u) << h.text;
    EXPECT_TRUE(histories[1].events.empty());
    EXPECT_EQ(histories[0].events.size(), 1u);
    EXPECT_EQ(histories[2].events.size(), 1u);

    Parsed in(invoke(kRes, "checkin", objects("CheckinInput", {a, "NoSuchObject01", c})));
    EXPECT_EQ(in.list("updatedObj"), (std::vector<std::string>{a, c}));
    ASSERT_EQ(in.errors().size(), 1u) << in.text;
    EXPECT_EQ(in.errors()[0].codes, std::vector<int>{P::ERR_INVALID_TAG});
}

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

TEST_F(Res0603Test, OnlyTheHolderChecksInOrCancels) {
    for (const char* op : {"checkin", "cancelCheckout"}) {
        SCOPED_TRACE(op);
        Parsed r(invoke(kRes, op, objects(std::string(op) == "checkin" ? "CheckinInput" : "CancelCheckoutInput",
                                          {widget(), guide()})));
        EXPECT_TRUE(r.list("updatedObj").empty()) << r.text;
        ASSERT_EQ(r.errors().size(), 2u) << r.text;
        EXPECT_EQ(r.errors()[0].uid, widget());
        EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_RESERVED_BY_OTHER});
        EXPECT_EQ(r.errors()[1].uid, guide());
        EXPECT_EQ(r.errors()[1].codes, std::vector<int>{P::ERR_NOT_RESERVED});
    }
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

TEST_F(Res0603Test, TheHistoryInOrderUnderAPinnedClock) {
    const std::string f = uidOf(newFolder("Pinned"));
    ASSERT_EQ(P::CLOCK_pin("2026-03-04T05:06:07"), 0);
    ASSERT_TRUE(invoke(kRes, "checkout", checkout({f}, "edit <1>", "CH-1")).find("partialError") == std::string::npos);
    ASSERT_TRUE(invoke(kRes, "checkin", objects("CheckinInput", {f})).find("partialError") == std::string::npos);
    ASSERT_EQ(P::CLOCK_pin("2026-12-31T23:59:58"), 0);
    ASSERT_TRUE(invoke(kRes, "checkout", checkout({f})).find("partialError") == std::string::npos);
    ASSERT_TRUE(invoke(kRes, "cancelCheckout", objects("CancelCheckoutInput", {f})).find("partialError") ==
                std::string::npos);
    ASSERT_TRUE(invoke(kRes, "checkout", checkout({f}, "again", "CH-2")).find("partialError") == std::string::npos);

    Parsed r(invoke(kRes, "getReservationHistory", objects("GetReservationHistoryInput", {f})));
    EXPECT_EQ(r.list("plainObj"), std::vector<std::string>{f});
    auto h = historiesOf(r);
    ASSERT_EQ(h.size(), 1u) << r.text;
    EXPECT_EQ(h[0].object, f);
    const std::vector<Event> expected = {
        {"2026-03-04 05:06:07", "admin", "Check-Out", "CH-1", "edit <1>"},
        {"2026-03-04 05:06:07", "admin", "Check-In", "CH-1", "edit <1>"},
        {"2026-12-31 23:59:58", "admin", "Check-Out", "", ""},
        {"2026-12-31 23:59:58", "admin", "Cancel Check-Out", "", ""},
        {"2026-12-31 23:59:58", "admin", "Check-Out", "CH-2", "again"},
    };
    EXPECT_EQ(h[0].events, expected);
    EXPECT_NE(P::CLOCK_pin("2026-13-01T00:00:00"), 0);
}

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

TEST_F(Res0603Test, AHistoryWhoseObjectCannotBeConvertedIsWrittenWithTheNullObject) {
    using Skeleton = Velmora::Services::Core::_2006_03::ReservationIiopSkeleton;
    Skeleton::Reservation::ReservationHistory local;
    local.object = tagOf("NoSuchObject02");
    local.events = {{"d1", "u1", "Check-Out", "c1", "m1"}, {"d2", "u2", "Check-In", "c2", "m2"}};
    auto wire = Skeleton::toWire(local);
    EXPECT_EQ(wire.getObject().getUid(), "");
    ASSERT_EQ(wire.getEventArray().size(), 2u);
    EXPECT_EQ(wire.getEventArray()[1].getDateTime(), "d2");
    EXPECT_EQ(wire.getEventArray()[1].getComment(), "m2");
    int stored = -1;
    ERROR_store_ask(&stored, nullptr, nullptr, nullptr);
    EXPECT_EQ(stored, 0) << "the failed attempt leaves no error behind";
    auto back = Skeleton::toLocal(wire);
    ASSERT_EQ(back.events.size(), 2u);
    EXPECT_EQ(back.events[0].user, "u1");
    EXPECT_EQ(back.events[0].changeId, "c1");
    EXPECT_EQ(back.events[1].activity, "Check-In");
}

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

TEST_F(Res0603Test, ReservationsAreStoreState) {
    const tag_t f = newFolder("Kept");
    const std::string uid = uidOf(f);
    int mark = 0;
    ASSERT_EQ(POM_place_markpoint(&mark), 0);
    ASSERT_TRUE(invoke(kRes, "checkout", checkout({uid})).find("partialError") == std::string::npos);
    bool changed = false;
    ASSERT_EQ(POM_roll_to_markpoint(mark, &changed), 0);
    EXPECT_TRUE(history({uid})[0].events.empty()) << "rolled back";

    // Not deleted while checked out; checked in, gone with the object, and
    // back with it.
    ASSERT_TRUE(invoke(kRes, "checkout", checkout({uid})).find("partialError") == std::string::npos);
    EXPECT_EQ(AOM_delete(f), P::ERR_RESERVED_NOT_DELETED);
    ASSERT_TRUE(invoke(kRes, "checkin", objects("CheckinInput", {uid})).find("partialError") == std::string::npos);
    ASSERT_EQ(POM_place_markpoint(&mark), 0);
    ASSERT_EQ(AOM_delete(f), 0);
    EXPECT_TRUE(history({uid}).empty());
    ASSERT_EQ(POM_roll_to_markpoint(mark, &changed), 0);
    ASSERT_EQ(POM_forget_markpoint(mark), 0);
    EXPECT_EQ(history({uid})[0].events.size(), 2u);
    Parsed twice(invoke(kRes, "checkin", objects("CheckinInput", {uid})));
    ASSERT_EQ(twice.errors().size(), 1u) << twice.text;
    EXPECT_EQ(twice.errors()[0].codes, std::vector<int>{P::ERR_NOT_RESERVED});

    // A reset brings the fixture's reservations back, and only those.
    P::SITE_reset();
    EXPECT_EQ(history({widget()})[0].events.size(), 1u);
}

// --- a check-out reserves the object ---

// alice's new item, its revision checked out by her, and a note of the
// administrator's to relate to it; the session is left as alice's.
struct Reserved {
    std::string item, rev, note;
};

std::string propertiesOf(const std::string& uid, const std::vector<std::string>& names) {
    std::string xml = "<GetPropertiesInput>" + refUid("object", uid);
    for (const auto& n : names) xml += "<attribute value=\"" + n + "\"/>";
    return xml + "</GetPropertiesInput>";
}

std::string setProperty(const std::string& uid, const std::string& name, const std::string& value) {
    return "<SetPropertiesInput>" + refUid("object", uid) + "<attribute key=\"" + name +
           "\"><value><stringVec value=\"" + esc(value) + "\"/></value></attribute></SetPropertiesInput>";
}

std::string deleteObjects(const std::string& uid) {
    return "<DeleteObjectsInput>" + refUid("object", uid) + "</DeleteObjectsInput>";
}

class Res0603Reserved : public Res0603Test {
protected:
    static bool loggedInAs(const std::string& user, const std::string& password, const std::string& group,
                           const std::string& role) {
        Parsed r(invoke("Core-2006-03-Session", "login", loginXml(user, password, group, role)));
        EXPECT_EQ(r.root->name(), "LoginResponse") << r.text;
        return r.root->name() == "LoginResponse";
    }
    static bool asAlice() { return loggedInAs("alice", "alice-pw", "engineering", "Designer"); }
    static bool asAdmin() { return loggedInAs("admin", "admin-pw", "dba", "DBA"); }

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
    std::string name(const std::string& uid) {
        return Parsed(invoke(kService, "getProperties", propertiesOf(uid, {"object_name"})))
            .properties(uid)["object_name"]
            .at(0);
    }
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
        EXPECT_NE(std::find(r.errors()[0].codes.begin(), r.errors()[0].codes.end(), row.code),
                  r.errors()[0].codes.end())
            << r.text;
        EXPECT_NE(r.text.find(" is checked out by alice"), std::string::npos) << r.text;
        EXPECT_EQ(P::STORE_dump(), before) << "the refused request changed the store";
    }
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
    EXPECT_EQ(holder(h.rev), (std::vector<std::string>{"1", uidOf(alice)}));
    EXPECT_EQ(holder(h.item), std::vector<std::string>{"0"});

    Parsed renamed(invoke("Core-2007-01-DataManagement", "setProperties", setProperty(h.rev, "object_name", "Mine")));
    EXPECT_TRUE(renamed.errors().empty()) << renamed.text;
    EXPECT_EQ(name(h.rev), "Mine");
    Parsed kept(invoke(kService, "deleteObjects", deleteObjects(h.item)));
    ASSERT_EQ(kept.errors().size(), 1u) << kept.text;
    EXPECT_EQ(kept.errors()[0].codes, std::vector<int>{P::ERR_RESERVED_NOT_DELETED});
    EXPECT_TRUE(kept.list("deletedObj").empty());
    EXPECT_EQ(history({h.rev})[0].events.size(), 1u) << "the history stays with the revision";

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
        ASSERT_TRUE(asAdmin());
        Parsed r(invoke("Core-2007-01-DataManagement", "setProperties", setProperty(h.rev, "object_name", giveBack)));
        EXPECT_TRUE(r.errors().empty()) << r.text;
        EXPECT_EQ(name(h.rev), giveBack);
    }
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
    auto referenceList = [&](const std::string& rev) {
        int count = 0;
        scoped_smptr<tag_t> secondaries;
        EXPECT_EQ(GRM_list_secondary_objects_only(tagOf(rev), reference, &count, &secondaries), 0);
        return std::vector<tag_t>(secondaries.get(), secondaries.get() + count);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        P::SITE_reset();
        const Reserved h = reserve();  // the session is alice's
        ASSERT_FALSE(h.rev.empty());
        tag_t alice = 0, home = 0;
        ASSERT_EQ(SA_find_user("alice", &alice), 0);
        ASSERT_EQ(SA_ask_user_home_folder(alice, &home), 0);
        Parsed related(invoke(kService, "createRelations",
                              "<CreateRelationsInput><input clientId=\"r\" relationType=\"Reference\">" +
                                  refUid("primaryObject", h.rev) + ref("secondaryObject", home) +
                                  refUid("userData", "") + "</input></CreateRelationsInput>"));
        ASSERT_EQ(related.outputs().size(), 1u) << related.text;
        const std::string relation = Parsed::outRef(*related.outputs()[0], "relation");
        // The item stands in her home folder and, among others, in a folder of hers.
        const tag_t parts = newFolder("Parts");
        for (auto [folder, entries] : {std::pair{home, std::vector<tag_t>{tagOf(h.item)}},
                                       std::pair{parts, std::vector<tag_t>{newObject("WolfObject", "before"),
                                                                           tagOf(h.item),
                                                                           newObject("WolfObject", "after")}}}) {
            for (tag_t e : entries) ASSERT_EQ(FL_insert(folder, e, 999), 0);
            ASSERT_EQ(AOM_save(folder), 0);
            ASSERT_EQ(AOM_refresh(folder, 0), 0);
        }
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
                ASSERT_EQ(count, 1);
                const std::string form = uidOf(forms[0]);
                tag_t relation = 0;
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
                ASSERT_EQ(GRM_find_relation(tagOf(owner), tagOf(form), masterForm, &left), 0);
                tag_t alice = 0;
                ASSERT_EQ(SA_find_user("alice", &alice), 0);
                EXPECT_EQ(holder(form), (std::vector<std::string>{"1", uidOf(alice)})) << "still hers";
                if (byHolder) {
                    EXPECT_TRUE(r.errors().empty()) << r.text;
                    EXPECT_EQ(left, 0u) << "the holder detaches her form";
                    EXPECT_EQ(r.list("deletedObj"),
                              asRelation ? std::vector<std::string>{} : std::vector<std::string>{uidOf(relation)});
                    continue;
                }
                ASSERT_EQ(r.errors().size(), 1u) << r.text;
                EXPECT_EQ(r.errors()[0].uid, "");
                EXPECT_EQ(r.errors()[0].index, asRelation ? 0 : -1);
                EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_RESERVED_BY_OTHER}) << r.text;
                EXPECT_NE(r.text.find(") is checked out by alice"), std::string::npos) << r.text;
                EXPECT_EQ(left, relation);
                EXPECT_EQ(P::STORE_dump(), before) << "the refused request changed the store";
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
// item he could not delete; she relates it to an item of hers.
TEST_F(Res0603Reserved, AHeldFormIsRelatedAsAMasterFormByItsHolderAlone) {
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

        const std::string before = P::STORE_dump();
        Parsed r(invoke(kService, "createRelations",
                        "<CreateRelationsInput><input clientId=\"mf\" relationType=\"OSTRA_master_form\">" +
                            ref("primaryObject", primary) + ref("secondaryObject", form) + refUid("userData", "") +
                            "</input></CreateRelationsInput>"));
        ASSERT_TRUE(r.ok()) << r.text;
        tag_t made = 0;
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
        EXPECT_EQ(r.errors()[0].messages,
                  std::vector<std::string>{"HOLD-1 (" + uidOf(form) + ") is checked out by alice"});
        EXPECT_EQ(made, 0u);
        EXPECT_EQ(P::STORE_dump(), before) << "the refused request changed the store";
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
    for (const bool display : {false, true})
        for (const bool byHolder : {false, true}) {
            SCOPED_TRACE(std::string(display ? "setDisplayProperties" : "setProperties") + " by " +
                         (byHolder ? "alice" : "admin"));
            P::SITE_reset();
            ASSERT_TRUE(asAlice());
            ASSERT_TRUE(invoke(kRes, "checkout", checkout({"dsWidgetManual"})).find("partialError") ==
                        std::string::npos);
            ASSERT_TRUE(byHolder ? asAlice() : asAdmin());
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
            EXPECT_EQ(r.errors()[0].uid, display ? "" : file);
            const std::vector<int> codes = r.errors()[0].codes;
            EXPECT_NE(std::find(codes.begin(), codes.end(),
                                display ? P::ERR_NOT_MODIFIABLE : P::ERR_RESERVED_BY_OTHER),
                      codes.end())
                << r.text;
            const std::vector<std::string> messages = r.errors()[0].messages;
            EXPECT_NE(std::find(messages.begin(), messages.end(), refusal), messages.end()) << r.text;
            EXPECT_EQ(fileName(), "manual.txt");
            EXPECT_EQ(P::STORE_dump(), before) << "the refused request changed the store";
        }
}

}  // namespace
