// Who may read and change, tried by the kinds of caller a server meets (the
// owner, a member of the owner's group, a member of another group, the
// administrator, a client without a session): no reply carries a password
// hash, nothing is answered without a session, and relating to an object
// needs the right to change it.
#include "dm0603_ops_support.hxx"
#include "platform_test_support.hxx"
#include "session0603_support.hxx"

#include "aom/grm.hxx"
#include "aom/item.hxx"
#include "foundation/error_codes.hxx"
#include "kernel/session.hxx"
#include "sa/sa.hxx"
#include "soa_server/iiop_skeleton.hxx"
#include "support/registered_services.hxx"
#include "support/request_seeds.hxx"

#include <gtest/gtest.h>

#include <functional>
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

// alice's widget, revision A.
tag_t widgetRevision() { return latestRevisionOf("000100"); }

std::vector<tag_t> secondariesOf(tag_t primary, tag_t type = 0) {
    int count = 0;
    scoped_smptr<tag_t> tags;
    EXPECT_EQ(GRM_list_secondary_objects_only(primary, type, &count, &tags), 0);
    return std::vector<tag_t>(tags.get(), tags.get() + count);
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
        for (std::size_t i = 0; i < users.size(); ++i) {
            EXPECT_EQ(errors[i].uid, uidOf(users[i]));
            EXPECT_EQ(errors[i].codes, std::vector<int>{P::ERR_PROPERTY_NOT_READABLE});
            EXPECT_EQ(errors[i].messages,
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

// --- nothing is answered without a session ---

// A request for each operation: the fuzzer's seed where there is one, else
// one of these.
const std::map<std::pair<std::string, std::string>, std::string> kUnseeded = {
    {{"Core-2006-03-DataManagement", "generateRevisionIds"},
     "<GenerateRevisionIdsInput><input itemType=\"Item\"><item uid=\"\"/></input></GenerateRevisionIdsInput>"},
    {{kSession, "getPreferences"},
     "<GetPreferencesInput prefScope=\"all\"><prefName value=\"Display_Mode\"/></GetPreferencesInput>"},
    {{kSession, "getGroupMembership"}, "<GetGroupMembershipInput/>"},
    {{kSession, "getSessionGroupMember"}, "<GetSessionGroupMemberInput/>"},
    {{kSession, "setSessionGroupMember"},
     "<SetSessionGroupMemberInput><groupMember uid=\"\"/></SetSessionGroupMemberInput>"},
};

struct Request {
    std::string service, operation, xml;
};

// Every registered operation but the two that open a session.
std::vector<Request> everyGuardedOperation() {
    std::map<std::pair<std::string, std::string>, std::string> seeded;
    for (const auto& s : vl::test::requestSeeds()) seeded.emplace(std::make_pair(s.service, s.operation), s.request);
    std::vector<Request> out;
    for (const std::string& service : vl::test::registeredServices()) {
        auto* skeleton =
            dynamic_cast<Velmora::Soa::Internal::Server::IiopSkeleton*>(VlServiceManager::instance().find(service));
        EXPECT_NE(skeleton, nullptr) << service;
        if (!skeleton) continue;
        for (const auto& [operation, run] : skeleton->operations()) {
            if (service == kSession && (operation == "login" || operation == "loginSSO")) continue;
            const auto key = std::make_pair(service, operation);
            const std::string* xml = nullptr;
            if (auto s = seeded.find(key); s != seeded.end()) xml = &s->second;
            else if (auto u = kUnseeded.find(key); u != kUnseeded.end()) xml = &u->second;
            EXPECT_NE(xml, nullptr) << "no request for " << service << " " << operation;
            if (xml) out.push_back({service, operation, *xml});
        }
    }
    return out;
}

// Without a session every operation but login and loginSSO is refused with
// 990015 before it runs: no platform call, no span, no change to the store
// (objects, counters, tickets, types, reservations), no error left behind.
TEST_F(Access, NothingIsAnsweredWithoutASession) {
    const std::vector<Request> requests = everyGuardedOperation();
    EXPECT_EQ(requests.size(), 49u);
    const struct {
        const char* what;
        std::function<void()> enter;
    } states[] = {
        {"after logout", [&] { logOut(); }},
        {"after logout and a wrong password",
         [&] {
             logOut();
             EXPECT_EQ(Parsed(call(kSession, "login", loginXml("bob", "not-bobs"))).root->name(),
                       "InvalidCredentialsException");
         }},
        {"after logout and an inactive user's login",
         [&] {
             logOut();
             EXPECT_EQ(Parsed(call(kSession, "login", loginXml("carol", "carol-pw"))).root->name(),
                       "InvalidCredentialsException");
         }},
        {"on a site without a session, before any login",
         [&] {
             // Without the session line, objects made after it name their owner.
             loadEditedSite({{"session admin dba DBA\n", ""},
                             {"uid=LatestWorking", "uid=LatestWorking owner=admin"}});
         }},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.what);
        P::SITE_reset();
        state.enter();
        ASSERT_FALSE(loginUser::isLoggedIn());
        for (const Request& q : requests) {
            SCOPED_TRACE(q.service + " " + q.operation);
            const std::string before = P::STORE_dump();
            P::CALLS_clear();
            P::MONITOR_clear();
            Parsed r(call(q.service, q.operation, q.xml));
            ASSERT_EQ(r.root->name(), "ServiceException") << r.text;
            const auto values = childrenNamed(*r.root, "errorValue");
            ASSERT_EQ(values.size(), 1u) << r.text;
            EXPECT_EQ(attrOr(*values[0], "code"), std::to_string(P::ERR_NOT_LOGGED_IN));
            EXPECT_NE(attrOr(*r.root, "message").find("log in"), std::string::npos) << r.text;
            EXPECT_TRUE(P::CALLS_log().empty());
            EXPECT_TRUE(P::MONITOR_log().empty());
            EXPECT_TRUE(P::STORE_dump() == before) << "the store changed";
            int stored = -1;
            ERROR_store_ask(&stored, nullptr, nullptr, nullptr);
            EXPECT_EQ(stored, 0);
        }
        // The two that open a session are let through: single sign-on
        // finds none to confirm, a login opens one, and the session's
        // requests are answered again.
        EXPECT_EQ(Parsed(call(kSession, "loginSSO", "<LoginSSOInput username=\"admin\"/>")).root->name(),
                  "InvalidCredentialsException");
        logInAs({"alice", "", ""});
        Parsed read(call(kService, "getProperties",
                         "<GetPropertiesInput>" + ref("object", widgetRevision()) +
                             "<attribute value=\"object_name\"/></GetPropertiesInput>"));
        EXPECT_TRUE(read.ok() && read.errors().empty()) << read.text;
    }
}

// A refused request hands out no identifier: the next item id of a later
// session is the one it would have been.
TEST_F(Access, RefusedRequestsHandOutNoIds) {
    const std::string generate =
        "<GenerateItemIdsAndInitialRevisionIdsInput><input count=\"1\" itemType=\"Item\"><item uid=\"\"/></input>"
        "</GenerateItemIdsAndInitialRevisionIdsInput>";
    auto nextItemId = [&] {
        logInAs({"alice", "", ""});
        Parsed r(call(kService, "generateItemIdsAndInitialRevisionIds", generate));
        const XMLNode* entry = r.root->child("outputItemIdsAndInitialRevisionId");
        const XMLNode* value = entry ? entry->child("value") : nullptr;
        EXPECT_NE(value, nullptr) << r.text;
        return value ? attrOr(*value, "newItemId") : std::string();
    };
    P::SITE_reset();
    const std::string expected = nextItemId();
    ASSERT_FALSE(expected.empty());

    P::SITE_reset();
    logOut();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Parsed(call(kService, "generateItemIdsAndInitialRevisionIds", generate)).root->name(),
                  "ServiceException");
        EXPECT_EQ(Parsed(call(kService, "generateRevisionIds", kUnseeded.at({kService, "generateRevisionIds"})))
                      .root->name(),
                  "ServiceException");
    }
    EXPECT_EQ(nextItemId(), expected);
}

