// Data management 2007_01 over real requests: items found by identifier, with
// a choice of their revisions and the related objects that pass the filters.
#include "dm0701_support.hxx"

#include "ae/dataset.hxx"
#include "aom/grm.hxx"
#include "aom/item.hxx"
#include "foundation/error_codes.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dm0701 {
namespace {

// The widget (000100) with revisions A, B and C. A carries its datasheet by
// Requirement; C a text note by Requirement, a PDF and a folder by Reference.
class Dm0701ItemsTest : public vl::test::ServiceTest {
protected:
    // Item 000100 and its revision A come from the stored data, and sheetA is taken as A's only
    // Requirement secondary, so every case expecting A to show exactly sheetA rests on that count
    // of one. Clearing the call log last keeps these setup lookups out of any call count a test
    // reads.
    void SetUp() override {
        ServiceTest::SetUp();
        ASSERT_EQ(ITEM_find_item("000100", &item), 0);
        ASSERT_EQ(ITEM_find_revision(item, "A", &revA), 0);
        revB = copyRev(revA, "B");
        revC = copyRev(revB, "C");
        tag_t requirement = 0, reference = 0;
        ASSERT_EQ(GRM_find_relation_type("Requirement", &requirement), 0);
        ASSERT_EQ(GRM_find_relation_type("Reference", &reference), 0);
        int count = 0;
        scoped_smptr<tag_t> onA;
        ASSERT_EQ(GRM_list_secondary_objects_only(revA, requirement, &count, &onA), 0);
        ASSERT_EQ(count, 1);
        sheetA = onA[0];
        noteC = dataset("Text", "Note");
        pdfC = dataset("PDF", "Drawing");
        folderC = newFolder("Loose");
        relate(revC, noteC, requirement);
        relate(revC, pdfC, reference);
        relate(revC, folderC, reference);
        vl::platform::CALLS_clear();
    }

    // Uses EXPECT because gtest's fatal assertions only compile in functions returning void; a
    // failed step is recorded and the returned tag may then be 0.
    tag_t copyRev(tag_t from, const char* id) {
        tag_t rev = 0;
        EXPECT_EQ(ITEM_copy_rev(from, id, &rev), 0);
        EXPECT_EQ(AOM_save(rev), 0);
        EXPECT_EQ(AOM_refresh(rev, 0), 0);
        return rev;
    }
    tag_t dataset(const char* type, const char* name) {
        tag_t datasetType = 0, ds = 0;
        EXPECT_EQ(AE_find_datasettype(type, &datasetType), 0);
        EXPECT_EQ(AE_create_dataset(datasetType, name, "", &ds), 0);
        EXPECT_EQ(AOM_save(ds), 0);
        EXPECT_EQ(AOM_refresh(ds, 0), 0);
        return ds;
    }
    // A fatal failure here returns only from relate, not from SetUp, which goes on to the next
    // relation.
    void relate(tag_t primary, tag_t secondary, tag_t type) {
        tag_t relation = 0;
        ASSERT_EQ(GRM_create_relation(primary, secondary, type, 0, &relation), 0);
        ASSERT_EQ(GRM_save_relation(relation), 0);
    }

    // With no revision identifiers the request's revision count chooses the revisions. Example:
    // info("000100", {"A"}) gives <info itemId="000100"><revId value="A"/></info>.
    static std::string info(const std::string& itemId, const std::vector<std::string>& revIds = {}) {
        std::string xml = "<info itemId=\"" + esc(itemId) + "\">";
        for (const auto& r : revIds) xml += "<revId value=\"" + esc(r) + "\"/>";
        return xml + "</info>";
    }
    // look nests any number of these inside its own <pref>, one per relation named.
    static std::string filter(const std::string& relation, const std::vector<std::string>& types) {
        std::string xml = "<pref relationTypeName=\"" + esc(relation) + "\">";
        for (const auto& t : types) xml += "<objectTypeName value=\"" + esc(t) + "\"/>";
        return xml + "</pref>";
    }
    // The outer <pref> is always sent, so a request without filters carries an empty one, which
    // keeps no secondaries.
    Parsed look(int nRev, const std::string& infos, const std::string& filters = "") {
        return Parsed(invoke(kService, "getItemFromId",
                             "<GetItemFromIdInput nRev=\"" + std::to_string(nRev) + "\">" + infos + "<pref>" +
                                 filters + "</pref></GetItemFromIdInput>"));
    }

