// Appending one entry to a reference list in place against a plain model
// and against the write of the whole list: two folders take the same random
// steps, one appended to in place, the other written whole; both answer the
// same codes and hold what the model says, now, after a refresh and after a
// roll-back, with their referencers right.
#include "aom/aom.hxx"
#include "aom/folder.hxx"
#include "foundation/error_codes.hxx"
#include "pom/objects.hxx"
#include "pom/pom.hxx"
#include "pom/referencers.hxx"
#include "pom/values.hxx"
#include "platform_test_support.hxx"

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace vl::platform;

namespace {

// Fixture for the append tests: it builds folders that start empty and saved, and reads a folder's
// contents straight from the store, bypassing the calls under test.
struct AppendModel : vl::test::SiteTest {
    // Creates, saves and refreshes a folder, so its saved contents list starts empty; this matches
    // the model's empty `saved` list, which a later refresh returns to. Failures are reported with
    // EXPECT, so the caller still gets back whatever tag was made.
    tag_t savedFolder(const std::string& n) {
        tag_t f = 0;
        EXPECT_EQ(FL_create(n.c_str(), "", &f), 0);
        EXPECT_EQ(AOM_save(f), 0);
        EXPECT_EQ(AOM_refresh(f, 0), 0);
        return f;
    }
    // Dereferences the store lookup without a null check, so the folder must still exist in the
    // store.
    static std::vector<tag_t> contents(tag_t folder) { return store::getTags(*store::find(folder), "contents"); }
    // The whole-list write the in-place append stands for.
    static int appendWhole(tag_t folder, tag_t t) {
        // Reads the current list, appends to the copy and writes it all back in one call; this is
        // the path that AOM_append_value_tag must behave like.
        std::vector<tag_t> all = contents(folder);
        all.push_back(t);
        return AOM_set_value_tags(folder, "contents", static_cast<int>(all.size()), all.data());
    }
};

// `now` is what the folder holds, saved or not, and `saved` is what a refresh brings back. Both
// start empty because savedFolder saves an empty folder.
struct Lists {
    std::vector<tag_t> now, saved;
};

// Each step applies one random operation to both folders and to the model. It then checks the
// return codes, both lists and the referencer counts of every pool entry.
TEST_F(AppendModel, InPlaceAppendsMatchTheModelAndTheWholeWrite) {
    // kOps is the number of operations and serves as the modulus when one is drawn, so no step
    // ever picks the case kOps itself.
    enum Op { Append, AppendSelf, Remove, Save, Refresh, Place, Roll, Forget, kOps };
    // Forty reproducible runs; the seed goes into the trace so a failing sequence can be replayed.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Each seed starts over on the default site, so objects and markpoints from the previous
        // seed do not carry over.
        vl::test::useDefaultSite();
        std::mt19937 random(seed);
        const tag_t inPlace = savedFolder("in place"), whole = savedFolder("whole");
        std::vector<tag_t> pool;
        // Five saved folders act as entries. One of them is drawn on every step, even for
        // operations that ignore it, so the random stream advances the same way whatever operation
        // is picked.
        for (int i = 0; i < 5; ++i) pool.push_back(savedFolder("entry " + std::to_string(i)));
        // Even seeds leave a dangling reference in an unrelated folder. Position 999 is past the
        // end, so `gone` is appended to `holder`. After the destroy, the store reports a dangling
        // reference, and the append must still give the same result as the whole write.
        if (seed % 2 == 0) {
            // A reference to a gone object elsewhere: appends take the path
            // that checks the whole list.
            const tag_t holder = savedFolder("holder"), gone = savedFolder("gone");
            ASSERT_EQ(FL_insert(holder, gone, 999), 0);
            store::destroy(*store::find(gone));
            ASSERT_FALSE(store::noDanglingReferences());
        }
        Lists model;
        // A snapshot of the whole model, both `now` and `saved`, taken when the markpoint is
        // placed. Only one markpoint is open at a time.
        std::optional<Lists> marked;
        int markpoint = 0;
        for (int step = 0; step < 150; ++step) {
            const Op op = static_cast<Op>(random() % kOps);
            const tag_t entry = pool[random() % pool.size()];
            SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
            // Operations that make no call, such as Place, Roll and Forget, leave both codes and
            // `expected` at 0, so the common checks below still pass for them.
            int expected = 0;
            int codes[2] = {0, 0};
            switch (op) {
                // The same entry may be appended again and again, so both the lists and the model
                // can hold duplicates.
                case Append:
                    codes[0] = AOM_append_value_tag(inPlace, "contents", entry);
                    codes[1] = appendWhole(whole, entry);
                    model.now.push_back(entry);
                    break;
                // Each folder is put into itself. Both paths must refuse with a cycle error and
                // leave the list unchanged, so the model is not touched.
                case AppendSelf:
                    codes[0] = AOM_append_value_tag(inPlace, "contents", inPlace);
                    codes[1] = appendWhole(whole, whole);
                    expected = ERR_FOLDER_CYCLE;
                    break;
                // FL_remove drops every copy of the entry, and erase-remove does the same in the
                // model. For example, {x,x,y} minus x gives {y} with code 0. An entry not in the
                // list gives ERR_NOT_FOUND.
                case Remove: {
                    codes[0] = FL_remove(inPlace, entry);
                    codes[1] = FL_remove(whole, entry);
                    const auto gone = std::remove(model.now.begin(), model.now.end(), entry);
                    expected = gone == model.now.end() ? ERR_NOT_FOUND : 0;
                    model.now.erase(gone, model.now.end());
                    break;
                }
                case Save:
                    codes[0] = AOM_save(inPlace);
                    codes[1] = AOM_save(whole);
                    model.saved = model.now;
                    break;
                // A refresh discards unsaved changes, so the model falls back to the last saved
                // list.
                case Refresh:
                    codes[0] = AOM_refresh(inPlace, 0);
                    codes[1] = AOM_refresh(whole, 0);
                    model.now = model.saved;
                    break;
                case Place:
                    // `continue` skips the rest of this step, including the checks below, when a
                    // markpoint is already open. The step counter still advances.
                    if (marked) continue;
                    ASSERT_EQ(POM_place_markpoint(&markpoint), 0);
                    marked = model;
                    break;
                // The markpoint stays open after a roll, so a later Roll returns to the same
                // snapshot again.
                case Roll:
                    if (!marked) continue;
                    ASSERT_EQ(POM_roll_to_markpoint(markpoint, nullptr), 0);
                    model = *marked;
                    break;
                // Forgetting a markpoint keeps the current state, so only the snapshot is dropped.
                case Forget:
                    if (!marked) continue;
                    ASSERT_EQ(POM_forget_markpoint(markpoint), 0);
                    marked.reset();
                    break;
                case kOps:
                    break;
            }
            EXPECT_EQ(codes[0], expected);
            EXPECT_EQ(codes[1], expected);
            // ASSERT ends this seed at the first divergence, so later steps do not pile up
            // follow-on failures.
            ASSERT_EQ(contents(inPlace), model.now);
            ASSERT_EQ(contents(whole), model.now);
            // A folder that holds an entry twice must still appear only once among that entry's
            // referencers. Referencers are counted per object, not per list slot.
            for (const tag_t t : pool) {
                const bool held = std::find(model.now.begin(), model.now.end(), t) != model.now.end();
                const auto referencers = store::referencersOf(t);
                EXPECT_EQ(std::count(referencers.begin(), referencers.end(), inPlace), held ? 1 : 0);
                EXPECT_EQ(std::count(referencers.begin(), referencers.end(), whole), held ? 1 : 0);
            }
        }
        // Closes any markpoint still open, so the next seed's useDefaultSite starts without one.
        if (marked) {
            ASSERT_EQ(POM_forget_markpoint(markpoint), 0);
        }
        // A final refresh must bring both folders back to the model's last save, whatever unsaved
        // steps came after it.
        ASSERT_EQ(AOM_refresh(inPlace, 0), 0);
        ASSERT_EQ(AOM_refresh(whole, 0), 0);
        EXPECT_EQ(contents(inPlace), model.saved);
        EXPECT_EQ(contents(whole), model.saved);
    }
}

