// getProperties and setDisplayProperties.
#include "dm0603_ops_support.hxx"

#include "aom/aom.hxx"
#include "aom/form.hxx"
#include "aom/item.hxx"
#include "sa/sa.hxx"
#include "foundation/error_codes.hxx"
#include "pom/test_seams.hxx"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace dm0603;
namespace P = vl::platform;

// Builds the getProperties request: one object reference per uid in the caller's order, then one
// attribute element per name. Each name is escaped, and a repeated name is sent twice as it
// stands.
std::string getProperties(const std::vector<std::string>& uids, const std::vector<std::string>& names) {
    std::string xml = "<GetPropertiesInput>";
    for (const auto& u : uids) xml += refUid("object", u);
    for (const auto& n : names) xml += "<attribute value=\"" + esc(n) + "\"/>";
    return xml + "</GetPropertiesInput>";
}

// Builds the setDisplayProperties request: all object references first, then one key/value
// attribute per entry in the caller's order. An empty value is still sent as value="", which the
// empty-text test depends on.
std::string setDisplayProperties(const std::vector<std::string>& uids,
                                 const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string xml = "<SetDisplayPropertiesInput>";
    for (const auto& u : uids) xml += refUid("object", u);
    for (const auto& [k, v] : entries) xml += "<attribute key=\"" + esc(k) + "\" value=\"" + esc(v) + "\"/>";
    return xml + "</SetDisplayPropertiesInput>";
}

// Creates an ItemMaster form, then saves and refreshes it so later reads start from the stored
// state. Failures are only recorded with EXPECT, and the tag is returned anyway; it starts at 0.
unsigned int newForm(const std::string& name) {
    tag_t form = 0;
    EXPECT_EQ(FORM_create(name.c_str(), "", "ItemMaster", &form), 0);
    EXPECT_EQ(AOM_save(form), 0);
    EXPECT_EQ(AOM_refresh(form, 0), 0);
    return form;
}

// Reads a property's display text. A null value comes back as "", so callers can compare an unset
// property with "", as the failing-save test does for project_code.
std::string display(unsigned int object, const char* name) {
    scoped_smptr<char> value;
    EXPECT_EQ(AOM_UIF_ask_value(object, name, &value), 0) << name;
    return value.get() ? value.get() : "";
}

// Fixture for the getProperties cases; it adds nothing to vl::test::ServiceTest, so each test's
// state comes only from what the test itself creates.
class Dm0603OpsGetProperties : public vl::test::ServiceTest {};

// The unknown uid sits between two valid ones, and object_name is asked twice. The bad uid gives
// one partial error with no client id and no uid. The valid objects keep their request order, and
// the repeated name appears once per object.
TEST_F(Dm0603OpsGetProperties, InvalidObjectAmongValidOnesAndTheValuesRead) {
    const unsigned int a = newFolder("Alpha"), b = newFolder("Beta");
    Parsed r(invoke(kService, "getProperties",
                    getProperties({uidOf(a), "NoSuchUid00004", uidOf(b)}, {"object_name", "object_type", "object_name"})));
    ASSERT_TRUE(r.ok()) << r.text;
    EXPECT_EQ(r.list("plainObj"), (std::vector<std::string>{uidOf(a), uidOf(b)}));
    ASSERT_EQ(r.errors().size(), 1u) << r.text;
    EXPECT_EQ(r.errors()[0].clientId, "");
    EXPECT_EQ(r.errors()[0].uid, "");
    EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_INVALID_TAG});
    using Props = std::map<std::string, std::vector<std::string>>;
    EXPECT_EQ(r.properties(uidOf(a)), (Props{{"object_name", {"Alpha"}}, {"object_type", {"Folder"}}}));
    EXPECT_EQ(r.properties(uidOf(b)), (Props{{"object_name", {"Beta"}}, {"object_type", {"Folder"}}}));
}

