// Refusals name what they are about, so that a client learns it without a
// second request: the object by its object_string and uid, what still refers
// to it by its class, name and the property through which it refers, an
// access refusal the object whose change was refused, a missing revision its
// item and itself, a uid or text that names nothing as it was sent, a
// preference refused the level, a missing property the type it is missing
// from, a property only the platform writes the object it was refused on.
#include "dm0603_ops_support.hxx"
#include "platform_test_support.hxx"

#include "aom/aom.hxx"
#include "aom/form.hxx"
#include "aom/grm.hxx"
#include "foundation/error_codes.hxx"
#include "propdesc/property_descriptor.hxx"
#include "reservation/reservation.hxx"
#include "sa/sa.hxx"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace dm0603;
namespace P = vl::platform;

class RefusalTexts : public vl::test::ServiceTest {
protected:
    static bool loggedInAs(const char* user) {
        Parsed login(invoke("Core-2006-03-Session", "login",
                            loginXml(user, std::string(user) + "-pw", "engineering", "Designer")));
        EXPECT_EQ(login.root->name(), "LoginResponse") << login.text;
        return login.root->name() == "LoginResponse";
    }
    // alice checks her object out; the session is left as hers.
    static tag_t aliceHolds(tag_t object) {
        EXPECT_TRUE(loggedInAs("alice"));
        EXPECT_EQ(RES_checkout(object, "", "", "", 2), 0);
        return object;
    }
};

// The session's user gives the object to bob, in manufacturing.
void giveToBob(tag_t object) {
    tag_t bob = 0, manufacturing = 0;
    EXPECT_EQ(SA_find_user("bob", &bob), 0);
    EXPECT_EQ(SA_find_group("manufacturing", &manufacturing), 0);
    EXPECT_EQ(AOM_set_ownership(object, bob, manufacturing), 0);
}

std::string label(tag_t object, const std::string& shown) { return shown + " (" + uidOf(object) + ")"; }

std::string deleteObject(tag_t object) {
    return "<DeleteObjectsInput>" + ref("object", object) + "</DeleteObjectsInput>";
}

std::string relationship(const char* root, tag_t primary, tag_t secondary, const char* type) {
    return std::string("<") + root + "><input clientId=\"c\" relationType=\"" + type + "\">" +
           ref("primaryObject", primary) + ref("secondaryObject", secondary) + "</input></" + root + ">";
}

// A changeOwnership request giving the object to the user in the group.
std::string changeOwnership(tag_t object, const char* user, const char* group) {
    tag_t owner = 0, in = 0;
    EXPECT_EQ(SA_find_user(user, &owner), 0);
    EXPECT_EQ(SA_find_group(group, &in), 0);
    return "<ChangeOwnershipInput><input>" + ref("object", object) + ref("owner", owner) + ref("group", in) +
           "</input></ChangeOwnershipInput>";
}

std::string cancelCheckout(tag_t object) {
    return "<CancelCheckoutInput>" + ref("object", object) + "</CancelCheckoutInput>";
}

// The site's one Requirement of alice's widget revision.
GRM_relation_t widgetRequirement() {
    int count = 0;
    scoped_smptr<GRM_relation_t> relations;
    EXPECT_EQ(GRM_list_secondary_objects(latestRevisionOf("000100"), vl::test::relationTypeNamed("Requirement"), &count,
                                         &relations),
              0);
    EXPECT_EQ(count, 1);
    return count ? relations[0] : GRM_relation_t{};
}

std::string relationInput(tag_t primary, tag_t secondary, const char* type) {
    return std::string("<input clientId=\"c\" relationType=\"") + type + "\">" + ref("primaryObject", primary) +
           ref("secondaryObject", secondary) + "</input>";
}

struct Asked {
    const char* service;
    const char* operation;
    std::string request;
    std::vector<std::string> messages;  // of every partial error, in reply order
    long kept = 0;                      // objects the refused request keeps all the same
};

