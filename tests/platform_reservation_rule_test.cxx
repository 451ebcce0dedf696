// A checked-out object is reserved for change: only the user holding the
// check-out locks, saves, writes or relates to it, and nobody deletes it or
// an item of which it is a revision. Check-in, cancel and a roll-back of the
// check-out give it back to everyone who may write it.
#include "platform_test_support.hxx"

#include "ae/dataset.hxx"
#include "aom/aom.hxx"
#include "aom/folder.hxx"
#include "aom/grm.hxx"
#include "aom/item.hxx"
#include "aom/test_objects.hxx"
#include "filetickets/file_tickets.hxx"
#include "foundation/error_codes.hxx"
#include "gateway/login.hxx"
#include "pom/pom.hxx"
#include "pom/test_seams.hxx"
#include "ps/ps.hxx"
#include "reservation/reservation.hxx"
#include "sa/sa.hxx"
#include "sm/scoped_smptr.hxx"
#include "soa_server/utils.hxx"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vl::platform;

struct ReservationRule : vl::test::SiteTest {
    void TearDown() override { vl::test::useDefaultSite(); }
};

void asAlice() { VlLoginServiceManager::doLogin("alice", "alice-pw", "", ""); }
void asAdmin() { VlLoginServiceManager::doLogin("admin", "admin-pw", "dba", "DBA"); }

// alice's item with its revision, a note she may relate to it and one she
// has related already, all saved and released.
struct Held {
    tag_t item = 0, rev = 0, note = 0, related = 0, relation = 0;
};

Held makeHeld() {
    asAlice();
    Held h;
    OstraItem item;
    OstraItemRev rev;
    EXPECT_EQ(OstraItem::create("RR-0001", "Held", "Item", "A", 0, 0, item, rev), 0);
    h.item = item.tag();
    h.rev = rev.tag();
    for (tag_t t : {h.item, h.rev}) {
        EXPECT_EQ(AOM_save(t), 0);
        EXPECT_EQ(AOM_refresh(t, 0), 0);
    }
    EXPECT_EQ(OBJ_create_workspace_object("WolfObject", "note", &h.note), 0);
    EXPECT_EQ(OBJ_create_workspace_object("WolfObject", "related", &h.related), 0);
    EXPECT_EQ(GRM_create_relation(h.rev, h.related, vl::test::relationTypeNamed("Reference"), 0, &h.relation), 0);
    EXPECT_EQ(GRM_save_relation(h.relation), 0);
    return h;
}

std::string lastMessage() {
    int n = 0;
    const char* const* texts = nullptr;
    ERROR_store_ask(&n, nullptr, nullptr, &texts);
    return n ? texts[n - 1] : "";
}

TEST_F(ReservationRule, OnlyTheHolderChangesAndNobodyDeletesUntilItIsGivenBack) {
    enum State { CheckedOut, CheckedIn, Cancelled, RolledBack };
    const struct {
        State state;
        const char* name;
        bool held;
    } states[] = {
        {CheckedOut, "checked out", true},
        {CheckedIn, "checked in", false},
        {Cancelled, "check-out cancelled", false},
        {RolledBack, "check-out rolled back", false},
    };
    struct Call {
        const char* name;
        std::function<int(const Held&)> run;
        int heldByOther, heldByHolder;  // what it answers while the revision is checked out
    };
    const std::vector<Call> calls = {
        {"lock", [](const Held& h) { return AOM_refresh(h.rev, 1); }, ERR_RESERVED_BY_OTHER, 0},
        {"save", [](const Held& h) { return AOM_save(h.rev); }, ERR_RESERVED_BY_OTHER, 0},
        {"write", [](const Held& h) { return AOM_set_value_string(h.rev, "object_desc", "changed"); },
         ERR_RESERVED_BY_OTHER, 0},
        {"relate to it",
         [](const Held& h) {
             tag_t r = 0;
             return GRM_create_relation(h.rev, h.note, vl::test::relationTypeNamed("Reference"), 0, &r);
         },
         ERR_RESERVED_BY_OTHER, 0},
        {"delete its relation", [](const Held& h) { return GRM_delete_relation(h.relation); },
         ERR_RESERVED_BY_OTHER, 0},
        {"delete its relation as an object", [](const Held& h) { return AOM_delete(h.relation); },
         ERR_RESERVED_BY_OTHER, 0},
        {"give it away",
         [](const Held& h) {
             tag_t alice = 0, engineering = 0;
             SA_find_user("alice", &alice);
             SA_find_group("engineering", &engineering);
             return AOM_set_ownership(h.rev, alice, engineering);
         },
         ERR_RESERVED_BY_OTHER, 0},
        {"delete its item", [](const Held& h) { return AOM_delete(h.item); }, ERR_RESERVED_NOT_DELETED,
         ERR_RESERVED_NOT_DELETED},
    };
    for (const auto& s : states) {
        vl::test::useDefaultSite();
        const Held h = makeHeld();
        int mark = 0;
        bool changed = false;
        if (s.state == RolledBack) {
            ASSERT_EQ(POM_place_markpoint(&mark), 0);
        }
        ASSERT_EQ(RES_checkout(h.rev, "", "", "", 2), 0);
        if (s.state == CheckedIn) {
            ASSERT_EQ(RES_checkin(h.rev), 0);
        } else if (s.state == Cancelled) {
            ASSERT_EQ(RES_cancel_checkout(h.rev, false), 0);
        } else if (s.state == RolledBack) {
            ASSERT_EQ(POM_roll_to_markpoint(mark, &changed), 0);
            ASSERT_EQ(POM_forget_markpoint(mark), 0);
        }
        for (const bool holder : {true, false}) {
            for (const Call& c : calls) {
                SCOPED_TRACE(std::string(s.name) + ", " + (holder ? "alice (holder)" : "admin") + ": " + c.name);
                holder ? asAlice() : asAdmin();
                const int expected = !s.held ? 0 : holder ? c.heldByHolder : c.heldByOther;
                ERROR_store_clear();
                ASSERT_EQ(POM_place_markpoint(&mark), 0);
                const std::string before = STORE_dump();
                EXPECT_EQ(c.run(h), expected);
                if (expected) {
                    EXPECT_EQ(STORE_dump(), before) << "a refused call changes nothing";
                    EXPECT_NE(lastMessage().find(" is checked out by alice"), std::string::npos) << lastMessage();
                }
                ASSERT_EQ(POM_roll_to_markpoint(mark, &changed), 0);
                ASSERT_EQ(POM_forget_markpoint(mark), 0);
            }
        }
    }
}

