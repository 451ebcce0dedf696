// What a refused request says: what was wrong with the value and the limit
// or rule it met, and the object refused, by its name and uid.
#include "dm0603_ops_support.hxx"

#include "aom/form.hxx"
#include "aom/item.hxx"
#include "foundation/error_codes.hxx"
#include "pom/test_seams.hxx"
#include "sa/sa.hxx"

#include <gtest/gtest.h>

namespace {

using namespace dm0603;
namespace P = vl::platform;

// Builds one attribute element of a setProperties request: the key is the property name and each
// value becomes its own stringVec entry inside a single value element. Both name and values go
// through esc, so a quote or ampersand in a value stays data. For example, values {"1", "2"} give
// two stringVec children.
std::string attribute(const std::string& name, const std::vector<std::string>& values) {
    std::string xml = "<attribute key=\"" + esc(name) + "\"><value>";
    for (const auto& v : values) xml += "<stringVec value=\"" + esc(v) + "\"/>";
    return xml + "</value></attribute>";
}

// Builds a createFolders request for one folder with the given name and description. The relation
// type and the container uid are left empty, so the only refusals these cases reach are the limits
// on the name and the description.
std::string folderInput(const std::string& name, const std::string& desc) {
    return "<CreateFoldersInput relationType=\"\"><folder clientId=\"c\" name=\"" + esc(name) + "\" desc=\"" +
           esc(desc) + "\"/><container uid=\"\"/></CreateFoldersInput>";
}

class ErrorTexts : public vl::test::ServiceTest {};

TEST_F(ErrorTexts, RefusalsSayWhatWasWrong) {
    struct Case {
        const char* what;
        const char* user;  // who sends the request: "" the site's administrator
        const char* service;
        const char* operation;
        std::function<std::string()> request;  // made after the site is reset
        int code;                              // the first error's
        std::function<std::string()> message;
    };
    const char* const dm0603 = "Core-2006-03-DataManagement";
    const char* const dm0701 = "Core-2007-01-DataManagement";
    // These are static so that the lambdas that capture nothing can still read them. They are set
    // inside the loop after each site reset, and the request and message lambdas run only after
    // that, so each case sees the objects of its own freshly reset site.
    static tag_t widget = 0, revForm = 0, archive = 0;
    // 43 three-byte characters: the limit counts bytes.
    std::string euros;
    // Each euro sign is three bytes in UTF-8, so 43 of them make 129 bytes. That is only 43
    // characters, yet one byte over the 128 limit, which is the count the first case's message
    // reports.
    for (int i = 0; i < 43; ++i) euros += "\u20ac";
    const std::vector<Case> cases = {
        {"a name over its limit", "", dm0603, "createFolders", [&] { return folderInput(euros, ""); },
         P::ERR_STRING_TOO_LONG, [] { return std::string("object_name is 129 bytes; at most 128"); }},
        {"a description over its limit", "", dm0603, "createFolders",
         [] { return folderInput("f", std::string(241, 'd')); }, P::ERR_STRING_TOO_LONG,
         [] { return std::string("object_desc is 241 bytes; at most 240"); }},
        {"more values than the property holds", "", dm0701, "setProperties",
         [] {
             return "<SetPropertiesInput>" + ref("object", revForm) +
                    attribute("check_values", {"1", "2", "3", "4", "5"}) + "</SetPropertiesInput>";
         },
         P::ERR_ARRAY_TOO_LONG, [] { return std::string("check_values has 5 values; at most 4"); }},
        {"a reference of another class", "", dm0701, "setProperties",
         [] {
             return "<SetPropertiesInput>" + ref("object", revForm) + attribute("reviewer", {uidOf(widget)}) +
                    "</SetPropertiesInput>";
         },
         P::ERR_WRONG_REFERENCE_CLASS, [] { return std::string("reviewer must name a User, not an Item"); }},
        {"a property of someone else's object", "bob", dm0701, "setProperties",
         [] {
             return "<SetPropertiesInput>" + ref("object", widget) + attribute("object_desc", {"mine"}) +
                    "</SetPropertiesInput>";
         },
         P::ERR_NO_ACCESS, [] { return "Bob (bob) may not change 000100-Widget (" + uidOf(widget) + ")"; }},
        {"someone else's object's owner", "bob", dm0603, "changeOwnership",
         [] {
             tag_t bob = 0, manufacturing = 0;
             EXPECT_EQ(SA_find_user("bob", &bob), 0);
             EXPECT_EQ(SA_find_group("manufacturing", &manufacturing), 0);
             return "<ChangeOwnershipInput><input>" + ref("object", widget) + ref("owner", bob) +
                    ref("group", manufacturing) + "</input></ChangeOwnershipInput>";
         },
         P::ERR_NO_ACCESS,
         [] { return "Bob (bob) may not change the owner of 000100-Widget (" + uidOf(widget) + ")"; }},
        {"display values of someone else's object", "bob", dm0603, "setDisplayProperties",
         [] {
             return "<SetDisplayPropertiesInput>" + ref("object", widget) +
                    "<attribute key=\"object_desc\" value=\"mine\"/></SetDisplayPropertiesInput>";
         },
         P::ERR_NOT_MODIFIABLE, [] { return "Bob (bob) may not change 000100-Widget (" + uidOf(widget) + ")"; }},
        {"display values of a read-only folder", "", dm0603, "setDisplayProperties",
         [] {
             return "<SetDisplayPropertiesInput>" + ref("object", archive) +
                    "<attribute key=\"object_desc\" value=\"old\"/></SetDisplayPropertiesInput>";
         },
         P::ERR_NOT_MODIFIABLE, [] { return "Archive (" + uidOf(archive) + ") is read-only"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        P::SITE_reset();
        ASSERT_EQ(ITEM_find_item("000100", &widget), 0);
        // The form that the setProperties cases write check_values and reviewer on. It is made
        // after each reset, so revForm always names an object of the current site.
        ASSERT_EQ(FORM_create("rf", "", "ItemRevisionMaster", &revForm), 0);
        ASSERT_EQ(AOM_save(revForm), 0);
        ASSERT_EQ(AOM_refresh(revForm, 0), 0);
        archive = makeFolder("Archive");
        ASSERT_EQ(P::OBJ_set_read_only(archive, true), 0);
        // The test is false only for the empty string, so the administrator's cases skip the
        // login. Any other user logs in with a password made of the user name plus "-pw".
        if (*c.user) {
            Parsed login(invoke("Core-2006-03-Session", "login", loginXml(c.user, std::string(c.user) + "-pw")));
            ASSERT_EQ(login.root->name(), "LoginResponse") << login.text;
        }
        // The request is built only now, after the reset and the setup, because its lambdas read
        // widget, revForm and archive.
        Parsed r(invoke(c.service, c.operation, c.request()));
        ASSERT_TRUE(r.ok()) << r.text;
        const auto errors = r.errors();
        // These asserts guard the indexing of errors[0] and codes[0] below. Only the first error's
        // first code and first message are compared; any later ones are not checked.
        ASSERT_FALSE(errors.empty()) << r.text;
        ASSERT_FALSE(errors[0].codes.empty()) << r.text;
        EXPECT_EQ(errors[0].codes[0], c.code) << r.text;
        EXPECT_EQ(errors[0].messages[0], c.message()) << r.text;
    }
}

}  // namespace
