// The object store's own rules: markpoints, locks and saves, referencers,
// deletion, uids, classes, fault injection and platform memory.
#include "aom/aom.hxx"
#include "aom/folder.hxx"
#include "aom/grm.hxx"
#include "aom/item.hxx"
#include "foundation/error_codes.hxx"
#include "foundation/size_pool.hxx"
#include "gateway/login.hxx"
#include "pom/object_table.hxx"
#include "pom/objects.hxx"
#include "pom/pom.hxx"
#include "pom/referencers.hxx"
#include "pom/slot.hxx"
#include "pom/store.hxx"
#include "pom/tag_counts.hxx"
#include "pom/tag_hash.hxx"
#include "pom/uids.hxx"
#include "pom/values.hxx"
#include "propdesc/soa_view.hxx"
#include "sa/sa.hxx"
#include "tag/tag.hxx"
#include "platform_test_support.hxx"

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>

using namespace vl::platform;

namespace {

// Fixture on the site that SiteTest sets up. Its helpers wrap the C-style calls so tests can read
// results as plain values, and they free every SM-allocated buffer they receive, so no blocks are
// left outstanding.
struct PlatformStore : vl::test::SiteTest {
    tag_t byUid(const std::string& uid) { return uidToTag(uid); }
    // A failed read returns "<error>", so the mismatch shows up in the caller's comparison rather
    // than here. The SM string is copied before it is freed.
    std::string name(tag_t t) {
        char* v = nullptr;
        if (AOM_ask_value_string(t, "object_name", &v)) return "<error>";
        std::string s = v;
        SM_free(v);
        return s;
    }
    // Neither call's status is checked. Both tags start at 0, so if a call writes nothing the
    // result is the null tag.
    tag_t homeOf(const char* user) {
        tag_t u = 0, f = 0;
        SA_find_user(user, &u);
        SA_ask_user_home_folder(u, &f);
        return f;
    }
    // The second argument is passed as 0. The returned array is copied into a vector and then
    // freed. Because n and t start at 0 and null, a call that writes nothing gives an empty
    // vector.
    std::vector<tag_t> contents(tag_t folder) {
        int n = 0;
        tag_t* t = nullptr;
        EXPECT_EQ(FL_ask_references(folder, 0, &n, &t), 0);
        std::vector<tag_t> v(t, t + n);
        SM_free(t);
        return v;
    }
    // After the create and save, refresh with 0 releases the lock and drops unsaved state. The
    // folder comes back saved and unlocked, and the next test expects no locks to be held after
    // this.
    tag_t savedFolder(const char* n) {
        tag_t f = 0;
        EXPECT_EQ(FL_create(n, "", &f), 0);
        EXPECT_EQ(AOM_save(f), 0);
        EXPECT_EQ(AOM_refresh(f, 0), 0);
        return f;
    }
    // The status is not checked, so an id that is never written through gives the null tag.
    tag_t item(const char* id) {
        tag_t t = 0;
        ITEM_find_item(id, &t);
        return t;
    }
};

// The tests treat a zero from Tag::isValid as a valid tag and any other value as an invalid one.
// This test rolls back a create, a rename, a folder insert and a delete made under one markpoint.
TEST_F(PlatformStore, RollBackRestoresCreatedChangedAndDeletedObjects) {
    tag_t changed = savedFolder("before");
    tag_t doomed = savedFolder("doomed");
    std::string doomedUid = tagToUid(doomed);
    // This count is taken before the markpoint, so matching it afterwards shows the rolled-back
    // create is gone and the deleted folder is back.
    long objectsBefore = STORE_object_count();

    int mp = 0;
    // Placed markpoints get a positive number, which is checked on the next line.
    ASSERT_EQ(POM_place_markpoint(&mp), 0);
    EXPECT_GT(mp, 0);
    tag_t made = 0;
    ASSERT_EQ(FL_create("new", "", &made), 0);
    std::string madeUid = tagToUid(made);
    ASSERT_EQ(FL_insert(changed, made, -1), 0);
    ASSERT_EQ(AOM_set_value_string(changed, "object_name", "after"), 0);
    ASSERT_EQ(AOM_save(changed), 0);
    ASSERT_EQ(AOM_delete(doomed), 0);
    // A nonzero result means the deleted folder's tag is no longer valid until the roll-back.
    EXPECT_NE(Tag::isValid(doomed), 0);

    bool undone = false;
    // undone is set when the roll-back took something back. A roll-back leaves its markpoint
    // placed, which is why it is forgotten separately.
    ASSERT_EQ(POM_roll_to_markpoint(mp, &undone), 0);
    EXPECT_TRUE(undone);
    EXPECT_EQ(POM_forget_markpoint(mp), 0);

    EXPECT_NE(Tag::isValid(made), 0) << "a rolled-back create leaves no object";
    // The uid of the rolled-back create still resolves to a nonzero tag, but that tag names no
    // valid object.
    tag_t again = byUid(madeUid);
    EXPECT_NE(again, 0u);
    EXPECT_NE(Tag::isValid(again), 0) << "and its uid names nothing valid";
    EXPECT_EQ(name(changed), "before");
    EXPECT_TRUE(contents(changed).empty());
    EXPECT_EQ(Tag::isValid(doomed), 0);
    // The restored folder keeps both its tag and its uid, and the uid maps back to that same tag.
    EXPECT_EQ(tagToUid(doomed), doomedUid);
    EXPECT_EQ(byUid(doomedUid), doomed);
    EXPECT_EQ(STORE_object_count(), objectsBefore);
    int n = 0;
    tag_t* refs = nullptr;
    // Asking for referencers of a tag that no longer exists fails with ERR_INVALID_TAG and leaves
    // refs null. All outputs except n and refs are passed as null.
    ASSERT_EQ(POM_referencers_of_instance(made, 1, 9001, &n, &refs, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr),
              ERR_INVALID_TAG);
    EXPECT_EQ(refs, nullptr);
}

// A saved relation is deleted, a new one is made and a folder entry is added, all under one
// markpoint. The roll-back has to restore the relation lists and the where-referenced index
// together.
TEST_F(PlatformStore, RollBackRestoresTheReferenceIndexes) {
    tag_t a = savedFolder("a");
    tag_t b = savedFolder("b");
    tag_t reference = 0, kept = 0;
    // The status is not checked; reference keeps whatever tag the lookup gave.
    GRM_find_relation_type("Reference", &reference);
    ASSERT_EQ(GRM_create_relation(a, b, reference, 0, &kept), 0);
    ASSERT_EQ(GRM_save_relation(kept), 0);
    int mp = 0;
    ASSERT_EQ(POM_place_markpoint(&mp), 0);
    ASSERT_EQ(GRM_delete_relation(kept), 0);
    tag_t made = 0;
    ASSERT_EQ(GRM_create_relation(b, a, reference, 0, &made), 0);
    // This inserts b at position 0 of a's contents, so b gains a contents referencer that the
    // roll-back must remove again.
    ASSERT_EQ(FL_insert(a, b, 0), 0);
    ASSERT_EQ(POM_roll_to_markpoint(mp, nullptr), 0);
    ASSERT_EQ(POM_forget_markpoint(mp), 0);
    // The lambda lists the secondary objects of p under the Reference relation type only, copied
    // out of the SM array.
    auto related = [&](tag_t p) {
        int n = 0;
        tag_t* s = nullptr;
        GRM_list_secondary_objects_only(p, reference, &n, &s);
        std::vector<tag_t> v(s, s + n);
        SM_free(s);
        return v;
    };
    EXPECT_EQ(related(a), std::vector<tag_t>{b}) << "the deleted relation is back";
    EXPECT_TRUE(related(b).empty()) << "the new one is gone";
    int n = 0;
    int* levels = nullptr;
    tag_t* refs = nullptr;
    char** names = nullptr;
    // At one level b is referenced only by the restored relation, named "Reference". Neither the
    // new relation nor the folder entry may remain.
    ASSERT_EQ(WSOM_where_referenced(b, 1, &n, &levels, &refs, &names), 0);
    ASSERT_EQ(n, 1) << "the folder entry went with the roll-back";
    EXPECT_STREQ(names[0], "Reference");
    SM_free(levels);
    SM_free(refs);
    SM_free(names);
}

// The inner markpoint takes back only what was set after it. The outer one takes back everything
// since it was placed, including changes made after the inner one was forgotten.
TEST_F(PlatformStore, NestedMarkpointsRollBackOnlyTheirOwnChanges) {
    tag_t a = savedFolder("a0");
    tag_t b = savedFolder("b0");
    int outer = 0, inner = 0;
    ASSERT_EQ(POM_place_markpoint(&outer), 0);
    AOM_set_value_string(a, "object_name", "a1");
    ASSERT_EQ(POM_place_markpoint(&inner), 0);
    AOM_set_value_string(a, "object_name", "a2");
    AOM_set_value_string(b, "object_name", "b1");
    bool undone = false;
    // This rolls back a2 and b1 only. The a1 set before the inner markpoint stays.
    ASSERT_EQ(POM_roll_to_markpoint(inner, &undone), 0);
    EXPECT_EQ(name(a), "a1");
    EXPECT_EQ(name(b), "b0");
    // Both markpoints are still placed after the roll-back, listed oldest first.
    EXPECT_EQ(MARKPOINTS_placed(), std::vector<int>({outer, inner}));
    ASSERT_EQ(POM_forget_markpoint(inner), 0);
    // This change falls under the outer markpoint alone, so rolling to outer must undo it along
    // with a1.
    AOM_set_value_string(b, "object_name", "b2");
    ASSERT_EQ(POM_roll_to_markpoint(outer, &undone), 0);
    EXPECT_EQ(name(a), "a0");
    EXPECT_EQ(name(b), "b0");
    ASSERT_EQ(POM_forget_markpoint(outer), 0);
    EXPECT_TRUE(MARKPOINTS_placed().empty());
}

// Forgetting a markpoint keeps the folder made under it. Rolling to the forgotten number fails
// with ERR_NO_MARKPOINT, and that code is the last one in the error store.
TEST_F(PlatformStore, ForgettingAMarkpointKeepsWhatWasMade) {
    int mp = 0;
    ASSERT_EQ(POM_place_markpoint(&mp), 0);
    tag_t f = 0;
    ASSERT_EQ(FL_create("kept", "", &f), 0);
    ASSERT_EQ(POM_forget_markpoint(mp), 0);
    EXPECT_EQ(Tag::isValid(f), 0);
    EXPECT_EQ(POM_roll_to_markpoint(mp, nullptr), ERR_NO_MARKPOINT) << "a forgotten markpoint is gone";
    EXPECT_EQ(vl::test::storedCodes().back(), ERR_NO_MARKPOINT);
}

// Refresh mode 1 locks the object and makes it modifiable; mode 0 drops unsaved changes and
// releases the lock. Save writes what setters set, with or without a lock.
TEST_F(PlatformStore, RefreshReleasesAndDiscardsUnsavedChangesWhileSaveCommits) {
    tag_t f = savedFolder("saved name");
    EXPECT_TRUE(LOCKS_held().empty());

    // LOCKS_held returns unsigned ints, so a lock on f compares as the one-element vector {f}.
    ASSERT_EQ(AOM_refresh(f, 1), 0);
    bool modifiable = false;
    POM_modifiable(f, &modifiable);
    EXPECT_TRUE(modifiable);
    EXPECT_EQ(LOCKS_held(), std::vector<unsigned int>{f});
    AOM_set_value_string(f, "object_name", "unsaved");
    ASSERT_EQ(AOM_refresh(f, 0), 0);
    EXPECT_EQ(name(f), "saved name");
    EXPECT_TRUE(LOCKS_held().empty());

    // A setter needs no lock; a save commits what it set.
    ASSERT_EQ(AOM_set_value_string(f, "object_name", "committed"), 0);
    // The save commits "committed". The following refresh with mode 0 reads it back from the saved
    // state.
    ASSERT_EQ(AOM_save(f), 0);
    ASSERT_EQ(AOM_refresh(f, 0), 0);
    EXPECT_EQ(name(f), "committed");
}

// Unsaved changes are state of their own: a roll-back brings them back
// with the object (deleted or saved under the markpoint), and a refresh
// still finds the saved values under them.
TEST_F(PlatformStore, RollBackKeepsUnsavedChangesRevertible) {
    // Each pass undoes a different step under the markpoint. "delete" destroys the store object
    // directly through store::destroy; "save" commits the unsaved name.
    for (const char* undone : {"delete", "save"}) {
        SCOPED_TRACE(undone);
        const tag_t f = savedFolder("saved name");
        ASSERT_EQ(AOM_set_value_string(f, "object_name", "unsaved"), 0);
        int mp = 0;
        ASSERT_EQ(POM_place_markpoint(&mp), 0);
        if (std::string(undone) == "delete")
            store::destroy(*store::find(f));
        else
            ASSERT_EQ(AOM_save(f), 0);
        // The roll-back has to bring back both the saved value and the unsaved one layered over
        // it.
        ASSERT_EQ(POM_roll_to_markpoint(mp, nullptr), 0);
        ASSERT_EQ(POM_forget_markpoint(mp), 0);
        ASSERT_EQ(Tag::isValid(f), 0);
        // The unsaved name is what reads after the roll-back, in both passes.
        EXPECT_EQ(name(f), "unsaved");
        // A refresh then drops the unsaved layer and leaves "saved name", so the saved value was
        // restored underneath it.
        ASSERT_EQ(AOM_refresh(f, 0), 0);
        EXPECT_EQ(name(f), "saved name");
    }
}

// Journal epochs are 32-bit: when they run out, every epoch held is made
// older than any to come, so an object made long ago is never taken for one
// made under the current markpoint (whose changes need no journal).
TEST_F(PlatformStore, EpochsRunningOutKeepRollBackWhole) {
    // old is created under epoch 1. With the counter then pushed near the 32-bit limit, a later
    // markpoint receives epoch 1 again.
    int early = 0;
    store::S().epochCounter = 0;
    ASSERT_EQ(POM_place_markpoint(&early), 0);  // epoch 1
    const tag_t old = savedFolder("old name");
    ASSERT_EQ(POM_forget_markpoint(early), 0);
    // With the counter at max − 1, the three placements that follow run it past the 32-bit limit.
    store::S().epochCounter = std::numeric_limits<std::uint32_t>::max() - 1;
    int last = 0, wrapped = 0, next = 0;
    ASSERT_EQ(POM_place_markpoint(&last), 0);
    ASSERT_EQ(POM_place_markpoint(&wrapped), 0);
    ASSERT_EQ(POM_place_markpoint(&next), 0);  // epoch 1 once more, without the renumbering
    // This change is made under next. If old still carried its first epoch, it would pass as made
    // under next and its change would go unjournalled.
    ASSERT_EQ(AOM_set_value_string(old, "object_name", "new name"), 0);
    // Rolling to last, the outermost of the three, must take back the change made under next,
    // leaving "old name".
    ASSERT_EQ(POM_roll_to_markpoint(last, nullptr), 0);
    ASSERT_EQ(POM_forget_markpoint(last), 0);
    EXPECT_EQ(name(old), "old name");
}

// A reset that finds a markpoint placed (one a test or an input left) starts
// the journal's epochs over, and its bookkeeping with them: the first change
// under the next markpoint is journalled, so a roll-back takes it back.
TEST_F(PlatformStore, ARollBackAfterAResetThatFoundAMarkpointTakesBackTheFirstChange) {
    // held is home's content list before anything in this test changes it.
    const tag_t home = homeOf("admin");
    const std::vector<tag_t> held = contents(home);
    int left = 0;
    // This markpoint is deliberately left placed, so SITE_reset finds one.
    ASSERT_EQ(POM_place_markpoint(&left), 0);
    ASSERT_EQ(FL_insert(home, savedFolder("before the reset"), -1), 0);
    // The reset discards the insert, which the next assertion confirms.
    SITE_reset();
    ASSERT_EQ(contents(home), held);
    int mp = 0;
    ASSERT_EQ(POM_place_markpoint(&mp), 0);
    // This is the first change under the first markpoint after the reset. It must be journalled
    // for the roll-back to remove it.
    ASSERT_EQ(FL_insert(home, savedFolder("after the reset"), -1), 0);
    ASSERT_EQ(POM_roll_to_markpoint(mp, nullptr), 0);
    ASSERT_EQ(POM_forget_markpoint(mp), 0);
    EXPECT_EQ(contents(home), held);
}

// A folder and an item with its revision, created fresh, are each modifiable and locked without
// any refresh.
TEST_F(PlatformStore, NewObjectsStartOpenForChange) {
    tag_t f = 0;
    ASSERT_EQ(FL_create("fresh", "", &f), 0);
    bool modifiable = false;
    POM_modifiable(f, &modifiable);
    EXPECT_TRUE(modifiable);
    OstraItem item;
    OstraItemRev rev;
    ASSERT_EQ(OstraItem::create("900001", "n", "", "A", 0, 0, item, rev), 0);
    std::vector<unsigned int> expected{f, item.tag(), rev.tag()};
    // LOCKS_held lists tags in ascending order, so the expected tags are sorted before comparing.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(LOCKS_held(), expected);
}

TEST_F(PlatformStore, ReadOnlyObjectsAndForeignOwnersRefuseChange) {
    tag_t archive = 0, shared = 0;
    // Archive and Shared are picked out by name from admin's home folder. Any tag that is not
    // found stays 0.
    for (tag_t t : contents(homeOf("admin"))) {
        if (name(t) == "Archive") archive = t;
        if (name(t) == "Shared") shared = t;
    }
    ASSERT_NE(archive, 0u);
    // A read-only object refuses a lock, a setter and a delete with ERR_READ_ONLY_OBJECT.
    EXPECT_EQ(AOM_refresh(archive, 1), ERR_READ_ONLY_OBJECT);
    EXPECT_EQ(AOM_set_value_string(archive, "object_name", "x"), ERR_READ_ONLY_OBJECT);
    // Removing the read-only folder from home succeeds because that call changes home, not the
    // archive.
    EXPECT_EQ(FL_remove(homeOf("admin"), archive), 0);
    EXPECT_EQ(AOM_delete(archive), ERR_READ_ONLY_OBJECT);
    bool granted = true;
    ASSERT_EQ(AM_check_privilege(archive, "WRITE", &granted), 0);
    EXPECT_FALSE(granted);

    // From here on the privilege checks and changes run as alice.
    VlLoginServiceManager::doLogin("alice", "alice-pw", "", "");
    ASSERT_EQ(AM_check_privilege(shared, "WRITE", &granted), 0);
    EXPECT_FALSE(granted) << "alice does not own the admin's folder";
    ASSERT_EQ(AM_check_privilege(homeOf("alice"), "WRITE", &granted), 0);
    EXPECT_TRUE(granted);
    // Both refusals leave Shared's name as it was.
    EXPECT_EQ(AOM_set_value_string(shared, "object_name", "mine"), ERR_NO_ACCESS);
    EXPECT_EQ(AOM_refresh(shared, 1), ERR_NO_ACCESS);
    EXPECT_EQ(name(shared), "Shared");

    // Alice's own home folder is marked read-only here, and the next check shows the flag
    // overrides her ownership.
    ASSERT_EQ(OBJ_set_read_only(homeOf("alice"), true), 0);
    ASSERT_EQ(AM_check_privilege(homeOf("alice"), "WRITE", &granted), 0);
    EXPECT_FALSE(granted) << "the read-only flag wins over ownership";
}

// widget is item 000100. Its latest revision holds exactly one Requirement secondary, which is
// read in the block below.
TEST_F(PlatformStore, ReferencersAndTheWhereReferencedView) {
    tag_t widget = item("000100");
    tag_t rev = 0;
    ITEM_ask_latest_rev(widget, &rev);
    tag_t spec = 0;
    {
        tag_t specType = 0;
        GRM_find_relation_type("Requirement", &specType);
        int n = 0;
        tag_t* s = nullptr;
        ASSERT_EQ(GRM_list_secondary_objects_only(rev, specType, &n, &s), 0);
        ASSERT_EQ(n, 1);
        spec = s[0];
        SM_free(s);
    }

    // Raw view: the relation object refers to the dataset.
    int n = 0, classCount = 0;
    tag_t *refs = nullptr, *classes = nullptr;
    int *levels = nullptr, *where = nullptr, *classLevels = nullptr, *classWhere = nullptr;
    // This asks for referencers at one level. Every referencer returned must be at level 1, and
    // one of them must be of class Relation.
    ASSERT_EQ(POM_referencers_of_instance(spec, 1, 9001, &n, &refs, &levels, &where, &classCount, &classes,
                                          &classLevels, &classWhere),
              0);
    bool relationFound = false;
    for (int i = 0; i < n; ++i) {
        ObjectSummary s;
        ASSERT_TRUE(describeObject(refs[i], &s));
        relationFound = relationFound || s.className == "Relation";
        EXPECT_EQ(levels[i], 1);
    }
    EXPECT_TRUE(relationFound);
    // All six arrays from the raw call are freed, including the three class arrays this test does
    // not read.
    for (void* p : {static_cast<void*>(refs), static_cast<void*>(levels), static_cast<void*>(where),
                    static_cast<void*>(classes), static_cast<void*>(classLevels), static_cast<void*>(classWhere)})
        SM_free(p);

    // Where-referenced view: the primary through the relation, folders through
    // "contents", and two levels up to the user whose home folder holds it.
    auto whereReferenced = [](tag_t t, int lv) {
        int c = 0;
        int* l = nullptr;
        tag_t* r = nullptr;
        char** names = nullptr;
        EXPECT_EQ(WSOM_where_referenced(t, lv, &c, &l, &r, &names), 0);
        std::vector<std::pair<std::string, int>> out;
        for (int i = 0; i < c; ++i) {
            ObjectSummary s;
            describeObject(r[i], &s);
            out.emplace_back(s.typeName + ":" + names[i], l[i]);
        }
        SM_free(l);
        SM_free(r);
        SM_free(names);
        return out;
    };
    using P = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(whereReferenced(spec, 1), (P{{"ItemRevision:Requirement", 1}}));
    // At one level the widget is held by a folder's contents and by an occurrence's child. Asking
    // for two levels adds the user whose home_folder holds that folder.
    EXPECT_EQ(whereReferenced(widget, 1), (P{{"Folder:contents", 1}, {"PSOccurrence:child", 1}}))
        << "the bracket's structure uses it too";
    EXPECT_EQ(whereReferenced(widget, 2),
              (P{{"Folder:contents", 1}, {"PSOccurrence:child", 1}, {"User:home_folder", 2}}));
    tag_t each = 0;
    UOM_find_by_name("each", &each);
    // A unit of measure is referenced through lov_tags and uom_tag, listed in the referencers'
    // creation order.
    EXPECT_EQ(whereReferenced(each, 1), (P{{"ListOfValues:lov_tags", 1}, {"Item:uom_tag", 1}}))
        << "reference properties, in the referencers' creation order";
    // The count of outstanding SM blocks must equal blocksAtStart again, after every array freed
    // above.
    EXPECT_EQ(vl::platform::SM_outstanding_blocks(), blocksAtStart);
}

// Each rewrite of a reference list leaves each entry's referencers as the
// final list says, a roll-back brings the first list's back, and several
// holders are listed in creation order whatever order they wrote in.
TEST_F(PlatformStore, RewrittenReferenceListsKeepTheReferencersRight) {
    // holder's contents are rewritten whole, and x0 to x3 are the entries these cases can list.
    const tag_t holder = savedFolder("holder");
    std::vector<tag_t> x;
    for (const char* n : {"x0", "x1", "x2", "x3"}) x.push_back(savedFolder(n));
    using L = std::vector<int>;
    // before and after are lists of indexes into x. Both may repeat an index.
    struct Case {
        const char* what;
        L before, after;
    } cases[] = {
        {"appended", {0, 1}, {0, 1, 2}},
        {"put first", {0, 1}, {2, 0, 1}},
        {"taken from the middle", {0, 1, 2}, {0, 2}},
        {"one of a pair dropped", {0, 0, 1}, {0, 1}},
        {"both of a pair dropped", {0, 0, 1}, {1}},
        {"all replaced", {0, 1}, {2, 3}},
        {"reversed", {0, 1, 2}, {2, 1, 0}},
        {"emptied", {0, 1}, {}},
    };
    // Each write locks the holder, sets the whole list, saves it and releases the lock. The list
    // stays saved and no lock is kept.
    auto write = [&](const L& list) {
        std::vector<tag_t> tags;
        for (int i : list) tags.push_back(x[i]);
        ASSERT_EQ(AOM_refresh(holder, 1), 0);
        ASSERT_EQ(AOM_set_value_tags(holder, "contents", static_cast<int>(tags.size()), tags.data()), 0);
        ASSERT_EQ(AOM_save(holder), 0);
        ASSERT_EQ(AOM_refresh(holder, 0), 0);
    };
    // x[i] has holder as its only referencer exactly when i is listed, however many times. For {0,
    // 0, 1}, x0 still has just {holder}.
    auto expectHeld = [&](const L& list, const std::string& what) {
        for (int i = 0; i < static_cast<int>(x.size()); ++i) {
            const bool listed = std::count(list.begin(), list.end(), i) > 0;
            EXPECT_EQ(store::referencersOf(x[i]), listed ? std::vector<tag_t>{holder} : std::vector<tag_t>{})
                << what << ": x" << i;
        }
    };
    // Each case first writes its own before list over the previous case's final state. after is
    // then written under a markpoint and rolled back.
    for (const Case& c : cases) {
        write(c.before);
        int mp = 0;
        ASSERT_EQ(POM_place_markpoint(&mp), 0);
        write(c.after);
        expectHeld(c.after, c.what);
        ASSERT_EQ(POM_roll_to_markpoint(mp, nullptr), 0);
        ASSERT_EQ(POM_forget_markpoint(mp), 0);
        expectHeld(c.before, std::string(c.what) + ", rolled back");
    }

    const tag_t f1 = savedFolder("f1"), f2 = savedFolder("f2"), f3 = savedFolder("f3");
    // Position 999 appends. The folders insert in the order f3, f1, f2, yet they are listed f1,
    // f2, f3, the order they were created.
    for (tag_t f : {f3, f1, f2}) ASSERT_EQ(FL_insert(f, x[3], 999), 0);
    EXPECT_EQ(store::referencersOf(x[3]), (std::vector<tag_t>{f1, f2, f3}));
}

// An entry put into a list in place leaves the saved list and the one a
// markpoint keeps as they were: undoing either gives the old list back.
TEST_F(PlatformStore, InPlaceInsertsLeaveSavedAndJournaledListsAlone) {
    const tag_t holder = savedFolder("holder");
    const tag_t a = savedFolder("a"), b = savedFolder("b"), c = savedFolder("c");
    // a and b are appended and saved, so the saved list is {a, b}.
    ASSERT_EQ(FL_insert(holder, a, 999), 0);
    ASSERT_EQ(FL_insert(holder, b, 999), 0);
    ASSERT_EQ(AOM_save(holder), 0);
    const std::vector<tag_t> before{a, b};

    // Inserting c at position 0 without saving shows {c, a, b}. A refresh must still give back the
    // saved {a, b}.
    ASSERT_EQ(FL_insert(holder, c, 0), 0);
    EXPECT_EQ(contents(holder), (std::vector<tag_t>{c, a, b}));
    ASSERT_EQ(AOM_refresh(holder, 0), 0);
    EXPECT_EQ(contents(holder), before) << "refresh gives the saved list back";

    int mp = 0;
    ASSERT_EQ(POM_place_markpoint(&mp), 0);
    // Under the markpoint, c is appended and saved. The roll-back must restore the list as it was
    // at the markpoint and leave c with no referencer.
    ASSERT_EQ(AOM_refresh(holder, 1), 0);
    ASSERT_EQ(FL_insert(holder, c, 999), 0);
    ASSERT_EQ(AOM_save(holder), 0);
    ASSERT_EQ(POM_roll_to_markpoint(mp, nullptr), 0);
    ASSERT_EQ(POM_forget_markpoint(mp), 0);
    EXPECT_EQ(contents(holder), before) << "the roll-back gives the list before the markpoint back";
    EXPECT_TRUE(store::referencersOf(c).empty());
}

// A list that still names an object gone from the store is refused whole,
// even where only a new entry is added.
// Removals walking along one folder with nothing reading it in between: each
// says where its entry stood, the folder then holds what a vector would, and
// a refresh or a roll-back gives the list back whole.
TEST_F(PlatformStore, RemovalsAlongAFolderReportWhereEachStoodAndUndoWhole) {
    const tag_t holder = savedFolder("holder");
    std::vector<tag_t> filed;
    // 24 fresh folders are appended in order, so filed matches holder's saved contents.
    for (int i = 0; i < 24; ++i) {
        filed.push_back(savedFolder("entry"));
        ASSERT_EQ(FL_insert(holder, filed.back(), 999), 0);
    }
    ASSERT_EQ(AOM_save(holder), 0);
    // order lists indexes into filed, removed in that order. Cases with rolledBack set are undone
    // by a markpoint after a save; the rest are undone by a refresh alone.
    struct Case {
        const char* name;
        std::vector<int> order;  // indexes into filed
        bool rolledBack;         // undone by a markpoint (saved first), else by a refresh
    };
    const std::vector<Case> cases = {
        {"every other, upwards", {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}, false},
        {"downwards from the end", {23, 22, 20, 19, 18, 10, 9}, true},
        {"from the middle outwards", {12, 11, 13, 10, 14, 9, 15, 8, 16}, false},
        {"jumping", {5, 17, 6, 0, 22, 11, 12, 3, 23, 1}, true},
    };
    // Each case starts from the full list of 24, which the previous case restored; its last
    // assertions check this.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int mp = 0;
        if (c.rolledBack) {
            ASSERT_EQ(POM_place_markpoint(&mp), 0);
        }
        ASSERT_EQ(AOM_refresh(holder, 1), 0);
        // model follows the list as each removal shifts it. For "every other, upwards", removing
        // filed[1] reports 1, and then filed[3] reports 2.
        std::vector<tag_t> model = filed;
        for (int k : c.order) {
            const auto at = std::find(model.begin(), model.end(), filed[k]);
            int count = 0;
            int* positions = nullptr;
            // The reported position is where the entry stood just before this removal, taken from
            // model before the erase.
            ASSERT_EQ(FL_remove_reporting(holder, filed[k], &count, &positions), 0);
            ASSERT_EQ(count, 1);
            EXPECT_EQ(positions[0], at - model.begin());
            SM_free(positions);
            model.erase(at);
        }
        EXPECT_EQ(contents(holder), model);
        // Removing the first entry a second time fails with ERR_NOT_FOUND.
        EXPECT_EQ(FL_remove(holder, filed[c.order[0]]), vl::platform::ERR_NOT_FOUND) << "gone already";
        if (c.rolledBack) {
            // The save commits the removals, so only the roll-back can return the full list.
            ASSERT_EQ(AOM_save(holder), 0);
            ASSERT_EQ(POM_roll_to_markpoint(mp, nullptr), 0);
            ASSERT_EQ(POM_forget_markpoint(mp), 0);
        }
        // A mode 0 refresh releases the lock, and in the refresh-only cases it also drops the
        // unsaved removals.
        ASSERT_EQ(AOM_refresh(holder, 0), 0);
        EXPECT_EQ(contents(holder), filed);
        // Every removed entry has holder as its referencer again.
        for (int k : c.order) EXPECT_EQ(store::referencersOf(filed[k]), std::vector<tag_t>{holder});
    }
}

