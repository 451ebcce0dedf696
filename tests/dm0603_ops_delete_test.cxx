// deleteRelations, deleteObjects and changeOwnership: what each input
// removes or changes, and how a failing input is reported while the others
// go on.
#include "dm0603_ops_support.hxx"
#include "platform_test_support.hxx"

#include "ae/dataset.hxx"
#include "aom/grm.hxx"
#include "aom/item.hxx"
#include "foundation/error_codes.hxx"
#include "pom/test_seams.hxx"
#include "sa/sa.hxx"
#include "tag/pom_ref.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace {

using namespace dm0603;
namespace P = vl::platform;

struct Rel {
    std::string primaryUid, secondaryUid, relationType;
};

std::string deleteRelations(const std::vector<Rel>& inputs) {
    std::string xml = "<DeleteRelationsInput>";
    for (const Rel& r : inputs)
        xml += "<input clientId=\"ignored\" relationType=\"" + esc(r.relationType) + "\">" +
               refUid("primaryObject", r.primaryUid) + refUid("secondaryObject", r.secondaryUid) +
               refUid("userData", "") + "</input>";
    return xml + "</DeleteRelationsInput>";
}

std::string deleteObjects(const std::vector<std::string>& uids) {
    std::string xml = "<DeleteObjectsInput>";
    for (const auto& uid : uids) xml += refUid("object", uid);
    return xml + "</DeleteObjectsInput>";
}

void put(tag_t folder, const std::vector<tag_t>& objects) {
    for (tag_t o : objects) ASSERT_EQ(FL_insert(folder, o, 999), 0);
    ASSERT_EQ(AOM_save(folder), 0);
}

tag_t latestRevisionOf(tag_t item) {
    tag_t revision = 0;
    EXPECT_EQ(ITEM_ask_latest_rev(item, &revision), 0);
    return revision;
}

// --- deleteRelations ---

class Dm0603OpsDeleteRelations : public vl::test::ServiceTest {};

// A folder primary loses the secondary from its contents, whatever relation
// type the input names; the folder is saved and released, nothing listed.
TEST_F(Dm0603OpsDeleteRelations, FolderPrimaryIgnoresTheRelationType) {
    for (const char* type : {"Reference", "", "NoSuchRelationType"}) {
        SCOPED_TRACE(type);
        const tag_t folder = newFolder("f");
        const tag_t kept = newObject("WolfObject", "kept");
        const tag_t gone = newObject("WolfObject", "gone");
        put(folder, {kept, gone});
        Parsed r(invoke(kService, "deleteRelations", deleteRelations({{uidOf(folder), uidOf(gone), type}})));
        ASSERT_TRUE(r.ok()) << r.text;
        EXPECT_TRUE(r.errors().empty()) << r.text;
        EXPECT_EQ(contentsOf(folder), std::vector<unsigned int>{kept});
        EXPECT_TRUE(r.list("updatedObj").empty() && r.list("deletedObj").empty()) << r.text;
        // Saved: a release discards nothing.
        ASSERT_EQ(AOM_refresh(folder, 0), 0);
        EXPECT_EQ(contentsOf(folder), std::vector<unsigned int>{kept});
    }
}

// A folder may be a relation's primary: deleteRelations only gives the
// secondary up from the folder's contents, so for a relation the folder
// does not hold as an entry it answers 990012 and the relation stays;
// deleteObjects of the relation is what removes it.
TEST_F(Dm0603OpsDeleteRelations, AFoldersRelationIsNoEntryOfItsContents) {
    const tag_t folder = newFolder("f");
    const tag_t secondary = newObject("WolfObject", "s");
    Parsed made(invoke(kService, "createRelations",
                       "<CreateRelationsInput><input clientId=\"r\" relationType=\"Reference\">" +
                           ref("primaryObject", folder) + ref("secondaryObject", secondary) +
                           "</input></CreateRelationsInput>"));
    ASSERT_EQ(made.outputs().size(), 1u) << made.text;
    const std::string relation = Parsed::outRef(*made.outputs()[0], "relation");
    ASSERT_TRUE(alive(tagOf(relation))) << made.text;
    EXPECT_TRUE(contentsOf(folder).empty());

    Parsed refused(invoke(kService, "deleteRelations", deleteRelations({{uidOf(folder), uidOf(secondary), "Reference"}})));
    const auto errors = refused.errors();
    ASSERT_EQ(errors.size(), 1u) << refused.text;
    EXPECT_EQ(errors[0].index, 0);
    EXPECT_EQ(errors[0].codes, std::vector<int>{P::ERR_NOT_FOUND});
    EXPECT_TRUE(alive(tagOf(relation)));

    Parsed deleted(invoke(kService, "deleteObjects", deleteObjects({relation})));
    EXPECT_TRUE(deleted.errors().empty()) << deleted.text;
    EXPECT_EQ(deleted.list("deletedObj"), std::vector<std::string>{relation});
    EXPECT_FALSE(alive(tagOf(relation)));
}