// A valid tag whose object will not load is refused as an invalid tag, after
// the load's own error; the other objects are read.
TEST_F(Dm0603OpsGetProperties, ObjectThatDoesNotLoadIsAnInvalidTag) {
    const unsigned int a = newFolder("Alpha"), b = newFolder("Beta");
    // The fault is tied to object a only, so b loads normally. FAULT_pending returning 0
    // afterwards shows the injected failure was actually reached.
    P::FAULT_inject("Tag::object", P::ERR_INJECTED, a);
    Parsed r(invoke(kService, "getProperties", getProperties({uidOf(a), uidOf(b)}, {"object_name"})));
    EXPECT_EQ(P::FAULT_pending(), 0);
    ASSERT_TRUE(r.ok()) << r.text;
    EXPECT_EQ(r.list("plainObj"), std::vector<std::string>{uidOf(b)});
    ASSERT_EQ(r.errors().size(), 1u) << r.text;
    EXPECT_EQ(r.errors()[0].uid, "");
    // The order matters: the load's own injected code comes first, then the invalid-tag refusal
    // added for the same object.
    EXPECT_EQ(r.errors()[0].codes, (std::vector<int>{P::ERR_INJECTED, P::ERR_INVALID_TAG}));
    using Props = std::map<std::string, std::vector<std::string>>;
    EXPECT_EQ(r.properties(uidOf(b)), (Props{{"object_name", {"Beta"}}}));
}

TEST_F(Dm0603OpsGetProperties, EmptyNameListReturnsTheObjectsAlone) {
    const unsigned int a = newFolder("Alpha");
    // With no names, the object is still listed in plainObj, but it carries no properties and no
    // error.
    Parsed r(invoke(kService, "getProperties", getProperties({uidOf(a)}, {})));
    EXPECT_EQ(r.list("plainObj"), std::vector<std::string>{uidOf(a)});
    EXPECT_TRUE(r.errors().empty()) << r.text;
    EXPECT_TRUE(r.properties(uidOf(a)).empty()) << r.text;
}

class Dm0603OpsSetDisplayProperties : public vl::test::ServiceTest {};

TEST_F(Dm0603OpsSetDisplayProperties, EmptyTextAmongThreeIsAnErrorAndTheOthersAreSet) {
    const unsigned int form = newForm("f");
    Parsed r(invoke(kService, "setDisplayProperties",
                    setDisplayProperties({uidOf(form)}, {{"weight", "2.5"}, {"quantity", ""}, {"project_code", "P1"}})));
    ASSERT_TRUE(r.ok()) << r.text;
    ASSERT_EQ(r.errors().size(), 1u) << r.text;
    // Unlike getProperties' unkeyed error, a refused entry is keyed by the object's uid. The
    // object is still reported as updated.
    EXPECT_EQ(r.errors()[0].uid, uidOf(form));
    EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_EMPTY_DISPLAY_VALUE});
    EXPECT_EQ(r.list("updatedObj"), std::vector<std::string>{uidOf(form)});
    // Saved: a refresh that discards unsaved changes keeps them.
    ASSERT_EQ(AOM_refresh(form, 0), 0);
    EXPECT_EQ(display(form, "project_code"), "P1");
    double weight = 0;
    ASSERT_EQ(AOM_ask_value_double(form, "weight", &weight), 0);
    // An exact double comparison works here because 2.5 is exactly representable.
    EXPECT_EQ(weight, 2.5);
}

// Entries go in ascending name order whatever the request's order: the
// partial errors of two failing entries come out in that order.
TEST_F(Dm0603OpsSetDisplayProperties, EntriesAreSetInNameOrder) {
    const unsigned int form = newForm("f");
    Parsed r(invoke(kService, "setDisplayProperties",
                    setDisplayProperties({uidOf(form)}, {{"quantity", "many"}, {"aaa_missing", "x"}})));
    ASSERT_EQ(r.errors().size(), 2u) << r.text;
    EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_NO_SUCH_ATTRIBUTE}) << "aaa_missing first";
    EXPECT_EQ(r.errors()[1].codes, std::vector<int>{P::ERR_BAD_VALUE});
    EXPECT_EQ(r.list("updatedObj"), std::vector<std::string>{uidOf(form)}) << "updated even with failed entries";
}