// --- relating to an object needs the right to change it ---

// Each caller relates an object of its own to alice's revision: only who
// may change the revision (its owner, the administrator) makes the
// relation; anyone else gets one unkeyed 990008 naming the revision, and
// nothing is made.
TEST_F(Access, RelatingNeedsTheRightToChangeThePrimary) {
    const struct {
        const char* what;
        Caller caller;
        bool made;
    } cases[] = {
        {"the owner", {"alice", "", ""}, true},
        {"the administrator", {nullptr, nullptr, nullptr}, true},
        {"a member of the owner's group", {"dave", "", ""}, false},
        {"another user working in the owner's group", {"bob", "engineering", "Designer"}, false},
        {"a member of another group", {"bob", "", ""}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        P::SITE_reset();
        logInAs(c.caller);
        const tag_t primary = widgetRevision();
        const tag_t mine = newObject("WolfObject", "mine");
        const std::vector<tag_t> before = secondariesOf(primary);
        const long objects = P::STORE_object_count();

        Parsed r(call(kService, "createRelations",
                      "<CreateRelationsInput><input clientId=\"c1\" relationType=\"Reference\">" +
                          ref("primaryObject", primary) + ref("secondaryObject", mine) +
                          "</input></CreateRelationsInput>"));
        ASSERT_TRUE(r.ok()) << r.text;
        if (c.made) {
            EXPECT_TRUE(r.errors().empty()) << r.text;
            ASSERT_EQ(r.outputs().size(), 1u) << r.text;
            tag_t relation = 0;
            ASSERT_EQ(GRM_find_relation(primary, mine, vl::test::relationTypeNamed("Reference"), &relation), 0);
            EXPECT_EQ(Parsed::outRef(*r.outputs()[0], "relation"), uidOf(relation));
            continue;
        }
        EXPECT_TRUE(r.outputs().empty()) << r.text;
        const auto errors = r.errors();
        ASSERT_EQ(errors.size(), 1u) << r.text;
        EXPECT_EQ(errors[0].uid, "");
        EXPECT_EQ(errors[0].clientId, "");
        EXPECT_EQ(errors[0].codes, std::vector<int>{P::ERR_NO_ACCESS});
        const auto said = r.messages();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(uidOf(primary)), std::string::npos) << said[0];
        EXPECT_EQ(secondariesOf(primary), before);
        EXPECT_EQ(P::STORE_object_count(), objects);
    }
}

