// What a deep copy makes of a revision's datasets, through revise and
// saveAsNewItem: a "copy" rule gives the new revision a dataset holding
// copies of the source's files, readable through read tickets; a
// "reference" rule relates the source's dataset itself. A copied dataset is
// new: its first version, in the source's format. Only datasets, forms and
// folders are copied. A deep copy is whole or nothing: one secondary that
// cannot be copied leaves no copy of any.
#include "dm0603_ops_support.hxx"

#include "ae/dataset.hxx"
#include "aom/grm.hxx"
#include "aom/item.hxx"
#include "aom/ostratype.hxx"
#include "foundation/error_codes.hxx"
#include "pom/objects.hxx"
#include "pom/pom.hxx"
#include "propdesc/property_descriptor.hxx"
#include "sa/sa.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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
class Spec Form
attr Spec spec_code string max=32 key
form @spec type=Spec name=Spec uid=Spec1
set @spec spec_code=S-1
prop Spec spec_code required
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

// What a copying request left behind: the objects it made, its created list
// and partial errors, and its new revision.
struct CopyRun {
    tag_t required = 0;  // what the revision requires after its datasheet
    long made = 0;
    std::vector<std::string> created;
    std::vector<PartialError> errors;
    tag_t revision = 0;
};

// Each object's line of the store's dump: what it holds, as the store holds it.
std::vector<std::string> storeLinesOf(const std::vector<tag_t>& objects) {
    const std::string dump = vl::platform::STORE_dump();
    std::vector<std::string> out;
    for (tag_t object : objects) {
        const std::string head = "object " + std::to_string(object) + " ";
        const std::size_t at = dump.find("\n" + head);
        EXPECT_NE(at, std::string::npos) << object;
        out.push_back(at == std::string::npos ? "<none>" : dump.substr(at + 1, dump.find('\n', at + 1) - at - 1));
    }
    return out;
}

using Find = std::function<tag_t()>;

class DeepCopyRequired : public DeepCopyFiles {
protected:
    // The request on a fresh site where the widget's revision A requires,
    // after its datasheet, what `second` finds (related by the administrator's
    // createRelations); with `copyNothing` its deep copy fails before it makes
    // anything. The revision, what it requires and the datasheet's files read
    // back as before.
    static CopyRun run(const CopyingRequest& c, const Find& second, bool copyNothing) {
        vl::platform::SITE_reset();
        const tag_t widgetA = latestRevisionOf("000100"), required = second();
        Parsed related(invoke(kService, "createRelations",
                              "<CreateRelationsInput><input clientId=\"r\" relationType=\"Requirement\">" +
                                  ref("primaryObject", widgetA) + ref("secondaryObject", required) +
                                  "</input></CreateRelationsInput>"));
        EXPECT_TRUE(related.errors().empty()) << related.text;
        const std::vector<tag_t> sources = secondaries(widgetA, "Requirement");
        EXPECT_EQ(sources.size(), 2u);
        std::vector<tag_t> read{widgetA};
        read.insert(read.end(), sources.begin(), sources.end());
        for (const NamedFile& f : filesOf(sources.front())) read.push_back(f.file);
        const std::vector<std::string> before = storeLinesOf(read);
        const long objects = vl::platform::STORE_object_count();
        if (copyNothing) vl::platform::FAULT_inject("ITEM_perform_deepcopy", vl::platform::ERR_INJECTED);
        Parsed r(invoke(c.service, c.operation, c.request));
        CopyRun out;
        out.required = required;
        out.made = vl::platform::STORE_object_count() - objects;
        out.created = r.list("createdObj");
        out.errors = r.errors();
        out.revision = newRevisionOf(r, c.newRevisionPath);
        EXPECT_NE(out.revision, 0u) << r.text;
        EXPECT_EQ(secondaries(widgetA, "Requirement"), sources);
        EXPECT_EQ(storeLinesOf(read), before) << "the source reads back as it was";
        return out;
    }
};

tag_t firstOf(const char* className) {
    const std::vector<tag_t> all = vl::platform::store::instancesOf(className);
    EXPECT_FALSE(all.empty()) << className;
    return all.empty() ? 0 : all.front();
}

