// Who may read and change, tried by the kinds of caller a server meets (the
// owner, a member of the owner's group, a member of another group, the
// administrator): no reply carries a password hash.
#include "dm0603_ops_support.hxx"
#include "session0603_support.hxx"

#include "foundation/error_codes.hxx"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace dm0603;
namespace P = vl::platform;

const char* const kSession = "Core-2006-03-Session";

// Who calls: a user of the default site logged in (with its password of
// docs/site-format.md) to a group and role, empty for the user's defaults;
// without a user, the site's own session, the administrator's.
struct Caller {
    const char* user;
    const char* group;
    const char* role;
};

using session0603::groupNamed;
using session0603::loginXml;
using session0603::user;

std::string loginXml(const Caller& c) {
    return c.user ? loginXml(c.user, std::string(c.user) + "-pw", c.group, c.role) : loginXml("admin", "admin-pw");
}

// The digest of every password hash of the default site: the text after
// the hash's last '$', which any reply carrying a hash would carry.
std::vector<std::string> siteHashDigests() {
    const std::string site = readFile(VL_DEFAULT_SITE);
    const std::string marker = "password=\"";
    std::vector<std::string> digests;
    for (std::size_t at = site.find(marker); at != std::string::npos; at = site.find(marker, at + 1)) {
        const std::size_t from = at + marker.size();
        const std::string hash = site.substr(from, site.find('"', from) - from);
        digests.push_back(hash.substr(hash.rfind('$') + 1));
    }
    return digests;
}

// The messages of the errors of a service exception or of a partial error.
std::vector<std::string> messages(const XMLNode& node) {
    std::vector<std::string> out;
    for (const XMLNode* v : childrenNamed(node, "errorValue")) out.push_back(attrOr(*v, "message"));
    return out;
}

// The users a reply's service data shows with properties: uid -> names.
std::map<std::string, std::vector<std::string>> usersShown(const Parsed& r) {
    std::map<std::string, std::vector<std::string>> out;
    if (!r.sd) return out;
    for (const XMLNode* o : childrenNamed(*r.sd, "dataObject")) {
        if (attrOr(*o, "className") != "User") continue;
        auto& names = out[attrOr(*o, "uid")];
        for (const XMLNode* p : childrenNamed(*o, "propertie")) names.push_back(attrOr(*p, "name"));
    }
    return out;
}

class Access : public vl::test::ServiceTest {
protected:
    void TearDown() override {
        ServiceTest::TearDown();
        if (!m_edited) return;
        std::string error;
        EXPECT_EQ(P::SITE_load(VL_DEFAULT_SITE, &error), 0) << error;
    }

    static std::string call(const std::string& service, const std::string& operation, const std::string& xml) {
        return invoke(service, operation, xml);
    }
    static void logInAs(const Caller& c) {
        if (!c.user) return;
        Parsed r(call(kSession, "login", loginXml(c)));
        ASSERT_EQ(r.root->name(), "LoginResponse") << r.text;
    }
    static void logOut() { ASSERT_EQ(call(kSession, "logout", "<LogoutInput/>"), "<ServiceData/>"); }