// What joins or leaves a held item or revision changes it too: a new
// revision of the item, the deletion of one of its revisions, a use of the
// revision in a structure. Refused to all but the holder.
TEST_F(ReservationRule, WhatJoinsOrLeavesAHeldObjectChangesIt) {
    const struct {
        const char* name;
        bool holdItem;  // else the revision is held
        std::function<int(const Held&, tag_t revB)> run;
    } calls[] = {
        {"revise a revision of the item", true,
         [](const Held& h, tag_t) {
             tag_t made = 0;
             return ITEM_copy_rev(h.rev, "C", &made);
         }},
        {"delete a revision of the item", true, [](const Held&, tag_t revB) { return AOM_delete(revB); }},
        {"use the revision in a structure", false,
         [](const Held& h, tag_t) {
             tag_t widget = 0, occurrence = 0;
             EXPECT_EQ(ITEM_find_item("000100", &widget), 0);
             return PS_create_occurrence(h.rev, widget, &occurrence);
         }},
    };
    for (const auto& c : calls) {
        for (const bool holder : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (holder ? ", by alice (holder)" : ", by admin"));
            vl::test::useDefaultSite();
            const Held h = makeHeld();
            tag_t revB = 0;
            ASSERT_EQ(ITEM_copy_rev(h.rev, "B", &revB), 0);
            ASSERT_EQ(AOM_save(revB), 0);
            ASSERT_EQ(AOM_refresh(revB, 0), 0);
            ASSERT_EQ(RES_checkout(c.holdItem ? h.item : h.rev, "", "", "", 2), 0);
            holder ? asAlice() : asAdmin();
            ERROR_store_clear();
            const std::string before = STORE_dump();
            const int rc = c.run(h, revB);
            if (holder) {
                EXPECT_EQ(rc, 0) << lastMessage();
            } else {
                EXPECT_EQ(rc, ERR_RESERVED_BY_OTHER);
                EXPECT_EQ(STORE_dump(), before) << "a refused call changes nothing";
                EXPECT_NE(lastMessage().find(" is checked out by alice"), std::string::npos) << lastMessage();
            }
            for (tag_t t : LOCKS_held()) AOM_refresh(t, 0);
        }
    }
}

// The rule holds whoever saves: an unsaved change the holder made is not
// saved by another user, and the holder's own save goes through.
TEST_F(ReservationRule, AnotherUsersSaveOfTheHoldersChangeIsRefused) {
    const Held h = makeHeld();
    ASSERT_EQ(RES_checkout(h.rev, "", "", "", 2), 0);
    ASSERT_EQ(AOM_refresh(h.rev, 1), 0);
    ASSERT_EQ(AOM_set_value_string(h.rev, "object_desc", "alice's"), 0);
    asAdmin();
    EXPECT_EQ(AOM_save(h.rev), ERR_RESERVED_BY_OTHER);
    asAlice();
    EXPECT_EQ(AOM_save(h.rev), 0);
    EXPECT_EQ(AOM_refresh(h.rev, 0), 0);
    char* desc = nullptr;
    ASSERT_EQ(AOM_ask_value_string(h.rev, "object_desc", &desc), 0);
    EXPECT_STREQ(desc, "alice's");
    SM_free(desc);
}