// The same refusals as the write of the whole list, and nothing changed by
// a refused append.
TEST_F(AppendModel, RefusedAppendsChangeNothing) {
    // The folder holds exactly {entry} for the whole loop. Every refused call must leave it that
    // way.
    const tag_t folder = savedFolder("folder"), entry = savedFolder("entry");
    ASSERT_EQ(FL_insert(folder, entry, 999), 0);
    struct Case {
        const char* name;
        const char* property;
        tag_t value;
        int code;
    };
    const Case cases[] = {
        {"no such property", "no_such", entry, ERR_NO_SUCH_ATTRIBUTE},
        {"not a reference list", "object_name", entry, ERR_BAD_VALUE},
        {"a name for no object", "contents", 999999, ERR_INVALID_TAG},
        {"the folder into itself", "contents", folder, ERR_FOLDER_CYCLE},
    };
    // Each case is sent both as an append and as a two-element whole write {entry, value}, the
    // write an append onto the current list would make. Both must give the same code.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AOM_append_value_tag(folder, c.property, c.value), c.code);
        const std::vector<tag_t> list{entry, c.value};
        EXPECT_EQ(AOM_set_value_tags(folder, c.property, 2, list.data()), c.code);
        // Checks `contents` even when the case names another property, since a refused call must
        // not touch the list.
        EXPECT_EQ(contents(folder), std::vector<tag_t>{entry});
    }

    // A list naming an object gone from the store is refused whole.
    const tag_t gone = savedFolder("gone"), added = savedFolder("added");
    ASSERT_EQ(FL_insert(folder, gone, 999), 0);
    store::destroy(*store::find(gone));
    EXPECT_EQ(AOM_append_value_tag(folder, "contents", added), ERR_INVALID_TAG);
    EXPECT_EQ(contents(folder), (std::vector<tag_t>{entry, gone}));
    // The refused append must not have recorded the folder as a referencer of `added`.
    EXPECT_TRUE(store::referencersOf(added).empty());
}

}  // namespace
