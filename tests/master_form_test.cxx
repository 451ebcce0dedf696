// A master form is its item's: a master-form relation joins an item or a
// revision to a form of exactly the type its item type names, one each,
// whichever request makes it; and a deletion takes nothing along as a
// master form that the caller could not delete by naming it.
#include "dm0603_ops_support.hxx"
#include "platform_test_support.hxx"

#include "ae/dataset.hxx"
#include "aom/grm.hxx"
#include "aom/ostratype.hxx"
#include "foundation/error_codes.hxx"
#include "pom/errors.hxx"
#include "pom/pom.hxx"
#include "pom/test_seams.hxx"
#include "propdesc/property_descriptor.hxx"
#include "sa/sa.hxx"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace dm0603;
namespace P = vl::platform;

// bob's item with its master forms, forms of his of the form types of both
// item types, alice's form of his item's type, and a folder of his that
// holds an entry.
const char* const kExtraSite = R"(
item @bobs id=BOB-1 name="Bob" owner=bob uid=BobItem revuid=BobItemA
form @own type=ItemMaster name="Spare sheet" owner=bob uid=BobForm
form @doc type=DocumentMaster name="Doc sheet" owner=bob uid=BobDocForm
form @hers type=ItemMaster name="Her sheet" owner=alice uid=AliceForm
form @docrev type=DocumentRevisionMaster name="Doc rev sheet" owner=bob uid=BobDocRevForm
folder @full name="Full" owner=bob uid=BobFolder
folder @entry name="Entry" owner=bob in=@full
item @bobs2 id=BOB-2 name="Bob two" owner=bob uid=BobItem2 revuid=BobItem2A
item @alices id=ALI-1 name="Alice" owner=alice uid=AliceItem revuid=AliceItemA
)";

std::string label(tag_t object) { return P::POM_label_of(object); }

tag_t masterFormType() { return vl::test::relationTypeNamed("OSTRA_master_form"); }

// What no client may delete, each found as the site has it.
struct Kind {
    const char* name;
    std::function<tag_t()> object;
    const char* className;
};

const std::vector<Kind>& undeletableKinds() {
    static const std::vector<Kind> kinds = {
        {"the administrator's membership of dba", adminMembership, "GroupMember"},
        {"a list of values", foundBy(&LOV_find, "Categories"), "ListOfValues"},
        {"a business type",
         [] {
             tag_t type = 0;
             EXPECT_EQ(OSTRATYPE_find_type("Part", "Item", &type), 0);
             return type;
         },
         "OstraType"},
        {"a relation type", [] { return masterFormType(); }, "OstraType"},
        {"the site",
         [] {
             tag_t site = 0;
             EXPECT_EQ(SA_find_site_by_id(1, &site), 0);
             return site;
         },
         "Site"},
        {"a dataset type", foundBy(&AE_find_datasettype, "PDF"), "DatasetType"},
        {"a unit", foundBy(&UOM_find_by_name, "each"), "UnitOfMeasure"},
        {"a role", foundBy(&SA_find_role, "Operator"), "Role"},
    };
    return kinds;
}

class MasterForms : public ExtendedSiteTest {
protected:
    MasterForms() : ExtendedSiteTest(kExtraSite) {}

    static void as(const std::string& user) {
        const std::string group = user == "bob" ? "manufacturing" : "engineering";
        Parsed r(invoke("Core-2006-03-Session", "login", loginXml(user, user + "-pw", group)));
        ASSERT_EQ(r.root->name(), "LoginResponse") << r.text;
    }
    // An input relating the two as a master form.
    static std::string relate(tag_t primary, tag_t secondary) {
        return "<input clientId=\"mf\" relationType=\"OSTRA_master_form\">" + ref("primaryObject", primary) +
               ref("secondaryObject", secondary) + refUid("userData", "") + "</input>";
    }
    static std::string deleteObjects(tag_t object) {
        return "<DeleteObjectsInput>" + ref("object", object) + "</DeleteObjectsInput>";
    }
};