// The platform's relation creation refuses before it looks for the
// relation: a caller who may not change the primary learns nothing more,
// and nothing is made.
TEST_F(Access, RelationCreationRefusesBeforeFindingTheRelation) {
    logInAs({"bob", "", ""});
    const tag_t primary = widgetRevision(), requirement = vl::test::relationTypeNamed("Requirement");
    const std::vector<tag_t> held = secondariesOf(primary, requirement);
    ASSERT_EQ(held.size(), 1u);
    const long objects = P::STORE_object_count();
    for (tag_t secondary : {held[0], newObject("WolfObject", "mine")}) {
        tag_t relation = 1;
        EXPECT_EQ(GRM_create_relation(primary, secondary, requirement, 0, &relation), P::ERR_NO_ACCESS);
        EXPECT_EQ(relation, 0u);
        EXPECT_EQ(ERROR_store_ask_last_ifail(), P::ERR_NO_ACCESS);
        ERROR_store_clear();
    }
    EXPECT_EQ(secondariesOf(primary, requirement), held);
    EXPECT_EQ(P::STORE_object_count(), objects + 1);  // the secondary alone
}

// createRelations asks whether the relation exists before it creates one:
// to a caller who may not change the primary, a relation that exists is
// 990011 and a new one 990008; nothing is made either way.
TEST_F(Access, CreateRelationsFindsAnExistingRelationBeforeTheRefusal) {
    logInAs({"bob", "", ""});
    const tag_t primary = widgetRevision(), requirement = vl::test::relationTypeNamed("Requirement");
    const std::vector<tag_t> held = secondariesOf(primary, requirement);
    ASSERT_EQ(held.size(), 1u);
    const tag_t mine = newObject("WolfObject", "mine");
    const long objects = P::STORE_object_count();
    auto input = [&](const char* clientId, tag_t secondary) {
        return std::string("<input clientId=\"") + clientId + "\" relationType=\"Requirement\">" +
               ref("primaryObject", primary) + ref("secondaryObject", secondary) + "</input>";
    };
    Parsed r(call(kService, "createRelations",
                  "<CreateRelationsInput>" + input("held", held[0]) + input("new", mine) + "</CreateRelationsInput>"));
    ASSERT_TRUE(r.ok()) << r.text;
    EXPECT_TRUE(r.outputs().empty()) << r.text;
    const auto errors = r.errors();
    ASSERT_EQ(errors.size(), 2u) << r.text;
    EXPECT_EQ(errors[0].codes, std::vector<int>{P::ERR_DUPLICATE});
    EXPECT_EQ(errors[1].codes, std::vector<int>{P::ERR_NO_ACCESS});
    EXPECT_EQ(secondariesOf(primary, requirement), held);
    EXPECT_EQ(P::STORE_object_count(), objects);
}

// Who relates for the site or for a copy is not a caller the rule stops:
// the site loader relates alice's objects whoever the site's session is,
// and a save-as deep-copies into the caller's own new revision.
TEST_F(Access, TheLoaderAndDeepCopiesRelateAsBefore) {
    loadEditedSite({{"session admin dba DBA", "session bob manufacturing Operator"}});
    EXPECT_EQ(loginUser::currentUserTag(), user("bob"));
    const tag_t source = widgetRevision(), requirement = vl::test::relationTypeNamed("Requirement");
    ASSERT_EQ(secondariesOf(source, requirement).size(), 1u);

    Parsed r(call("Core-2007-01-DataManagement", "saveAsNewItem",
                  "<SaveAsNewItemInput><info clientId=\"x\" itemId=\"BOB-0001\" revId=\"A\" name=\"\" "
                  "description=\"\">" +
                      ref("itemRevision", source) + "<folder uid=\"\"/></info></SaveAsNewItemInput>"));
    ASSERT_TRUE(r.ok() && r.errors().empty()) << r.text;
    const XMLNode* entry = r.root->child("inputToNewItem");
    ASSERT_NE(entry, nullptr) << r.text;
    const tag_t copy = tagOf(Parsed::outRef(*entry->child("value"), "itemRev"));
    const std::vector<tag_t> copied = secondariesOf(copy, requirement);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_NE(copied[0], secondariesOf(source, requirement)[0]) << "a copy of the requirement";
}

}  // namespace