// A deep copy makes only what a client may make: a dataset, a form or a
// folder, subclasses included, each copied with the datasheet before it.
// Anything else the revision requires refuses the whole copy with 990003,
// naming it: the new revision stays, related to nothing, and the request
// keeps just what it keeps when the deep copy makes nothing.
TEST_F(DeepCopyRequired, OnlyDatasetsFormsAndFoldersAreCopied) {
    const auto valueOf = [](Find of, const char* attribute) -> Find {
        return [of, attribute] {
            tag_t object = 0;
            EXPECT_EQ(AOM_ask_value_tag(of(), attribute, &object), 0) << attribute;
            return object;
        };
    };
    const Find datasheet = [] { return secondaries(latestRevisionOf("000100"), "Requirement").at(0); };
    const struct {
        const char* what;
        Find object;
        const char* label;     // "%" stands for its uid; null: it is copied
        const char* refusedAs;
    } rows[] = {
        {"a dataset", [] { return tagOf("dsWidgetManual"); }, nullptr, nullptr},
        {"an item's master form, of a class below Form",
         [] { return secondaries(itemWithId("BRK-0200"), "OSTRA_master_form").at(0); }, nullptr, nullptr},
        {"a folder with an entry",
         [] {
             const tag_t folder = newFolder("Drawings");
             EXPECT_EQ(AOM_refresh(folder, 1), 0);
             EXPECT_EQ(FL_insert(folder, itemWithId("BRK-0200"), 0), 0);
             EXPECT_EQ(AOM_save(folder), 0);
             EXPECT_EQ(AOM_refresh(folder, 0), 0);
             return folder;
         },
         nullptr, nullptr},
        {"an item", [] { return itemWithId("BRK-0200"); }, "BRK-0200-Bracket (%)", "an Item"},
        {"a revision",
         [] {
             tag_t revision = 0;
             EXPECT_EQ(ITEM_find_revision(itemWithId("BRK-0200"), "B", &revision), 0);
             return revision;
         },
         "BRK-0200/B;1-Bracket (%)", "an ItemRevision"},
        {"a user", foundBy(SA_find_user, "alice"), "Alice (alice) (%)", "a User"},
        {"a group", foundBy(SA_find_group, "dba"), "dba (%)", "a Group"},
        {"a group member", adminMembership, "dba/DBA/admin (%)", "a GroupMember"},
        {"a role", foundBy(SA_find_role, "Operator"), "Operator (%)", "a Role"},
        {"the site",
         [] {
             tag_t site = 0;
             EXPECT_EQ(SA_find_site_by_id(1, &site), 0);
             return site;
         },
         "Main Site (%)", "a Site"},
        {"a volume", valueOf([] { return tagOf("fWidgetManual"); }, "volume_tag"), "vol01 (%)", "a Volume"},
        {"a dataset type", foundBy(AE_find_datasettype, "Text"), "Text (%)", "a DatasetType"},
        {"a tool", foundBy(AE_find_tool, "TextEditor"), "TextEditor (%)", "a Tool"},
        {"a business type",
         [] {
             tag_t type = 0;
             EXPECT_EQ(OSTRATYPE_find_type("Part", "Item", &type), 0);
             return type;
         },
         "Part (%)", "an OstraType"},
        {"a list of values", foundBy(LOV_find, "Categories"), "Categories (%)", "a ListOfValues"},
        {"a unit", foundBy(UOM_find_by_name, "each"), "each (%)", "a UnitOfMeasure"},
        {"a property rule", [] { return firstOf("PropRule"); }, "PropRule %", "a PropRule"},
        {"a naming rule", [] { return firstOf("NameRule"); }, "NameRule %", "a NameRule"},
        {"a naming field", [] { return firstOf("NameField"); }, "NameField %", "a NameField"},
        {"a revision anchor", valueOf(datasheet, "rev_chain_anchor"), "RevisionAnchor %", "a RevisionAnchor"},
        {"a relation",
         [datasheet] {
             tag_t relation = 0;
             tag_t requirement = 0;
             EXPECT_EQ(GRM_find_relation_type("Requirement", &requirement), 0);
             EXPECT_EQ(GRM_find_relation(latestRevisionOf("000100"), datasheet(), requirement, &relation), 0);
             return relation;
         },
         "Relation %", "a Relation"},
        {"a structure line", [] { return structureLineOf(itemWithId("BRK-0200")); }, "PSOccurrence %",
         "a PSOccurrence"},
        {"a bare file record", [] { return tagOf("fWidgetManual"); }, "manual.txt (%)", "an OstraFile"},
        {"an appearance group", [] { return tagOf("FrameBolts"); }, "Frame bolts (%)", "an AppearanceGroup"},
    };
    const tag_t widgetA = latestRevisionOf("000100");
    for (const CopyingRequest& c : copyingRequests(widgetA)) {
        const CopyRun nothing = run(c, foundBy(SA_find_user, "alice"), true);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(c.name) + ", " + row.what);
            const CopyRun r = run(c, row.object, false);
            const tag_t required = r.required;
            const std::vector<tag_t> copies = secondaries(r.revision, "Requirement");
            if (!row.label) {
                EXPECT_TRUE(r.errors.empty());
                ASSERT_EQ(copies.size(), 2u);
                const tag_t copy = copies[1];
                EXPECT_NE(copy, required);
                EXPECT_EQ(std::count(r.created.begin(), r.created.end(), uidOf(copy)), 1);
                tag_t copyClass = 0, sourceClass = 0;
                EXPECT_EQ(POM_class_of_instance(copy, &copyClass), 0);
                EXPECT_EQ(POM_class_of_instance(required, &sourceClass), 0);
                EXPECT_EQ(copyClass, sourceClass);
                if (std::string(row.what).find("folder") != std::string::npos) {
                    EXPECT_EQ(contentsOf(copy), contentsOf(required)) << "a copied folder holds its entries";
                }
                continue;
            }
            EXPECT_TRUE(copies.empty()) << "no copy of any secondary is kept";
            EXPECT_TRUE(secondaries(r.revision, "Reference").empty());
            EXPECT_EQ(r.made, nothing.made);
            EXPECT_EQ(r.created, nothing.created);
            ASSERT_EQ(r.errors.size(), 1u);
            const PartialError& e = r.errors[0];
            EXPECT_EQ(e.uid, uidOf(r.revision));
            ASSERT_EQ(e.codes, std::vector<int>{vl::platform::ERR_WRONG_CLASS});
            std::string label = row.label;
            label.replace(label.find('%'), 1, uidOf(required));
            EXPECT_EQ(e.messages[0],
                      label + " cannot be copied: " + row.refusedAs + " is not a dataset, a form or a folder");
        }
    }
}

