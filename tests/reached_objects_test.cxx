// What a call reaches beside the object it names is asked what a direct call
// on it would: the parts a deletion takes along (their owner or an
// administrator), what a deletion changes without deleting it (a structure
// line's parent, an item that loses a revision) and the file record a
// replacing commit takes out. A refusal names the object and its owner, and
// leaves the store as it was.
#include "dm0603_ops_support.hxx"

#include "ae/dataset.hxx"
#include "aom/grm.hxx"
#include "foundation/error_codes.hxx"
#include "pom/test_seams.hxx"
#include "sa/sa.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace dm0603;
namespace P = vl::platform;

const char* const kFm = "Core-2006-03-FileManagement";

// alice's hinge, with its master forms; bob's box, with two revisions;
// alice's dataset with one file of hers.
const char* const kExtraSite = R"(
item @hinge id=HND-1 name="Hinge" owner=alice uid=Hinge revuid=HingeA
item @box id=BX-1 name="Box" owner=bob uid=Box revuid=BoxA
revision @boxB item=@box id=B owner=bob
dataset @notes type=Text name="Handover notes" owner=alice uid=dsNotes
file @one dataset=@notes ref=Text name=one.txt uid=fOne
folder @bin name="Bin" owner=bob uid=BobBin
)";

std::string deleteObjects(const std::string& uid) {
    return "<DeleteObjectsInput>" + refUid("object", uid) + "</DeleteObjectsInput>";
}

bool alive(const std::string& uid) { return Tag::isValid(tagOf(uid)) == 0; }

// What deleting an item takes along: its revisions, and the relations it and
// they are primary of with their secondaries (the hinge's: master forms).
std::vector<std::string> partsOf(const std::string& object) {
    std::vector<std::string> out;
    std::vector<tag_t> owners{tagOf(object)};
    int count = 0;
    scoped_smptr<tag_t> revisions;
    if (ITEM_list_all_revs(tagOf(object), &count, &revisions) == 0)
        owners.insert(owners.end(), revisions.get(), revisions.get() + count);
    for (tag_t owner : owners) {
        if (owner != tagOf(object)) out.push_back(uidOf(owner));
        int n = 0;
        scoped_smptr<GRM_relation_t> relations;
        EXPECT_EQ(GRM_list_all_related_objects(owner, &n, &relations), 0);
        for (int i = 0; i < n; ++i) {
            out.push_back(uidOf(relations[i].the_relation));
            out.push_back(uidOf(relations[i].secondary));
        }
    }
    return out;
}

// FRM-0300/A's structure line of BRK-0200 (unpinned).
std::string frameLine() { return uidOf(structureLineOf(itemWithId("BRK-0200"))); }

class ReachedObjects : public ExtendedSiteTest {
protected:
    ReachedObjects() : ExtendedSiteTest(kExtraSite) {}

    static void as(const std::string& user) {
        const std::string group = user == "admin" ? "dba" : user == "bob" ? "manufacturing" : "engineering";
        Parsed r(invoke("Core-2006-03-Session", "login", loginXml(user, user + "-pw", group)));
        ASSERT_EQ(r.root->name(), "LoginResponse") << r.text;
    }
    // The session's user gives the objects to `user` in that user's default group.
    static void giveTo(const std::vector<std::string>& uids, const std::string& user) {
        tag_t owner = 0, group = 0;
        ASSERT_EQ(SA_find_user(user.c_str(), &owner), 0);
        ASSERT_EQ(SA_find_group(user == "bob" ? "manufacturing" : "engineering", &group), 0);
        std::string xml = "<ChangeOwnershipInput>";
        for (const auto& uid : uids)
            xml += "<input>" + refUid("object", uid) + ref("owner", owner) + ref("group", group) + "</input>";
        Parsed r(invoke(kService, "changeOwnership", xml + "</ChangeOwnershipInput>"));
        ASSERT_TRUE(r.errors().empty()) << r.text;
    }
    // The new revision's uid.
    static std::string revise(const std::string& revision, const std::string& revId) {
        Parsed r(invoke(kService, "revise",
                        "<ReviseInput><input>" + refUid("key", revision) + "<value revId=\"" + revId +
                            "\" name=\"Hinge\" description=\"\"/></input></ReviseInput>"));
        EXPECT_TRUE(r.errors().empty()) << r.text;
        const XMLNode* pair = r.root->child("oldItemRevToNewItemRev");
        return pair && pair->child("value") ? attrOr(*pair->child("value"), "uid") : "";
    }
    // Whether the session reads each object back without an error.
    static bool readable(const std::vector<std::string>& uids) {
        std::string xml = "<GetPropertiesInput>";
        for (const auto& uid : uids) xml += refUid("object", uid);
        Parsed r(invoke(kService, "getProperties", xml + "<attribute value=\"owning_user\"/></GetPropertiesInput>"));
        EXPECT_TRUE(r.errors().empty()) << r.text;
        return r.errors().empty() && r.list("plainObj").size() == uids.size();
    }
};

