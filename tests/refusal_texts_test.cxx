// Refusals name what they are about, so that a client learns it without a
// second request: the object by its object_string and uid, what still refers
// to it by its class, name and the property through which it refers, an
// access refusal the object whose change was refused, a missing revision its
// item and itself, a uid or text that names nothing as it was sent, a
// preference refused the level, a missing property the type it is missing
// from, a property only the platform writes the object it was refused on.
#include "dm0603_ops_support.hxx"
#include "platform_test_support.hxx"

#include "ae/dataset.hxx"
#include "aom/aom.hxx"
#include "aom/form.hxx"
#include "aom/grm.hxx"
#include "foundation/error_codes.hxx"
#include "propdesc/property_descriptor.hxx"
#include "propdesc/soa_view.hxx"
#include "reservation/reservation.hxx"
#include "sa/sa.hxx"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dm0603;
namespace P = vl::platform;

class RefusalTexts : public vl::test::ServiceTest {
protected:
    // Logs the user in with the password "<user>-pw" in engineering as Designer, whoever the user
    // is, so bob and admin are in engineering too; the preferences case relies on that for the
    // administrator. The EXPECT records a wrong reply, and the returned flag lets the caller's
    // ASSERT stop the case before it asks anything as the wrong user.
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
        // Returning the object lets a case hold it and name it in one expression, as the cart and
        // manual cases do.
        return object;
    }
};

// The session's user gives the object to bob, in manufacturing.
void giveToBob(tag_t object) {
    // The tags are looked up by name each time, so they stay right after a site reset.
    tag_t bob = 0, manufacturing = 0;
    EXPECT_EQ(SA_find_user("bob", &bob), 0);
    EXPECT_EQ(SA_find_group("manufacturing", &manufacturing), 0);
    // Ownership is set by the platform call in the session's own right, not by a changeOwnership
    // request, so the case sets up a given-away object without meeting the refusals the request
    // would check.
    EXPECT_EQ(AOM_set_ownership(object, bob, manufacturing), 0);
}

// Pairs the text a test expects the object to show with its uid, e.g. label(revision,
// "BRK-0200/B;1-Bracket") gives "BRK-0200/B;1-Bracket (" + uid + ")". The shown text is written by
// the test, not read from the object, so the expectation pins the object_string independently of
// the code under test.
std::string label(tag_t object, const std::string& shown) { return shown + " (" + uidOf(object) + ")"; }

std::string deleteObject(tag_t object) {
    return "<DeleteObjectsInput>" + ref("object", object) + "</DeleteObjectsInput>";
}

// The root element is passed in so the same body serves both CreateRelationsInput and
// DeleteRelationsInput; a deleteRelations request finds its relation by primary, secondary and
// type, not by uid.
std::string relationship(const char* root, tag_t primary, tag_t secondary, const char* type) {
    return std::string("<") + root + "><input clientId=\"c\" relationType=\"" + type + "\">" +
           ref("primaryObject", primary) + ref("secondaryObject", secondary) + "</input></" + root + ">";
}

// A changeOwnership request giving the object to the user in the group.
std::string changeOwnership(tag_t object, const char* user, const char* group) {
    // The owner and group are resolved when the request is built, after the case's site reset, so
    // their refs match the site the request is sent to.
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
    // The site is expected to hold exactly one such relation; the two deleteRelations cases rely
    // on it being the one whose refusal they name.
    EXPECT_EQ(count, 1);
    // On no relation a value-initialised relation is returned instead of reading relations[0], so
    // the case still builds a request and fails on its expectations, not on a read past the list.
    return count ? relations[0] : GRM_relation_t{};
}

// One input element without a root, so several can be joined into one CreateRelationsInput, as the
// master form cases do to get one error per input in order.
std::string relationInput(tag_t primary, tag_t secondary, const char* type) {
    return std::string("<input clientId=\"c\" relationType=\"") + type + "\">" + ref("primaryObject", primary) +
           ref("secondaryObject", secondary) + "</input>";
}

// Names that hold what a refusal's own text is made of: "; " before its
// advice, ", " and ": " between its parts.
const std::string kOdd = "Bolt; M6, zinc: A";

// Writes the object's name as a client's change would.
void renameTo(tag_t object, const std::string& name) {
    // The write goes between a refresh with 1 and a save followed by a refresh with 0; the later
    // request reads the saved name, which is what the expected texts build their labels from.
    EXPECT_EQ(AOM_refresh(object, 1), 0);
    EXPECT_EQ(AOM_set_value_string(object, "object_name", name.c_str()), 0);
    EXPECT_EQ(AOM_save(object), 0);
    EXPECT_EQ(AOM_refresh(object, 0), 0);
}