// A folder input that fails after its removal changes nothing: rolled back
// to its markpoint, the entry is where it stood, saved, so a later save of
// the folder for another reason does not make the removal permanent; the
// next input still runs. Only when the roll-back fails too is the entry put
// back by hand, and when that fails the error says the object is out of the
// folder.
TEST_F(Dm0603OpsDeleteRelations, AFailedFolderRemovalIsPutBack) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, int>> faults;  // on the folder but the markpoint's
        bool putBack;
    } cases[] = {
        {"save fails", {{"AOM_save", P::ERR_INJECTED}}, true},
        {"release fails", {{"AOM_refresh", P::ERR_INJECTED}}, true},
        {"save and roll-back fail", {{"AOM_save", P::ERR_INJECTED}, {"POM_roll_to_markpoint", P::ERR_NO_MARKPOINT}},
         true},
        {"save, roll-back and put-back fail",
         {{"AOM_save", P::ERR_INJECTED},
          {"POM_roll_to_markpoint", P::ERR_NO_MARKPOINT},
          {"FL_insert", P::ERR_ALREADY_LOCKED}},
         false},
        {"releasing the markpoint after the removal and the roll-back fail",
         {{"POM_forget_markpoint", P::ERR_NO_MARKPOINT}, {"POM_roll_to_markpoint", P::ERR_NO_MARKPOINT}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tag_t folder = newFolder("f");
        const tag_t first = newObject("WolfObject", "first");
        const tag_t removed = newObject("WolfObject", "removed");
        const tag_t last = newObject("WolfObject", "last");
        put(folder, {first, removed, last});
        const tag_t other = newFolder("other");
        put(other, {removed});
        for (const auto& [function, code] : c.faults)
            P::FAULT_inject(function, code, std::string(function).starts_with("POM_") ? 0 : folder);
        Parsed r(invoke(kService, "deleteRelations",
                        deleteRelations({{uidOf(folder), uidOf(removed), ""}, {uidOf(other), uidOf(removed), ""}})));
        ASSERT_TRUE(r.ok()) << r.text;
        EXPECT_EQ(P::FAULT_pending(), 0);
        const auto errors = r.errors();
        ASSERT_EQ(errors.size(), 1u) << r.text;
        EXPECT_EQ(errors[0].index, 0);
        std::vector<int> codes;
        for (const auto& fault : c.faults) codes.push_back(fault.second);
        if (!c.putBack) codes.push_back(P::ERR_ENTRY_NOT_RESTORED);
        EXPECT_EQ(errors[0].codes, codes) << r.text;
        if (!c.putBack) {
            EXPECT_EQ(errors[0].messages.back(), "a folder entry could not be put back: removed (" + uidOf(removed) +
                                                     ") into f (" + uidOf(folder) + ")");
        }
        const std::vector<unsigned int> holds =
            c.putBack ? std::vector<unsigned int>{first, removed, last} : std::vector<unsigned int>{first, last};
        EXPECT_EQ(contentsOf(folder), holds);
        EXPECT_TRUE(contentsOf(other).empty());
        EXPECT_TRUE(P::LOCKS_held().empty());
        EXPECT_TRUE(P::MARKPOINTS_placed().empty());
        // A folder made into it saves it again: what it holds stays.
        Parsed made(invoke(kService, "createFolders",
                           "<CreateFoldersInput relationType=\"\"><folder clientId=\"n\" name=\"N\" desc=\"\"/>" +
                               ref("container", folder) + "</CreateFoldersInput>"));
        ASSERT_EQ(made.outputs().size(), 1u) << made.text;
        const tag_t added = tagOf(Parsed::outRef(*made.outputs()[0], "folder"));
        ASSERT_EQ(AOM_refresh(folder, 1), 0);
        ASSERT_EQ(AOM_refresh(folder, 0), 0);
        std::vector<unsigned int> after = holds;
        after.push_back(added);
        EXPECT_EQ(contentsOf(folder), after);
    }
}

// Relations go; one that does not exist, or a type that does not, is no
// failure; a failing input is reported by its position and holds only its
// own error, also after a primary that did not load.
TEST_F(Dm0603OpsDeleteRelations, RelationsAndFailuresByPosition) {
    const tag_t widget = itemWithId("000100");
    const tag_t widgetA = latestRevisionOf(widget);
    const tag_t guide = itemWithId("DOC-0001");
    const tag_t reference = relate(widgetA, guide, "Reference");
    const tag_t locked = newFolder("read only");
    const tag_t inside = newObject("WolfObject", "inside");
    put(locked, {inside});
    ASSERT_EQ(P::OBJ_set_read_only(locked, true), 0);

    Parsed r(invoke(kService, "deleteRelations",
                    deleteRelations({{uidOf(widgetA), uidOf(guide), "Reference"},      // deleted
                                     {"NoSuchPrimary01", uidOf(guide), "NoSuchType"},  // does not load
                                     {uidOf(locked), uidOf(inside), ""},               // fails
                                     {uidOf(widgetA), uidOf(guide), "Requirement"}})));  // no such relation
    ASSERT_TRUE(r.ok()) << r.text;
    EXPECT_FALSE(alive(reference));
    const auto errors = r.errors();
    ASSERT_EQ(errors.size(), 1u) << r.text;
    EXPECT_EQ(errors[0].index, 2);
    EXPECT_EQ(errors[0].codes, std::vector<int>{P::ERR_READ_ONLY_OBJECT});
    EXPECT_EQ(contentsOf(locked), std::vector<unsigned int>{inside});
}

// --- deleteObjects ---

class Dm0603OpsDeleteObjects : public vl::test::ServiceTest {};

TEST_F(Dm0603OpsDeleteObjects, UnreferencedAndFiledObjectsAreDeleted) {
    const tag_t loose = newObject("WolfObject", "loose");
    const tag_t filed = newObject("WolfObject", "filed");
    const tag_t first = newFolder("first"), second = newFolder("second");
    const tag_t other = newObject("WolfObject", "other");
    put(first, {other, filed});
    put(second, {filed});
    const std::string looseUid = uidOf(loose), filedUid = uidOf(filed);

    Parsed r(invoke(kService, "deleteObjects", deleteObjects({looseUid, "", filedUid})));
    ASSERT_TRUE(r.ok()) << r.text;
    EXPECT_EQ(r.list("deletedObj"), (std::vector<std::string>{looseUid, filedUid}));
    const auto errors = r.errors();
    ASSERT_EQ(errors.size(), 1u) << r.text;
    EXPECT_EQ(errors[0].uid, "");
    EXPECT_EQ(errors[0].index, -1);
    EXPECT_EQ(errors[0].codes, std::vector<int>{P::ERR_INVALID_TAG}) << "the null tag";
    EXPECT_FALSE(alive(loose));
    EXPECT_FALSE(alive(filed));
    EXPECT_EQ(contentsOf(first), std::vector<unsigned int>{other});
    EXPECT_TRUE(contentsOf(second).empty());
    // Both folders were saved: releasing them discards nothing.
    ASSERT_EQ(AOM_refresh(first, 0), 0);
    EXPECT_EQ(contentsOf(first), std::vector<unsigned int>{other});
}

// An object that is not deleted is left as it was: in its folders at its
// places, unlocked, with one unkeyed partial error. The refusal is known
// before any folder loses its entry: nothing is taken out, so nothing is put
// back (a put-back that would fail is never called).
TEST_F(Dm0603OpsDeleteObjects, RefusedDeletionsChangeNothing) {
    struct Setup {
        tag_t object = 0;
        std::vector<tag_t> folders;
    };
    struct Case {
        const char* name;
        std::function<Setup()> setup;
        int code;
    };
    const std::vector<Case> cases = {
        {"second folder not writable",
         [] {
             Setup s{newObject("WolfObject", "x"), {newFolder("a"), newFolder("b")}};
             put(s.folders[0], {newObject("WolfObject", "before"), s.object});
             put(s.folders[1], {s.object, newObject("WolfObject", "after")});
             EXPECT_EQ(P::OBJ_set_read_only(s.folders[1], true), 0);
             return s;
         },
         P::ERR_READ_ONLY_OBJECT},
        {"referenced by an item revision",
         [] {
             Setup s{newObject("WolfObject", "x"), {newFolder("a")}};
             put(s.folders[0], {s.object});
             relate(latestRevisionOf(itemWithId("000100")), s.object, "Reference");
             return s;
         },
         P::ERR_REFERENCED_BY_NON_FOLDER},
        {"an item whose revision is filed elsewhere",
         [] {
             // The design guide: no structure uses it.
             const tag_t guide = itemWithId("DOC-0001");
             Setup s{guide, {newFolder("items"), newFolder("revisions")}};
             put(s.folders[0], {newObject("WolfObject", "before"), guide, newObject("WolfObject", "after")});
             put(s.folders[1], {latestRevisionOf(guide)});
             return s;
         },
         P::ERR_REFERENCED},
        {"a folder that holds entries",
         [] {
             const tag_t held = newFolder("held");
             Setup s{held, {newFolder("parent"), held}};
             put(s.folders[0], {held});
             put(held, {newObject("WolfObject", "entry"), newFolder("below")});
             return s;
         },
         P::ERR_FOLDER_NOT_EMPTY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P::SITE_reset();
        const Setup s = c.setup();
        std::vector<std::vector<unsigned int>> before;
        for (tag_t f : s.folders) before.push_back(contentsOf(f));
        const long objects = P::STORE_object_count();
        P::FAULT_inject("FL_insert", P::ERR_INJECTED);
        P::CALLS_clear();

        Parsed r(invoke(kService, "deleteObjects", deleteObjects({uidOf(s.object)})));
        ASSERT_TRUE(r.ok()) << r.text;
        const std::vector<std::string> calls = P::CALLS_log();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "FL_remove"), 0) << "no entry is taken out";
        EXPECT_EQ(P::FAULT_pending(), 1) << "nothing is put back";
        const auto errors = r.errors();
        ASSERT_EQ(errors.size(), 1u) << r.text;
        EXPECT_EQ(errors[0].uid, "");
        ASSERT_FALSE(errors[0].codes.empty());
        EXPECT_EQ(errors[0].codes.front(), c.code) << r.text;
        EXPECT_TRUE(r.list("deletedObj").empty());
        EXPECT_TRUE(alive(s.object));
        EXPECT_EQ(P::STORE_object_count(), objects);
        EXPECT_TRUE(P::LOCKS_held().empty());
        for (std::size_t i = 0; i < s.folders.size(); ++i) {
            EXPECT_EQ(contentsOf(s.folders[i]), before[i]) << "folder " << i;
            ASSERT_EQ(AOM_refresh(s.folders[i], 0), 0);
            EXPECT_EQ(contentsOf(s.folders[i]), before[i]) << "folder " << i << " saved so";
        }
    }
}