// Removals from one folder, some saved as they go: a refresh gives back the
// list as it stood at the last save, and a roll-back the list at the
// markpoint, whatever mix of saves, long runs and repeated entries came first.
TEST_F(PlatformStore, RemovalsSavedAsTheyGoAreUndoneToTheLastSave) {
    // A save is made after every savedEvery removals, but only among the removals before the
    // unsaved tail.
    struct Case {
        const char* name;
        std::vector<int> order;  // indexes into the folder's entries
        int savedEvery;          // a save after each this many removals (0: none)
        int unsavedTail;         // the last this many removals left unsaved
        bool rolledBack;         // a markpoint placed first and rolled back to
    };
    // Since 7 and 40 share no factor, (i * 7) % 40 visits each of 0 to 39 once; for example, i = 6
    // gives 2.
    std::vector<int> every(40), jumping;
    for (int i = 0; i < 40; ++i) {
        every[i] = i;
        jumping.push_back((i * 7) % 40);
    }
    // In the last case, index 41 names the folder held twice. Its one FL_remove has to take out
    // both copies.
    const std::vector<Case> cases = {
        {"every other, each saved at once", {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21}, 1, 4, false},
        {"two at a time, downwards", {23, 21, 20, 18, 17, 9, 8, 2}, 2, 3, false},
        {"forty in one run", every, 0, 40, false},
        {"forty jumping, saved in fives", jumping, 5, 13, false},
        {"saved at once under a markpoint", {4, 30, 5, 29, 6, 28}, 1, 2, true},
        {"the entry held twice", {12, 41, 3}, 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tag_t holder = savedFolder("holder");
        std::vector<tag_t> filed;
        // 42 entries are appended, and filed[41] is then inserted again at 7. The holder ends up
        // with 43 entries, with filed[41] at 7 and at the end.
        for (int i = 0; i < 42; ++i) {
            filed.push_back(savedFolder("entry"));
            ASSERT_EQ(FL_insert(holder, filed.back(), 999), 0);
        }
        ASSERT_EQ(FL_insert(holder, filed[41], 7), 0) << "held twice: at 7 and at the end";
        ASSERT_EQ(AOM_save(holder), 0);
        const std::vector<tag_t> start = contents(holder);
        int mp = 0;
        if (c.rolledBack) {
            ASSERT_EQ(POM_place_markpoint(&mp), 0);
        }
        ASSERT_EQ(AOM_refresh(holder, 1), 0);
        std::vector<tag_t> model = start, atSave = start;
        // saving is the number of leading removals that may be followed by a save. For "forty
        // jumping, saved in fives" it is 40 − 13 = 27, so the saves fall after removals 5, 10, 15,
        // 20 and 25.
        const std::size_t saving = c.order.size() - c.unsavedTail;
        for (std::size_t k = 0; k < c.order.size(); ++k) {
            const tag_t gone = filed[c.order[k]];
            if (std::find(model.begin(), model.end(), gone) == model.end()) {
                EXPECT_EQ(FL_remove(holder, gone), vl::platform::ERR_NOT_FOUND);
                continue;
            }
            ASSERT_EQ(FL_remove(holder, gone), 0);
            // std::erase removes every copy from model, which matches one FL_remove dropping both
            // copies of a doubled entry.
            std::erase(model, gone);
            if (k < saving && c.savedEvery && (k + 1) % c.savedEvery == 0) {
                ASSERT_EQ(AOM_save(holder), 0);
                // atSave is what a refresh must give back: the list at the most recent save, or
                // start if no save was made.
                atSave = model;
            }
        }
        EXPECT_EQ(contents(holder), model);
        ASSERT_EQ(AOM_refresh(holder, 0), 0);
        EXPECT_EQ(contents(holder), atSave) << "back to the last save";
        // After the refresh, an entry has holder as its referencer exactly when it is still in the
        // saved list.
        for (tag_t t : filed) {
            const bool held = std::find(atSave.begin(), atSave.end(), t) != atSave.end();
            EXPECT_EQ(store::referencersOf(t), held ? std::vector<tag_t>{holder} : std::vector<tag_t>{});
        }
        if (c.rolledBack) {
            // The roll-back goes past every save made under the markpoint, back to start.
            ASSERT_EQ(POM_roll_to_markpoint(mp, nullptr), 0);
            ASSERT_EQ(POM_forget_markpoint(mp), 0);
            EXPECT_EQ(contents(holder), start) << "back to the markpoint";
            ASSERT_EQ(AOM_refresh(holder, 0), 0);
            EXPECT_EQ(contents(holder), start);
        }
    }
}

TEST_F(PlatformStore, AListKeepingAGoneEntryIsRefused) {
    const tag_t holder = savedFolder("holder");
    const tag_t gone = savedFolder("gone"), added = savedFolder("added");
    ASSERT_EQ(FL_insert(holder, gone, 999), 0);
    // gone is destroyed in the store while holder still lists it.
    store::destroy(*store::find(gone));
    const tag_t list[] = {gone, added};
    // The store is cleared, so only this call's code can be in it.
    ERROR_store_clear();
    // A list that still names the destroyed object is refused as a whole, even though only added
    // is new.
    EXPECT_EQ(AOM_set_value_tags(holder, "contents", 2, list), ERR_INVALID_TAG);
    // The old list stays as it was, with its stale entry, and added gains no referencer.
    EXPECT_EQ(contents(holder), std::vector<tag_t>{gone}) << "nothing written";
    EXPECT_TRUE(store::referencersOf(added).empty());
}

TEST_F(PlatformStore, DeletionOfAReferencedObjectIsRefused) {
    tag_t widget = item("000100");
    tag_t rev = 0;
    ITEM_ask_latest_rev(widget, &rev);
    int n = 0;
    tag_t* specs = nullptr;
    // With 0 passed as the relation type, the revision's secondaries are its master form and its
    // requirement, as the size check asserts.
    GRM_list_secondary_objects_only(rev, 0, &n, &specs);
    std::vector<tag_t> related(specs, specs + n);
    SM_free(specs);
    ASSERT_EQ(related.size(), 2u) << "its master form and its requirement";

    for (tag_t t : related) {
        ERROR_store_clear();
        // Each refused delete stores exactly one code, ERR_REFERENCED.
        EXPECT_EQ(AOM_delete(t), ERR_REFERENCED);
        EXPECT_EQ(vl::test::storedCodes(), std::vector<int>{ERR_REFERENCED});
    }
    EXPECT_EQ(AOM_delete(widget), ERR_REFERENCED) << "alice's home folder holds it";
    EXPECT_EQ(Tag::isValid(widget), 0);

    // The widget is taken out of alice's home and the folder is saved, so that reference is gone
    // for good.
    ASSERT_EQ(FL_remove(homeOf("alice"), widget), 0);
    ASSERT_EQ(AOM_save(homeOf("alice")), 0) << "unsaved, a refresh of the folder would bring it back";
    EXPECT_EQ(AOM_delete(widget), ERR_REFERENCED) << "the brackets' structures use it and its revision";
    // For the widget and for its revision, the single referencer through "child" is an occurrence.
    // Deleting it clears the last reference.
    for (tag_t used : {widget, rev}) {
        int c = 0;
        int* l = nullptr;
        tag_t* r = nullptr;
        char** names = nullptr;
        ASSERT_EQ(WSOM_where_referenced(used, 1, &c, &l, &r, &names), 0);
        std::vector<tag_t> occurrences;
        for (int i = 0; i < c; ++i)
            if (std::string(names[i]) == "child") occurrences.push_back(r[i]);
        SM_free(l);
        SM_free(r);
        SM_free(names);
        ASSERT_EQ(occurrences.size(), 1u);
        ASSERT_EQ(AOM_delete(occurrences[0]), 0);
    }
    std::string revUid = tagToUid(rev);
    // The delete now goes through. The revision and the master form go with the widget, while the
    // requirement dataset stays valid.
    ASSERT_EQ(AOM_delete(widget), 0);
    EXPECT_NE(Tag::isValid(widget), 0);
    EXPECT_NE(Tag::isValid(rev), 0) << "its revision went with it";
    EXPECT_NE(Tag::isValid(related[0]), 0) << "and its master form";
    EXPECT_EQ(Tag::isValid(related[1]), 0) << "the requirement dataset stays";
    // The deleted revision's uid still maps to its old tag, which is invalid.
    tag_t gone = uidToTag(revUid);
    EXPECT_EQ(gone, rev);
    EXPECT_NE(Tag::isValid(gone), 0);
}

TEST_F(PlatformStore, UidsAreShortUniqueAndUnknownOnesAreNeverValid) {
    std::set<std::string> seen;
    // 200 fresh folders each get a nonempty uid of at most 15 characters. The uids never repeat,
    // and each maps back to its own tag.
    for (int i = 0; i < 200; ++i) {
        tag_t f = 0;
        ASSERT_EQ(FL_create("u", "", &f), 0);
        std::string uid = tagToUid(f);
        EXPECT_LE(uid.size(), 15u);
        EXPECT_FALSE(uid.empty());
        EXPECT_TRUE(seen.insert(uid).second);
        EXPECT_EQ(uidToTag(uid), f);
    }
    // The empty uid and the null tag map to each other.
    EXPECT_EQ(uidToTag(""), 0u);
    EXPECT_EQ(tagToUid(0), "");
    // An unknown uid gets a nonzero tag that is never valid. The same tag comes back on a repeat
    // lookup, and it maps back to the same text.
    tag_t unknown = uidToTag("noSuchUid");
    EXPECT_NE(unknown, 0u);
    EXPECT_NE(Tag::isValid(unknown), 0);
    EXPECT_EQ(uidToTag("noSuchUid"), unknown);
    EXPECT_EQ(tagToUid(unknown), "noSuchUid");
    // 16 bytes hold up to 15 characters plus the terminator. The fresh uid must not be one already
    // handed out.
    char buffer[16];
    ASSERT_EQ(EIM_uid(buffer), 0);
    EXPECT_LE(std::string(buffer).size(), 15u);
    EXPECT_FALSE(seen.count(buffer));
}

TEST_F(PlatformStore, ClassesHaveSingleInheritanceRootedAtPOMObject) {
    tag_t folder = 0, wso = 0, root = 0, item = 0;
    ASSERT_EQ(POM_class_id_of_class("Folder", &folder), 0);
    ASSERT_EQ(POM_class_id_of_class("WorkspaceObject", &wso), 0);
    ASSERT_EQ(POM_class_id_of_class("POMObject", &root), 0);
    ASSERT_EQ(POM_class_id_of_class("Item", &item), 0);
    // The lookup of Item is repeated after the failing one, so item holds the Item class whatever
    // the failed call left in it.
    EXPECT_EQ(POM_class_id_of_class("NoSuchClass", &item), ERR_NOT_FOUND);
    POM_class_id_of_class("Item", &item);
    bool answer = false;
    // The argument order is (ancestor, candidate): Folder descends from WorkspaceObject, not the
    // other way round, and Item is not below Folder.
    POM_is_descendant(wso, folder, &answer);
    EXPECT_TRUE(answer);
    POM_is_descendant(folder, wso, &answer);
    EXPECT_FALSE(answer);
    POM_is_descendant(item, folder, &answer);
    EXPECT_FALSE(answer);
    int n = 0;
    tag_t* supers = nullptr;
    // Superclasses come nearest first, ending at the root, POMObject.
    ASSERT_EQ(POM_superclasses_of_class(folder, &n, &supers), 0);
    std::vector<std::string> chain;
    for (int i = 0; i < n; ++i) {
        char* c = nullptr;
        POM_name_of_class(supers[i], &c);
        chain.push_back(c);
        SM_free(c);
    }
    SM_free(supers);
    EXPECT_EQ(chain, (std::vector<std::string>{"WorkspaceObject", "POM_application_object", "POMObject"}));

    POMObject* loaded = nullptr;
    // Loading alice's home folder gives an object whose isA follows the same chain.
    ASSERT_EQ(Tag(homeOf("alice")).object(&loaded), status_t::OK);
    EXPECT_TRUE(loaded->isA("Folder"));
    EXPECT_TRUE(loaded->isA("POMObject"));
    EXPECT_FALSE(loaded->isA("Item"));
    Folder* typed = nullptr;
    // A typed load succeeds when the class matches and fails for another class, leaving the
    // pointer null.
    EXPECT_EQ(Tag(homeOf("alice")).object(Folder::pomClassName(), &typed), status_t::OK);
    EXPECT_NE(typed, nullptr);
    OstraItemP* wrong = nullptr;
    EXPECT_NE(Tag(homeOf("alice")).object(OstraItemP::pomClassName(), &wrong), status_t::OK);
    EXPECT_EQ(wrong, nullptr);
}

TEST_F(PlatformStore, InjectedFaultsFailTheNextCallOnceAndStoreTheirCode) {
    tag_t f = savedFolder("f");
    tag_t g = savedFolder("g");
    // This fault is tied to tag g, so a save of f still succeeds.
    FAULT_inject("AOM_save", 4242, g);
    EXPECT_EQ(AOM_save(f), 0) << "only the named tag fails";
    ERROR_store_clear();
    // The injected code is returned and stored once at severity 3. The next save of g succeeds
    // because the injection is used up.
    EXPECT_EQ(AOM_save(g), 4242);
    int n = 0;
    const int* sev = nullptr;
    const int* codes = nullptr;
    ERROR_store_ask(&n, &sev, &codes, nullptr);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(sev[0], 3);
    EXPECT_EQ(codes[0], 4242);
    EXPECT_EQ(AOM_save(g), 0) << "an injection is used up";

    // With no tag named, the fault hits the next call of that name, and afterwards none are
    // pending.
    FAULT_inject("POM_place_markpoint", 77);
    int mp = 0;
    EXPECT_EQ(POM_place_markpoint(&mp), 77);
    EXPECT_EQ(FAULT_pending(), 0);
}

TEST_F(PlatformStore, CallLogKeepsTheOrderOfCalls) {
    tag_t f = savedFolder("f");
    // The log is cleared after savedFolder, so only the four calls below are recorded, in call
    // order.
    CALLS_clear();
    AOM_refresh(f, 1);
    AOM_set_value_string(f, "object_name", "x");
    AOM_save(f);
    AOM_refresh(f, 0);
    EXPECT_EQ(CALLS_log(),
              (std::vector<std::string>{"AOM_refresh", "AOM_set_value_string", "AOM_save", "AOM_refresh"}));
}

TEST_F(PlatformStore, EveryFailingCallStoresItsErrorAtSeverityThree) {
    struct Case {
        const char* what;
        // Each case's call is a captureless lambda, converted to a plain function pointer.
        int (*call)();
        int code;
    };
    const Case cases[] = {
        {"save of the null tag", [] { return AOM_save(0); }, ERR_INVALID_TAG},
        {"unknown property", [] { return AOM_set_value_string(uidToTag("x"), "object_name", "v"); },
         ERR_INVALID_TAG},
        {"folder without name", [] {
             tag_t f;
             return FL_create("", "", &f);
         },
         ERR_BAD_ARGUMENT},
        {"bad refresh mode", [] {
             tag_t u = 0;
             SA_find_user("admin", &u);
             // Refresh modes 0 and 1 are accepted elsewhere; 7 is refused with ERR_BAD_ARGUMENT.
             return AOM_refresh(u, 7);
         },
         ERR_BAD_ARGUMENT},
    };
    for (const Case& c : cases) {
        // Clearing first means exactly one stored entry, at severity 3, must come from the call.
        ERROR_store_clear();
        EXPECT_EQ(c.call(), c.code) << c.what;
        int n = 0;
        const int* sev = nullptr;
        const int* codes = nullptr;
        ERROR_store_ask(&n, &sev, &codes, nullptr);
        ASSERT_EQ(n, 1) << c.what;
        EXPECT_EQ(sev[0], 3) << c.what;
        EXPECT_EQ(codes[0], c.code) << c.what;
    }
}

TEST_F(PlatformStore, StringArraysAreOneBlockAndPreferencesOneBlockPerValue) {
    tag_t widget = item("000100");
    tag_t rev = 0;
    ITEM_ask_latest_rev(widget, &rev);
    int n = 0;
    tag_t* forms = nullptr;
    tag_t mf = 0;
    GRM_find_relation_type("OSTRA_master_form", &mf);
    // The master form is found through the widget item, by its relation type.
    GRM_list_secondary_objects_only(widget, mf, &n, &forms);
    ASSERT_EQ(n, 1);
    tag_t form = forms[0];
    SM_free(forms);
    const char* words[] = {"red", "green", "blue"};
    ASSERT_EQ(AOM_set_value_strings(form, "keywords", 3, words), 0);
    // base is taken after the set, so only the read below can change the count.
    long base = vl::platform::SM_outstanding_blocks();
    char** out = nullptr;
    // The three strings come back in one SM block: the count rises by one, and a single SM_free
    // returns it to base.
    ASSERT_EQ(AOM_ask_value_strings(form, "keywords", &n, &out), 0);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(out[2], "blue");
    EXPECT_EQ(vl::platform::SM_outstanding_blocks(), base + 1);
    SM_free(out);
    EXPECT_EQ(vl::platform::SM_outstanding_blocks(), base);
    // Freeing null changes no count.
    SM_free(nullptr);
    EXPECT_EQ(vl::platform::SM_outstanding_blocks(), base);
}

}  // namespace

