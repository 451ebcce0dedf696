// What a deep copy makes of a revision's datasets, through revise and
// saveAsNewItem: a "copy" rule gives the new revision a dataset holding
// copies of the source's files, readable through read tickets; a
// "reference" rule relates the source's dataset itself. A copied dataset is
// new: its first version, in the source's format.
#include "dm0603_ops_support.hxx"

#include "ae/dataset.hxx"
#include "aom/grm.hxx"
#include "aom/item.hxx"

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

TEST_F(DeepCopyFiles, ACopiedDatasetHoldsCopiesOfItsFilesAndAReferencedOneIsShared) {
    struct Case {
        const char* name;
        const char* service;
        const char* operation;
        std::string request;
        std::vector<std::string> newRevisionPath;  // from the reply's root to the new revision
    };
    tag_t widget = 0, widgetA = 0;
    ASSERT_EQ(ITEM_find_item("000100", &widget), 0);
    ASSERT_EQ(ITEM_ask_latest_rev(widget, &widgetA), 0);
    const std::vector<Case> cases = {
        {"revise", kService, "revise",
         "<ReviseInput><input>" + ref("key", widgetA) +
             "<value revId=\"B\" name=\"\" description=\"\"/></input></ReviseInput>",
         {"oldItemRevToNewItemRev", "value"}},
        {"saveAsNewItem", "Core-2007-01-DataManagement", "saveAsNewItem",
         "<SaveAsNewItemInput><info clientId=\"c\" itemId=\"SA-0100\" revId=\"A\" name=\"\" description=\"\">" +
             ref("itemRevision", widgetA) + "<folder uid=\"\"/></info></SaveAsNewItemInput>",
         {"inputToNewItem", "value", "itemRev"}},
    };
    for (const Case& c : cases) {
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
        const XMLNode* at = r.root;
        for (const std::string& step : c.newRevisionPath) at = at ? at->child(step) : nullptr;
        ASSERT_NE(at, nullptr) << r.text;
        const tag_t revision = tagOf(attrOr(*at, "uid"));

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

}  // namespace