// A deletion goes ahead only when every part it takes may be deleted by the
// caller as if named directly: an item handed over alone keeps its former
// owner's revision and forms, so its new owner's deletion is refused naming
// the first such part with its owner and what it goes with, and alice still
// reads every part; an
// administrator, or the owner of every part, deletes it whole. A revision
// another user revised is his: its item's owner may not take it along.
TEST_F(ReachedObjects, ADeletionTakesOnlyPartsTheCallerMayDelete) {
    const struct {
        const char* name;
        std::function<void()> arrange;  // ends in the deleting user's session
        std::function<std::string()> refusal;  // its text; "" the item goes
    } rows[] = {
        {"handed over alone, deleted by its new owner",
         [] {
             as("alice");
             giveTo({"Hinge"}, "bob");
             as("bob");
         },
         [] {
             return std::string("Bob (bob) may not delete HND-1/A;1-Hinge (HingeA), owned by Alice (alice), which "
                                "goes with HND-1-Hinge (Hinge) as its revision");
         }},
        {"handed over alone, deleted by an administrator",
         [] {
             as("alice");
             giveTo({"Hinge"}, "bob");
             as("admin");
         },
         [] { return std::string(); }},
        {"deleted by the owner of every part", [] { as("alice"); }, [] { return std::string(); }},
        {"revised by an administrator, deleted by its owner",
         [] {
             as("admin");
             ASSERT_FALSE(revise("HingeA", "B").empty());
             as("alice");
         },
         [] {
             tag_t b = 0;
             EXPECT_EQ(ITEM_find_revision(tagOf("Hinge"), "B", &b), 0);
             return "Alice (alice) may not delete HND-1/B;1-Hinge (" + uidOf(b) +
                    "), owned by Site Administrator (admin), which goes with HND-1-Hinge (Hinge) as its revision";
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        P::SITE_reset();
        row.arrange();
        const std::vector<std::string> parts = partsOf("Hinge");
        ASSERT_GE(parts.size(), 5u) << "a revision, two relations and two forms";
        const std::string refusal = row.refusal();
        const std::string before = P::STORE_dump();
        Parsed r(invoke(kService, "deleteObjects", deleteObjects("Hinge")));
        ASSERT_TRUE(r.ok()) << r.text;
        if (refusal.empty()) {
            EXPECT_TRUE(r.errors().empty()) << r.text;
            std::vector<std::string> gone{"Hinge"};
            gone.insert(gone.end(), parts.begin(), parts.end());
            std::vector<std::string> listed = r.list("deletedObj");
            std::sort(gone.begin(), gone.end());
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(listed, gone);
            for (const auto& uid : gone) EXPECT_FALSE(alive(uid)) << uid;
            continue;
        }
        expectRefused(r, P::ERR_NO_ACCESS, refusal, before);
        as("alice");
        EXPECT_TRUE(readable(parts));
    }
}

// A deletion changes what holds what it deletes: the revision a structure
// line hangs under, the item whose revision list loses a revision. Each is
// asked as a direct change of it is: its check-out (an administrator does
// not change alice's held revision) and the right to change it (a former
// owner of the parent, or the maker of a revision whose item is now
// alice's, is refused naming it and its owner).
TEST_F(ReachedObjects, WhatADeletionChangesIsAskedAsADirectChange) {
    const std::string frameA = uidOf(latestRevisionOf("FRM-0300"));
    const std::string frame = "FRM-0300/A;1-Frame (" + frameA + ")";
    const struct {
        const char* name;
        std::function<void()> arrange;  // ends in the deleting user's session
        std::function<std::string()> deleted;
        int code;  // 0: deleted
        std::string refusal;
    } rows[] = {
        {"a line under a held parent, by an administrator",
         [] {
             as("alice");
             Parsed out(invoke("Core-2006-03-Reservation", "checkout",
                               "<CheckoutInput changeId=\"\" comment=\"\">" +
                                   ref("object", latestRevisionOf("FRM-0300")) + "</CheckoutInput>"));
             ASSERT_TRUE(out.errors().empty()) << out.text;
             as("admin");
         },
         frameLine, P::ERR_RESERVED_BY_OTHER, frame + " is checked out by alice"},
        {"a line under a parent handed to bob, by its former owner, who owns the line",
         [&] {
             as("alice");
             giveTo({uidOf(itemWithId("FRM-0300")), frameA}, "bob");
         },
         frameLine, P::ERR_NO_ACCESS, "Alice (alice) may not change " + frame + ", owned by Bob (bob)"},
        {"a line, by its parent's owner", [] { as("alice"); }, frameLine, 0, ""},
        {"a revision of an item handed to alice, by the revision's owner",
         [] {
             as("bob");
             giveTo({"Box"}, "alice");
         },
         [] { return std::string("BoxA"); }, P::ERR_NO_ACCESS,
         "Bob (bob) may not change BX-1-Box (Box), owned by Alice (alice)"},
        {"a revision of an item handed to alice, by an administrator",
         [] {
             as("bob");
             giveTo({"Box"}, "alice");
             as("admin");
         },
         [] { return std::string("BoxA"); }, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        P::SITE_reset();
        row.arrange();
        const std::string object = row.deleted();
        const std::string before = P::STORE_dump();
        Parsed r(invoke(kService, "deleteObjects", deleteObjects(object)));
        ASSERT_TRUE(r.ok()) << r.text;
        if (!row.code) {
            EXPECT_TRUE(r.errors().empty()) << r.text;
            ASSERT_FALSE(r.list("deletedObj").empty()) << r.text;
            EXPECT_EQ(r.list("deletedObj")[0], object);
            EXPECT_FALSE(alive(object));
            continue;
        }
        expectRefused(r, row.code, row.refusal, before);
    }
}

// A relation named by deleteObjects is asked what deleteRelations asks, as
// one a deletion takes along is: bob relates his revision to his folder and
// gives the revision to alice. She may take the relation off, as the
// revision's owner, and so may bob, its maker; dave may not (990008, naming
// the revision as relating to it would), nor alice while the administrator
// holds the revision checked out (990133). A refusal leaves the store as it
// was.
TEST_F(ReachedObjects, ARelationNamedIsDeletedByTheRuleOfTakingItOff) {
    const std::string box = "BX-1/A;1-Box (BoxA)";
    const struct {
        const char* name;
        std::function<void()> arrange;  // ends in the deleting user's session
        int code;                       // 0: deleted
        std::string refusal;
    } rows[] = {
        {"by the revision's owner", [] { as("alice"); }, 0, ""},
        {"by its maker", [] {}, 0, ""},
        {"by a third user", [] { as("dave"); }, P::ERR_NO_ACCESS, "Dave (dave) may not change " + box},
        {"by the revision's owner while another user holds it",
         [] {
             as("admin");
             Parsed out(invoke("Core-2006-03-Reservation", "checkout",
                               "<CheckoutInput changeId=\"\" comment=\"\">" + refUid("object", "BoxA") +
                                   "</CheckoutInput>"));
             ASSERT_TRUE(out.errors().empty()) << out.text;
             as("alice");
         },
         P::ERR_RESERVED_BY_OTHER, box + " is checked out by admin"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        P::SITE_reset();
        as("bob");
        Parsed made(invoke(kService, "createRelations",
                           "<CreateRelationsInput><input clientId=\"r\" relationType=\"Reference\">" +
                               refUid("primaryObject", "BoxA") + refUid("secondaryObject", "BobBin") +
                               "</input></CreateRelationsInput>"));
        ASSERT_EQ(made.outputs().size(), 1u) << made.text;
        const std::string relation = Parsed::outRef(*made.outputs()[0], "relation");
        giveTo({"BoxA"}, "alice");
        row.arrange();
        const std::string before = P::STORE_dump();

        Parsed r(invoke(kService, "deleteObjects", deleteObjects(relation)));
        ASSERT_TRUE(r.ok()) << r.text;
        if (!row.code) {
            EXPECT_TRUE(r.errors().empty()) << r.text;
            EXPECT_EQ(r.list("deletedObj"), std::vector<std::string>{relation});
            EXPECT_FALSE(alive(relation));
            EXPECT_TRUE(alive("BoxA") && alive("BobBin"));
            continue;
        }
        expectRefused(r, row.code, row.refusal, before);
    }
}

// alice hands her dataset alone to bob; its file record stays hers. Bob gets
// a ticket for its name, but his replacing commit is refused under the
// dataset before anything is committed, naming her record, and so is his
// deletion of the dataset; she still reads the record. A new file of his
// own is committed.
TEST_F(ReachedObjects, AReplacingCommitAsksTheReplacedRecordsOwner) {
    as("alice");
    giveTo({"dsNotes"}, "bob");
    as("bob");
    const std::string refusal = "Bob (bob) may not delete one.txt (fOne), owned by Alice (alice)";
    auto commit = [](const std::string& fileName, bool replace) {
        const std::string info = "<datasetFileInfo clientId=\"" + fileName + "\" allowReplace=\"" +
                                 (replace ? "true" : "false") + "\" namedReferencedName=\"Text\" isText=\"true\" " +
                                 "fileName=\"" + fileName + "\"/>";
        Parsed tickets(invoke(kFm, "getDatasetWriteTickets",
                              "<GetDatasetWriteTicketsInput><input createNewVersion=\"false\">" +
                                  refUid("dataset", "dsNotes") + info + "</input></GetDatasetWriteTicketsInput>"));
        EXPECT_TRUE(tickets.errors().empty()) << tickets.text;
        const XMLNode* granted = tickets.root->child("commitInfo");
        const XMLNode* ticket = granted ? granted->child("datasetFileTicketInfo") : nullptr;
        EXPECT_NE(ticket, nullptr) << tickets.text;
        return "<CommitDatasetFilesInput><commitInput createNewVersion=\"false\">" + refUid("dataset", "dsNotes") +
               "<datasetFileTicketInfo ticket=\"" + (ticket ? attrOr(*ticket, "ticket") : "") + "\">" + info +
               "</datasetFileTicketInfo></commitInput></CommitDatasetFilesInput>";
    };

    const std::string replacing = commit("one.txt", true);
    std::string before = P::STORE_dump();
    Parsed replaced(invoke(kFm, "commitDatasetFiles", replacing));
    EXPECT_TRUE(replaced.list("updatedObj").empty()) << replaced.text;
    ASSERT_EQ(replaced.errors().size(), 1u) << replaced.text;
    EXPECT_EQ(replaced.errors()[0].uid, "dsNotes");
    EXPECT_EQ(replaced.errors()[0].codes, std::vector<int>{P::ERR_NO_ACCESS});
    EXPECT_EQ(replaced.errors()[0].messages, std::vector<std::string>{refusal});
    EXPECT_EQ(P::STORE_dump(), before) << "the refused commit changed the store (its ticket included)";

    before = P::STORE_dump();
    Parsed deleted(invoke(kService, "deleteObjects", deleteObjects("dsNotes")));
    expectRefused(deleted, P::ERR_NO_ACCESS, refusal + ", which goes with Handover notes (dsNotes) as its file",
                  before);

    Parsed added(invoke(kFm, "commitDatasetFiles", commit("two.txt", false)));
    EXPECT_TRUE(added.errors().empty()) << added.text;
    EXPECT_EQ(added.list("updatedObj"), std::vector<std::string>{"dsNotes"});
    int count = 0;
    scoped_smptr<char*> names;
    scoped_smptr<tag_t> files;
    ASSERT_EQ(AE_ask_dataset_named_refs(tagOf("dsNotes"), &count, &names, &files), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(uidOf(files[0]), "fOne");

    as("alice");
    Parsed read(invoke(kFm, "getFileReadTickets", "<GetFileReadTicketsInput>" + refUid("file", "fOne") +
                                                      "</GetFileReadTicketsInput>"));
    EXPECT_TRUE(read.errors().empty()) << read.text;
    EXPECT_EQ(read.list("plainObj"), std::vector<std::string>{"fOne"});
}

}  // namespace