// A copy refused part-way, when one secondary's copy cannot be saved (a
// form whose required code, a key, no copy takes), takes back what it made
// for the datasheet before it (its copy, anchor and files, the relations to
// the new revision): the request keeps just what it keeps when the deep copy
// makes nothing, and its error names the form.
TEST_F(DeepCopyRequired, ACopyRefusedPartWayKeepsNothingTheReplyDoesNotList) {
    const tag_t widgetA = latestRevisionOf("000100"), spec = tagOf("Spec1");
    for (const CopyingRequest& c : copyingRequests(widgetA)) {
        SCOPED_TRACE(c.name);
        const Find specForm = [spec] { return spec; };
        const CopyRun nothing = run(c, specForm, true);
        const CopyRun partWay = run(c, specForm, false);
        EXPECT_EQ(partWay.made, nothing.made) << "nothing of the copy stays";
        EXPECT_EQ(partWay.created, nothing.created);
        EXPECT_TRUE(secondaries(partWay.revision, "Requirement").empty());
        EXPECT_TRUE(secondaries(partWay.revision, "Reference").empty());

        ASSERT_EQ(partWay.errors.size(), 1u);
        const PartialError& e = partWay.errors[0];
        EXPECT_EQ(e.uid, uidOf(partWay.revision));
        ASSERT_EQ(e.codes, std::vector<int>{vl::platform::ERR_REQUIRED_VALUE});
        EXPECT_EQ(e.messages[0], "Spec (Spec1) cannot be copied: a required property has no value (spec_code)");
    }
}

}  // namespace