// A deletion that fails after the object left its folders is rolled back to
// its markpoint: the object is in its folders at its places again, saved,
// unlocked, and not listed. Only when the roll-back fails too is it put back
// entry by entry; an entry that cannot go back is said, naming the object and
// the folder, and the others go back in their order. A deletion that was done
// before the failure and that no roll-back undid is reported as done: the
// object is listed as deleted beside the errors, and no entry of it is put
// back.
TEST_F(Dm0603OpsDeleteObjects, AFailedDeletionPutsTheEntriesBack) {
    enum Outcome { AllBack, OneEntryLost, Deleted };
    const struct {
        const char* name;
        std::vector<const char*> faults;
        Outcome outcome;
        int putBackByHand;  // FL_insert calls
    } cases[] = {
        {"the deletion fails", {"AOM_delete"}, AllBack, 0},
        {"the second folder's save fails", {"AOM_save"}, AllBack, 0},
        {"releasing the markpoint after the deletion fails", {"POM_forget_markpoint"}, AllBack, 0},
        {"the deletion and the roll-back fail", {"AOM_delete", "POM_roll_to_markpoint"}, AllBack, 3},
        {"the deletion, the roll-back and a put-back fail", {"AOM_delete", "POM_roll_to_markpoint", "FL_insert"},
         OneEntryLost, 3},
        {"releasing the markpoint after the deletion and the roll-back fail",
         {"POM_forget_markpoint", "POM_roll_to_markpoint"}, Deleted, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        P::SITE_reset();
        const tag_t object = newObject("WolfObject", "x");
        const tag_t first = newFolder("first"), second = newFolder("second");
        const tag_t before = newObject("WolfObject", "before"), middle = newObject("WolfObject", "middle");
        const tag_t other = newObject("WolfObject", "other");
        put(first, {before, object, middle, object});
        put(second, {object, other});
        const std::string uid = uidOf(object);
        const long objects = P::STORE_object_count();
        const std::map<std::string, std::pair<int, tag_t>> faultOf = {
            {"AOM_delete", {P::ERR_INJECTED, object}},
            {"AOM_save", {P::ERR_INJECTED, second}},
            {"POM_roll_to_markpoint", {P::ERR_NO_MARKPOINT, 0}},
            {"POM_forget_markpoint", {P::ERR_NO_MARKPOINT, 0}},
            {"FL_insert", {P::ERR_ALREADY_LOCKED, first}},
        };
        std::vector<int> codes;
        for (const char* f : c.faults) {
            P::FAULT_inject(f, faultOf.at(f).first, faultOf.at(f).second);
            codes.push_back(faultOf.at(f).first);
        }
        if (c.outcome == OneEntryLost) codes.push_back(P::ERR_ENTRY_NOT_RESTORED);
        P::CALLS_clear();

        Parsed r(invoke(kService, "deleteObjects", deleteObjects({uid})));
        ASSERT_TRUE(r.ok()) << r.text;
        EXPECT_EQ(P::FAULT_pending(), 0);
        const std::vector<std::string> calls = P::CALLS_log();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "FL_insert"), c.putBackByHand);
        const auto errors = r.errors();
        ASSERT_EQ(errors.size(), 1u) << r.text;
        EXPECT_EQ(errors[0].uid, "");
        EXPECT_EQ(errors[0].index, -1);
        EXPECT_EQ(errors[0].codes, codes) << r.text;
        if (c.outcome == OneEntryLost) {
            EXPECT_EQ(errors[0].messages.back(), "a folder entry could not be put back: x (" + uid + ") into first (" +
                                                     uidOf(first) + ")");
        }
        EXPECT_TRUE(P::LOCKS_held().empty());
        EXPECT_TRUE(P::MARKPOINTS_placed().empty());
        std::vector<unsigned int> firstHolds{before, object, middle, object}, secondHolds{object, other};
        if (c.outcome == OneEntryLost) firstHolds = {before, middle, object};
        if (c.outcome == Deleted) {
            EXPECT_EQ(r.list("deletedObj"), std::vector<std::string>{uid}) << r.text;
            EXPECT_FALSE(alive(object));
            EXPECT_EQ(P::STORE_object_count(), objects - 1);
            firstHolds = {before, middle};
            secondHolds = {other};
        } else {
            EXPECT_TRUE(r.list("deletedObj").empty()) << r.text;
            EXPECT_TRUE(alive(object));
            EXPECT_EQ(P::STORE_object_count(), objects);
        }
        for (int saved = 0; saved < 2; ++saved) {
            SCOPED_TRACE(saved ? "saved so" : "now");
            if (saved) {
                ASSERT_EQ(AOM_refresh(first, 0), 0);
                ASSERT_EQ(AOM_refresh(second, 0), 0);
            }
            EXPECT_EQ(contentsOf(first), firstHolds);
            EXPECT_EQ(contentsOf(second), secondHolds);
        }
    }
}