TEST_F(RefusalTexts, EachNamesWhatItIsAbout) {
    struct Case {
        const char* name;
        const char* user;  // who asks; null: the site's administrator
        int code;          // of every error
        std::function<Asked()> setup;
    };
    const std::vector<Case> cases = {
        {"a revision a structure line hangs under", nullptr, P::ERR_REFERENCED,
         [] {
             tag_t revision = 0;
             EXPECT_EQ(ITEM_find_revision(itemWithId("BRK-0200"), "B", &revision), 0);
             const tag_t line = structureLineOf(latestRevisionOf("000100"));
             return Asked{kService, "deleteObjects", deleteObject(revision),
                          {label(revision, "BRK-0200/B;1-Bracket") + " is referenced by PSOccurrence " +
                           uidOf(line) + " through its parent_rev"}};
         }},
        {"a document's only revision", nullptr, P::ERR_REFERENCED,
         [] {
             const tag_t guide = itemWithId("DOC-0001"), revision = latestRevisionOf("DOC-0001");
             return Asked{kService, "deleteObjects", deleteObject(revision),
                          {label(revision, "DOC-0001/A;1-Design guide") + " is the only revision of " +
                           label(guide, "DOC-0001-Design guide") + ": it goes when the item is deleted"}};
         }},
        {"an object a folder's unsaved change took out", nullptr, P::ERR_REFERENCED,
         [] {
             const tag_t object = newObject("WolfObject", "x"), folder = newFolder("a");
             EXPECT_EQ(FL_insert(folder, object, 999), 0);
             EXPECT_EQ(AOM_save(folder), 0);
             EXPECT_EQ(FL_remove(folder, object), 0);
             return Asked{kService, "deleteObjects", deleteObject(object),
                          {label(object, "x") + " is still named by Folder " + label(folder, "a") +
                           " through the saved value of its contents, whose unsaved change took it out"}};
         }},
        {"a relation a folder lists", nullptr, P::ERR_REFERENCED,
         [] {
             const tag_t primary = latestRevisionOf("000100"), secondary = itemWithId("DOC-0001");
             const tag_t relation = relate(primary, secondary, "Reference"), folder = newFolder("relations");
             EXPECT_EQ(FL_insert(folder, relation, 999), 0);
             EXPECT_EQ(AOM_save(folder), 0);
             EXPECT_EQ(AOM_refresh(folder, 0), 0);
             return Asked{kService, "deleteRelations",
                          relationship("DeleteRelationsInput", primary, secondary, "Reference"),
                          {"Relation " + uidOf(relation) + " is referenced by Folder " + label(folder, "relations") +
                           " through its contents"}};
         }},
        // A line shows no name of its own: its class says what it is.
        {"a structure line bob may not delete", "bob", P::ERR_NO_ACCESS,
         [] {
             const tag_t line = structureLineOf(latestRevisionOf("000100"));
             return Asked{kService, "deleteObjects", deleteObject(line),
                          {"Bob (bob) may not delete PSOccurrence " + uidOf(line)}};
         }},
        {"types that are no form type", nullptr, P::ERR_NOT_A_FORM_TYPE,
         [] {
             std::string request = "<CreateOrUpdateFormsInput>";
             for (const char* type : {"NoSuchForm", "", "Item"})
                 request += std::string("<info clientId=\"") + type + "\" saveDB=\"true\" name=\"n\" formType=\"" +
                            type + "\"><formObject uid=\"\"/></info>";
             return Asked{"Core-2007-01-DataManagement", "createOrUpdateForms", request + "</CreateOrUpdateFormsInput>",
                          {"not a form type: \"NoSuchForm\"", "not a form type: \"\"", "not a form type: \"Item\""}};
         }},
        // Taking a relation off alice's revision changes the revision, as
        // relating to it does: both refusals name it, alike.
        {"deleting a relation of alice's revision", "bob", P::ERR_NO_ACCESS,
         [] {
             const GRM_relation_t held = widgetRequirement();
             return Asked{kService, "deleteRelations",
                          relationship("DeleteRelationsInput", held.primary, held.secondary, "Requirement"),
                          {"Bob (bob) may not change " + label(held.primary, "000100/A;1-Widget")}};
         }},
        {"relating to alice's revision", "bob", P::ERR_NO_ACCESS,
         [] {
             const tag_t primary = latestRevisionOf("000100");
             return Asked{kService, "createRelations",
                          relationship("CreateRelationsInput", primary, itemWithId("DOC-0001"), "Reference"),
                          {"Bob (bob) may not change " + label(primary, "000100/A;1-Widget")}};
         }},
        // Each argument quoted as sent: an empty id, and one holding ", ",
        // read as what they are.
        {"missing revisions", nullptr, P::ERR_REVISION_ID_NOT_FOUND,
         [] {
             return Asked{"Core-2007-01-DataManagement", "getItemFromId",
                          "<GetItemFromIdInput><info itemId=\"BRK-0200\"><revId value=\"B\"/><revId value=\"C\"/>"
                          "<revId value=\"A\"/><revId value=\"\"/><revId value=\"C, D\"/></info>"
                          "</GetItemFromIdInput>",
                          {"\"BRK-0200\", \"C\"", "\"BRK-0200\", \"\"", "\"BRK-0200\", \"C, D\""}};
         }},
        // A retry of a deletion: what is gone already is told from what
        // never was by the uid sent.
        {"objects deleted already, and an empty uid", nullptr, P::ERR_INVALID_TAG,
         [] {
             const tag_t gone = newObject("WolfObject", "gone");
             const std::string uid = uidOf(gone);
             EXPECT_EQ(AOM_delete(gone), 0);
             return Asked{kService, "deleteObjects",
                          "<DeleteObjectsInput>" + refUid("object", uid) + refUid("object", "") +
                              refUid("object", "NoSuchUid01") + "</DeleteObjectsInput>",
                          {"invalid tag: \"" + uid + "\"", "invalid tag: \"\"", "invalid tag: \"NoSuchUid01\""}};
         }},
        {"a revision that relations refer to", nullptr, P::ERR_REFERENCED_BY_NON_FOLDER,
         [] {
             const tag_t revision = latestRevisionOf("000100");
             return Asked{kService, "deleteObjects", deleteObject(revision),
                          {"the object is referenced by more than folders: " + label(revision, "000100/A;1-Widget")}};
         }},
        {"a reference property given a uid that names nothing", nullptr, P::ERR_INVALID_TAG,
         [] {
             const tag_t folder = newFolder("f");
             std::string request = "<CreateRelationsInput>";
             for (const char* uid : {"NoSuchUid01", ""})
                 request += "<input clientId=\"c\" relationType=\"contents\">" + ref("primaryObject", folder) +
                            refUid("secondaryObject", uid) + "</input>";
             return Asked{kService, "createRelations", request + "</CreateRelationsInput>",
                          {"invalid tag: \"NoSuchUid01\"", "invalid tag: \"\""}};
         }},
        // What a master form may be: the object and its class, or its form type.
        {"master forms of another class or type", nullptr, P::ERR_WRONG_REFERENCE_CLASS,
         [] {
             const tag_t widget = itemWithId("000100"), folder = newFolder("Drawings");
             tag_t form = 0;
             EXPECT_EQ(FORM_create("Sheet", "", "DocumentMaster", &form), 0);
             EXPECT_EQ(AOM_save(form), 0);
             EXPECT_EQ(AOM_refresh(form, 0), 0);
             return Asked{kService, "createRelations",
                          "<CreateRelationsInput>" +
                              relationInput(widget, form, "OSTRA_master_form") +
                              relationInput(folder, form, "OSTRA_master_form") + "</CreateRelationsInput>",
                          {label(widget, "000100-Widget") + " takes an ItemMaster as its master form, not " +
                               label(form, "Sheet") + ", a DocumentMaster",
                           label(folder, "Drawings") + ", a Folder, takes no master form"}};
         }},
        {"a second master form", nullptr, P::ERR_DUPLICATE,
         [] {
             const tag_t widget = itemWithId("000100"), own = masterFormOf(widget);
             tag_t form = 0;
             EXPECT_EQ(FORM_create("Sheet", "", "ItemMaster", &form), 0);
             EXPECT_EQ(AOM_save(form), 0);
             EXPECT_EQ(AOM_refresh(form, 0), 0);
             return Asked{kService, "createRelations",
                          "<CreateRelationsInput>" + relationInput(widget, form, "OSTRA_master_form") +
                              "</CreateRelationsInput>",
                          {label(widget, "000100-Widget") + " has a master form already: " + label(own, "000100")}};
         }},
        // A part a deletion would take along: what it goes with, and as what.
        {"a master form of a class nobody deletes", nullptr, P::ERR_NO_ACCESS,
         [] {
             const tag_t guide = itemWithId("DOC-0001");
             tag_t lov = 0;
             EXPECT_EQ(LOV_find("Categories", &lov), 0);
             relateInStore(guide, lov, "OSTRA_master_form");
             return Asked{kService, "deleteObjects", deleteObject(guide),
                          {"objects of class ListOfValues are not deleted here: " + label(lov, "Categories") +
                           ", which goes with " + label(guide, "DOC-0001-Design guide") + " as its master form"}};
         }},
        // What it is about comes before the refusal's advice.
        {"a held revision a deletion would take", "alice", P::ERR_RESERVED_NOT_DELETED,
         [] {
             const tag_t cart = itemWithId("CRT-0400"), held = aliceHolds(latestRevisionOf("CRT-0400"));
             return Asked{kService, "deleteObjects", deleteObject(cart),
                          {label(held, "CRT-0400/A;1-Cart") + " is checked out by alice, which goes with " +
                           label(cart, "CRT-0400-Cart") +
                           " as its revision; check it in or cancel the check-out first"}};
         }},
        // Taking a relation off is asked alike whether deleteRelations or
        // deleteObjects takes it.
        {"deleting a relation of alice's revision by name", "bob", P::ERR_NO_ACCESS,
         [] {
             const GRM_relation_t held = widgetRequirement();
             return Asked{kService, "deleteObjects", deleteObject(held.the_relation),
                          {"Bob (bob) may not change " + label(held.primary, "000100/A;1-Widget")}};
         }},
        {"a revision of a read-only item", nullptr, P::ERR_READ_ONLY_OBJECT,
         [] {
             const tag_t guide = itemWithId("DOC-0001");
             tag_t b = 0;
             EXPECT_EQ(ITEM_copy_rev(latestRevisionOf("DOC-0001"), "B", &b), 0);
             EXPECT_EQ(AOM_save(b), 0);
             EXPECT_EQ(AOM_refresh(b, 0), 0);
             EXPECT_EQ(P::OBJ_set_read_only(guide, true), 0);
             return Asked{kService, "deleteObjects", deleteObject(b),
                          {label(guide, "DOC-0001-Design guide") + " is read-only"}};
         }},
        // Every call that writes a read-only object names it alike.
        {"a read-only item given away", nullptr, P::ERR_READ_ONLY_OBJECT,
         [] {
             const tag_t guide = itemWithId("DOC-0001");
             EXPECT_EQ(P::OBJ_set_read_only(guide, true), 0);
             return Asked{kService, "changeOwnership", changeOwnership(guide, "bob", "manufacturing"),
                          {label(guide, "DOC-0001-Design guide") + " is read-only"}};
         }},
        // The administrator, in a group that administers nothing.
        {"preferences of the group and the role", "admin", P::ERR_PREF_ACCESS,
         [] {
             return Asked{"Core-2006-03-Session", "setPreferences",
                          "<SetPreferencesInput><setting prefScope=\"group\" prefName=\"Team_Color\">"
                          "<prefValue value=\"red\"/></setting><setting prefScope=\"role\" prefName=\"Team_Color\">"
                          "<prefValue value=\"blue\"/></setting></SetPreferencesInput>",
                          {"Team_Color: only an administration group writes the group level",
                           "Team_Color: only an administration group writes the role level"}};
         }},
        // The form is rolled back with its input: its uid would name nothing.
        {"a form attribute the form type lacks", nullptr, P::ERR_NO_SUCH_ATTRIBUTE,
         [] {
             return Asked{kService, "createItems",
                          "<CreateItemsInput><propertie clientId=\"c\" itemId=\"T-1\" revId=\"A\">"
                          "<extendedAttribute objectType=\"ItemMaster\"><attribute key=\"nosuch\" value=\"x\"/>"
                          "</extendedAttribute></propertie></CreateItemsInput>",
                          {"nosuch of ItemMaster"}};
         }},
        {"a reviewer that names no user", nullptr, P::ERR_INVALID_TAG,
         [] {
             return Asked{kService, "createItems",
                          "<CreateItemsInput><propertie clientId=\"c\" itemId=\"T-1\" revId=\"A\">"
                          "<extendedAttribute objectType=\"ItemRevisionMaster\">"
                          "<attribute key=\"reviewer\" value=\"nobody\"/></extendedAttribute></propertie>"
                          "</CreateItemsInput>",
                          {"reviewer: no object \"nobody\""}};
         }},
        // A cancel asks what a direct call asks, and names whose the object
        // is now.
        {"a held item its holder gave away", "alice", P::ERR_NO_ACCESS,
         [] {
             const tag_t widget = aliceHolds(itemWithId("000100"));
             giveToBob(widget);
             return Asked{"Core-2006-03-Reservation", "cancelCheckout", cancelCheckout(widget),
                          {"Alice (alice) may not change " + label(widget, "000100-Widget") + ", owned by Bob (bob)"}};
         }},
        {"a file record a cancel would delete, given away", "alice", P::ERR_NO_ACCESS,
         [] {
             const tag_t manual = aliceHolds(tagOf("dsWidgetManual"));
             tag_t volume = 0, file = 0;
             EXPECT_EQ(VM_ask_current_volume(&volume), 0);
             EXPECT_EQ(P::FILE_add_to_dataset(manual, "Text", "new.txt", true, volume, &file), 0);
             giveToBob(file);
             return Asked{"Core-2006-03-Reservation", "cancelCheckout", cancelCheckout(manual),
                          {"Alice (alice) may not delete " + label(file, "new.txt") + ", owned by Bob (bob)"}};
         }},
        // The record a replacing commit took out of the held manual's list.
        {"a file record a held dataset keeps", "alice", P::ERR_RESERVED_NOT_DELETED,
         [] {
             const tag_t manual = aliceHolds(tagOf("dsWidgetManual"));
             EXPECT_EQ(vl::test::replaceTextFile(manual, "Widget manual", "manual.txt", 1), 0);
             const tag_t kept = tagOf("fWidgetManual");
             return Asked{kService, "deleteObjects", deleteObject(kept),
                          {label(manual, "Widget manual") + " is checked out by alice, and its file " +
                           label(kept, "manual.txt") + " with it; check it in or cancel the check-out first"}};
         }},
        {"a property the object lacks", nullptr, P::ERR_NO_SUCH_ATTRIBUTE,
         [] {
             return Asked{kService, "getProperties",
                          "<GetPropertiesInput>" + ref("object", itemWithId("000100")) +
                              "<attribute value=\"ref_list\"/></GetPropertiesInput>",
                          {"ref_list of Item"}};
         }},
        // One request may write the property of many objects.
        {"a property the platform keeps", nullptr, P::ERR_PROPERTY_READ_ONLY,
         [] {
             const tag_t widget = itemWithId("000100");
             return Asked{kService, "setDisplayProperties",
                          "<SetDisplayPropertiesInput>" + ref("object", widget) +
                              "<attribute key=\"owning_user\" value=\"Alice (alice)\"/></SetDisplayPropertiesInput>",
                          {"owning_user of " + label(widget, "000100-Widget")}};
         }},
        {"an object, owner or group that names nothing", nullptr, P::ERR_INVALID_TAG,
         [] {
             tag_t alice = 0, engineering = 0;
             EXPECT_EQ(SA_find_user("alice", &alice), 0);
             EXPECT_EQ(SA_find_group("engineering", &engineering), 0);
             const tag_t widget = itemWithId("000100");
             return Asked{kService, "changeOwnership",
                          "<ChangeOwnershipInput><input>" + refUid("object", "NoSuchObject1") + ref("owner", alice) +
                              ref("group", engineering) + "</input><input>" + ref("object", widget) +
                              refUid("owner", "NoSuchUser01") + ref("group", engineering) + "</input><input>" +
                              ref("object", widget) + ref("owner", alice) + refUid("group", "") +
                              "</input></ChangeOwnershipInput>",
                          {"invalid tag: \"NoSuchObject1\"", "invalid tag: \"NoSuchUser01\"", "invalid tag: \"\""}};
         }},
        {"a group given a new owner", nullptr, P::ERR_WRONG_CLASS,
         [] {
             tag_t engineering = 0;
             EXPECT_EQ(SA_find_group("engineering", &engineering), 0);
             return Asked{kService, "changeOwnership", changeOwnership(engineering, "alice", "engineering"),
                          {"not an object with an owner: " + uidOf(engineering)}};
         }},
        // The new revision stays, with its form and their relation; nothing
        // of the copy does.
        {"a user a revision requires", nullptr, P::ERR_WRONG_CLASS,
         [] {
             const tag_t revision = latestRevisionOf("000100");
             tag_t alice = 0;
             EXPECT_EQ(SA_find_user("alice", &alice), 0);
             relate(revision, alice, "Requirement");
             return Asked{kService, "revise",
                          "<ReviseInput><input>" + ref("key", revision) +
                              "<value revId=\"B\" name=\"\" description=\"\"/></input></ReviseInput>",
                          {label(alice, "Alice (alice)") +
                           " cannot be copied: a User is not a dataset, a form or a folder"},
                          3};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P::SITE_reset();
        const Asked asked = c.setup();
        if (c.user) {
            ASSERT_TRUE(loggedInAs(c.user));
        }
        const long objects = P::STORE_object_count();

        Parsed r(invoke(asked.service, asked.operation, asked.request));
        ASSERT_TRUE(r.ok()) << r.text;
        for (const PartialError& e : r.errors())
            EXPECT_EQ(e.codes, std::vector<int>(e.codes.size(), c.code)) << r.text;
        EXPECT_EQ(r.messages(), asked.messages) << r.text;
        EXPECT_TRUE(r.list("deletedObj").empty()) << r.text;
        EXPECT_EQ(P::STORE_object_count(), objects + asked.kept) << "nothing made or deleted";
    }
}

}  // namespace