namespace {

// Strings up to the slot's 14 payload bytes are held in place, longer ones in
// a block; every form has to survive copies and assignments over the others.
TEST(PlatformSlot, ValuesOfEveryFormRoundTripAndAssignOverEachOther) {
    using store::Slot;
    using store::Value;
    using Strings = std::vector<std::string>;
    // The explicit length of 14 keeps the bytes after the embedded NUL at index 6.
    const std::string nul14("abcdef\0hijklmn", 14);
    // The values are all different. They span strings around kSmallString, an embedded NUL, a list
    // that holds one empty string versus an empty list, each element type, and the null Value.
    const std::vector<Value> values = {
        Strings{""},
        Strings{"A"},
        Strings{std::string(Slot::kSmallString - 1, 'x')},
        Strings{std::string(Slot::kSmallString, 'x')},
        Strings{std::string(Slot::kSmallString, 'y')},
        Strings{std::string(Slot::kSmallString + 1, 'x')},
        Strings{std::string(14, 'x')},
        Strings{std::string(100, 'z')},
        Strings{nul14},
        Strings{nul14.substr(0, 7)},
        Strings{},
        Strings{"A", "B"},
        std::vector<int>{7},
        std::vector<int>{},
        std::vector<char>{'y'},
        std::vector<double>{0.25},
        std::vector<double>{-1e300, 2},
        std::vector<date_s>{date_s{2024, 1, 2, 3, 4, 5}},
        std::vector<tag_t>{9},
        std::vector<tag_t>{3, 4},
        Value{},
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Value& v = values[i];
        const auto* strings = std::get_if<Strings>(&v);
        // text is the first string, or empty for non-string and empty values.
        const std::string text = strings && !strings->empty() ? (*strings)[0] : std::string();
        SCOPED_TRACE(::testing::Message() << "value " << i << " \"" << text << "\"");
        const Slot s(v);
        EXPECT_EQ(s.value(), v);
        EXPECT_TRUE(s == v);
        EXPECT_EQ(s.index(), v.index());
        EXPECT_EQ(s.firstString(), text);
        if (strings && strings->size() == 1) {
            // A single string gets no block exactly when its length is at most kSmallString.
            EXPECT_EQ(s.blockBytes() == 0, text.size() <= Slot::kSmallString);
        }
        Slot copy(s);
        EXPECT_TRUE(copy == s);
        EXPECT_EQ(copy.firstString(), text);
        // A moved-from slot is empty but keeps its type index.
        Slot moved(std::move(copy));
        EXPECT_TRUE(moved == s);
        EXPECT_EQ(moved.value(), v);
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(copy.index(), v.index()) << "a moved-from slot keeps its type";
        // Since all values differ, a slot equals another value only when i == j. Assigning over
        // every other form must leave the source's value.
        for (std::size_t j = 0; j < values.size(); ++j) {
            SCOPED_TRACE(::testing::Message() << "against value " << j);
            const Slot other(values[j]);
            EXPECT_EQ(s == values[j], i == j);
            EXPECT_EQ(s == other, i == j);
            Slot target(values[j]);
            target = s;
            EXPECT_EQ(target.value(), v);
            EXPECT_EQ(target.firstString(), text);
            Slot source(s);
            // target is first given another form, then move-assigned from a copy, and s must be
            // unaffected.
            target = Slot(values[j]);
            target = std::move(source);
            EXPECT_EQ(target.value(), v);
            EXPECT_EQ(s.value(), v);
        }
    }
    const Slot number(Value{std::vector<int>{7}});
    const Slot date(Value{std::vector<date_s>{date_s{2024, 1, 2, 3, 4, 5}}});
    // first<T> points at the first element. The date read shows the fields year 2024 and second 5.
    EXPECT_EQ(*Slot(number).first<int>(), 7);
    EXPECT_EQ(Slot(date).first<date_s>()->second, 5);
    EXPECT_EQ(Slot(date).first<date_s>()->year, 2024);
    // Reads in place, of each form, and none of another type.
    const Slot real(Value{std::vector<double>{0.25}}), one(Value{std::vector<tag_t>{9}}),
        two(Value{std::vector<tag_t>{3, 4}}), letter(Value{std::vector<char>{'y'}});
    ASSERT_EQ(real.elements<double>().size(), 1u);
    EXPECT_EQ(real.elements<double>()[0], 0.25);
    EXPECT_EQ(std::vector<tag_t>(one.tags().begin(), one.tags().end()), std::vector<tag_t>{9});
    EXPECT_EQ(std::vector<tag_t>(two.tags().begin(), two.tags().end()), (std::vector<tag_t>{3, 4}));
    EXPECT_EQ(*letter.first<char>(), 'y');
    // A read of another type gives an empty span or a null pointer.
    EXPECT_TRUE(real.tags().empty());
    EXPECT_FALSE(one.first<int>());
    EXPECT_FALSE(number.first<tag_t>());
    EXPECT_TRUE(Slot(Value{std::vector<tag_t>{}}).tags().empty());
}

// A slot made from one element or as a null value, with no Value in between,
// is the slot Slot(Value) makes of the same value: same form, same blocks,
// same reads, and the element count of each form.
TEST(PlatformSlot, SlotsMadeWithoutAValueAreThoseMadeFromOne) {
    using store::kValueIndex;
    using store::Slot;
    using store::Value;
    // The explicit length keeps all nine bytes across the NUL at index 3.
    const std::string nul9("abc\0efghi", 9);
    struct Case {
        Value value;
        Slot made;
    };
    std::vector<Case> cases;
    // Each text becomes a Slot::text and is paired with the Value that holds that one string.
    for (const std::string& text : {std::string(), std::string("A"), std::string(Slot::kSmallString, 'x'),
                                    std::string(Slot::kSmallString + 1, 'x'), std::string(100, 'z'), nul9})
        cases.push_back({std::vector<std::string>{text}, Slot::text(text)});
    cases.push_back({std::vector<int>{-7}, Slot::one<int>(-7)});
    cases.push_back({std::vector<char>{'y'}, Slot::one<char>('y')});
    cases.push_back({std::vector<double>{0.25}, Slot::one<double>(0.25)});
    cases.push_back({std::vector<date_s>{date_s{2024, 1, 2, 3, 4, 5}}, Slot::one<date_s>(date_s{2024, 1, 2, 3, 4, 5})});
    cases.push_back({std::vector<tag_t>{0}, Slot::one<tag_t>(0)});
    cases.push_back({std::vector<tag_t>{0xfffffff0u}, Slot::one<tag_t>(0xfffffff0u)});
    // Slot::null takes a type index, so an empty list keeps its type, and index 0 gives the null
    // Value.
    cases.push_back({std::vector<std::string>{}, Slot::null(kValueIndex<std::string>)});
    cases.push_back({std::vector<tag_t>{}, Slot::null(kValueIndex<tag_t>)});
    cases.push_back({std::vector<date_s>{}, Slot::null(kValueIndex<date_s>)});
    cases.push_back({Value{}, Slot::null(0)});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "case " << i);
        const Value& v = cases[i].value;
        const Slot& made = cases[i].made;
        const Slot model(v);
        EXPECT_TRUE(made == model);
        EXPECT_TRUE(made == v);
        EXPECT_EQ(made.value(), v);
        EXPECT_EQ(made.index(), model.index());
        EXPECT_EQ(made.empty(), model.empty());
        EXPECT_EQ(made.blockBytes(), model.blockBytes());
        EXPECT_EQ(made.firstString(), model.firstString());
        // The count of each form is the vector's size, and 0 for the null Value.
        EXPECT_EQ(made.count(), std::visit(
                                    [](const auto& vec) -> std::size_t {
                                        if constexpr (std::is_same_v<std::decay_t<decltype(vec)>, std::monostate>)
                                            return 0;
                                        else
                                            return vec.size();
                                    },
                                    v));
        for (std::size_t j = 0; j < cases.size(); ++j) EXPECT_EQ(made == cases[j].value, i == j) << "against " << j;
    }
    EXPECT_EQ(Slot(Value{std::vector<tag_t>{3, 4, 5}}).count(), 3u);
    EXPECT_EQ(Slot(Value{std::vector<std::string>{"a", "b"}}).count(), 2u);
}