TEST_F(Dm0603OpsSetDisplayProperties, ObjectsThatCannotBeChanged) {
    struct Case {
        const char* name;
        std::function<std::string()> object;
        // True when the error is keyed by the uid that was sent. The null case sends "", so both
        // sides of the check compare with "".
        bool keyedByObject;
        std::vector<int> codes;
    };
    const std::vector<Case> cases = {
        {"unknown uid", [] { return std::string("NoSuchUid00005"); }, true, {P::ERR_INVALID_TAG}},
        {"null", [] { return std::string(); }, true, {P::ERR_INVALID_TAG}},
        {"read-only",
         [] {
             unsigned int f = newForm("ro");
             EXPECT_EQ(P::OBJ_set_read_only(f, true), 0);
             return uidOf(f);
         },
         false, {P::ERR_NOT_MODIFIABLE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its object inside the loop, and a fresh good form is made every pass.
        // This keeps one case's changes out of the next.
        const std::string uid = c.object();
        const unsigned int good = newForm("good");
        Parsed r(invoke(kService, "setDisplayProperties",
                        setDisplayProperties({uid, uidOf(good)}, {{"project_code", "P2"}})));
        ASSERT_EQ(r.errors().size(), 1u) << r.text;
        EXPECT_EQ(r.errors()[0].uid, c.keyedByObject ? uid : "");
        EXPECT_EQ(r.errors()[0].codes, c.codes);
        EXPECT_EQ(r.list("updatedObj"), std::vector<std::string>{uidOf(good)});
        // The good form, sent second, is changed whatever happens to the first object.
        EXPECT_EQ(display(good, "project_code"), "P2");
    }
}

// The display text of a reference property, as getProperties shows it.
std::string shownBy(const std::string& reply, const std::string& uid, const std::string& name) {
    // Accepts a reply whose root is ServiceData or one that has a serviceData child. It returns
    // "<not shown>" when the object or property is missing and "<no uiValue>" when the property
    // has no uiValue, so the two failures stay distinct. The property element name "propertie" is
    // matched exactly as written.
    vl::test::Reply r(reply);
    const XMLNode* sd = r.root->name() == "ServiceData" ? r.root : r.root->child("serviceData");
    for (const XMLNode* o : childrenNamed(*sd, "dataObject"))
        if (attrOr(*o, "uid") == uid)
            for (const XMLNode* p : childrenNamed(*o, "propertie"))
                if (attrOr(*p, "name") == name) return attrOr(*p, "uiValue", "<no uiValue>");
    return "<not shown>";
}

// A failed read is only recorded, and the tag variable's starting value of 0 is returned.
unsigned int referenceOf(unsigned int object, const char* name) {
    tag_t value = 0;
    EXPECT_EQ(AOM_ask_value_tag(object, name, &value), 0) << name;
    return value;
}

// The references a property holds, single or list.
std::vector<unsigned int> referencesOf(unsigned int object, const char* name) {
    // Only "contents" is read as a list; every other name goes through the single-tag read. A
    // list-valued property added to the cases must be handled here too.
    if (std::string(name) != "contents") return {referenceOf(object, name)};
    int count = 0;
    scoped_smptr<tag_t> values;
    EXPECT_EQ(AOM_ask_value_tags(object, name, &count, &values), 0) << name;
    return std::vector<unsigned int>(values.get(), values.get() + count);
}

// What getProperties shows for a reference is taken back: the item's unit
// goes from "each" to "kg" by its symbol, and a uid is still taken.
TEST_F(Dm0603OpsSetDisplayProperties, UnitShownIsTakenBack) {
    tag_t widget = 0, kg = 0, metre = 0;
    ASSERT_EQ(ITEM_find_item("000100", &widget), 0);
    ASSERT_EQ(UOM_find_by_name("kg", &kg), 0);
    ASSERT_EQ(UOM_find_by_name("m", &metre), 0);
    const std::string read = getProperties({uidOf(widget)}, {"uom_tag"});
    // Item 000100 starts with the unit shown as "each". The same read request is sent again after
    // the change, to show the new text.
    EXPECT_EQ(shownBy(invoke(kService, "getProperties", read), uidOf(widget), "uom_tag"), "each");

    Parsed bySymbol(invoke(kService, "setDisplayProperties", setDisplayProperties({uidOf(widget)}, {{"uom_tag", "kg"}})));
    EXPECT_TRUE(bySymbol.errors().empty()) << bySymbol.text;
    EXPECT_EQ(bySymbol.list("updatedObj"), std::vector<std::string>{uidOf(widget)});
    EXPECT_EQ(referenceOf(widget, "uom_tag"), kg);
    EXPECT_EQ(shownBy(invoke(kService, "getProperties", read), uidOf(widget), "uom_tag"), "kg");

    // The second change names the metre unit by uid instead of by display text.
    Parsed byUid(invoke(kService, "setDisplayProperties",
                        setDisplayProperties({uidOf(widget)}, {{"uom_tag", uidOf(metre)}})));
    EXPECT_TRUE(byUid.errors().empty()) << byUid.text;
    EXPECT_EQ(referenceOf(widget, "uom_tag"), metre);
}

// A display text names the one object of the property's list of values or,
// without a list, of its class (any class for an untyped reference) that
// shows it; one that names none or several is refused, naming the text,
// and the value stays as it was.
TEST_F(Dm0603OpsSetDisplayProperties, ReferencesByDisplayText) {
    tag_t widget = 0, alice = 0, each = 0;
    ASSERT_EQ(ITEM_find_item("000100", &widget), 0);
    ASSERT_EQ(SA_find_user("alice", &alice), 0);
    ASSERT_EQ(UOM_find_by_name("each", &each), 0);
    tag_t revForm = 0;
    ASSERT_EQ(FORM_create("rf", "", "ItemRevisionMaster", &revForm), 0);
    ASSERT_EQ(AOM_save(revForm), 0);
    ASSERT_EQ(AOM_refresh(revForm, 0), 0);
    const unsigned int wolf = newObject("WolfObject", "w");
    const unsigned int first = newFolder("First target"), second = newFolder("Second target");
    // Two folders both showing "Twin" make that text ambiguous for an untyped reference.
    newFolder("Twin");
    newFolder("Twin");
    const unsigned int holder = newFolder("Holder");
    struct Case {
        const char* what;
        unsigned int object;
        const char* name;
        std::string text;
        std::vector<unsigned int> after;  // the property's references afterwards
        int code;                         // 0: set without an error
        std::string message;
    };
    // The cases run in order and share objects, so refused ones expect the earlier value. After
    // "furlong", widget keeps "each"; after "Nobody", revForm keeps alice from the first case;
    // after "Twin", wolf keeps the first target set in the second case.
    const std::vector<Case> cases = {
        {"a class's object by its display text", revForm, "reviewer", "Alice (alice)", {alice}, 0, ""},
        {"any object for an untyped reference", wolf, "main_link", "First target", {first}, 0, ""},
        {"each entry of a list", holder, "contents", "Second target,First target", {second, first}, 0, ""},
        {"no entry of the list", widget, "uom_tag", "furlong", {each}, P::ERR_INVALID_TAG,
         "uom_tag: \"furlong\" is neither a uid nor the display text of an entry of the list Units"},
        {"no object of the class", revForm, "reviewer", "Nobody (nobody)", {alice}, P::ERR_INVALID_TAG,
         "reviewer: \"Nobody (nobody)\" is neither a uid nor the display text of a User"},
        {"two objects show it", wolf, "main_link", "Twin", {first}, P::ERR_BAD_VALUE,
         "main_link: \"Twin\" is the display text of more than one object; give a uid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Parsed r(invoke(kService, "setDisplayProperties", setDisplayProperties({uidOf(c.object)}, {{c.name, c.text}})));
        // The object is listed as updated even when its one entry is refused.
        EXPECT_EQ(r.list("updatedObj"), std::vector<std::string>{uidOf(c.object)});
        if (c.code) {
            ASSERT_EQ(r.errors().size(), 1u) << r.text;
            EXPECT_EQ(r.errors()[0].uid, uidOf(c.object));
            EXPECT_EQ(r.errors()[0].codes, std::vector<int>{c.code});
            EXPECT_EQ(r.errors()[0].messages, std::vector<std::string>{c.message});
        } else {
            EXPECT_TRUE(r.errors().empty()) << r.text;
        }
        // The property is read back directly after each case; this is what proves a refused text
        // left the value unchanged.
        EXPECT_EQ(referencesOf(c.object, c.name), c.after);
    }
}

// A failing save or release leaves the object unlocked, unchanged and not
// listed; the next object is served.
TEST_F(Dm0603OpsSetDisplayProperties, FailingSaveReleasesTheObject) {
    const unsigned int form = newForm("f"), next = newForm("n");
    // The save fault is tied to the first form only, so the second form's save runs normally.
    P::FAULT_inject("AOM_save", P::ERR_INJECTED, form);
    Parsed r(invoke(kService, "setDisplayProperties",
                    setDisplayProperties({uidOf(form), uidOf(next)}, {{"project_code", "P3"}})));
    ASSERT_EQ(r.errors().size(), 1u) << r.text;
    EXPECT_EQ(r.errors()[0].uid, uidOf(form));
    EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_INJECTED});
    EXPECT_EQ(r.list("updatedObj"), std::vector<std::string>{uidOf(next)});
    // No locks remain, so the failed form was released instead of being left checked out.
    EXPECT_TRUE(P::LOCKS_held().empty());
    // An empty display value shows the unsaved "P3" was discarded, not kept in memory.
    EXPECT_EQ(display(form, "project_code"), "");
    EXPECT_EQ(display(next, "project_code"), "P3");
}

}  // namespace