// A folder that holds anything is kept, and its refusal says which folder
// and how much it holds; once emptied it is deleted.
TEST_F(Dm0603OpsDeleteObjects, OnlyAnEmptyFolderIsDeleted) {
    const tag_t folder = newFolder("Drawings");
    const tag_t a = newObject("WolfObject", "a"), b = newObject("WolfObject", "b");
    put(folder, {a, b});
    const std::string uid = uidOf(folder);

    Parsed refused(invoke(kService, "deleteObjects", deleteObjects({uid})));
    ASSERT_TRUE(refused.ok()) << refused.text;
    ASSERT_EQ(refused.errors().size(), 1u) << refused.text;
    EXPECT_EQ(refused.errors()[0].codes, std::vector<int>{P::ERR_FOLDER_NOT_EMPTY});
    const std::string why = "a folder that holds entries is not deleted: \"Drawings\" (" + uid + ") holds 2 entries";
    EXPECT_EQ(refused.messages(), std::vector<std::string>{why});
    EXPECT_TRUE(refused.list("deletedObj").empty());
    EXPECT_EQ(contentsOf(folder), (std::vector<unsigned int>{a, b}));

    ASSERT_EQ(FL_remove(folder, a), 0);
    ASSERT_EQ(FL_remove(folder, b), 0);
    ASSERT_EQ(AOM_save(folder), 0);
    ASSERT_EQ(AOM_refresh(folder, 0), 0);
    Parsed deleted(invoke(kService, "deleteObjects", deleteObjects({uid})));
    EXPECT_TRUE(deleted.errors().empty()) << deleted.text;
    EXPECT_EQ(deleted.list("deletedObj"), std::vector<std::string>{uid});
    EXPECT_FALSE(alive(folder));
    EXPECT_TRUE(alive(a) && alive(b));
}