// A list edited in place down to one entry or none is held as that value
// would be: empty when emptied, equal to the same single value, and the
// copy it shared its block with keeps the list.
TEST(PlatformSlot, AnEditInPlaceLeavesTheFormOfWhatIsLeft) {
    using store::Slot;
    using store::Value;
    using Tags = std::vector<tag_t>;
    Slot list(Value{Tags{3, 4}});
    // shared is a copy taken before the edits. It must keep {3, 4} whatever editTags does to list.
    const Slot shared(list);
    auto dropLast = [](Tags& v) { v.pop_back(); };
    list.editTags(dropLast);
    // Popping down to one entry leaves the form a one-element slot has.
    EXPECT_TRUE(list == Slot(Value{Tags{3}}));
    ASSERT_NE(list.first<tag_t>(), nullptr);
    EXPECT_EQ(*list.first<tag_t>(), 3u);
    list.editTags(dropLast);
    // Emptied, the slot is still a list of tags, equal to the empty tag list.
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list == Slot(Value{Tags{}}));
    EXPECT_EQ(list.index(), Slot(Value{Tags{}}).index()) << "it stays a list of tags";
    EXPECT_EQ(shared.value(), (Value{Tags{3, 4}}));
    list.editTags([](Tags& v) { v = {5, 6}; });
    EXPECT_EQ(list.value(), (Value{Tags{5, 6}}));
}