// bob takes his item's own master form off and relates another object to
// it as its master form. Only a form of the item type's form type is
// related; an object of another class or a form of another type is refused
// with 990029 naming it and its class, a second master form with 990011,
// and a primary that takes none with 990029: no relation is made and the
// store reads back unchanged. Of the forms related, one that is alice's
// refuses bob's deletion of his item, naming the form, its owner and what
// it goes with; his own goes with the item.
TEST_F(MasterForms, ARelationTakesOnlyAFormOfItsOwnersTypeOneEach) {
    const tag_t item = tagOf("BobItem");
    const std::string bobs = label(item);
    struct Row {
        std::string name;
        std::function<tag_t()> secondary;
        bool ownTakenOff;
        int code;  // 0: related
        std::function<std::string(tag_t secondary, tag_t own)> message;
        tag_t primary = 0;  // 0: bob's item
        int deletion = 0;   // of the item once related: 0 deleted, else the refusal's code
        std::function<std::string(tag_t secondary)> deletionMessage = nullptr;
    };
    std::vector<Row> rows;
    for (const Kind& kind : undeletableKinds()) {
        const std::string cls = kind.className;
        rows.push_back({kind.name, kind.object, true, P::ERR_WRONG_REFERENCE_CLASS,
                        [bobs, cls](tag_t secondary, tag_t) {
                            return bobs + " takes an ItemMaster as its master form, not " + label(secondary) + ", " +
                                   P::store::withArticle(cls);
                        }});
    }
    rows.push_back({"a folder that holds an entry", [] { return tagOf("BobFolder"); }, true,
                    P::ERR_WRONG_REFERENCE_CLASS, [bobs](tag_t secondary, tag_t) {
                        return bobs + " takes an ItemMaster as its master form, not " + label(secondary) + ", a Folder";
                    }});
    rows.push_back({"a form of another type", [] { return tagOf("BobDocForm"); }, true, P::ERR_WRONG_REFERENCE_CLASS,
                    [bobs](tag_t secondary, tag_t) {
                        return bobs + " takes an ItemMaster as its master form, not " + label(secondary) +
                               ", a DocumentMaster";
                    }});
    rows.push_back({"a second master form", [] { return tagOf("BobForm"); }, false, P::ERR_DUPLICATE,
                    [bobs](tag_t, tag_t own) { return bobs + " has a master form already: " + label(own); }});
    rows.push_back({"a primary that takes none", [] { return tagOf("BobForm"); }, true, P::ERR_WRONG_REFERENCE_CLASS,
                    [](tag_t, tag_t) { return label(tagOf("BobFolder")) + ", a Folder, takes no master form"; },
                    tagOf("BobFolder")});
    rows.push_back({"alice's form of the type", [] { return tagOf("AliceForm"); }, true, 0, nullptr, 0,
                    P::ERR_NO_ACCESS, [bobs](tag_t secondary) {
                        return "Bob (bob) may not delete " + label(secondary) + ", owned by Alice (alice), which goes " +
                               "with " + bobs + " as its master form";
                    }});
    rows.push_back({"his own form of the type", [] { return tagOf("BobForm"); }, true, 0, nullptr});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        P::SITE_reset();
        as("bob");
        const tag_t own = masterFormOf(item);
        ASSERT_NE(own, 0u);
        if (row.ownTakenOff) {
            Parsed off(invoke(kService, "deleteRelations",
                              "<DeleteRelationsInput>" + relate(item, own) + "</DeleteRelationsInput>"));
            ASSERT_TRUE(off.errors().empty()) << off.text;
            ASSERT_EQ(masterFormOf(item), 0u);
        }
        const tag_t primary = row.primary ? row.primary : item;
        const tag_t secondary = row.secondary();
        ASSERT_NE(secondary, 0u);
        const std::string before = P::STORE_dump();

        Parsed r(invoke(kService, "createRelations",
                        "<CreateRelationsInput>" + relate(primary, secondary) + "</CreateRelationsInput>"));
        ASSERT_TRUE(r.ok()) << r.text;
        tag_t made = 0;
        ASSERT_EQ(GRM_find_relation(primary, secondary, masterFormType(), &made), 0);
        if (row.code) {
            EXPECT_TRUE(r.outputs().empty()) << r.text;
            ASSERT_EQ(r.errors().size(), 1u) << r.text;
            EXPECT_EQ(r.errors()[0].clientId, "");
            EXPECT_EQ(r.errors()[0].uid, "");
            EXPECT_EQ(r.errors()[0].codes, std::vector<int>{row.code});
            EXPECT_EQ(r.errors()[0].messages, std::vector<std::string>{row.message(secondary, own)});
            EXPECT_EQ(made, 0u);
            EXPECT_EQ(P::STORE_dump(), before) << "the refused request changed the store";
            continue;
        }
        EXPECT_TRUE(r.errors().empty()) << r.text;
        ASSERT_EQ(r.outputs().size(), 1u) << r.text;
        EXPECT_EQ(Parsed::outRef(*r.outputs()[0], "relation"), uidOf(made));
        EXPECT_EQ(masterFormOf(item), secondary);

        const std::string related = P::STORE_dump();
        Parsed gone(invoke(kService, "deleteObjects", deleteObjects(item)));
        ASSERT_TRUE(gone.ok()) << gone.text;
        if (!row.deletion) {
            EXPECT_TRUE(gone.errors().empty()) << gone.text;
            EXPECT_FALSE(alive(item));
            EXPECT_FALSE(alive(secondary));
            continue;
        }
        expectRefused(gone, row.deletion, row.deletionMessage(secondary), related);
    }
}