// Folder and dataset edits, which need no lock, are changes too: refused to
// anyone but the holder while the folder or dataset is checked out, and so
// is a change of a file the dataset lists.
TEST_F(ReservationRule, FolderAndDatasetEditsAreChangesToo) {
    asAlice();
    tag_t folder = 0, entry = 0, note = 0;
    ASSERT_EQ(FL_create("alice's", "", &folder), 0);
    ASSERT_EQ(OBJ_create_workspace_object("WolfObject", "entry", &entry), 0);
    ASSERT_EQ(OBJ_create_workspace_object("WolfObject", "note", &note), 0);
    ASSERT_EQ(FL_insert(folder, entry, 999), 0);
    ASSERT_EQ(AOM_save(folder), 0);
    ASSERT_EQ(AOM_refresh(folder, 0), 0);
    const tag_t manual = Velmora::Soa::Internal::Server::Utils::uidToTag("dsWidgetManual");
    const tag_t manualFile = Velmora::Soa::Internal::Server::Utils::uidToTag("fWidgetManual");
    tag_t admin = 0, dba = 0;
    ASSERT_EQ(SA_find_user("admin", &admin), 0);
    ASSERT_EQ(SA_find_group("dba", &dba), 0);
    const struct {
        const char* name;
        std::function<int()> run;
    } edits[] = {
        {"file into the folder", [&] { return FL_insert(folder, note, 999); }},
        {"take out of the folder", [&] { return FL_remove(folder, entry); }},
        {"set the dataset's format", [&] { return AE_set_dataset_format(manual, "TEXT"); }},
        {"commit files to the dataset",
         [&] {
             std::vector<int> statuses;
             std::vector<std::string> texts;
             return FileTickets::commitDatasetFiles(manual, false, 0, nullptr, statuses, texts, nullptr);
         }},
        // A file goes with the dataset that lists it.
        {"lock a file of the dataset", [&] { return AOM_refresh(manualFile, 1); }},
        {"give a file of the dataset away", [&] { return AOM_set_ownership(manualFile, admin, dba); }},
    };
    for (const bool held : {true, false}) {
        asAlice();
        for (tag_t t : {folder, manual})
            ASSERT_EQ(held ? RES_checkout(t, "", "", "", 2) : RES_checkin(t), 0);
        asAdmin();
        for (const auto& e : edits) {
            SCOPED_TRACE(std::string(e.name) + (held ? ", checked out" : ", checked in"));
            int mark = 0;
            bool changed = false;
            ASSERT_EQ(POM_place_markpoint(&mark), 0);
            EXPECT_EQ(e.run(), held ? ERR_RESERVED_BY_OTHER : 0);
            ASSERT_EQ(POM_roll_to_markpoint(mark, &changed), 0);
            ASSERT_EQ(POM_forget_markpoint(mark), 0);
        }
    }
}

// What a check-out keeps is store state: the dump shows it (a store where
// the folder was renamed while held differs from one where it was renamed
// before), and a check-in drops it (the two are then alike).
TEST_F(ReservationRule, TheStoreShowsWhatACheckOutKeptUntilACheckIn) {
    std::string held[2], checkedIn[2];
    for (const bool renamedWhileHeld : {false, true}) {
        vl::test::useDefaultSite();
        ASSERT_EQ(CLOCK_pin("2026-01-02T03:04:05"), 0);
        tag_t folder = 0;
        ASSERT_EQ(FL_create("Kept", "", &folder), 0);
        if (!renamedWhileHeld) {
            ASSERT_EQ(AOM_set_value_string(folder, "object_name", "Renamed"), 0);
        }
        ASSERT_EQ(RES_checkout(folder, "", "", "", 2), 0);
        if (renamedWhileHeld) {
            ASSERT_EQ(AOM_set_value_string(folder, "object_name", "Renamed"), 0);
        }
        held[renamedWhileHeld] = STORE_dump();
        ASSERT_EQ(RES_checkin(folder), 0);
        checkedIn[renamedWhileHeld] = STORE_dump();
    }
    EXPECT_NE(held[0], held[1]);
    EXPECT_EQ(checkedIn[0], checkedIn[1]);
}