// Every relation the object is primary of, with the master forms among
// their secondaries.
std::vector<tag_t> relationsAndMasterForms(tag_t primary) {
    tag_t masterForm = vl::test::relationTypeNamed("OSTRA_master_form");
    int count = 0;
    scoped_smptr<GRM_relation_t> relations;
    EXPECT_EQ(GRM_list_secondary_objects(primary, 0, &count, &relations), 0);
    std::vector<tag_t> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(relations[i].the_relation);
        if (relations[i].relation_type == masterForm) out.push_back(relations[i].secondary);
    }
    return out;
}

tag_t anchorOf(tag_t dataset) {
    POMRef<Dataset> loaded(dataset);
    return loaded->anchor();
}

std::vector<tag_t> filesOf(tag_t dataset) {
    int count = 0;
    scoped_smptr<char*> names;
    scoped_smptr<tag_t> files;
    EXPECT_EQ(AE_ask_dataset_named_refs(dataset, &count, &names, &files), 0);
    return std::vector<tag_t>(files.get(), files.get() + count);
}

const char* const kFileService = "Core-2006-03-FileManagement";

std::string readTickets(const std::vector<tag_t>& files) {
    std::string xml = "<GetFileReadTicketsInput>";
    for (tag_t f : files) xml += ref("file", f);
    return xml + "</GetFileReadTicketsInput>";
}

