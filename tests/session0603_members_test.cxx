// Group membership, the session's group member and the list of services.
#include "session0603_support.hxx"

#include "foundation/error_codes.hxx"
#include "kernel/session.hxx"
#include "soa_server/service_manager.hxx"
#include "support/registered_services.hxx"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace session0603;

class Session0603Members : public Session0603Fixture {};

// admin is in dba as DBA and in engineering as Designer: each member comes
// with its group and role, member by member.
TEST_F(Session0603Members, MembershipListsEachMemberWithItsGroupAndRole) {
    // The session here is the fixture's admin.
    Parsed r(call("getGroupMembership", "<GetGroupMembershipInput/>"));
    ASSERT_EQ(r.name(), "GetGroupMembershipResponse") << r.text;
    // The expected order is dba's member before engineering's.
    tag_t first = member("admin", "dba", "DBA"), second = member("admin", "engineering", "Designer");
    std::vector<std::string> members;
    for (const XMLNode* m : childrenNamed(r.root, "groupMember")) {
        members.push_back(attrOf(m, "uid"));
        EXPECT_EQ(attrOf(m, "className"), "GroupMember");
    }
    EXPECT_EQ(members, (std::vector<std::string>{uidOf(first), uidOf(second)}));
    // Each member is followed by its group and role in the service data.
    EXPECT_EQ(r.uids("plainObj"),
              (std::vector<std::string>{uidOf(first), uidOf(groupNamed("dba")), uidOf(roleNamed("DBA")),
                                        uidOf(second), uidOf(groupNamed("engineering")),
                                        uidOf(roleNamed("Designer"))}));
}

// alice is in engineering twice, as Designer and as Reviewer: both members
// are listed, while the service data lists the group once.
TEST_F(Session0603Members, TwoMembersOfOneGroupListTheGroupOnce) {
    // alice's default login lands on engineering as Designer.
    ASSERT_EQ(Parsed(call("login", loginXml("alice", kAlicePassword))).name(), "LoginResponse");
    Parsed r(call("getGroupMembership", "<GetGroupMembershipInput/>"));
    ASSERT_EQ(r.name(), "GetGroupMembershipResponse") << r.text;
    tag_t designer = member("alice", "engineering", "Designer"), reviewer = member("alice", "engineering", "Reviewer");
    std::vector<std::string> members;
    for (const XMLNode* m : childrenNamed(r.root, "groupMember")) members.push_back(attrOf(m, "uid"));
    EXPECT_EQ(members, (std::vector<std::string>{uidOf(designer), uidOf(reviewer)}));
    // The group follows only its first member; the Reviewer member is followed by its role alone.
    EXPECT_EQ(r.uids("plainObj"),
              (std::vector<std::string>{uidOf(designer), uidOf(groupNamed("engineering")), uidOf(roleNamed("Designer")),
                                        uidOf(reviewer), uidOf(roleNamed("Reviewer"))}));
}