// Taking entries out of a list against a plain vector, a few at a time on one
// list: repeats, near the head or the tail, one entry or every entry of a
// tag, the list alone or sharing its block with kept copies (a saved value,
// the journal: whole, or a kept view that appends and head removals must not
// disturb), edited whole or by single inserts in between, down to one entry
// or none.
TEST(PlatformSlot, ErasedTagsLeaveWhatAVectorWouldAndSayWhereTheyStood) {
    using store::Slot;
    using store::Value;
    using Tags = std::vector<tag_t>;
    // A fixed seed makes every round repeat exactly.
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        // Lists hold 1 to 40 tags drawn from only 6 values, so repeated entries are common.
        Tags model(rng() % 40 + 1);
        for (tag_t& t : model) t = rng() % 6 + 1;
        Slot list(Value{model});
        // Slots that have not been assigned hold the null Value, at index 0, and are skipped or
        // compared as such below.
        Slot kept, view, older;
        Tags keptModel, viewModel, olderModel;
        for (int step = 0; step < 30 && !model.empty(); ++step) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ", step " << step);
            // Cases 0, 1, 6, 7 and 8 each take one draw in nine. Draws 2 to 5 fall to default, so
            // four steps in nine are erases.
            switch (rng() % 9) {
            case 0:  // a copy keeps the list as it is now
                kept = list;
                keptModel = model;
                break;
            case 6:  // a view keeps it, the one before it kept too or let go
                if (rng() % 2) {
                    // Half the time the previous view is kept as older rather than let go.
                    older = std::move(view);
                    olderModel = viewModel;
                }
                view = list.keep();
                viewModel = model;
                EXPECT_TRUE(view == list);
                break;
            case 7: {  // an insert, most often at the end
                const tag_t t = rng() % 6 + 1;
                // Half the inserts append; the rest land at any position including the end.
                const std::size_t at = rng() % 2 ? model.size() : rng() % (model.size() + 1);
                list.insertTag(at, t);
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), t);
                break;
            }
            case 8: {  // the head goes, as a folder emptied in order
                const tag_t t = model[0];
                // An erase at position 0 with once set removes only the head and returns 1.
                EXPECT_EQ(list.eraseTags(0, t, true), 1u);
                model.erase(model.begin());
                break;
            }
            case 1: {  // an edit of the whole list
                const tag_t t = rng() % 6 + 1;
                const auto at = static_cast<std::ptrdiff_t>(rng() % (model.size() + 1));
                list.editTags([&](Tags& v) { v.insert(v.begin() + at, t); });
                model.insert(model.begin() + at, t);
                break;
            }
            default: {
                // Half the time the position is among the first three, so head removals are
                // common. For a list of 10, that is 0 to 2.
                const std::size_t at = rng() % std::min<std::size_t>(model.size(), rng() % 2 ? 3 : model.size());
                const tag_t t = model[at];
                // With once set, only the entry at `at` goes. Otherwise every later entry equal to
                // t goes too, while equal entries before `at` stay. For example, {2, 5, 2, 3, 2}
                // at 0 gives positions {0, 2, 4} and leaves {5, 3}.
                const bool once = rng() % 2;
                std::vector<int> expectedAt, positions;
                Tags left(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(at));
                for (std::size_t k = at; k < model.size(); ++k) {
                    if (k == at || (!once && model[k] == t))
                        expectedAt.push_back(static_cast<int>(k));
                    else
                        left.push_back(model[k]);
                }
                EXPECT_EQ(list.eraseTags(at, t, once, &positions), expectedAt.size());
                EXPECT_EQ(positions, expectedAt);
                model = left;
            }
            }
            // Equality with a freshly built slot checks the form as well as the value.
            EXPECT_TRUE(list == Slot(Value{model}));  // the form too: one entry or none is no block
            EXPECT_TRUE(list == Value{model});
            EXPECT_EQ(list.value(), Value{model});
            EXPECT_EQ(list.count(), model.size());
            EXPECT_TRUE(std::ranges::equal(list.tags(), model));
            if (!model.empty()) {
                EXPECT_EQ(*list.first<tag_t>(), model[0]);
            }
            // An unassigned copy reads as the null Value; an assigned one keeps the list as it was
            // copied.
            EXPECT_EQ(kept.value(), keptModel.empty() && kept.index() == 0 ? Value{} : Value{keptModel});
            // A set view or older must still read as the list it kept, whatever the later edits
            // did.
            for (const auto& [held, heldModel] : {std::pair<const Slot&, const Tags&>(view, viewModel),
                                                  std::pair<const Slot&, const Tags&>(older, olderModel)}) {
                if (held.index() == 0) continue;
                EXPECT_TRUE(held == Value{heldModel});
                EXPECT_TRUE(held == Slot(Value{heldModel}));
                EXPECT_EQ(held.count(), heldModel.size());
                EXPECT_TRUE(std::ranges::equal(held.tags(), heldModel));
                // What the save of a kept value compares: the common ends of
                // the two lists, whatever block they are read from.
                const store::SharedEnds e = store::sharedEnds(held.tags(), list.tags());
                const std::size_t n = std::min(heldModel.size(), model.size());
                std::size_t head = 0, tail = 0;
                while (head < n && heldModel[head] == model[head]) ++head;
                // Bounding tail by n − head keeps the suffix from overlapping the prefix. For {1,
                // 1} against {1}, head is 1 and tail is 0.
                while (tail < n - head && heldModel[heldModel.size() - 1 - tail] == model[model.size() - 1 - tail])
                    ++tail;
                EXPECT_EQ(e.head, head);
                EXPECT_EQ(e.tail, tail);
            }
            // The first failure ends the test, so one fault does not repeat hundreds of times.
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// Runs of removals and inserts on one list of distinct tags with nothing
// reading the list whole in between (as a folder emptied by one request):
// the entry found, its position, the count and then the list read whole are
// a plain vector's, and the copies and views kept between runs keep the list
// they were given. Removals walk up or down the list, or jump.
TEST(PlatformSlot, RunsOfEditsBetweenReadsLeaveWhatAVectorWould) {
    using store::Slot;
    using store::Value;
    using Tags = std::vector<tag_t>;
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        // The tags are distinct, numbered from 1, and next is always above any tag held.
        Tags model(rng() % 60 + 2);
        tag_t next = 1;
        for (tag_t& t : model) t = next++;
        Slot list(Value{model});
        std::vector<std::pair<Slot, Tags>> kept;
        // last records the previous removal's position, so removals can walk from it.
        std::size_t last = rng() % model.size();  // where the last removal was
        for (int run = 0; run < 12 && !model.empty(); ++run) {
            SCOPED_TRACE(::testing::Message() << "run " << run);
            for (int step = static_cast<int>(rng() % 12); step > 0 && !model.empty(); --step) {
                // An insert always adds a new tag, placed at the end, at last, or anywhere.
                if (rng() % 4 == 0) {  // an insert: at the end, where the last removal was, or anywhere
                    const std::size_t choice = rng() % 3;
                    const std::size_t at = choice == 0   ? model.size()
                                           : choice == 1 ? std::min(last, model.size())
                                                         : rng() % (model.size() + 1);
                    list.insertTag(at, next);
                    model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), next++);
                    continue;
                }
                const std::size_t walk = rng() % 4;
                // Removals take the position after last, the one before it (when last is above 0),
                // or a random one, clamped to the final index.
                std::size_t at = walk == 0 ? last + 1 : walk == 1 && last > 0 ? last - 1 : rng() % model.size();
                at = std::min(at, model.size() - 1);
                // next + 1 is never held, so find must return SIZE_MAX for it.
                const tag_t t = rng() % 8 == 0 ? next + 1 : model[at];  // now and then one it does not hold
                // Because the tags are distinct, the index found for a held tag is exactly the
                // position chosen.
                const std::size_t found = list.find(t, true);
                if (t > next) {
                    EXPECT_EQ(found, SIZE_MAX);
                    continue;
                }
                ASSERT_EQ(found, at);
                std::vector<int> positions;
                EXPECT_EQ(list.eraseTags(found, t, true, &positions), 1u);
                EXPECT_EQ(positions, std::vector<int>{static_cast<int>(at)});
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
                EXPECT_EQ(list.count(), model.size());
                // Since each tag is held once, the removed tag must no longer be held, while a
                // random remaining tag still is.
                EXPECT_FALSE(list.holds(t)) << "what the hole keeps is gone";
                if (!model.empty()) {
                    EXPECT_TRUE(list.holds(model[rng() % model.size()]));
                }
                last = at;
            }
            // Between runs the list is read whole, kept as a view, copied, or left alone.
            switch (rng() % 4) {  // between runs: the list read whole, kept, copied, or left
            case 0:
                EXPECT_TRUE(std::ranges::equal(list.tags(), model));
                break;
            case 1:
                kept.emplace_back(list.keep(), model);
                break;
            case 2:
                kept.emplace_back(list, model);
                break;
            default:
                break;
            }
            // Only the two most recent kept slots are checked, each against its own model.
            if (kept.size() > 2) kept.erase(kept.begin());
        }
        if (!model.empty()) {
            EXPECT_EQ(*list.first<tag_t>(), model[0]);  // the first read after the last run
        }
        EXPECT_EQ(list.value(), Value{model});
        EXPECT_TRUE(list == Slot(Value{model}));  // the form too: one entry or none is no block
        for (const auto& [held, heldModel] : kept) EXPECT_EQ(held.value(), Value{heldModel});
        if (::testing::Test::HasFailure()) return;
    }
}