// The record a replacing commit takes out of a held dataset's list is kept
// with the check-out as store state: the dump shows it kept, nobody deletes
// it, and a roll-back of the commit puts it back in the list, kept no more,
// so a check-in then deletes nothing.
TEST_F(ReservationRule, ARecordKeptForACancelIsStoreState) {
    asAlice();
    const tag_t manual = Velmora::Soa::Internal::Server::Utils::uidToTag("dsWidgetManual");
    const tag_t record = Velmora::Soa::Internal::Server::Utils::uidToTag("fWidgetManual");
    const std::string kept = " record " + std::to_string(record);
    ASSERT_EQ(RES_checkout(manual, "", "", "", 2), 0);
    int mark = 0;
    bool changed = false;
    ASSERT_EQ(POM_place_markpoint(&mark), 0);
    ASSERT_EQ(vl::test::replaceTextFile(manual, "Widget manual", "manual.txt", 1), 0);
    EXPECT_NE(STORE_dump().find(kept), std::string::npos);
    EXPECT_EQ(AOM_delete(record), ERR_RESERVED_NOT_DELETED);
    ASSERT_EQ(POM_roll_to_markpoint(mark, &changed), 0);
    ASSERT_EQ(POM_forget_markpoint(mark), 0);
    EXPECT_EQ(STORE_dump().find(kept), std::string::npos);
    int count = 0;
    scoped_smptr<tag_t> files;
    ASSERT_EQ(AE_ask_dataset_named_refs(manual, &count, nullptr, &files), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(files[0], record);
    scoped_smptr<char*> deleted;
    ASSERT_EQ(RES_checkin_reporting(manual, &count, &deleted), 0);
    EXPECT_EQ(count, 0);
}

// A record a replacing commit takes out is asked what its deletion asks,
// held or not: read-only, it refuses the commit whole with 990022 naming it,
// the dataset's list as it was, whether the dataset is checked out or not.
// Kept by a check-out (replaced while writable) and read-only since, it is
// asked alike at the check-in: the check-in keeps it, as it keeps every
// record its holder may not delete, and its deletion answers the same.
TEST_F(ReservationRule, AReplacedRecordIsAskedWhatItsDeletionAsks) {
    asAlice();
    const tag_t manual = Velmora::Soa::Internal::Server::Utils::uidToTag("dsWidgetManual");
    const tag_t record = Velmora::Soa::Internal::Server::Utils::uidToTag("fWidgetManual");
    const std::string refusal = "manual.txt (fWidgetManual) is read-only";
    const auto files = [manual] {
        int count = 0;
        scoped_smptr<char*> names;
        scoped_smptr<tag_t> refs;
        EXPECT_EQ(AE_ask_dataset_named_refs(manual, &count, &names, &refs), 0);
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(std::string(names[i]) + "=" + std::to_string(refs[i]));
        return out;
    };
    const std::vector<std::string> listed = files();
    ASSERT_EQ(listed.size(), 1u);

    ASSERT_EQ(OBJ_set_read_only(record, true), 0);
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "not held");
        if (held) {
            ASSERT_EQ(RES_checkout(manual, "", "", "", 2), 0);
        }
        EXPECT_EQ(vl::test::replaceTextFile(manual, "Widget manual", "manual.txt", 1), ERR_READ_ONLY_OBJECT);
        EXPECT_EQ(lastMessage(), refusal);
        EXPECT_EQ(files(), listed);
    }

    ASSERT_EQ(OBJ_set_read_only(record, false), 0);
    ASSERT_EQ(vl::test::replaceTextFile(manual, "Widget manual", "manual.txt", 1), 0);
    EXPECT_NE(files(), listed);
    ASSERT_EQ(OBJ_set_read_only(record, true), 0);
    int count = 0;
    scoped_smptr<char*> deleted;
    ASSERT_EQ(RES_checkin_reporting(manual, &count, &deleted), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Tag::isValid(record), 0) << "the check-in keeps the read-only record";
    EXPECT_EQ(AOM_delete(record), ERR_READ_ONLY_OBJECT);
    EXPECT_EQ(lastMessage(), refusal);
}

// The fixture checks objects out without asking anyone, and what it does
// after a check-out (a relation made as the revision's owner, alice) is no
// change by another user.
TEST_F(ReservationRule, TheFixtureIsNoCaller) {
    std::string error;
    ASSERT_EQ(SITE_load_text(vl::test::defaultSiteText() + R"(
checkout @widgetA user=bob
relate @widgetA @manual Reference
)",
                             "held.site", &error),
              0)
        << error;
    tag_t widget = 0, rev = 0;
    ASSERT_EQ(ITEM_find_item("000100", &widget), 0);
    ASSERT_EQ(ITEM_ask_latest_rev(widget, &rev), 0);
    EXPECT_EQ(AOM_refresh(rev, 1), ERR_RESERVED_BY_OTHER) << "the session is admin's";
}

}  // namespace
