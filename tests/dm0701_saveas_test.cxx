// Save as new item, through real requests.
#include "dm0701_support.hxx"

#include "aom/grm.hxx"
#include "aom/item.hxx"
#include "foundation/error_codes.hxx"

#include <algorithm>

namespace dm0701 {
namespace {

// The code each injected fault raises. The failure test checks that it comes back as the last code
// of the single partial error.
constexpr int kInjected = 990779;

// One save-as entry. call writes each field as an attribute or as a child element's uid, escaped,
// so an empty field goes out as an empty attribute.
struct Info {
    std::string clientId;
    std::string sourceUid;
    std::string itemId;
    std::string name;
    std::string description;
    std::string folderUid;
};

// Reads the display text through AOM_UIF_ask_value. A nonzero return is recorded as a non-fatal
// failure naming the property, and a null value is returned as "", so the caller's comparison
// still runs.
std::string text(tag_t object, const char* property) {
    scoped_smptr<char> value;
    EXPECT_EQ(AOM_UIF_ask_value(object, property, &value), 0) << property;
    return value.get() ? value.get() : "";
}

class SaveAsTest : public vl::test::ServiceTest {
protected:
    // Every test copies from the latest revision of item "000100". If the item or its revision
    // can't be found, the ASSERT in SetUp ends the test before any request is sent.
    void SetUp() override {
        ServiceTest::SetUp();
        tag_t widget = 0;
        ASSERT_EQ(ITEM_find_item("000100", &widget), 0);
        ASSERT_EQ(ITEM_ask_latest_rev(widget, &m_source), 0);
    }
    // Concatenates the whole request, passing every user value through esc. revId is always "A",
    // and each info holds exactly one itemRevision element and one folder element. The reply is
    // parsed before it is returned.
    static Parsed call(const std::vector<Info>& infos) {
        std::string xml = "<SaveAsNewItemInput>";
        for (const Info& i : infos)
            xml += "<info clientId=\"" + esc(i.clientId) + "\" itemId=\"" + esc(i.itemId) + "\" revId=\"A\" name=\"" +
                   esc(i.name) + "\" description=\"" + esc(i.description) + "\"><itemRevision uid=\"" +
                   esc(i.sourceUid) + "\"/><folder uid=\"" + esc(i.folderUid) + "\"/></info>";
        return Parsed(invoke(kService, "saveAsNewItem", xml + "</SaveAsNewItemInput>"));
    }
    // The entry copies the fixture's source revision and leaves name, description and folder empty
    // for the test to fill.
    Info info(const std::string& clientId, const std::string& itemId) const {
        return Info{clientId, uidOf(m_source), itemId, "", "", ""};
    }
    // client id -> (item uid, revision uid)
    static std::map<std::string, std::pair<std::string, std::string>> outputs(const Parsed& reply) {
        std::map<std::string, std::pair<std::string, std::string>> out;
        // Keys come from the key attribute of each inputToNewItem element. Because operator[]
        // assigns, a key repeated in the reply would leave the later element's references.
        for (const auto* e : childrenNamed(*reply.root, "inputToNewItem")) {
            const auto* v = e->child("value");
            out[attrOr(*e, "key")] = {Parsed::outRef(*v, "item"), Parsed::outRef(*v, "itemRev")};
        }
        return out;
    }
    // The latest revision of "000100", set in SetUp and used as the source of every info() entry.
    tag_t m_source = 0;
};

// "keep" sends no name and expects the copied "Widget" on both new objects. "given" expects its
// own name and description on both the item and the revision.
TEST_F(SaveAsTest, NamesAndDescriptionsAreKeptOrSetOnBoth) {
    Info keep = info("keep", "SA-0001");
    Info given = info("given", "SA-0002");
    given.name = "New name";
    given.description = "New description";
    Parsed reply = call({keep, given});
    ASSERT_TRUE(reply.ok()) << reply.text;
    EXPECT_TRUE(reply.errors().empty()) << reply.text;
    auto out = outputs(reply);
    // Two distinct client ids, so exactly two output entries.
    ASSERT_EQ(out.size(), 2u);
    for (const auto& [id, expectName, expectDesc] :
         {std::tuple<std::string, std::string, std::string>{"keep", "Widget", "A widget"},
          {"given", "New name", "New description"}}) {
        SCOPED_TRACE(id);
        // The same check for the new item (first) and the new revision (second).
        for (const std::string& uid : {out[id].first, out[id].second}) {
            EXPECT_EQ(text(tagOf(uid), "object_name"), expectName);
            if (id == "given") {
                EXPECT_EQ(text(tagOf(uid), "object_desc"), expectDesc);
            }
        }
    }
}

// One entry yields exactly three created objects. The third must be linked to the new revision by
// a Requirement relation and must keep the source datasheet's name.
TEST_F(SaveAsTest, DeepCopyCopiesAndReferencesAsTheRulesSay) {
    Parsed reply = call({info("c", "SA-0010")});
    auto out = outputs(reply);
    tag_t revision = tagOf(out["c"].second);
    std::vector<std::string> created = reply.list("createdObj");
    // Item, revision, then the copied datasheet (Requirement: copy).
    ASSERT_EQ(created.size(), 3u) << reply.text;
    EXPECT_EQ(created[0], out["c"].first);
    EXPECT_EQ(created[1], out["c"].second);
    tag_t copy = tagOf(created[2]);
    tag_t requirement = 0, relation = 0;
    // Looks up the relation type tag first. GRM_find_relation then returns a nonzero relation only
    // if the revision and the copy are linked by that type.
    ASSERT_EQ(GRM_find_relation_type("Requirement", &requirement), 0);
    EXPECT_EQ(GRM_find_relation(revision, copy, requirement, &relation), 0);
    EXPECT_NE(relation, 0u);
    EXPECT_EQ(text(copy, "object_name"), "Widget datasheet");
}

// Both entries share clientId "same". Both items are created (both ids are found afterwards), but
// the output map holds only the first. The second item is still listed exactly once in createdObj.
TEST_F(SaveAsTest, DuplicateClientIdsKeepTheFirstOutput) {
    Parsed reply = call({info("same", "SA-0020"), info("same", "SA-0021")});
    auto out = outputs(reply);
    ASSERT_EQ(out.size(), 1u);
    tag_t first = 0, second = 0;
    ASSERT_EQ(ITEM_find_item("SA-0020", &first), 0);
    ASSERT_EQ(ITEM_find_item("SA-0021", &second), 0);
    EXPECT_EQ(out["same"].first, uidOf(first));
    std::vector<std::string> created = reply.list("createdObj");
    EXPECT_EQ(std::count(created.begin(), created.end(), uidOf(second)), 1);
}

// Items a and c go into folder One after its existing Filler entry, and b goes into Two. The call
// log must show FL_init_module and FL_exit_module once each for the whole request, not once per
// folder.
TEST_F(SaveAsTest, FoldersOpenTheModuleOnceAndTakeItemsAtTheirEnds) {
    tag_t one = newFolder("One");
    tag_t two = newFolder("Two");
    tag_t filler = newFolder("Filler");
    // Puts Filler into One and saves it before the request, so the new items must be appended
    // after an existing entry.
    ASSERT_EQ(AOM_refresh(one, 1), 0);
    ASSERT_EQ(FL_insert(one, filler, 0), 0);
    ASSERT_EQ(AOM_save(one), 0);
    ASSERT_EQ(AOM_refresh(one, 0), 0);
    Info a = info("a", "SA-0030"), b = info("b", "SA-0031"), c = info("c", "SA-0032");
    a.folderUid = uidOf(one);
    b.folderUid = uidOf(two);
    c.folderUid = uidOf(one);
    // Empties the recorded calls so the counts below cover this request alone.
    P::CALLS_clear();
    Parsed reply = call({a, b, c});
    EXPECT_TRUE(reply.errors().empty()) << reply.text;
    std::vector<std::string> calls = P::CALLS_log();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "FL_init_module"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "FL_exit_module"), 1);
    auto out = outputs(reply);
    // Expected order is Filler, then a, then c: new items are appended in request order.
    EXPECT_EQ(contentsOf(one), (std::vector<unsigned int>{filler, tagOf(out["a"].first), tagOf(out["c"].first)}));
    EXPECT_EQ(contentsOf(two), (std::vector<unsigned int>{tagOf(out["b"].first)}));
    std::vector<std::string> updated = reply.list("updatedObj");
    // Each changed folder appears once in updatedObj, One before Two, even though One received two
    // items.
    EXPECT_EQ(updated, (std::vector<std::string>{uidOf(one), uidOf(two)}));
}