// The common ends of two lists, against a plain walk, for lists that are one
// block (a saved value kept from the current one) and lists that differ.
TEST(PlatformSlot, SharedEndsOfListsAreThoseOfAPlainWalk) {
    using Tags = std::vector<tag_t>;
    std::mt19937 rng(11);
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        // Values are drawn from only 1 to 3, so long common ends are likely.
        Tags a(rng() % 300);
        for (tag_t& t : a) t = rng() % 3 + 1;
        Tags b = a;
        // b gets up to two edits: an erase, or a change of an entry to a value between 4 and 6,
        // which a never holds.
        for (int edits = static_cast<int>(rng() % 3); edits > 0 && !b.empty(); --edits) {
            const auto at = b.begin() + static_cast<std::ptrdiff_t>(rng() % b.size());
            if (rng() % 2)
                b.erase(at);
            else
                *at += 3;  // same length, another entry
        }
        const std::span<const tag_t> sa(a);
        // Half the time both spans are the same vector, which is the one-block case.
        const std::span<const tag_t> sb = rng() % 2 ? std::span<const tag_t>(a) : std::span<const tag_t>(b);
        const std::size_t n = std::min(sa.size(), sb.size());
        std::size_t head = 0, tail = 0;
        while (head < n && sa[head] == sb[head]) ++head;
        while (tail < n - head && sa[sa.size() - 1 - tail] == sb[sb.size() - 1 - tail]) ++tail;
        const store::SharedEnds e = store::sharedEnds(sa, sb);
        EXPECT_EQ(e.head, head);
        EXPECT_EQ(e.tail, tail);
    }
}

