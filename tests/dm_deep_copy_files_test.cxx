// What a deep copy makes of a revision's datasets, through revise and
// saveAsNewItem: a "copy" rule gives the new revision a dataset holding
// copies of the source's files, readable through read tickets; a
// "reference" rule relates the source's dataset itself. A copied dataset is
// new: its first version, in the source's format. A deep copy is whole or
// nothing: one secondary that cannot be copied takes back the others' copies.
#include "dm0603_ops_support.hxx"

#include "ae/dataset.hxx"
#include "aom/grm.hxx"
#include "aom/item.hxx"
#include "foundation/error_codes.hxx"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace dm0603;

// The widget's datasheet (copied by the site's Revise and SaveAs rules)
// with two text files; a drawing with one file, referenced by both rules.
const char* const kExtraSite = R"(
file @reqText dataset=@widgetReq ref=Text name=limits.txt uid=fLimits
file @reqNotes dataset=@widgetReq ref=Text name=notes.txt uid=fNotes
dataset @drawing type=PDF name="Widget drawing" owner=alice uid=dsDrawing
file @drawingPdf dataset=@drawing ref=PDF_Reference name=drawing.pdf uid=fDrawing
relate @widgetA @drawing Reference
)";

struct NamedFile {
    std::string reference;
    tag_t file = 0;
};

std::vector<NamedFile> filesOf(tag_t dataset) {
    int count = 0;
    scoped_smptr<char*> names;
    scoped_smptr<tag_t> files;
    EXPECT_EQ(AE_ask_dataset_named_refs(dataset, &count, &names, &files), 0);
    std::vector<NamedFile> out;
    for (int i = 0; i < count; ++i) out.push_back({names[i], files[i]});
    return out;
}

std::string text(tag_t object, const char* attribute) {
    scoped_smptr<char> value;
    EXPECT_EQ(AOM_ask_value_string(object, attribute, &value), 0) << attribute;
    return value.get() ? value.get() : "";
}

int versionOf(tag_t dataset) {
    tag_t anchor = 0;
    int version = 0;
    EXPECT_EQ(AOM_ask_value_tag(dataset, "rev_chain_anchor", &anchor), 0);
    EXPECT_EQ(AOM_ask_value_int(anchor, "version", &version), 0);
    return version;
}

tag_t volumeOf(tag_t file) {
    tag_t volume = 0;
    EXPECT_EQ(AOM_ask_value_tag(file, "volume_tag", &volume), 0);
    return volume;
}

std::vector<tag_t> secondaries(tag_t primary, const char* relation) {
    tag_t type = 0;
    EXPECT_EQ(GRM_find_relation_type(relation, &type), 0);
    int count = 0;
    scoped_smptr<tag_t> found;
    EXPECT_EQ(GRM_list_secondary_objects_only(primary, type, &count, &found), 0);
    return std::vector<tag_t>(found.get(), found.get() + count);
}

class DeepCopyFiles : public ExtendedSiteTest {
protected:
    DeepCopyFiles() : ExtendedSiteTest(kExtraSite) {}
};

// revise and saveAsNewItem of the widget's revision A, each with the path
// from its reply's root to the new revision.
struct CopyingRequest {
    const char* name;
    const char* service;
    const char* operation;
    std::string request;
    std::vector<std::string> newRevisionPath;
};

std::vector<CopyingRequest> copyingRequests(tag_t widgetA) {
    return {
        {"revise", kService, "revise",
         "<ReviseInput><input>" + ref("key", widgetA) +
             "<value revId=\"B\" name=\"\" description=\"\"/></input></ReviseInput>",
         {"oldItemRevToNewItemRev", "value"}},
        {"saveAsNewItem", "Core-2007-01-DataManagement", "saveAsNewItem",
         "<SaveAsNewItemInput><info clientId=\"c\" itemId=\"SA-0100\" revId=\"A\" name=\"\" description=\"\">" +
             ref("itemRevision", widgetA) + "<folder uid=\"\"/></info></SaveAsNewItemInput>",
         {"inputToNewItem", "value", "itemRev"}},
    };
}

tag_t newRevisionOf(const Parsed& r, const std::vector<std::string>& path) {
    const XMLNode* at = r.root;
    for (const std::string& step : path) at = at ? at->child(step) : nullptr;
    return at ? tagOf(attrOr(*at, "uid")) : 0;
}