// Faults one platform function per case. The test then checks whether an output exists, which
// object the single error is keyed by, and whether the new item reached the folder.
TEST_F(SaveAsTest, EachFailureIsKeyedByWhatItConcerns) {
    enum Key { Source, NewItem, NewRevision, None };
    struct Case {
        const char* function;
        Key key;
        bool output;     // the element is in inputToNewItem
        bool inFolder;   // the new item went into the folder
    };
    // For example, a fault in ITEM_copy_item leaves no new item, so the error is keyed by the
    // source uid and there is no output. A fault in FL_exit_module comes after the insert, so the
    // item is in the folder and the error carries no uid.
    const Case cases[] = {
        {"ITEM_copy_item", Source, false, false},     {"ITEM_set_name", NewItem, true, true},
        {"ITEM_set_rev_name", NewRevision, true, true}, {"ITEM_perform_deepcopy", NewRevision, true, true},
        {"FL_init_module", None, true, false},        {"FL_insert", NewItem, true, false},
        {"FL_exit_module", None, true, true},
    };
    // Gives each case its own item id (SA-0110, SA-0111, …) so that ids created by earlier cases
    // are never reused.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // A fresh folder per case, so its content count reflects only this case.
        tag_t folder = newFolder("Target");
        Info in = info("c", "SA-01" + std::to_string(10 + n++));
        in.name = "Renamed";
        in.folderUid = uidOf(folder);
        P::FAULT_inject(c.function, kInjected);
        Parsed reply = call({in});
        // Clears the fault right after the request, so the checks and the next case run without
        // it.
        P::FAULT_clear();
        auto out = outputs(reply);
        EXPECT_EQ(out.count("c"), c.output ? 1u : 0u);
        auto errors = reply.errors();
        ASSERT_EQ(errors.size(), 1u) << reply.text;
        EXPECT_EQ(errors[0].codes.back(), kInjected);
        // Cases keyed by None expect an empty uid, meaning the error is tied to no object.
        std::string expected = c.key == Source        ? uidOf(m_source)
                               : c.key == NewItem     ? out["c"].first
                               : c.key == NewRevision ? out["c"].second
                                                      : "";
        EXPECT_EQ(errors[0].uid, expected);
        EXPECT_EQ(contentsOf(folder).size(), c.inFolder ? 1u : 0u);
        // Whenever an output exists, the new item and revision are each listed once in createdObj
        // despite the failure.
        if (c.output) {
            std::vector<std::string> created = reply.list("createdObj");
            EXPECT_EQ(std::count(created.begin(), created.end(), out["c"].first), 1);
            EXPECT_EQ(std::count(created.begin(), created.end(), out["c"].second), 1);
        }
    }
}