    // The default site with texts of it replaced (each pair: what, by what),
    // loaded in its place until the test ends.
    void loadEditedSite(const std::vector<std::pair<std::string, std::string>>& edits) {
        std::string text = readFile(VL_DEFAULT_SITE);
        for (const auto& [from, to] : edits) {
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        std::string error;
        m_edited = true;
        ASSERT_EQ(P::SITE_load_text(text, "access.site", &error), 0) << error;
    }

private:
    bool m_edited = false;
};

// --- no reply carries a password hash ---

// Asked by name, getProperties refuses the hash under each user and still
// answers what may be read; named by a property policy, the hash is left out
// of every reply that lists users, without an error, for every caller.
TEST_F(Access, NoReplyCarriesAPasswordHash) {
    const std::vector<std::string> digests = siteHashDigests();
    ASSERT_EQ(digests.size(), 5u);
    const std::vector<tag_t> users = {user("admin"), user("alice"), user("bob"), user("carol"), user("dave")};
    const std::string policy =
        "<ObjectPropertyPolicy><type name=\"User\"><property name=\"password\"/><property name=\"user_id\"/></type>"
        "</ObjectPropertyPolicy>";
    std::string objects;
    for (tag_t u : users) objects += ref("object", u);
    const tag_t engineering = groupNamed("engineering");

    const struct {
        const char* what;
        Caller caller;
    } callers[] = {
        {"the administrator", {nullptr, nullptr, nullptr}},
        {"a user, of the group the users work in", {"alice", "", ""}},
        {"a user of another group", {"bob", "", ""}},
        {"a reviewer", {"dave", "", ""}},
    };
    for (const auto& c : callers) {
        SCOPED_TRACE(c.what);
        P::SITE_reset();
        logInAs(c.caller);
        std::vector<std::string> replies;

        Parsed byName(call(kService, "getProperties",
                           "<GetPropertiesInput>" + objects +
                               "<attribute value=\"password\"/><attribute value=\"user_id\"/></GetPropertiesInput>"));
        replies.push_back(byName.text);
        const auto errors = byName.errors();
        ASSERT_EQ(errors.size(), users.size()) << byName.text;
        const auto errorNodes = childrenNamed(*byName.sd, "partialError");
        for (std::size_t i = 0; i < users.size(); ++i) {
            EXPECT_EQ(errors[i].uid, uidOf(users[i]));
            EXPECT_EQ(errors[i].codes, std::vector<int>{P::ERR_PROPERTY_NOT_READABLE});
            EXPECT_EQ(messages(*errorNodes[i]),
                      std::vector<std::string>{ERROR_code_text(P::ERR_PROPERTY_NOT_READABLE) + ": password"});
            EXPECT_EQ(usersShown(byName)[uidOf(users[i])], std::vector<std::string>{"user_id"});
        }

        ASSERT_EQ(Parsed(call("Core-2007-01-Session", "setObjectPropertyPolicy",
                              "<SetObjectPropertyPolicyInput policyName=\"" + esc(policy) + "\"/>"))
                      .root->name(),
                  "SetObjectPropertyPolicyOutput");
        const struct {
            const char* what;
            const char* service;
            const char* operation;
            std::string request;
            std::size_t usersListed;  // shown with the policy's readable property
        } paths[] = {
            {"getProperties", kService, "getProperties",
             "<GetPropertiesInput>" + objects + "<attribute value=\"user_name\"/></GetPropertiesInput>", 5},
            {"whereReferenced of a group", "Core-2007-01-DataManagement", "whereReferenced",
             "<WhereReferencedInput numLevels=\"1\">" + ref("object", engineering) + "</WhereReferencedInput>", 3},
            {"whereReferencedByRelationName of a group", "Core-2007-06-DataManagement",
             "whereReferencedByRelationName",
             "<WhereReferencedByRelationNameInput numLevels=\"1\"><input>" + ref("object", engineering) +
                 "</input></WhereReferencedByRelationNameInput>",
             3},
            {"getVLSessionInfo", "Core-2007-01-Session", "getVLSessionInfo", "<GetVLSessionInfoInput/>", 1},
            {"login", kSession, "login", loginXml(c.caller), 1},
            {"getGroupMembership", kSession, "getGroupMembership", "<GetGroupMembershipInput/>", 0},
            {"getSessionGroupMember", kSession, "getSessionGroupMember", "<GetSessionGroupMemberInput/>", 0},
        };
        for (const auto& p : paths) {
            SCOPED_TRACE(p.what);
            Parsed r(call(p.service, p.operation, p.request));
            replies.push_back(r.text);
            ASSERT_FALSE(r.isException()) << r.text;
            EXPECT_TRUE(r.errors().empty()) << r.text;
            const auto shown = usersShown(r);
            EXPECT_EQ(shown.size(), p.usersListed) << r.text;
            for (const auto& [uid, names] : shown)
                EXPECT_EQ(std::count(names.begin(), names.end(), "user_id"), 1) << uid;
        }
        for (const std::string& reply : replies)
            for (const std::string& digest : digests) EXPECT_EQ(reply.find(digest), std::string::npos) << reply;
    }
}

}  // namespace