TEST_F(DeepCopyFiles, ACopiedDatasetHoldsCopiesOfItsFilesAndAReferencedOneIsShared) {
    tag_t widget = 0, widgetA = 0;
    ASSERT_EQ(ITEM_find_item("000100", &widget), 0);
    ASSERT_EQ(ITEM_ask_latest_rev(widget, &widgetA), 0);
    for (const CopyingRequest& c : copyingRequests(widgetA)) {
        SCOPED_TRACE(c.name);
        vl::platform::SITE_reset();
        const std::vector<tag_t> sources = secondaries(widgetA, "Requirement");
        ASSERT_EQ(sources.size(), 1u);
        const tag_t source = sources[0];
        const std::vector<NamedFile> sourceFiles = filesOf(source);
        ASSERT_EQ(sourceFiles.size(), 2u);

        Parsed r(invoke(c.service, c.operation, c.request));
        ASSERT_TRUE(r.ok()) << r.text;
        ASSERT_TRUE(r.errors().empty()) << r.text;
        const tag_t revision = newRevisionOf(r, c.newRevisionPath);
        ASSERT_NE(revision, 0u) << r.text;

        const std::vector<tag_t> copies = secondaries(revision, "Requirement");
        ASSERT_EQ(copies.size(), 1u);
        ASSERT_NE(copies[0], source);
        // A dataset of its own: its first version, in the source's format.
        EXPECT_EQ(versionOf(copies[0]), 1);
        EXPECT_EQ(text(copies[0], "format_used"), text(source, "format_used"));
        EXPECT_FALSE(text(source, "format_used").empty());
        const std::vector<NamedFile> copied = filesOf(copies[0]);
        ASSERT_EQ(copied.size(), sourceFiles.size());
        std::string readInput = "<GetFileReadTicketsInput>";
        for (std::size_t i = 0; i < copied.size(); ++i) {
            SCOPED_TRACE(i);
            const tag_t from = sourceFiles[i].file, to = copied[i].file;
            EXPECT_NE(to, from) << "a file record of its own";
            EXPECT_EQ(copied[i].reference, sourceFiles[i].reference);
            EXPECT_EQ(text(to, "original_file_name"), text(from, "original_file_name"));
            EXPECT_NE(text(to, "file_name"), text(from, "file_name"));
            EXPECT_EQ(volumeOf(to), volumeOf(from));
            readInput += ref("file", to);
        }
        // The source keeps its own files.
        const std::vector<NamedFile> kept = filesOf(source);
        ASSERT_EQ(kept.size(), sourceFiles.size());
        for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].file, sourceFiles[i].file);

        readInput += "</GetFileReadTicketsInput>";
        Parsed read(invoke("Core-2006-03-FileManagement", "getFileReadTickets", readInput));
        EXPECT_TRUE(read.errors().empty()) << read.text;
        EXPECT_EQ(childrenNamed(*read.root, "ticket").size(), copied.size()) << read.text;

        EXPECT_EQ(secondaries(revision, "Reference"), std::vector<tag_t>{tagOf("dsDrawing")})
            << "a referenced dataset is the source's own";
        EXPECT_EQ(filesOf(tagOf("dsDrawing")).size(), 1u);
    }
}

// The widget's revision A requires its datasheet and, second, an item: the
// copy of an item skips its id, which is a key, and its save is refused. What
// the copy made for the datasheet (its copy, anchor and files, the relation
// to the new revision) is taken back: the request keeps just what it keeps
// when the deep copy makes nothing, and its error names the item.
TEST_F(DeepCopyFiles, ACopyThatFailsPartWayKeepsNothingTheReplyDoesNotList) {
    const tag_t widgetA = latestRevisionOf("000100"), bracket = itemWithId("BRK-0200");
    const std::vector<tag_t> required = secondaries(widgetA, "Requirement");
    ASSERT_EQ(required.size(), 1u);
    const tag_t datasheet = required[0];
    scoped_smptr<char> bracketLabel;
    ASSERT_EQ(AOM_UIF_ask_value(bracket, "object_string", &bracketLabel), 0);
    struct Run {
        long made = 0;
        std::vector<std::string> created;
        std::vector<PartialError> errors;
        tag_t revision = 0;
    };
    auto run = [&](const CopyingRequest& c, bool copyNothing) {
        vl::platform::SITE_reset();
        tag_t requirement = 0, relation = 0;
        EXPECT_EQ(GRM_find_relation_type("Requirement", &requirement), 0);
        EXPECT_EQ(GRM_create_relation(widgetA, bracket, requirement, 0, &relation), 0);
        EXPECT_EQ(GRM_save_relation(relation), 0);
        EXPECT_EQ(secondaries(widgetA, "Requirement"), (std::vector<tag_t>{datasheet, bracket}));
        const long before = vl::platform::STORE_object_count();
        if (copyNothing) vl::platform::FAULT_inject("ITEM_perform_deepcopy", vl::platform::ERR_INJECTED);
        Parsed r(invoke(c.service, c.operation, c.request));
        Run out;
        out.made = vl::platform::STORE_object_count() - before;
        out.created = r.list("createdObj");
        out.errors = r.errors();
        out.revision = newRevisionOf(r, c.newRevisionPath);
        EXPECT_NE(out.revision, 0u) << r.text;
        return out;
    };
    for (const CopyingRequest& c : copyingRequests(widgetA)) {
        SCOPED_TRACE(c.name);
        const Run nothing = run(c, true);
        const Run partWay = run(c, false);
        EXPECT_EQ(partWay.made, nothing.made) << "nothing of the copy stays";
        EXPECT_EQ(partWay.created, nothing.created);
        EXPECT_TRUE(secondaries(partWay.revision, "Requirement").empty());
        EXPECT_TRUE(secondaries(partWay.revision, "Reference").empty());
        EXPECT_EQ(filesOf(datasheet).size(), 2u) << "the source keeps its files";

        ASSERT_EQ(partWay.errors.size(), 1u);
        const PartialError& e = partWay.errors[0];
        EXPECT_EQ(e.uid, uidOf(partWay.revision));
        ASSERT_EQ(e.codes, std::vector<int>{vl::platform::ERR_REQUIRED_VALUE});
        EXPECT_EQ(e.messages[0], std::string(bracketLabel.get()) + " (" + uidOf(bracket) +
                                     ") cannot be copied: a required property has no value (item_id)");
    }
}

}  // namespace