// A saved Text dataset of that name, in no folder.
tag_t newDataset(const std::string& name) {
    tag_t text = 0, dataset = 0;
    EXPECT_EQ(AE_find_datasettype("Text", &text), 0);
    // No id, revision or further argument is given; only the type and the name matter to the cases
    // that use it.
    EXPECT_EQ(AE_create_dataset_with_id(text, name.c_str(), nullptr, nullptr, nullptr, &dataset), 0);
    EXPECT_EQ(AOM_save(dataset), 0);
    EXPECT_EQ(AOM_refresh(dataset, 0), 0);
    return dataset;
}

// A saved folder of that name that lists the object.
tag_t folderListing(const std::string& name, tag_t object) {
    const tag_t folder = newFolder(name);
    // Position 999 puts the object into the folder's contents; the folder is saved, so a later
    // deletion finds it listed in the saved value.
    EXPECT_EQ(FL_insert(folder, object, 999), 0);
    EXPECT_EQ(AOM_save(folder), 0);
    EXPECT_EQ(AOM_refresh(folder, 0), 0);
    return folder;
}

// What one case sends and what it expects back. messages is compared whole against the reply's
// messages, so an extra or missing partial error fails the case; kept is added to the object count
// taken before the request.
struct Asked {
    const char* service;
    const char* operation;
    std::string request;
    std::vector<std::string> messages;  // of every partial error, in reply order
    long kept = 0;                      // objects the refused request keeps all the same
};