// A text the platform refuses fails the edit of each new object alone, which
// keeps the copied name; a folder uid that names nothing is one error
// quoting it. Either way the new item and revision stay, listed and mapped.
TEST_F(SaveAsTest, RefusedTextsAndAMissingFolderFailUnderTheNewObjects) {
    struct Case {
        const char* name;
        std::string newName, newDescription, folderUid;
        bool underRevision;  // the revision's edit fails too
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"a name of 129 bytes", std::string(129, 'n'), "", "", true, P::ERR_STRING_TOO_LONG,
         "object_name is 129 bytes; at most 128"},
        {"a description of 241 bytes", "", std::string(241, 'd'), "", true, P::ERR_STRING_TOO_LONG,
         "object_desc is 241 bytes; at most 240"},
        {"a folder uid that names nothing", "", "", "NoSuchFolder01", false, P::ERR_INVALID_TAG,
         "invalid tag: \"NoSuchFolder01\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Item ids SA-0310, SA-0311 and SA-0312, one per case.
        Info in = info("c", "SA-03" + std::to_string(10 + n++));
        in.name = c.newName;
        in.description = c.newDescription;
        in.folderUid = c.folderUid;
        Parsed reply = call({in});
        auto out = outputs(reply);
        ASSERT_EQ(out.count("c"), 1u) << reply.text;
        // Errors must come in this order: the item first, then the revision when it fails too.
        std::vector<std::string> keys{out["c"].first};
        if (c.underRevision) keys.push_back(out["c"].second);
        auto errors = reply.errors();
        ASSERT_EQ(errors.size(), keys.size()) << reply.text;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(errors[i].uid, keys[i]);
            // Exactly one code and one message per error, with no other code added before the
            // platform's.
            EXPECT_EQ(errors[i].codes, std::vector<int>{c.code}) << reply.text;
            EXPECT_EQ(errors[i].messages, std::vector<std::string>{c.message});
        }
        // The name stays "Widget" in every case, including those that sent no name.
        for (const std::string& uid : {out["c"].first, out["c"].second})
            EXPECT_EQ(text(tagOf(uid), "object_name"), "Widget");
        std::vector<std::string> created = reply.list("createdObj");
        EXPECT_EQ(std::count(created.begin(), created.end(), out["c"].first), 1);
        EXPECT_EQ(std::count(created.begin(), created.end(), out["c"].second), 1);
    }
}

// Each case fails before anything is copied: a null or unknown source, an item instead of a
// revision, or an item id already in use ("000100" is the source's own). Each must yield no
// output, one error keyed by the source uid as sent, and an unchanged object count.
TEST_F(SaveAsTest, UnusableSourceOrRefusedIdLeavesNothing) {
    // Counted once before all cases, so any case that leaves an object behind fails its own count
    // check and every later one.
    const long objects = P::STORE_object_count();
    struct Case {
        const char* name;
        std::string source;
        std::string itemId;
        int code;
    };
    const Case cases[] = {
        {"null source", "", "SA-0200", P::ERR_INVALID_TAG},
        {"unknown source", "no-such-uid", "SA-0201", P::ERR_INVALID_TAG},
        {"an item, not a revision", uidOf(dm0603::itemWithId("BRK-0200")), "SA-0202", P::ERR_WRONG_CLASS},
        {"taken id", uidOf(m_source), "000100", P::ERR_DUPLICATE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built directly rather than through info(), so the source uid can differ from m_source or
        // be empty.
        Info in{"c", c.source, c.itemId, "", "", ""};
        Parsed reply = call({in});
        EXPECT_TRUE(outputs(reply).empty());
        auto errors = reply.errors();
        ASSERT_EQ(errors.size(), 1u) << reply.text;
        EXPECT_EQ(errors[0].uid, c.source);
        // Only the last code is compared; the error may carry codes before it.
        EXPECT_EQ(errors[0].codes.back(), c.code);
        EXPECT_EQ(P::STORE_object_count(), objects);
    }
}

}  // namespace
}  // namespace dm0701