    // Each output as "item: rev[ds ds] rev[]".
    static std::vector<std::string> outputsOf(const Parsed& reply) {
        std::vector<std::string> out;
        // Outputs, revisions and datasets are all taken in reply order, so comparing the strings
        // checks order and repeats, not just membership.
        for (const auto* o : reply.outputs()) {
            std::string s = Parsed::outRef(*o, "item") + ":";
            for (const auto* r : childrenNamed(*o, "itemRevOutput")) {
                s += ' ' + Parsed::outRef(*r, "itemRevision") + "[";
                const char* sep = "";
                for (const auto* d : childrenNamed(*r, "dataset")) {
                    s += sep;
                    s += attrOr(*d, "uid");
                    sep = " ";
                }
                s += "]";
            }
            out.push_back(s);
        }
        return out;
    }
    // Always built for this fixture's item. Example: {{revA, {sheetA}}, {revC, {}}} gives "<item>:
    // <revA>[<sheetA>] <revC>[]" written in uids; an empty list gives the item's uid and a colon
    // alone, an item with no revisions.
    std::string expected(const std::vector<std::pair<tag_t, std::vector<tag_t>>>& revisions) const {
        std::string s = uidOf(item) + ":";
        for (const auto& [rev, datasets] : revisions) {
            s += ' ' + uidOf(rev) + "[";
            const char* sep = "";
            for (tag_t d : datasets) {
                s += sep;
                s += uidOf(d);
                sep = " ";
            }
            s += "]";
        }
        return s;
    }