// A form is the master form of one object: bob's item's form, or his
// revision's, related as the master form of a second item or revision that
// has none (its own taken off) is refused with 990011 naming the form and
// whose it is, whoever asks (bob, who owns it; alice, for an item of hers;
// the administrator) and whichever call relates it (createRelations, unkeyed
// and with no output; createOrUpdateForms of the existing form, under the
// parent). Nothing is made: the store reads back unchanged, and bob's item
// is deleted afterwards with the form.
TEST_F(MasterForms, AFormIsTheMasterFormOfOneObject) {
    struct Row {
        const char* user;
        const char* owner;   // whose master form is related again
        const char* second;  // the object it is related to
    };
    const Row rows[] = {
        {"bob", "BobItem", "BobItem2"},   {"alice", "BobItem", "AliceItem"},   {"admin", "BobItem", "BobItem2"},
        {"bob", "BobItemA", "BobItem2A"}, {"alice", "BobItemA", "AliceItemA"}, {"admin", "BobItemA", "BobItem2A"},
    };
    for (const bool byForms : {false, true})
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.user) + " relates " + row.owner + "'s form to " + row.second +
                         (byForms ? " by createOrUpdateForms" : " by createRelations"));
            P::SITE_reset();
            if (std::string(row.user) == "admin") {
                Parsed r(invoke("Core-2006-03-Session", "login", loginXml("admin", "admin-pw", "dba", "DBA")));
                ASSERT_EQ(r.root->name(), "LoginResponse") << r.text;
            } else {
                as(row.user);
            }
            const tag_t owner = tagOf(row.owner), second = tagOf(row.second), form = masterFormOf(owner);
            ASSERT_NE(form, 0u);
            Parsed off(invoke(kService, "deleteRelations",
                              "<DeleteRelationsInput>" + relate(second, masterFormOf(second)) +
                                  "</DeleteRelationsInput>"));
            ASSERT_TRUE(off.errors().empty()) << off.text;
            ASSERT_EQ(masterFormOf(second), 0u);
            const std::string before = P::STORE_dump();

            Parsed r = byForms ? Parsed(invoke("Core-2007-01-DataManagement", "createOrUpdateForms",
                                               "<CreateOrUpdateFormsInput><info clientId=\"f\" saveDB=\"false\" "
                                               "name=\"\" description=\"\" formType=\"\" "
                                               "relationName=\"OSTRA_master_form\">" +
                                                   ref("formObject", form) + ref("parentObject", second) +
                                                   "</info></CreateOrUpdateFormsInput>"))
                               : Parsed(invoke(kService, "createRelations",
                                               "<CreateRelationsInput>" + relate(second, form) +
                                                   "</CreateRelationsInput>"));
            ASSERT_TRUE(r.ok()) << r.text;
            EXPECT_TRUE(r.outputs().empty()) << r.text;
            ASSERT_EQ(r.errors().size(), 1u) << r.text;
            EXPECT_EQ(r.errors()[0].uid, byForms ? uidOf(second) : "");
            EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_DUPLICATE});
            EXPECT_EQ(r.errors()[0].messages,
                      std::vector<std::string>{label(form) + " is the master form of " + label(owner) + " already"});
            EXPECT_EQ(masterFormOf(second), 0u);
            EXPECT_EQ(P::STORE_dump(), before) << "the refused request changed the store";

            // Nothing else holds the form: it goes with bob's item.
            as("bob");
            Parsed gone(invoke(kService, "deleteObjects", deleteObjects(tagOf("BobItem"))));
            EXPECT_TRUE(gone.errors().empty()) << gone.text;
            EXPECT_FALSE(alive(form));
        }
}