// The reply lists the deleted object first and then everything that went
// with it, each once; none of them is left, and a deleted file gets no read
// ticket.
TEST_F(Dm0603OpsDeleteObjects, EverythingTheDeletionTookAlongIsListed) {
    struct Case {
        const char* name;
        std::function<tag_t()> object;
        std::function<std::vector<tag_t>(tag_t)> along;
    };
    const std::vector<Case> cases = {
        {"an item with two revisions",
         [] {
             const tag_t guide = itemWithId("DOC-0001");
             tag_t b = 0;
             EXPECT_EQ(ITEM_copy_rev(latestRevisionOf(guide), "B", &b), 0);
             EXPECT_EQ(AOM_save(b), 0);
             EXPECT_EQ(AOM_refresh(b, 0), 0);
             return guide;
         },
         [](tag_t item) {
             std::vector<tag_t> along = relationsAndMasterForms(item);
             int count = 0;
             scoped_smptr<tag_t> revisions;
             EXPECT_EQ(ITEM_list_all_revs(item, &count, &revisions), 0);
             EXPECT_EQ(count, 2);
             for (int i = 0; i < count; ++i) {
                 along.push_back(revisions[i]);
                 for (tag_t t : relationsAndMasterForms(revisions[i])) along.push_back(t);
             }
             return along;
         }},
        {"a dataset with its file",
         [] { return tagOf("dsWidgetManual"); },
         [](tag_t dataset) {
             std::vector<tag_t> along = filesOf(dataset);
             EXPECT_EQ(along, std::vector<tag_t>{tagOf("fWidgetManual")});
             along.push_back(anchorOf(dataset));
             return along;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P::SITE_reset();
        const tag_t object = c.object();
        const std::vector<tag_t> along = c.along(object);
        std::set<std::string> expected;
        for (tag_t t : along) expected.insert(uidOf(t));

        Parsed r(invoke(kService, "deleteObjects", deleteObjects({uidOf(object)})));
        ASSERT_TRUE(r.ok()) << r.text;
        EXPECT_TRUE(r.errors().empty()) << r.text;
        const std::vector<std::string> listed = r.list("deletedObj");
        ASSERT_FALSE(listed.empty()) << r.text;
        EXPECT_EQ(listed.front(), uidOf(object));
        EXPECT_EQ(std::set<std::string>(listed.begin() + 1, listed.end()), expected) << r.text;
        EXPECT_EQ(listed.size(), expected.size() + 1) << "each once: " << r.text;
        EXPECT_FALSE(alive(object));
        for (tag_t t : along) EXPECT_FALSE(alive(t)) << uidOf(t);
    }
    Parsed read(invoke(kFileService, "getFileReadTickets", readTickets({tagOf("fWidgetManual")})));
    ASSERT_EQ(read.errors().size(), 1u) << read.text;
    EXPECT_EQ(read.errors()[0].codes, std::vector<int>{P::ERR_NOT_A_FILE});
    EXPECT_TRUE(childrenNamed(*read.root, "ticket").empty()) << read.text;
}

// A file that another dataset also holds, or held before an unsaved change
// a refresh would undo, stays when the dataset is deleted: it is not listed,
// and stays readable.
TEST_F(Dm0603OpsDeleteObjects, AFileSomethingElseNamesStays) {
    struct Case {
        const char* name;
        bool unsavedRemoval;  // the other dataset's unsaved change took the file out
    };
    const Case cases[] = {{"another dataset holds it", false}, {"another dataset's saved files hold it", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P::SITE_reset();
        const tag_t dataset = tagOf("dsWidgetManual"), file = tagOf("fWidgetManual");
        tag_t type = 0, other = 0;
        ASSERT_EQ(AE_find_datasettype("Text", &type), 0);
        ASSERT_EQ(AE_create_dataset(type, "Other", "", &other), 0);
        ASSERT_EQ(AE_add_dataset_named_ref(other, "Text", file), 0);
        ASSERT_EQ(AOM_save(other), 0);
        if (c.unsavedRemoval) {
            ASSERT_EQ(AE_remove_dataset_named_ref(other, "Text", file), 0);
        }
        const std::string anchor = uidOf(anchorOf(dataset));

        Parsed r(invoke(kService, "deleteObjects", deleteObjects({uidOf(dataset)})));
        ASSERT_TRUE(r.ok()) << r.text;
        EXPECT_TRUE(r.errors().empty()) << r.text;
        EXPECT_EQ(r.list("deletedObj"), (std::vector<std::string>{uidOf(dataset), anchor}));
        EXPECT_FALSE(alive(dataset));
        EXPECT_TRUE(alive(file));
        ASSERT_EQ(AOM_refresh(other, 0), 0);
        EXPECT_EQ(filesOf(other), std::vector<tag_t>{file});
        Parsed read(invoke(kFileService, "getFileReadTickets", readTickets({file})));
        EXPECT_TRUE(read.errors().empty()) << read.text;
        EXPECT_EQ(childrenNamed(*read.root, "ticket").size(), 1u) << read.text;
    }
}

// A folder's unsaved removal leaves the object named by the folder's saved
// values: deleting it is refused, so a refresh of the folder names no
// deleted object.
TEST_F(Dm0603OpsDeleteObjects, AnObjectAnUnsavedRemovalTookOutIsKept) {
    const tag_t object = newObject("WolfObject", "x");
    const tag_t folder = newFolder("a");
    put(folder, {object});
    ASSERT_EQ(FL_remove(folder, object), 0);

    Parsed r(invoke(kService, "deleteObjects", deleteObjects({uidOf(object)})));
    ASSERT_TRUE(r.ok()) << r.text;
    const auto errors = r.errors();
    ASSERT_EQ(errors.size(), 1u) << r.text;
    EXPECT_EQ(errors[0].codes, std::vector<int>{P::ERR_REFERENCED}) << r.text;
    EXPECT_TRUE(r.list("deletedObj").empty());
    EXPECT_TRUE(alive(object));
    ASSERT_EQ(AOM_refresh(folder, 0), 0);
    EXPECT_EQ(contentsOf(folder), std::vector<unsigned int>{object});
}

// --- changeOwnership ---

class Dm0603OpsChangeOwnership : public vl::test::ServiceTest {};

TEST_F(Dm0603OpsChangeOwnership, OneFailingEntryAmongThree) {
    tag_t bob = 0, alice = 0, manufacturing = 0, dba = 0, engineering = 0;
    ASSERT_EQ(SA_find_user("bob", &bob), 0);
    ASSERT_EQ(SA_find_user("alice", &alice), 0);
    ASSERT_EQ(SA_find_group("manufacturing", &manufacturing), 0);
    ASSERT_EQ(SA_find_group("dba", &dba), 0);
    ASSERT_EQ(SA_find_group("engineering", &engineering), 0);
    const tag_t a = newObject("WolfObject", "a"), b = newObject("WolfObject", "b"), c = newObject("WolfObject", "c");
    tag_t originalOwner = 0;
    ASSERT_EQ(AOM_ask_owner(b, &originalOwner), 0);
    auto entry = [](tag_t object, tag_t owner, tag_t group) {
        return "<input>" + ref("object", object) + ref("owner", owner) + ref("group", group) + "</input>";
    };
    Parsed r(invoke(kService, "changeOwnership",
                    "<ChangeOwnershipInput>" + entry(a, bob, manufacturing) + entry(b, bob, dba) +
                        entry(c, alice, engineering) + "</ChangeOwnershipInput>"));
    ASSERT_TRUE(r.ok()) << r.text;
    const auto errors = r.errors();
    ASSERT_EQ(errors.size(), 1u) << r.text;
    EXPECT_EQ(errors[0].uid, uidOf(b));
    EXPECT_EQ(errors[0].codes, std::vector<int>{P::ERR_NO_OWNER_MEMBERSHIP});
    EXPECT_EQ(r.list("updatedObj"), (std::vector<std::string>{uidOf(a), uidOf(c)}));
    tag_t owner = 0, group = 0;
    ASSERT_EQ(AOM_ask_owner(a, &owner), 0);
    ASSERT_EQ(AOM_ask_group(a, &group), 0);
    EXPECT_EQ(owner, bob);
    EXPECT_EQ(group, manufacturing);
    ASSERT_EQ(AOM_ask_owner(b, &owner), 0);
    EXPECT_EQ(owner, originalOwner);
    ASSERT_EQ(AOM_ask_owner(c, &owner), 0);
    EXPECT_EQ(owner, alice);
}

// An owner that is no user, or a group that is no group, is refused under
// the object with 990003, naming what was given; the object keeps its owner.
TEST_F(Dm0603OpsChangeOwnership, AnOwnerOrGroupOfAnotherClassIsRefused) {
    tag_t alice = 0, engineering = 0;
    ASSERT_EQ(SA_find_user("alice", &alice), 0);
    ASSERT_EQ(SA_find_group("engineering", &engineering), 0);
    const tag_t object = newObject("WolfObject", "o");
    tag_t originalOwner = 0;
    ASSERT_EQ(AOM_ask_owner(object, &originalOwner), 0);
    const struct {
        const char* name;
        tag_t owner, group;
        std::string message;
    } cases[] = {
        {"a group as owner", engineering, engineering, "not a User: " + uidOf(engineering)},
        {"a user as group", alice, alice, "not a Group: " + uidOf(alice)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed r(invoke(kService, "changeOwnership",
                        "<ChangeOwnershipInput><input>" + ref("object", object) + ref("owner", c.owner) +
                            ref("group", c.group) + "</input></ChangeOwnershipInput>"));
        const auto errors = r.errors();
        ASSERT_EQ(errors.size(), 1u) << r.text;
        EXPECT_EQ(errors[0].uid, uidOf(object));
        EXPECT_EQ(errors[0].codes, std::vector<int>{P::ERR_WRONG_CLASS});
        EXPECT_EQ(errors[0].messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(r.list("updatedObj").empty()) << r.text;
        tag_t owner = 0;
        ASSERT_EQ(AOM_ask_owner(object, &owner), 0);
        EXPECT_EQ(owner, originalOwner);
    }
}

// Only the owner (or a privileged group) may give an object away: bob, in
// the owning group but not the owner, is refused for alice's object and
// gives his own away in the same request.
TEST_F(Dm0603OpsChangeOwnership, SomeoneElsesObjectIsRefused) {
    tag_t bob = 0, alice = 0, engineering = 0;
    ASSERT_EQ(SA_find_user("bob", &bob), 0);
    ASSERT_EQ(SA_find_user("alice", &alice), 0);
    ASSERT_EQ(SA_find_group("engineering", &engineering), 0);
    const tag_t hers = newObject("WolfObject", "hers");
    ASSERT_EQ(AOM_set_ownership(hers, alice, engineering), 0);
    Parsed login(invoke("Core-2006-03-Session", "login", loginXml("bob", "bob-pw", "engineering", "Designer")));
    ASSERT_EQ(login.root->name(), "LoginResponse") << login.text;
    const tag_t his = newObject("WolfObject", "his");
    auto entry = [](tag_t object, tag_t owner, tag_t group) {
        return "<input>" + ref("object", object) + ref("owner", owner) + ref("group", group) + "</input>";
    };
    Parsed r(invoke(kService, "changeOwnership",
                    "<ChangeOwnershipInput>" + entry(hers, bob, engineering) + entry(his, alice, engineering) +
                        "</ChangeOwnershipInput>"));
    ASSERT_TRUE(r.ok()) << r.text;
    const auto errors = r.errors();
    ASSERT_EQ(errors.size(), 1u) << r.text;
    EXPECT_EQ(errors[0].uid, uidOf(hers));
    EXPECT_EQ(errors[0].codes, std::vector<int>{P::ERR_NO_ACCESS});
    EXPECT_EQ(r.list("updatedObj"), std::vector<std::string>{uidOf(his)});
    tag_t owner = 0;
    ASSERT_EQ(AOM_ask_owner(hers, &owner), 0);
    EXPECT_EQ(owner, alice);
    ASSERT_EQ(AOM_ask_owner(his, &owner), 0);
    EXPECT_EQ(owner, alice);
}

}  // namespace