// Each case starts from a reset site, builds its objects and request, logs in the asking user if
// it names one, then sends the request once. Every error code must equal the case's code, the
// messages must match in reply order, nothing may be listed as deleted, and the store's object
// count must end where it was, plus kept.
TEST_F(RefusalTexts, EachNamesWhatItIsAbout) {
    struct Case {
        const char* name;
        const char* user;  // who asks; null: the site's administrator
        int code;          // of every error
        // Runs after the reset and before the case's login, so its platform calls run in whatever
        // session the reset leaves, unless it logs in itself, as aliceHolds does.
        std::function<Asked()> setup;
    };
    const std::vector<Case> cases = {
        {"a revision a structure line hangs under", nullptr, P::ERR_REFERENCED,
         [] {
             tag_t revision = 0;
             // Revision B of BRK-0200 is looked up by id; the structure line found under the
             // widget's latest revision is the one the refusal must name as referring to it.
             EXPECT_EQ(ITEM_find_revision(itemWithId("BRK-0200"), "B", &revision), 0);
             const tag_t line = structureLineOf(latestRevisionOf("000100"));
             return Asked{kService, "deleteObjects", deleteObject(revision),
                          {label(revision, "BRK-0200/B;1-Bracket") + " is referenced by PSOccurrence " +
                           uidOf(line) + " through its parent_rev"}};
         }},
        {"a document's only revision", nullptr, P::ERR_REFERENCED,
         [] {
             // The item and its one revision are named in the message so the client learns to
             // delete the item instead.
             const tag_t guide = itemWithId("DOC-0001"), revision = latestRevisionOf("DOC-0001");
             return Asked{kService, "deleteObjects", deleteObject(revision),
                          {label(revision, "DOC-0001/A;1-Design guide") + " is the only revision of " +
                           label(guide, "DOC-0001-Design guide") + ": it goes when the item is deleted"}};
         }},
        {"an object a folder's unsaved change took out", nullptr, P::ERR_REFERENCED,
         [] {
             const tag_t object = newObject("WolfObject", "x"), folder = newFolder("a");
             EXPECT_EQ(FL_insert(folder, object, 999), 0);
             // The folder is saved listing the object and then loses it only in memory: the object
             // is still named by the saved contents, and the message says so, not that nothing
             // refers to it.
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
             // The relation itself is listed by the folder, so deleteRelations, which finds it by
             // its two ends and type, is refused naming the relation by class and uid.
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
             // A structure line has no name of its own, so the expected text is its class and uid,
             // with no label.
             const tag_t line = structureLineOf(latestRevisionOf("000100"));
             return Asked{kService, "deleteObjects", deleteObject(line),
                          {"Bob (bob) may not delete PSOccurrence " + uidOf(line)}};
         }},
        {"types that are no form type", nullptr, P::ERR_NOT_A_FORM_TYPE,
         [] {
             std::string request = "<CreateOrUpdateFormsInput>";
             // Three types, each also used as its clientId: one unknown, an empty one, and Item,
             // which exists but is no form type. Each gets its own message, quoted as sent and in
             // input order, so the empty type reads as "".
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
             // The widget's Requirement relation, whose primary is alice's revision; the refusal
             // names that revision, not the relation.
             const GRM_relation_t held = widgetRequirement();
             return Asked{kService, "deleteRelations",
                          relationship("DeleteRelationsInput", held.primary, held.secondary, "Requirement"),
                          {"Bob (bob) may not change " + label(held.primary, "000100/A;1-Widget")}};
         }},
        {"relating to alice's revision", "bob", P::ERR_NO_ACCESS,
         [] {
             // The same refusal text as taking a relation off, so a client reads both kinds of
             // relation change alike.
             const tag_t primary = latestRevisionOf("000100");
             return Asked{kService, "createRelations",
                          relationship("CreateRelationsInput", primary, itemWithId("DOC-0001"), "Reference"),
                          {"Bob (bob) may not change " + label(primary, "000100/A;1-Widget")}};
         }},
        // Each argument quoted as sent: an empty id, and one holding ", ",
        // read as what they are.
        {"missing revisions", nullptr, P::ERR_REVISION_ID_NOT_FOUND,
         [] {
             // Five ids are asked for; B and A are found, so only C, the empty id and "C, D" come
             // back, three messages for five ids. "C, D" is quoted whole, so the comma inside it
             // is not read as a separator between item and revision.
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
             // The object is made and deleted so its uid was once valid; it must read exactly like
             // the empty uid and one that never existed, quoted as sent.
             EXPECT_EQ(AOM_delete(gone), 0);
             return Asked{kService, "deleteObjects",
                          "<DeleteObjectsInput>" + refUid("object", uid) + refUid("object", "") +
                              refUid("object", "NoSuchUid01") + "</DeleteObjectsInput>",
                          {"invalid tag: \"" + uid + "\"", "invalid tag: \"\"", "invalid tag: \"NoSuchUid01\""}};
         }},
        {"a revision that relations refer to", nullptr, P::ERR_REFERENCED_BY_NON_FOLDER,
         [] {
             // The widget's revision has relations to it, so this deletion is refused with the
             // code for references beyond folders, and the object is named after the fixed prefix.
             const tag_t revision = latestRevisionOf("000100");
             return Asked{kService, "deleteObjects", deleteObject(revision),
                          {"the object is referenced by more than folders: " + label(revision, "000100/A;1-Widget")}};
         }},
        {"a reference property given a uid that names nothing", nullptr, P::ERR_INVALID_TAG,
         [] {
             const tag_t folder = newFolder("f");
             std::string request = "<CreateRelationsInput>";
             // The relation type contents makes the folder's contents property the reference; both
             // the unknown uid and the empty one are quoted in input order.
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
             // A form named Sheet of type DocumentMaster, saved so it exists as an object when
             // createRelations is asked. The widget takes an ItemMaster, so it is refused naming
             // both classes; the folder takes no master form at all, so its message names only the
             // folder and its class.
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
             // This time the form is an ItemMaster, the right type, so the only refusal is that
             // the widget has its own form already; the expected text names that form, whose shown
             // name is the item id 000100.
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
             // The list of values is made the guide's master form directly in the store, so the
             // deletion that would take it along is refused for its class and says what it goes
             // with and as what.
             relateInStore(guide, lov, "OSTRA_master_form");
             return Asked{kService, "deleteObjects", deleteObject(guide),
                          {"objects of class ListOfValues are not deleted here: " + label(lov, "Categories") +
                           ", which goes with " + label(guide, "DOC-0001-Design guide") + " as its master form"}};
         }},
        // What it is about comes before the refusal's advice.
        {"a held revision a deletion would take", "alice", P::ERR_RESERVED_NOT_DELETED,
         [] {
             // aliceHolds logs alice in and checks out the cart's revision; the case then asks as
             // alice, so the refusal is the check-out, not access. The part's own text comes
             // first, then what it goes with, then the advice after "; ".
             const tag_t cart = itemWithId("CRT-0400"), held = aliceHolds(latestRevisionOf("CRT-0400"));
             return Asked{kService, "deleteObjects", deleteObject(cart),
                          {label(held, "CRT-0400/A;1-Cart") + " is checked out by alice, which goes with " +
                           label(cart, "CRT-0400-Cart") +
                           " as its revision; check it in or cancel the check-out first"}};
         }},
        // A part's refusal reads whole whatever the names in it hold: what
        // the part goes with comes after the part's own text and before the
        // advice, each kind of part alike.
        {"a held revision, its names odd", "alice", P::ERR_RESERVED_NOT_DELETED,
         [] {
             const tag_t cart = itemWithId("CRT-0400"), revision = latestRevisionOf("CRT-0400");
             // Both names are changed before alice holds the revision; the expected text shows
             // that the "; ", ", " and ": " in the names leave the message's own parts in their
             // order.
             renameTo(cart, kOdd);
             renameTo(revision, kOdd);
             aliceHolds(revision);
             return Asked{kService, "deleteObjects", deleteObject(cart),
                          {label(revision, "CRT-0400/A;1-" + kOdd) + " is checked out by alice, which goes with " +
                           label(cart, "CRT-0400-" + kOdd) +
                           " as its revision; check it in or cancel the check-out first"}};
         }},
        {"a relation a folder of an odd name lists", nullptr, P::ERR_REFERENCED,
         [] {
             const tag_t guide = itemWithId("DOC-0001"), revision = latestRevisionOf("DOC-0001");
             // The relation from the guide's revision is listed by a folder of an odd name;
             // deleting the guide would take the relation along, so the message names the
             // relation, then the revision it goes with.
             const tag_t relation = relate(revision, itemWithId("000100"), "Reference");
             const tag_t folder = folderListing(kOdd, relation);
             return Asked{kService, "deleteObjects", deleteObject(guide),
                          {"Relation " + uidOf(relation) + " is referenced by Folder " + label(folder, kOdd) +
                           " through its contents, which goes with " + label(revision, "DOC-0001/A;1-Design guide") +
                           " as its relation"}};
         }},
        {"a read-only master form, its name odd", nullptr, P::ERR_READ_ONLY_OBJECT,
         [] {
             const tag_t guide = itemWithId("DOC-0001"), form = masterFormOf(guide);
             renameTo(form, kOdd);
             // The guide's master form is renamed and then marked read-only; its refusal names the
             // form by its odd name and then the guide.
             EXPECT_EQ(P::OBJ_set_read_only(form, true), 0);
             return Asked{kService, "deleteObjects", deleteObject(guide),
                          {label(form, kOdd) + " is read-only, which goes with " +
                           label(guide, "DOC-0001-Design guide") + " as its master form"}};
         }},
        {"an anchor a folder of an odd name lists, its dataset's name odd", nullptr, P::ERR_REFERENCED,
         [] {
             const tag_t dataset = newDataset(kOdd);
             tag_t anchor = 0;
             // The anchor is read from the new dataset's rev_chain_anchor and listed by a folder,
             // so deleting the dataset, which takes its anchor along, is refused through that
             // folder.
             EXPECT_EQ(AOM_ask_value_tag(dataset, "rev_chain_anchor", &anchor), 0);
             const tag_t folder = folderListing(kOdd, anchor);
             return Asked{kService, "deleteObjects", deleteObject(dataset),
                          {"RevisionAnchor " + uidOf(anchor) + " is referenced by Folder " + label(folder, kOdd) +
                           " through its contents, which goes with " + label(dataset, kOdd) + " as its anchor"}};
         }},
        {"a read-only file record, its name and its dataset's odd", nullptr, P::ERR_READ_ONLY_OBJECT,
         [] {
             const tag_t dataset = newDataset(kOdd);
             tag_t volume = 0, file = 0;
             EXPECT_EQ(VM_ask_current_volume(&volume), 0);
             EXPECT_EQ(P::FILE_add_to_dataset(dataset, "Text", (kOdd + ".txt").c_str(), true, volume, &file), 0);
             // The file record is added to the dataset on the current volume and then made
             // read-only, so the dataset's deletion is refused for its file, named by its odd file
             // name.
             EXPECT_EQ(P::OBJ_set_read_only(file, true), 0);
             return Asked{kService, "deleteObjects", deleteObject(dataset),
                          {label(file, kOdd + ".txt") + " is read-only, which goes with " + label(dataset, kOdd) +
                           " as its file"}};
         }},
        // Taking a relation off is asked alike whether deleteRelations or
        // deleteObjects takes it.
        {"deleting a relation of alice's revision by name", "bob", P::ERR_NO_ACCESS,
         [] {
             // The same relation as the deleteRelations case, now named by its own tag in
             // deleteObjects; the expected message is identical.
             const GRM_relation_t held = widgetRequirement();
             return Asked{kService, "deleteObjects", deleteObject(held.the_relation),
                          {"Bob (bob) may not change " + label(held.primary, "000100/A;1-Widget")}};
         }},
        {"a revision of a read-only item", nullptr, P::ERR_READ_ONLY_OBJECT,
         [] {
             const tag_t guide = itemWithId("DOC-0001");
             tag_t b = 0;
             // Revision B is copied and saved before the item is made read-only, so only the item
             // is read-only. Deleting B changes its item's revision list, and the refusal names
             // the item, not B.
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
             // The read-only mark comes before the request, so changeOwnership is refused with the
             // same text as a deletion would give.
             EXPECT_EQ(P::OBJ_set_read_only(guide, true), 0);
             return Asked{kService, "changeOwnership", changeOwnership(guide, "bob", "manufacturing"),
                          {label(guide, "DOC-0001-Design guide") + " is read-only"}};
         }},
        // The administrator, in a group that administers nothing.
        {"preferences of the group and the role", "admin", P::ERR_PREF_ACCESS,
         [] {
             // Two settings, one per level, give two messages in that order, each naming the
             // preference and the level it was refused.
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
             // The new item's form would carry an attribute ItemMaster lacks; the whole input is
             // rolled back, so kept stays 0 and the count must not move.
             return Asked{kService, "createItems",
                          "<CreateItemsInput><propertie clientId=\"c\" itemId=\"T-1\" revId=\"A\">"
                          "<extendedAttribute objectType=\"ItemMaster\"><attribute key=\"nosuch\" value=\"x\"/>"
                          "</extendedAttribute></propertie></CreateItemsInput>",
                          {"\"nosuch\" of ItemMaster"}};
         }},
        {"a reviewer that names no user", nullptr, P::ERR_INVALID_TAG,
         [] {
             // The reviewer value names no user, and the message names the attribute with the
             // value quoted as sent.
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
             // alice still holds the widget after giving it away and is still the session, so her
             // cancel is refused as a change of bob's object.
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
             // The new file record is added to the held manual and then given to bob; cancelling
             // would delete that record, so alice's cancel is refused naming it and its owner.
             giveToBob(file);
             return Asked{"Core-2006-03-Reservation", "cancelCheckout", cancelCheckout(manual),
                          {"Alice (alice) may not delete " + label(file, "new.txt") + ", owned by Bob (bob)"}};
         }},
        // The record a replacing commit took out of the held manual's list.
        {"a file record a held dataset keeps", "alice", P::ERR_RESERVED_NOT_DELETED,
         [] {
             const tag_t manual = aliceHolds(tagOf("dsWidgetManual"));
             // The replacing commit takes fWidgetManual out of the held manual's list but keeps
             // the record; deleting it is refused because it goes with the held dataset.
             EXPECT_EQ(vl::test::replaceTextFile(manual, "Widget manual", "manual.txt", 1), 0);
             const tag_t kept = tagOf("fWidgetManual");
             return Asked{kService, "deleteObjects", deleteObject(kept),
                          {label(manual, "Widget manual") + " is checked out by alice, and its file " +
                           label(kept, "manual.txt") + " with it; check it in or cancel the check-out first"}};
         }},
        {"a property the object lacks", nullptr, P::ERR_NO_SUCH_ATTRIBUTE,
         [] {
             // ref_list is asked of an item; the message names the property and the type it is
             // missing from.
             return Asked{kService, "getProperties",
                          "<GetPropertiesInput>" + ref("object", itemWithId("000100")) +
                              "<attribute value=\"ref_list\"/></GetPropertiesInput>",
                          {"\"ref_list\" of Item"}};
         }},
        // A relation type that is no relation type names a property of the
        // primary: one that holds no reference takes no secondary.
        {"a relation type naming a property that holds no reference", nullptr, P::ERR_BAD_VALUE,
         [] {
             // object_name is no relation type, so it is read as a property of the primary; a
             // string property takes no secondary and the value is refused.
             return Asked{kService, "createRelations",
                          relationship("CreateRelationsInput", itemWithId("000100"), itemWithId("DOC-0001"),
                                       "object_name"),
                          {"object_name: not of the given value type"}};
         }},
        // createOrUpdateForms writes an object named as the form as
        // setProperties does, under the same rules.
        {"a revision's id written as a form's attribute", nullptr, P::ERR_PROPERTY_READ_ONLY,
         [] {
             const tag_t revision = latestRevisionOf("000100");
             // The revision is named as the form object with an empty parent; writing
             // item_revision_id is refused as setProperties would refuse it, naming the property
             // and the revision.
             return Asked{"Core-2007-01-DataManagement", "createOrUpdateForms",
                          "<CreateOrUpdateFormsInput><info clientId=\"u\" saveDB=\"true\" name=\"\" "
                          "description=\"\" formType=\"\" relationName=\"\">" +
                              ref("formObject", revision) + refUid("parentObject", "") +
                              "<attributesMap key=\"item_revision_id\"><value value=\"Z\"/></attributesMap>"
                              "</info></CreateOrUpdateFormsInput>",
                          {"item_revision_id of " + label(revision, "000100/A;1-Widget")}};
         }},
        {"an item id the naming rule refuses, written as a form's attribute", nullptr, P::ERR_NAMING_RULE,
         [] {
             // item_id is writable here, but XX-1 is refused by the naming rule, and the message
             // quotes the value as sent.
             return Asked{"Core-2007-01-DataManagement", "createOrUpdateForms",
                          "<CreateOrUpdateFormsInput><info clientId=\"u\" saveDB=\"true\" name=\"\" "
                          "description=\"\" formType=\"\" relationName=\"\">" +
                              ref("formObject", itemWithId("DOC-0001")) + refUid("parentObject", "") +
                              "<attributesMap key=\"item_id\"><value value=\"XX-1\"/></attributesMap>"
                              "</info></CreateOrUpdateFormsInput>",
                          {"item_id \"XX-1\""}};
         }},
        // One request may write the property of many objects.
        {"a property the platform keeps", nullptr, P::ERR_PROPERTY_READ_ONLY,
         [] {
             const tag_t widget = itemWithId("000100");
             // owning_user is kept by the platform, so writing its display value is refused naming
             // the property and the object.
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
             // Three inputs, each with one field naming nothing: the object, the owner, then an
             // empty group. The messages follow input order, each quoting its own uid.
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
             // A group has no owner, so changeOwnership is refused naming it only by uid.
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
             // The revision requires alice's user object; revise would copy the relation's
             // secondary, and a user cannot be copied. The revision, its form and their relation
             // stay, so kept is 3: the count must end at the count before plus 3.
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
        // Each case starts from a fresh site, so no case sees what an earlier one made, held or
        // renamed.
        P::SITE_reset();
        const Asked asked = c.setup();
        if (c.user) {
            ASSERT_TRUE(loggedInAs(c.user));
        }
        // Counted after setup and login, so what the setup made is not counted as the request's
        // doing.
        const long objects = P::STORE_object_count();

        Parsed r(invoke(asked.service, asked.operation, asked.request));
        // The request as a whole must succeed; the refusals come back as partial errors inside the
        // reply.
        ASSERT_TRUE(r.ok()) << r.text;
        for (const PartialError& e : r.errors())
            EXPECT_EQ(e.codes, std::vector<int>(e.codes.size(), c.code)) << r.text;
        EXPECT_EQ(r.messages(), asked.messages) << r.text;
        // No case may delete anything, even a part of a request that was otherwise refused.
        EXPECT_TRUE(r.list("deletedObj").empty()) << r.text;
        EXPECT_EQ(P::STORE_object_count(), objects + asked.kept) << "nothing made or deleted";
    }
}

// Every error value of a reply, wherever it stands (partial errors, an
// exception document), as (code, message).
void errorValues(const XMLNode& node, std::vector<std::pair<int, std::string>>& out) {
    // A missing code reads as "0", which stoi turns into 0, so such an element is never counted as
    // an invalid tag. The walk is depth-first in document order, so values come out in reply
    // order.
    if (node.name() == "errorValue") out.emplace_back(std::stoi(attrOr(node, "code", "0")), attrOr(node, "message"));
    for (const XMLNode* child : node.children()) errorValues(*child, out);
}

// A uid that names nothing is quoted as it was sent, whichever operation
// and field it comes in, so a client that sent several tells which one it
// was: every 7007 reads `invalid tag: "QnoSuchUid0001"`, in a partial error
// or an exception document. A refused call changes nothing.
TEST_F(RefusalTexts, AUidThatNamesNothingIsQuotedAsSent) {
    // Every row sends this one uid, in whichever field it puts the bad reference, so each invalid
    // tag message must quote exactly it.
    const std::string nothing = "QnoSuchUid0001";
    const auto uid = [&](const char* element) { return refUid(element, nothing); };
    struct Row {
        const char* service;
        const char* operation;
        std::function<std::string()> request;
        // Only the saveAsNewItem row with a bad folder sets it, so only that row skips the store
        // comparison.
        bool changes = false;  // the call goes on with the rest of its input
    };
    const char* const kDm0701 = "Core-2007-01-DataManagement";
    const char* const kDm0706 = "Core-2007-06-DataManagement";
    const char* const kRes = "Core-2006-03-Reservation";
    // Lambdas, not tags, so each lookup runs after the row's site reset and names an object of
    // that site.
    const auto widget = [] { return itemWithId("000100"); };
    const auto widgetA = [] { return latestRevisionOf("000100"); };
    // Three forms from two flags: primary true gives a missing primary with DOC-0001 as secondary;
    // primary false and userData false give the widget's revision and a missing secondary;
    // userData true gives both ends valid and a missing userData. userData is otherwise sent as an
    // empty uid.
    const auto relation = [&](const char* root, bool primary, bool userData) {
        return std::string("<") + root + "><input clientId=\"c\" relationType=\"Reference\">" +
               (primary ? uid("primaryObject") : ref("primaryObject", widgetA())) +
               (primary || userData ? ref("secondaryObject", itemWithId("DOC-0001")) : uid("secondaryObject")) +
               (userData ? uid("userData") : refUid("userData", "")) + "</input></" + root + ">";
    };
    // oldMissing true sends a missing old folder and a new one; false sends the folder as old and
    // a missing new folder. The folder is made while the request is built, so it is in the store
    // before the snapshot.
    const auto move = [&](bool oldMissing) {
        const tag_t folder = newFolder("f");
        return "<MoveToNewFolderInput><moveToNewFolderInfo>" +
               (oldMissing ? uid("oldFolder") : ref("oldFolder", folder)) +
               (oldMissing ? ref("newFolder", folder) : uid("newFolder")) + ref("objectsToMove", widget()) +
               "</moveToNewFolderInfo></MoveToNewFolderInput>";
    };
    // revisionMissing true sends a missing revision with an empty folder uid; false sends the
    // widget's revision and a missing folder, the row whose copy is made all the same.
    const auto saveAs = [&](bool revisionMissing) {
        return "<SaveAsNewItemInput><info clientId=\"s\" itemId=\"PRB-1\" revId=\"A\" name=\"Copy\" "
               "description=\"\">" +
               (revisionMissing ? uid("itemRevision") : ref("itemRevision", widgetA())) +
               (revisionMissing ? refUid("folder", "") : uid("folder")) + "</info></SaveAsNewItemInput>";
    };
    // The direction builds the element names, e.g. ExpandGRMRelationsForPrimaryInput with a
    // missing primaryObject.
    const auto expand = [&](const char* direction, const char* end) {
        return std::string("<ExpandGRMRelationsFor") + direction + "Input>" + uid(end) +
               "<pref expItemRev=\"false\"><info relationName=\"Requirement\"/></pref></ExpandGRMRelationsFor" +
               direction + "Input>";
    };
    const Row rows[] = {
        {kService, "deleteObjects", [&] { return "<DeleteObjectsInput>" + uid("object") + "</DeleteObjectsInput>"; }},
        {kService, "getProperties",
         [&] {
             return "<GetPropertiesInput>" + uid("object") + "<attribute value=\"object_name\"/></GetPropertiesInput>";
         }},
        {kService, "revise",
         [&] {
             return "<ReviseInput><input>" + uid("key") +
                    "<value revId=\"B\" name=\"\" description=\"\"/></input></ReviseInput>";
         }},
        {kService, "changeOwnership",
         [&] { return "<ChangeOwnershipInput><input>" + uid("object") + "</input></ChangeOwnershipInput>"; }},
        {kService, "setDisplayProperties",
         [&] {
             return "<SetDisplayPropertiesInput>" + uid("object") +
                    "<attribute key=\"object_desc\" value=\"d\"/></SetDisplayPropertiesInput>";
         }},
        {kService, "createRelations", [&] { return relation("CreateRelationsInput", true, false); }},
        {kService, "createRelations", [&] { return relation("CreateRelationsInput", false, false); }},
        {kService, "createRelations", [&] { return relation("CreateRelationsInput", false, true); }},
        {kService, "deleteRelations", [&] { return relation("DeleteRelationsInput", true, false); }},
        {kService, "deleteRelations", [&] { return relation("DeleteRelationsInput", false, false); }},
        {"Core-2006-03-FileManagement", "getDatasetWriteTickets",
         [&] {
             return "<GetDatasetWriteTicketsInput><input createNewVersion=\"true\">" + uid("dataset") +
                    "<datasetFileInfo clientId=\"n\" namedReferencedName=\"Text\" isText=\"true\" "
                    "fileName=\"notes.txt\"/></input></GetDatasetWriteTicketsInput>";
         }},
        {kRes, "checkout", [&] { return "<CheckoutInput changeId=\"\" comment=\"\">" + uid("object") + "</CheckoutInput>"; }},
        {kRes, "checkin", [&] { return "<CheckinInput>" + uid("object") + "</CheckinInput>"; }},
        {kRes, "cancelCheckout", [&] { return "<CancelCheckoutInput>" + uid("object") + "</CancelCheckoutInput>"; }},
        {kRes, "getReservationHistory",
         [&] { return "<GetReservationHistoryInput>" + uid("object") + "</GetReservationHistoryInput>"; }},
        {"Core-2006-03-Session", "setSessionGroupMember",
         [&] { return "<SetSessionGroupMemberInput>" + uid("groupMember") + "</SetSessionGroupMemberInput>"; }},
        {kDm0701, "setProperties",
         [&] {
             return "<SetPropertiesInput>" + uid("object") +
                    "<attribute key=\"object_desc\"><value><stringVec value=\"d\"/></value></attribute>"
                    "</SetPropertiesInput>";
         }},
        {kDm0701, "moveToNewFolder", [&] { return move(true); }},
        {kDm0701, "moveToNewFolder", [&] { return move(false); }},
        {kDm0701, "refreshObjects", [&] { return "<RefreshObjectsInput>" + uid("object") + "</RefreshObjectsInput>"; }},
        {kDm0701, "whereUsed",
         [&] {
             // The object names nothing while the rule is valid; the next row has a valid object
             // and a missing rule.
             return "<WhereUsedInput numLevels=\"1\" whereUsedPrecise=\"false\">" + uid("object") +
                    refUid("rule", "LatestWorking") + "</WhereUsedInput>";
         }},
        {kDm0701, "whereUsed",
         [&] {
             return "<WhereUsedInput numLevels=\"1\" whereUsedPrecise=\"false\">" + ref("object", widget()) +
                    uid("rule") + "</WhereUsedInput>";
         }},
        {kDm0701, "createOrUpdateForms",
         [&] {
             // The form object names nothing, so the ItemMaster form with project_code is neither
             // made nor written.
             return "<CreateOrUpdateFormsInput><info clientId=\"u\" saveDB=\"true\" name=\"x\" description=\"\" "
                    "formType=\"ItemMaster\" relationName=\"\">" +
                    uid("formObject") + refUid("parentObject", "") +
                    "<attributesMap key=\"project_code\"><value value=\"P\"/></attributesMap>"
                    "</info></CreateOrUpdateFormsInput>";
         }},
        {kDm0701, "saveAsNewItem", [&] { return saveAs(true); }},
        // The copy is made; only its folder names nothing.
        {kDm0701, "saveAsNewItem", [&] { return saveAs(false); }, true},
        {kDm0706, "expandGRMRelationsForPrimary", [&] { return expand("Primary", "primaryObject"); }},
        {kDm0706, "expandGRMRelationsForSecondary", [&] { return expand("Secondary", "secondaryObject"); }},
    };
    for (const Row& row : rows) {
        P::SITE_reset();
        // Built after the reset and before the snapshot, so a folder the request needs is part of
        // the store it is compared with.
        const std::string request = row.request();
        // The trace carries the request text, which tells apart rows with the same operation.
        SCOPED_TRACE(std::string(row.operation) + " " + request);
        // What the store holds, without its counters: the uid takes a
        // never-valid tag of its own, remembered for the request, and a
        // markpoint placed and forgotten moves the journal's epoch.
        const auto objects = [] {
            // beginRequest comes first so the tag the bad uid takes is a request's own, and the
            // counter and journal lines this moves are dropped below; rfind at 0 is a prefix test.
            P::beginRequest();
            std::istringstream dump(P::STORE_dump());
            std::string held, line;
            while (std::getline(dump, line))
                if (line.rfind("counters ", 0) != 0 && line.rfind("journal ", 0) != 0) held += line + '\n';
            return held;
        };
        const std::string before = objects();

        Parsed r(invoke(row.service, row.operation, request));
        std::vector<std::pair<int, std::string>> values;
        // Collected from the whole reply, so the check holds for partial errors and an exception
        // document alike.
        errorValues(*r.root, values);
        int invalid = 0;
        for (const auto& [code, message] : values)
            if (code == P::ERR_INVALID_TAG) {
                ++invalid;
                // Every invalid tag value in the reply must quote the sent uid exactly, not a tag
                // number or a stripped form.
                EXPECT_EQ(message, "invalid tag: \"" + nothing + "\"") << r.text;
            }
        // At least one invalid tag must come back, so a row that quietly ignored the bad uid
        // fails.
        EXPECT_GT(invalid, 0) << r.text;
        if (!row.changes) {
            const std::string after = objects();
            // The store without its counters must read the same after the request; firstDifference
            // shows where it does not.
            EXPECT_TRUE(after == before) << "the refused request changed the store: "
                                         << vl::test::firstDifference(before, after);
        }
    }
}

}  // namespace