TEST(PlatformErrorCodes, EveryCodeHasOneText) {
    std::set<int> seen;
    // Each code must appear once and have nonempty text. For codes at or above ERR_PLATFORM_BASE,
    // only the upper bound is checked.
    for (const auto& e : vl::platform::kErrorTexts) {
        EXPECT_TRUE(seen.insert(e.code).second) << "code " << e.code << " is listed twice";
        EXPECT_NE(std::string(e.text), "") << e.code;
        if (e.code >= vl::platform::ERR_PLATFORM_BASE) {
            EXPECT_LE(e.code, vl::platform::ERR_PLATFORM_LAST) << "the platform's own range";
        }
    }
}

}  // namespace

// The uid index of the object table, with removals in every position of
// its probe runs, against the plain truth.
TEST(ObjectTable, FindsEveryLiveUidThroughGrowthAndRemoval) {
    store::ObjectTable table;
    std::map<std::string, tag_t> live;
    std::vector<std::string> gone;
    std::mt19937 random(7);
    tag_t next = 1;
    // Two rounds in three insert and the rest erase, so the table keeps growing through removals.
    for (int round = 0; round < 4000; ++round) {
        if (live.empty() || random() % 3) {
            store::Object o;
            o.tag = next++;
            o.uid = 'u' + std::to_string(random());
            // A uid that is already live is skipped, so each live uid names one tag.
            if (live.count(o.uid)) continue;
            live[o.uid] = o.tag;
            table.insert(std::move(o));
        } else {
            // A random live entry is erased by its tag, and its uid is recorded as gone.
            auto it = std::next(live.begin(), static_cast<long>(random() % live.size()));
            table.erase(it->second);
            gone.push_back(it->first);
            live.erase(it);
        }
    }
    // The first live object is renamed. Its old uid joins the gone list, and "renamed" must now
    // find it.
    store::Object& renamed = *table.find(live.begin()->second);
    gone.push_back(live.begin()->first);
    live.erase(live.begin());
    table.renameUid(renamed, "renamed");
    live["renamed"] = renamed.tag;
    ASSERT_EQ(table.size(), live.size());
    for (const auto& [uid, tag] : live) {
        const store::Object* o = table.findUid(uid);
        ASSERT_TRUE(o) << uid;
        EXPECT_EQ(o->tag, tag);
    }
    // A gone uid may be found only if a later insert made it live again.
    for (const std::string& uid : gone) EXPECT_EQ(table.findUid(uid) != nullptr, live.count(uid) > 0) << uid;
    EXPECT_FALSE(table.findUid("u0"));
    EXPECT_FALSE(table.findUid(""));
    // The copy finds the same tag under "renamed", but at a different object.
    store::ObjectTable copy(table);
    EXPECT_EQ(copy.findUid("renamed")->tag, renamed.tag);
    EXPECT_NE(copy.findUid("renamed"), &renamed) << "a copy holds its own objects";
}