    tag_t item = 0, revA = 0, revB = 0, revC = 0, sheetA = 0, noteC = 0, pdfC = 0, folderC = 0;
};

// Counts take revisions from the end of the list: 1 gives C, 2 gives B and C. 0 gives none; a
// negative count, or one above three, gives all three. No filter is sent, so no revision carries
// datasets.
TEST_F(Dm0701ItemsTest, TheRevisionCountChoosesFromTheEndOfTheList) {
    struct Case {
        int nRev;
        std::vector<tag_t> revisions;
    } cases[] = {
        {-5, {revA, revB, revC}}, {-1, {revA, revB, revC}}, {0, {}},
        {1, {revC}},              {2, {revB, revC}},        {3, {revA, revB, revC}},
        {6, {revA, revB, revC}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nRev);
        Parsed reply = look(c.nRev, info("000100"));
        std::vector<std::pair<tag_t, std::vector<tag_t>>> revs;
        for (tag_t r : c.revisions) revs.push_back({r, {}});
        EXPECT_EQ(outputsOf(reply), std::vector<std::string>{expected(revs)}) << reply.text;
        EXPECT_TRUE(reply.errors().empty());
    }
}

// Named revisions keep request order and repeats, and the count 1 is not applied to them. An item
// whose only named revision is missing still has an output with no revisions, while an unknown
// item has no output at all. DOC-0001, named without revisions, gets its revision A by the count.
TEST_F(Dm0701ItemsTest, NamedRevisionsComeInTheirOrderAndEachMissingOneIsReported) {
    // Repeated and missing identifiers; the revision count is ignored.
    Parsed reply = look(1, info("000100", {"C", "X", "A", "C"}) + info("NO-SUCH") + info("000100", {"Y"}) +
                               info("DOC-0001"));
    tag_t guide = 0;
    ASSERT_EQ(ITEM_find_item("DOC-0001", &guide), 0);
    tag_t guideA = 0;
    ASSERT_EQ(ITEM_find_revision(guide, "A", &guideA), 0);
    EXPECT_EQ(outputsOf(reply), (std::vector<std::string>{expected({{revC, {}}, {revA, {}}, {revC, {}}}),
                                                            expected({}),
                                                            uidOf(guide) + ": " + uidOf(guideA) + "[]"}))
        << reply.text;
    auto errors = reply.errors();
    // One error per missing identifier, in request order X, NO-SUCH, Y, each keyed by the item
    // identifier that was asked for.
    ASSERT_EQ(errors.size(), 3u) << reply.text;
    EXPECT_EQ(errors[0].clientId, "000100");
    EXPECT_EQ(errors[0].codes, std::vector<int>{vl::platform::ERR_REVISION_ID_NOT_FOUND});
    EXPECT_EQ(errors[1].clientId, "NO-SUCH");
    EXPECT_EQ(errors[1].codes, std::vector<int>{vl::platform::ERR_ITEM_ID_NOT_FOUND});
    EXPECT_EQ(errors[2].clientId, "000100");
    // The texts name what was looked for.
    EXPECT_NE(reply.text.find("message=\"NO-SUCH\""), std::string::npos) << reply.text;
}

// sheetA passes Requirement with Text, while "text" and "Tex" match nothing, so type names are
// matched exactly. Repeats are not merged: a type named twice, or one object reached by two
// filters, shows twice.
TEST_F(Dm0701ItemsTest, FiltersKeepSecondariesByExactTypeName) {
    struct Case {
        const char* name;
        std::string filters;
        std::vector<tag_t> onA, onC;
    } cases[] = {
        {"no filters", "", {}, {}},
        {"a filter without type names", filter("Requirement", {}), {}, {}},
        {"two relations", filter("Requirement", {"Text"}) + filter("Reference", {"PDF", "Folder"}),
         {sheetA}, {noteC, pdfC, folderC}},
        {"a type name twice", filter("Requirement", {"Text", "Text"}), {sheetA, sheetA}, {noteC, noteC}},
        {"an object reached by two filters", filter("Reference", {"PDF"}) + filter("Reference", {"PDF"}), {},
         {pdfC, pdfC}},
        {"case counts", filter("Requirement", {"text", "Tex"}), {}, {}},
        // An unknown relation type keeps nothing, rather than every type's.
        {"an unknown relation name", filter("NoSuchRelation", {"Text", "PDF", "Folder"}), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vl::platform::CALLS_clear();
        Parsed reply = look(0, info("000100", {"A", "C"}), c.filters);
        EXPECT_EQ(outputsOf(reply), std::vector<std::string>{expected({{revA, c.onA}, {revC, c.onC}})}) << reply.text;
        EXPECT_TRUE(reply.errors().empty()) << reply.text;
    }
    // The relation of a filter without type names is still listed.
    vl::platform::CALLS_clear();
    // One revision and one filter make exactly one listing call: the relation is queried even
    // though no type name could let anything pass.
    look(0, info("000100", {"A"}), filter("Requirement", {}));
    auto calls = vl::platform::CALLS_log();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GRM_list_secondary_objects_only"), 1);
}

// Each revision follows its kept secondaries, which come in filter order: sheetA, revA, then
// noteC, pdfC, revC. folderC is absent because the Reference filter names only PDF.
TEST_F(Dm0701ItemsTest, PlainObjectsComeItemFirstThenEachRevisionAfterItsSecondaries) {
    Parsed reply = look(0, info("000100", {"A", "C"}),
                        filter("Requirement", {"Text"}) + filter("Reference", {"PDF"}));
    EXPECT_EQ(reply.list("plainObj"), (std::vector<std::string>{uidOf(item), uidOf(sheetA), uidOf(revA),
                                                                 uidOf(noteC), uidOf(pdfC), uidOf(revC)}));
}

// A failing step fails its whole item, keyed by its identifier; what was
// recorded before stays, and the next item is answered.
TEST_F(Dm0701ItemsTest, AFailingLookUpFailsOnlyItsItem) {
    // Each request is shaped so the failing function is reached for 000100: a revision search
    // needs a named revision, the listing of all revisions needs count -1 and no names, and the
    // relation and type steps need A and its Requirement secondary sheetA.
    struct Case {
        const char* name;
        const char* function;
        int nRev;
        std::vector<std::string> revIds;
    } cases[] = {
        {"item search", "ITEM_find_item", 0, {}},
        {"revision search", "ITEM_find_revision", 0, {"A"}},
        {"revision list", "ITEM_list_all_revs", -1, {}},
        {"relation type search", "GRM_find_relation_type", 0, {"A"}},
        {"secondary listing", "GRM_list_secondary_objects_only", 0, {"A"}},
        {"type of a secondary", "OSTRATYPE_ask_object_type", 0, {"A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each fault is used up by one call, as the pending check confirms; 000100 is asked first,
        // so that call is its own and DOC-0001 is answered normally.
        vl::platform::FAULT_inject(c.function, vl::platform::ERR_INJECTED);
        Parsed reply = look(c.nRev, info("000100", c.revIds) + info("DOC-0001"), filter("Requirement", {"Text"}));
        auto outputs = outputsOf(reply);
        // 000100 has no output at all, even when its item was found before a later step failed.
        ASSERT_EQ(outputs.size(), 1u) << reply.text;
        tag_t guide = 0;
        ASSERT_EQ(ITEM_find_item("DOC-0001", &guide), 0);
        EXPECT_EQ(outputs[0].substr(0, outputs[0].find(':')), uidOf(guide));
        auto errors = reply.errors();
        ASSERT_EQ(errors.size(), 1u) << reply.text;
        EXPECT_EQ(errors[0].clientId, "000100");
        EXPECT_EQ(errors[0].codes, std::vector<int>{vl::platform::ERR_INJECTED});
        EXPECT_EQ(vl::platform::FAULT_pending(), 0);
    }
}

}  // namespace
}  // namespace dm0701