// What no request relates as a master form, made so in the store, is asked
// as a part of the item's deletion what deleting it directly asks: objects
// of a class nobody deletes here, a folder that holds entries, a read-only
// form and another user's form each refuse bob's deletion of his item,
// naming the part and that it goes with the item as its master form; the
// part is still there and the store reads back unchanged.
TEST_F(MasterForms, APartADeletionWouldTakeIsAskedAsIfNamed) {
    const tag_t item = tagOf("BobItem");
    const std::string along = ", which goes with " + label(item) + " as its master form";
    struct Row {
        std::string name;
        std::function<tag_t()> part;
        int code;
        std::function<std::string(tag_t part)> message;
    };
    std::vector<Row> rows;
    for (const Kind& kind : undeletableKinds()) {
        const std::string cls = kind.className;
        rows.push_back({kind.name, kind.object, P::ERR_NO_ACCESS, [cls, along](tag_t part) {
                            return "objects of class " + cls + " are not deleted here: " + label(part) + along;
                        }});
    }
    rows.push_back({"a folder that holds an entry", [] { return tagOf("BobFolder"); }, P::ERR_FOLDER_NOT_EMPTY,
                    [along](tag_t part) {
                        return "a folder that holds entries is not deleted: \"Full\" (" + uidOf(part) +
                               ") holds 1 entry" + along;
                    }});
    rows.push_back({"a read-only form of his",
                    [] {
                        EXPECT_EQ(P::OBJ_set_read_only(tagOf("BobForm"), true), 0);
                        return tagOf("BobForm");
                    },
                    P::ERR_READ_ONLY_OBJECT, [along](tag_t part) { return label(part) + " is read-only" + along; }});
    rows.push_back({"alice's form", [] { return tagOf("AliceForm"); }, P::ERR_NO_ACCESS, [along](tag_t part) {
                        return "Bob (bob) may not delete " + label(part) + ", owned by Alice (alice)" + along;
                    }});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        P::SITE_reset();
        as("bob");
        const tag_t part = row.part();
        relateInStore(item, part, "OSTRA_master_form");
        const std::string before = P::STORE_dump();

        Parsed r(invoke(kService, "deleteObjects", deleteObjects(item)));
        ASSERT_TRUE(r.ok()) << r.text;
        expectRefused(r, row.code, row.message(part), before);
        EXPECT_TRUE(alive(part));
    }
}

// The calls that copy a revision make the copy's master form by the same
// rule: a revision whose master form is of another item type's form type,
// as the store may hold it, is revised and saved as a new item by nobody.
// Each is refused under the source with 990029 naming it and its form, and
// nothing is made.
TEST_F(MasterForms, ACopyMakesItsMasterFormByTheRule) {
    const tag_t revision = tagOf("BobItemA"), form = tagOf("BobDocRevForm");
    const std::string refusal = label(revision) + " takes an ItemRevisionMaster as its master form, not " +
                                label(form) + ", a DocumentRevisionMaster";
    const struct {
        const char* service;
        const char* operation;
        std::string request;
    } calls[] = {
        {kService, "revise",
         "<ReviseInput><input>" + ref("key", revision) +
             "<value revId=\"B\" name=\"\" description=\"\"/></input></ReviseInput>"},
        {"Core-2007-01-DataManagement", "saveAsNewItem",
         "<SaveAsNewItemInput><info clientId=\"c\" itemId=\"BOB-2\" revId=\"A\" name=\"\" description=\"\">" +
             ref("itemRevision", revision) + refUid("folder", "") + "</info></SaveAsNewItemInput>"},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.operation);
        P::SITE_reset();
        as("bob");
        Parsed off(invoke(kService, "deleteRelations",
                          "<DeleteRelationsInput>" + relate(revision, masterFormOf(revision)) +
                              "</DeleteRelationsInput>"));
        ASSERT_TRUE(off.errors().empty()) << off.text;
        relateInStore(revision, form, "OSTRA_master_form");
        const std::string before = P::STORE_dump();

        Parsed r(invoke(call.service, call.operation, call.request));
        ASSERT_TRUE(r.ok()) << r.text;
        ASSERT_EQ(r.errors().size(), 1u) << r.text;
        EXPECT_EQ(r.errors()[0].uid, uidOf(revision));
        EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_WRONG_REFERENCE_CLASS});
        EXPECT_EQ(r.errors()[0].messages, std::vector<std::string>{refusal});
        EXPECT_TRUE(r.list("createdObj").empty()) << r.text;
        EXPECT_EQ(P::STORE_dump(), before) << "the refused request changed the store";
    }
}

}  // namespace