// Referencer counts held in place and in a block, through growth, holes,
// compaction and copies, against a map.
TEST(TagCounts, KeepTheOrderedCountsOfAMap) {
    store::TagCounts counts;
    std::map<tag_t, int> truth;
    std::mt19937 random(11);
    auto listed = [](const store::TagCounts& c) {
        std::vector<tag_t> out;
        c.forEach([&](tag_t t) { out.push_back(t); });
        return out;
    };
    for (int round = 0; round < 6000; ++round) {
        // Few tags early (in place, one entry), many later (a block).
        const tag_t t = 1 + static_cast<tag_t>(random() % (round < 2000 ? 2 : 60));
        const int n = 1 + static_cast<int>(random() % 2);
        if (random() % 2) {
            counts.add(t, n);
            truth[t] += n;
        } else {
            counts.drop(t, n);
            // A drop that reaches zero or below removes the tag. Dropping an absent tag leaves it
            // absent.
            if (auto it = truth.find(t); it != truth.end() && (it->second -= n) <= 0) truth.erase(it);
        }
        std::vector<tag_t> expected;
        for (const auto& [tag, count] : truth) expected.push_back(tag);
        // forEach lists tags in ascending order, the order of the map's keys.
        ASSERT_EQ(listed(counts), expected) << "round " << round;
        ASSERT_EQ(counts.size(), truth.size());
        if (round % 500 == 0) {
            // Every 500 rounds the counts are copied and moved. The moved-from object is empty,
            // and assigning back restores the list.
            store::TagCounts copy(counts), moved(std::move(copy));
            EXPECT_EQ(listed(moved), expected);
            EXPECT_TRUE(copy.empty());
            copy = moved;
            EXPECT_EQ(listed(copy), expected);
        }
    }
    // Dropping each tag's full count empties the counts.
    for (auto [tag, count] : std::map<tag_t, int>(truth)) counts.drop(tag, count);
    EXPECT_TRUE(counts.empty());
    EXPECT_TRUE(listed(counts).empty());

    // Counts too large to be held in place, reached at once and one by one.
    store::TagCounts many;
    // 70000 is above 0xffff. Tag 6 reaches 0x10000 one add at a time: 65535 adds in the loop plus
    // one more.
    many.add(9, 70000);
    many.add(4, 1);
    for (int i = 0; i < 0xffff; ++i) many.add(6, 1);
    many.add(6, 1);
    EXPECT_EQ(listed(many), (std::vector<tag_t>{4, 6, 9}));
    many.drop(4, 1);
    // After these drops, tag 9 and tag 6 each have a count of 1, so both are still listed. Tag 4
    // is gone.
    many.drop(9, 69999);
    many.drop(6, 0xffff);
    EXPECT_EQ(listed(many), (std::vector<tag_t>{6, 9}));
    many.drop(6, 1);
    many.drop(9, 1);
    EXPECT_TRUE(many.empty());
}

// The pool against a plain map of live blocks: blocks never overlap and keep
// what was written into them through any order of allocations and releases,
// and after a release of everything a class fills its slabs again from the
// lowest place up, one slab after another in address order, in memory it
// had before.
TEST(SizePool, BlocksMatchAPlainModelAndRefillLowestFirst) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        SizePool pool;
        struct Live {
            std::size_t size;
            unsigned char fill;
        };
        std::map<char*, Live> live;
        // An address is rounded down to a multiple of kSlab, which is the start of its slab when
        // slabs are kSlab-aligned.
        const auto slabOf = [](const void* p) {
            return reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(SizePool::kSlab - 1);
        };
        const auto intact = [](char* p, const Live& l) {
            return std::all_of(p, p + l.size, [&](char c) { return static_cast<unsigned char>(c) == l.fill; });
        };
        const auto allocate = [&](std::size_t size) {
            char* p = static_cast<char*>(pool.allocate(size));
            // Every block must be 16-byte aligned.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
            // The block at or after p and the one before it are checked for overlap.
            const auto after = live.lower_bound(p);
            EXPECT_TRUE(after == live.end() || p + size <= after->first) << "overlaps the next block";
            if (after != live.begin()) {
                const auto before = std::prev(after);
                EXPECT_LE(before->first + before->second.size, p) << "overlaps the block before";
            }
            // Each block is filled with a random byte, so a write by another block shows up as a
            // change when it is released.
            const Live l{size, static_cast<unsigned char>(rng())};
            std::fill(p, p + size, static_cast<char>(l.fill));
            live[p] = l;
            return p;
        };
        const auto release = [&](std::map<char*, Live>::iterator it) {
            EXPECT_TRUE(intact(it->first, it->second)) << "a block was written by another";
            pool.release(it->first, it->second.size);
            live.erase(it);
        };
        for (int step = 0; step < 20000; ++step) {
            if (live.empty() || rng() % 5 < 3) {
                // One allocation in eight is up to 700 bytes; the rest are up to 96 bytes. Three
                // steps in five allocate.
                const std::size_t size = rng() % 8 == 0 ? 1 + rng() % 700 : 1 + rng() % 96;
                allocate(size);
            } else {
                release(std::next(live.begin(), static_cast<long>(rng() % live.size())));
            }
            if (::testing::Test::HasFailure()) return;
        }
        for (const auto& [p, l] : live) ASSERT_TRUE(intact(p, l));
        while (!live.empty()) release(live.begin());

        // One class: six slabs' worth, half of it released in any order and
        // taken again, then all of it.
        const std::size_t count = 6 * SizePool::kSlab / 48;
        std::vector<char*> blocks;
        for (std::size_t i = 0; i < count; ++i) blocks.push_back(allocate(48));
        std::set<std::uintptr_t> old;
        for (char* p : blocks) old.insert(slabOf(p));
        std::shuffle(blocks.begin(), blocks.end(), rng);
        // Half the blocks, chosen at random, are released. Taking them again must use only slabs
        // already in old.
        for (std::size_t i = 0; i < count / 2; ++i) release(live.find(blocks[i]));
        for (std::size_t i = 0; i < count / 2; ++i)
            ASSERT_TRUE(old.count(slabOf(allocate(48)))) << "a new slab made while old ones had room";
        std::vector<char*> all;
        for (const auto& [p, l] : live) all.push_back(p);
        std::shuffle(all.begin(), all.end(), rng);
        for (char* p : all) release(live.find(p));
        std::vector<std::uintptr_t> slabs;  // in the order taken
        char* last = nullptr;
        // On refill, blocks within a slab go up in address. Each slab is entered once, in the
        // order recorded in slabs.
        for (std::size_t i = 0; i < count; ++i) {
            char* p = allocate(48);
            ASSERT_TRUE(old.count(slabOf(p))) << "a new slab made while old ones had room";
            if (last && slabOf(p) == slabOf(last)) {
                ASSERT_LT(last, p) << "not the lowest free place, block " << i;
            } else {
                ASSERT_TRUE(std::find(slabs.begin(), slabs.end(), slabOf(p)) == slabs.end())
                    << "a slab taken from twice";
                slabs.push_back(slabOf(p));
            }
            last = p;
        }
        // After the one in use when all was released, slabs go up in memory.
        ASSERT_TRUE(std::is_sorted(slabs.begin() + 1, slabs.end()));
    }
}

// Entries under few hashes make long probe runs that wrap past the end of
// the table; removals anywhere in them must leave every other entry found.
TEST(TagHash, FindsEveryEntryThroughCollisionsAndRemovals) {
    store::TagHash index;
    std::map<tag_t, std::uint32_t> live;
    std::mt19937 random(5);
    // Only five hashes are used, including the two highest 32-bit values, so probe runs collide
    // and wrap past the table's end.
    const std::uint32_t hashes[] = {0, 1, 7, 0xfffffffe, 0xffffffff};
    tag_t next = 1;
    for (int round = 0; round < 3000; ++round) {
        if (live.empty() || random() % 5 < 3) {
            const std::uint32_t h = hashes[random() % 5];
            index.insert(h, next);
            live[next++] = h;
        } else {
            auto it = std::next(live.begin(), static_cast<long>(random() % live.size()));
            // An entry is erased by its hash and tag together.
            index.erase(it->second, it->first);
            live.erase(it);
        }
        // Lookups are checked every 100 rounds and on each of the last 100 rounds.
        if (round % 100 != 0 && round < 2900) continue;
        for (const auto& [tag, hash] : live)
            ASSERT_EQ(index.find(hash, [t = tag](tag_t found) { return found == t; }), tag) << "round " << round;
    }
    EXPECT_EQ(index.size(), live.size());
    // A predicate that accepts nothing gives 0. Erasing an entry that does not exist leaves the
    // size unchanged.
    EXPECT_EQ(index.find(1, [](tag_t) { return false; }), 0u);
    index.erase(7, next + 1);  // no such entry: nothing changes
    EXPECT_EQ(index.size(), live.size());
}

// The deleted objects' uids against two plain maps: each tag gives back its
// own uid, and a uid deleted under several tags is found by the latest while
// that one is still gone.
TEST(PlatformGoneUids, EachWayMatchesPlainMaps) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        store::GoneUids gone;
        std::map<tag_t, std::string> uidOf;   // tag -> its uid
        std::map<std::string, tag_t> latest;  // uid -> the tag it went with last
        // forget drops the tag's old uid, and drops the uid's latest tag only if this tag was that
        // latest.
        const auto forget = [&](tag_t t) {
            const auto it = uidOf.find(t);
            if (it == uidOf.end()) return;
            if (latest[it->second] == t) latest.erase(it->second);
            uidOf.erase(it);
        };
        for (int step = 0; step < 400; ++step) {
            const tag_t t = 1 + rng() % 40;
            if (rng() % 3) {
                // 25 uids spread over 40 tags, so one uid is often gone under several tags.
                const std::string uid = 'u' + std::to_string(rng() % 25);  // uids come back now and then
                // add replaces any uid the tag had before.
                gone.add(t, uid);
                forget(t);
                uidOf[t] = uid;
                latest[uid] = t;
            } else {
                gone.erase(t);
                forget(t);
            }
            ASSERT_EQ(gone.size(), uidOf.size()) << "step " << step;
            for (tag_t k = 1; k <= 40; ++k) {
                const store::Uid* held = gone.uidOf(k);
                const auto it = uidOf.find(k);
                ASSERT_EQ(held != nullptr, it != uidOf.end()) << "tag " << k << ", step " << step;
                if (held) {
                    ASSERT_EQ(held->view(), it->second) << "tag " << k << ", step " << step;
                }
            }
            for (int u = 0; u < 25; ++u) {
                const std::string uid = 'u' + std::to_string(u);
                const auto it = latest.find(uid);
                // tagOf gives the latest tag only while it is still gone, with no fallback. After
                // add(3, "u1"), add(5, "u1") and erase(5), the model expects 0 for "u1" even
                // though 3 still holds it.
                ASSERT_EQ(gone.tagOf(uid), it == latest.end() ? 0u : it->second) << uid << ", step " << step;
            }
        }
        std::map<tag_t, std::string> listed;
        // forEach must list exactly the tag and uid pairs still held.
        gone.forEach([&](tag_t t, std::string_view uid) { listed.emplace(t, std::string(uid)); });
        EXPECT_EQ(listed, uidOf);
        store::GoneUids copy = gone;
        EXPECT_TRUE(copy == gone);
    }
}