// Any platform failure is one service exception with the failure's code,
// and the member array is freed on that path too (the fixture counts it).
TEST_F(Session0603Members, MembershipFailuresEndTheCallAndFreeTheArray) {
    // The role case aims the fault at the second member, so it strikes after the first member has
    // been read in full.
    tag_t second = member("admin", "engineering", "Designer");
    struct Case {
        const char* function;
        unsigned int tag;
    } cases[] = {
        {"SSS_current_user", 0},
        {"SA_find_groupmember_by_user", 0},
        {"SA_ask_groupmember_group", 0},
        {"SA_ask_groupmember_role", second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        // Counted before the call and compared after, so an array left unfreed on the failure path
        // shows up.
        long blocks = vl::platform::SM_outstanding_blocks();
        vl::platform::FAULT_inject(c.function, vl::platform::ERR_INJECTED, c.tag);
        Parsed r(call("getGroupMembership", "<GetGroupMembershipInput/>"));
        EXPECT_EQ(r.name(), "ServiceException") << r.text;
        ASSERT_FALSE(r.codes().empty());
        EXPECT_EQ(r.codes().front(), vl::platform::ERR_INJECTED);
        EXPECT_EQ(vl::platform::SM_outstanding_blocks(), blocks);
        // No fault left pending shows that the failing function was actually reached.
        EXPECT_EQ(vl::platform::FAULT_pending(), 0);
    }
}

TEST_F(Session0603Members, SetThenGetTheSessionGroupMember) {
    tag_t designer = member("admin", "engineering", "Designer");
    Parsed set(call("setSessionGroupMember", memberXml(uidOf(designer))));
    // A successful change answers with an empty service data.
    EXPECT_EQ(set.text, "<ServiceData/>");
    // The session's group and role follow the chosen member.
    EXPECT_EQ(loginUser::currentGroupTag(), groupNamed("engineering"));
    EXPECT_EQ(loginUser::currentRoleTag(), roleNamed("Designer"));

    Parsed get(call("getSessionGroupMember", "<GetSessionGroupMemberInput/>"));
    ASSERT_EQ(get.name(), "GetSessionGroupMemberResponse") << get.text;
    EXPECT_EQ(get.refUid("groupMember"), uidOf(designer));
    EXPECT_EQ(get.uids("plainObj"), std::vector<std::string>{uidOf(designer)});
}

// A member the platform does not give the session leaves it as it was.
TEST_F(Session0603Members, RefusedGroupChangeLeavesTheSessionUnchanged) {
    // admin's dba member as DBA is the session's member at the start and after each refusal.
    tag_t current = member("admin", "dba", "DBA");
    struct Case {
        const char* what;
        std::string uid;
        int code;
    } cases[] = {
        {"another user's member", uidOf(member("alice", "engineering", "Reviewer")), vl::platform::ERR_NOT_A_MEMBER},
        {"not a member at all", uidOf(groupNamed("engineering")), vl::platform::ERR_WRONG_CLASS},
        {"unknown uid", "NoSuchUid12345", vl::platform::ERR_INVALID_TAG},
        {"empty uid", "", vl::platform::ERR_INVALID_TAG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Parsed r(call("setSessionGroupMember", memberXml(c.uid)));
        EXPECT_EQ(r.name(), "ServiceException") << r.text;
        // Each refusal carries exactly one error code, the platform's own.
        EXPECT_EQ(r.codes(), std::vector<int>{c.code}) << r.text;
        EXPECT_EQ(loginUser::currentGroupMemberTag(), current);
        // Reading the member back confirms the session did not change.
        EXPECT_EQ(Parsed(call("getSessionGroupMember", "<GetSessionGroupMemberInput/>")).refUid("groupMember"),
                  uidOf(current));
    }
}

// dave's manufacturing membership is inactive: not his to take.
TEST_F(Session0603Members, InactiveMemberIsRefused) {
    // dave's login lands on his engineering Reviewer member, which must stay the session's member.
    ASSERT_EQ(Parsed(call("login", loginXml("dave", kDavePassword))).name(), "LoginResponse");
    tag_t reviewer = member("dave", "engineering", "Reviewer");
    Parsed r(call("setSessionGroupMember", memberXml(uidOf(member("dave", "manufacturing", "Operator")))));
    // An inactive member of one's own gets the same code as another user's member.
    EXPECT_EQ(r.codes(), std::vector<int>{vl::platform::ERR_NOT_A_MEMBER}) << r.text;
    ASSERT_EQ(childrenNamed(r.root, "errorValue").size(), 1u) << r.text;
    EXPECT_EQ(attrOf(childrenNamed(r.root, "errorValue")[0], "message"),
              "dave is not an active member of manufacturing with the role Operator");
    EXPECT_EQ(loginUser::currentGroupMemberTag(), reviewer);
}

// The registered full names, exactly, in start-up order.
TEST_F(Session0603Members, AvailableServicesAreTheRegistryInOrder) {
    Parsed r(call("getAvailableServices", "<GetAvailableServicesInput/>"));
    ASSERT_EQ(r.name(), "GetAvailableServicesResponse") << r.text;
    // This reply carries no service data.
    EXPECT_EQ(r.sd, nullptr);
    std::vector<std::string> names;
    for (const XMLNode* n : childrenNamed(r.root, "serviceName")) names.push_back(attrOf(n, "value"));
    // Compared both with the server's registry and with the test's own list of registered names,
    // so the order must match both.
    EXPECT_EQ(names, Velmora::Soa::Internal::Server::ServiceManager::instance().getServiceList());
    EXPECT_EQ(names, vl::test::registeredServices());
}

}  // namespace
