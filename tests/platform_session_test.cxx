// Session, login, group change and preference scopes on the default site.
#include "foundation/error_codes.hxx"
#include "gateway/login.hxx"
#include "kernel/pref.hxx"
#include "kernel/session.hxx"
#include "pom/pom.hxx"
#include "platform_test_support.hxx"
#include "sa/sa.hxx"
#include "sm/sm.hxx"

#include <string>

using namespace vl::platform;

namespace {

// Each lookup ignores the find call's return code and starts from tag 0, so an unknown name yields
// 0 rather than failing the test at the lookup.
struct PlatformSession : vl::test::SiteTest {
    static tag_t user(const char* id) {
        tag_t t = 0;
        SA_find_user(id, &t);
        return t;
    }
    static tag_t group(const char* n) {
        tag_t t = 0;
        SA_find_group(n, &t);
        return t;
    }
    static tag_t role(const char* n) {
        tag_t t = 0;
        SA_find_role(n, &t);
        return t;
    }
    // Turns the IFail that a refused login throws into its code, so cases compare plain numbers: 0
    // on success, the failure code otherwise.
    static int login(const char* u, const char* p, const char* g = "", const char* r = "") {
        try {
            VlLoginServiceManager::doLogin(u, p, g, r);
            return 0;
        } catch (const IFail& f) {
            return f.ifail();
        }
    }
    // Sets the session's search scope as a side effect and leaves it set, then joins the values
    // with commas, freeing each value before the array. A failed read returns the code's text, so
    // a missing preference differs from an empty list: "Empty_List" gives "" while
    // "No_Such_Preference" gives the text of ERR_PREF_NOT_FOUND.
    static std::string pref(const char* name, OSTRA_preference_search_scope_e scope) {
        PREF_set_search_scope(scope);
        int n = 0;
        char** v = nullptr;
        int rc = PREF_ask_char_values(name, &n, &v);
        std::string out = rc ? vl::test::codeText(rc) : std::string();
        for (int i = 0; i < n; ++i) {
            if (i) out += ',';
            out += v[i];
            SM_free(v[i]);
        }
        SM_free(v);
        return out;
    }
};

// A reset leaves the fixture session logged in as admin in dba with role DBA, a privileged user.
TEST_F(PlatformSession, AfterResetTheFixtureSessionIsLoggedIn) {
    EXPECT_TRUE(loginUser::isLoggedIn());
    EXPECT_EQ(loginUser::currentUserTag(), user("admin"));
    EXPECT_EQ(loginUser::currentGroupTag(), group("dba"));
    EXPECT_EQ(loginUser::currentRoleTag(), role("DBA"));
    EXPECT_EQ(loginUser::isPrivilegeUser(), 1);
    tag_t member = 0;
    // The session's member must be the one found for exactly that group, user and role.
    SA_find_groupmember(group("dba"), user("admin"), role("DBA"), &member);
    EXPECT_EQ(loginUser::currentGroupMemberTag(), member);
    tag_t u = 0;
    SSS_current_user(&u);
    EXPECT_EQ(u, user("admin"));
}

// Without a group or role the login takes the member marked default; given both, it takes that
// member.
TEST_F(PlatformSession, LoginChecksTheHashAndPicksTheMember) {
    EXPECT_EQ(login("alice", "alice-pw"), 0);
    EXPECT_EQ(loginUser::currentUserTag(), user("alice"));
    EXPECT_EQ(loginUser::currentGroupTag(), group("engineering"));
    EXPECT_EQ(loginUser::currentRoleTag(), role("Designer")) << "the member marked default";
    EXPECT_EQ(loginUser::isPrivilegeUser(), 0);

    EXPECT_EQ(login("alice", "alice-pw", "engineering", "Reviewer"), 0);
    EXPECT_EQ(loginUser::currentRoleTag(), role("Reviewer"));
    EXPECT_EQ(login("bob", "bob-pw"), 0);
    EXPECT_EQ(loginUser::currentGroupTag(), group("manufacturing")) << "bob's default group";
    EXPECT_EQ(login("bob", "bob-pw", "engineering", ""), 0);
    EXPECT_EQ(loginUser::currentRoleTag(), role("Designer"));
    // The user id matches whatever its letter case, but the session reports the stored id, while
    // group names must match exactly.
    EXPECT_EQ(login("ALICE", "alice-pw"), 0) << "user ids match regardless of letter case";
    EXPECT_EQ(loginUser::currentUserTag(), user("alice"));
    char id[SA_name_size_c + 1];
    SA_ask_user_identifier(loginUser::currentUserTag(), id);
    EXPECT_STREQ(id, "alice") << "the session's id is the stored one";
    EXPECT_EQ(login("alice", "alice-pw", "Engineering", ""), ERR_NO_SUCH_GROUP) << "group names match exactly";
}

// Each refused login must store exactly one error, the code it returned, and leave the admin/dba
// session untouched.
TEST_F(PlatformSession, FailedLoginsLeaveTheSessionAsItWas) {
    struct Case {
        const char *user, *password, *group, *role;
        int code;
    };
    const Case cases[] = {
        {"alice", "wrong", "", "", ERR_LOGIN_FAILED},
        {"nobody", "alice-pw", "", "", ERR_LOGIN_FAILED},
        {"carol", "carol-pw", "", "", ERR_USER_INACTIVE},
        {"alice", "alice-pw", "manufacturing", "", ERR_NOT_A_MEMBER},
        {"alice", "alice-pw", "engineering", "Operator", ERR_NOT_A_MEMBER},
        {"dave", "dave-pw", "manufacturing", "Operator", ERR_NOT_A_MEMBER},
        {"alice", "alice-pw", "nogroup", "", ERR_NO_SUCH_GROUP},
    };
    std::string unknownText, wrongText;
    for (const Case& c : cases) {
        // Cleared first so storedCodes sees only this login's errors.
        ERROR_store_clear();
        EXPECT_EQ(login(c.user, c.password, c.group, c.role), c.code) << c.user << "/" << c.group;
        EXPECT_EQ(vl::test::storedCodes(), std::vector<int>{c.code});
        EXPECT_EQ(loginUser::currentUserTag(), user("admin"));
        EXPECT_EQ(loginUser::currentGroupTag(), group("dba"));
    }
}

// A change needs a membership of that exact group and role pair; a refused change keeps the
// current member.
TEST_F(PlatformSession, GroupChangeNeedsAnActiveMembershipOfThatGroupAndRole) {
    ASSERT_EQ(login("alice", "alice-pw"), 0);
    tag_t before = loginUser::currentGroupMemberTag();
    EXPECT_EQ(SA_change_group(group("manufacturing"), role("Operator")), ERR_NOT_A_MEMBER);
    EXPECT_EQ(SA_change_group(group("engineering"), role("Operator")), ERR_NOT_A_MEMBER);
    EXPECT_EQ(loginUser::currentGroupMemberTag(), before);
    EXPECT_EQ(SA_change_group(group("engineering"), role("Reviewer")), 0);
    EXPECT_EQ(loginUser::currentRoleTag(), role("Reviewer"));
    EXPECT_NE(loginUser::currentGroupMemberTag(), before);
    tag_t g = 0, r = 0;
    SA_ask_groupmember_group(loginUser::currentGroupMemberTag(), &g);
    SA_ask_groupmember_role(loginUser::currentGroupMemberTag(), &r);
    EXPECT_EQ(g, group("engineering"));
    EXPECT_EQ(r, role("Reviewer"));

    // dave's manufacturing/Operator membership exists but is inactive, so it is refused like a
    // missing one.
    ASSERT_EQ(login("dave", "dave-pw"), 0);
    EXPECT_EQ(SA_change_group(group("manufacturing"), role("Operator")), ERR_NOT_A_MEMBER)
        << "dave's manufacturing membership is inactive";
    // Group tag 0 is refused as an invalid tag before any membership check.
    EXPECT_EQ(SA_change_group(0, role("Operator")), ERR_INVALID_TAG);
}

TEST_F(PlatformSession, MembershipsListEveryMemberOfTheUser) {
    int n = 0;
    tag_t* members = nullptr;
    ASSERT_EQ(SA_find_groupmember_by_user(user("dave"), &n, &members), 0);
    // dave has two memberships; the checks below expect the first returned to be active and the
    // second inactive.
    ASSERT_EQ(n, 2);
    bool active[2];
    for (int i = 0; i < 2; ++i) SA_ask_groupmember_active(members[i], &active[i]);
    EXPECT_TRUE(active[0]);
    EXPECT_FALSE(active[1]);
    SM_free(members);
    char name[SA_name_size_c + 1];
    ASSERT_EQ(SA_ask_group_name(group("engineering"), name), 0);
    EXPECT_STREQ(name, "engineering");
    ASSERT_EQ(SA_ask_user_identifier(user("alice"), name), 0);
    EXPECT_STREQ(name, "alice");
}

// With the all scope the first level holding the name wins, in the order user, role, group, site,
// traced here as site "compact", group "detailed", role "review", user "wide".
TEST_F(PlatformSession, AllScopeReadsUserThenRoleThenGroupThenSite) {
    using S = OSTRA_preference_search_scope_e;
    const S all = OSTRA_preference_all_preferences;
    EXPECT_EQ(pref("Display_Mode", all), "compact") << "admin: only the site level has it";
    ASSERT_EQ(login("alice", "alice-pw"), 0);
    EXPECT_EQ(pref("Display_Mode", all), "detailed") << "engineering's group value";
    ASSERT_EQ(SA_change_group(group("engineering"), role("Reviewer")), 0);
    EXPECT_EQ(pref("Display_Mode", all), "review") << "the role wins over the group";
    ASSERT_EQ(login("bob", "bob-pw", "engineering", "Designer"), 0);
    EXPECT_EQ(pref("Display_Mode", all), "wide") << "the user wins over everything";

    // A named scope reads that level only.
    EXPECT_EQ(pref("Display_Mode", OSTRA_preference_site_preference), "compact");
    // Still logged in as bob in engineering/Designer: a named scope ignores his user value and
    // reads that level alone, and the Designer role level has no value.
    EXPECT_EQ(pref("Display_Mode", OSTRA_preference_group_preference), "detailed");
    EXPECT_EQ(pref("Display_Mode", OSTRA_preference_role_preference),
              vl::test::codeText(ERR_PREF_NOT_FOUND));
    EXPECT_EQ(pref("ItemRevision_Text_default_relation", all), "Requirement,Reference");
    EXPECT_EQ(pref("Empty_List", all), "");
    EXPECT_EQ(pref("No_Such_Preference", all), vl::test::codeText(ERR_PREF_NOT_FOUND));
}

// With the all scope a write goes to the user level.
TEST_F(PlatformSession, WritesGoToTheScopesLevelAndAllMeansUser) {
    ASSERT_EQ(login("alice", "alice-pw"), 0);
    PREF_set_search_scope(OSTRA_preference_all_preferences);
    const char* mine[] = {"mine", "too"};
    ASSERT_EQ(PREF_set_char_values("Display_Mode", 2, mine), 0);
    EXPECT_EQ(pref("Display_Mode", OSTRA_preference_user_preference), "mine,too");
    EXPECT_EQ(pref("Display_Mode", OSTRA_preference_group_preference), "detailed");
    // The pref() call above left the scope at group, so it is set back to all before this write.
    PREF_set_search_scope(OSTRA_preference_all_preferences);
    // A count of 0 stores an empty list at user level, which still shadows the group's "detailed".
    ASSERT_EQ(PREF_set_char_values("Display_Mode", 0, nullptr), 0);
    EXPECT_EQ(pref("Display_Mode", OSTRA_preference_all_preferences), "") << "an empty list at user level";

    PREF_set_search_scope(OSTRA_preference_site_preference);
    // alice may not write the site level, and the site value stays "compact".
    EXPECT_EQ(PREF_set_char_values("Display_Mode", 1, mine), ERR_PREF_ACCESS);
    EXPECT_EQ(pref("Display_Mode", OSTRA_preference_site_preference), "compact");

    ASSERT_EQ(login("admin", "admin-pw"), 0);
    // User-level values belong to one user, so admin reads the site value, not alice's.
    EXPECT_EQ(pref("Display_Mode", OSTRA_preference_all_preferences), "compact") << "alice's value is hers";
    PREF_set_search_scope(OSTRA_preference_site_preference);
    ASSERT_EQ(PREF_set_char_values("Display_Mode", 1, mine), 0);
    EXPECT_EQ(pref("Display_Mode", OSTRA_preference_site_preference), "mine");
    OSTRA_preference_search_scope_e scope;
    PREF_ask_search_scope(&scope);
    EXPECT_EQ(scope, OSTRA_preference_site_preference);
    // 5 is not one of the scope values, so it is refused.
    EXPECT_EQ(PREF_set_search_scope(5), ERR_BAD_ARGUMENT);
}

TEST_F(PlatformSession, PreferenceValuesAreSeparateBlocks) {
    int n = 0;
    char** v = nullptr;
    ASSERT_EQ(PREF_ask_char_values("ItemRevision_Text_default_relation", &n, &v), 0);
    ASSERT_EQ(n, 2);
    // The array and each of the two values are separate blocks, so 2 values plus the array give 3
    // outstanding until each is freed.
    EXPECT_EQ(vl::platform::SM_outstanding_blocks(), blocksAtStart + 3);
    for (int i = 0; i < n; ++i) SM_free(v[i]);
    SM_free(v);
    EXPECT_EQ(vl::platform::SM_outstanding_blocks(), blocksAtStart);
    int value = 0;
    // The site gives this preference 1; the 0 is the index of the value read.
    ASSERT_EQ(PREF_ask_int_value("WsoInsertNoSelectionsPref", 0, &value), 0);
    EXPECT_EQ(value, 1);
}

// A logical preference is read as a logical property is: the same spellings
// are taken, any other is refused.
TEST_F(PlatformSession, ALogicalPreferenceReadsAsALogicalPropertyDoes) {
    struct Case {
        const char* text;
        int rc;
        bool value;
    };
    // Only these spellings are taken: 1, TRUE, yes, Yes and 0, False, no, No. Other letter cases
    // such as "tRuE" or "YES", and the empty string, are refused.
    const Case cases[] = {
        {"1", 0, true},  {"TRUE", 0, true},   {"yes", 0, true}, {"Yes", 0, true},
        {"0", 0, false}, {"False", 0, false}, {"no", 0, false}, {"No", 0, false},
        {"tRuE", ERR_BAD_VALUE, false}, {"YES", ERR_BAD_VALUE, false}, {"", ERR_BAD_VALUE, false},
    };
    PREF_set_search_scope(OSTRA_preference_all_preferences);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The value is written at user level with the all scope, so the read below finds it before
        // any other level.
        ASSERT_EQ(PREF_set_char_values("Show_Hidden", 1, &c.text), 0);
        // Preset to the opposite of the expected value, so a success that writes nothing fails the
        // check.
        bool value = !c.value;
        EXPECT_EQ(PREF_ask_logical_value("Show_Hidden", 0, &value), c.rc);
        if (!c.rc) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST_F(PlatformSession, AnIntegerPreferenceReadsAsAnIntegerPropertyDoes) {
    struct Case {
        const char* text;
        int rc;
        int value;
    };
    // Taken: optional sign, leading zeros, down to -2147483648. Refused: 2147483648 and larger, a
    // leading space, hex, a unit suffix and the empty string.
    const Case cases[] = {
        {"12", 0, 12},  {"+3", 0, 3},  {"-2147483648", 0, -2147483648}, {"007", 0, 7},
        {"2147483648", ERR_BAD_VALUE, 0}, {"99999999999", ERR_BAD_VALUE, 0}, {" 7", ERR_BAD_VALUE, 0},
        {"0x10", ERR_BAD_VALUE, 0}, {"7kg", ERR_BAD_VALUE, 0}, {"", ERR_BAD_VALUE, 0},
    };
    PREF_set_search_scope(OSTRA_preference_all_preferences);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(PREF_set_char_values("WsoInsertNoSelectionsPref", 1, &c.text), 0);
        int one = -1, count = 0;
        int* all = nullptr;
        EXPECT_EQ(PREF_ask_int_value("WsoInsertNoSelectionsPref", 0, &one), c.rc);
        // The single read and the list read must accept or refuse the same text alike.
        EXPECT_EQ(PREF_ask_int_values("WsoInsertNoSelectionsPref", &count, &all), c.rc);
        if (!c.rc) {
            EXPECT_EQ(one, c.value);
            ASSERT_EQ(count, 1);
            EXPECT_EQ(all[0], c.value);
        }
        SM_free(all);
    }
}

TEST_F(PlatformSession, ExitingTheModuleLogsOut) {
    // Exiting the module ends the session, so no user is current.
    ASSERT_EQ(ITK_exit_module(1), 0);
    EXPECT_FALSE(loginUser::isLoggedIn());
    EXPECT_EQ(loginUser::currentUserTag(), 0u);
    // Preset to 1 to show that the refused call still writes 0 into its output.
    tag_t u = 1;
    EXPECT_EQ(SSS_current_user(&u), ERR_NOT_LOGGED_IN);
    EXPECT_EQ(u, 0u);
    // A reset logs the fixture's admin in again.
    SITE_reset();
    EXPECT_EQ(loginUser::currentUserTag(), user("admin"));
}

}  // namespace
