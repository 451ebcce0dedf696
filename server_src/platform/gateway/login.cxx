/*
 * Logs a user in and installs the result in the kernel session. doLogin finds the user by exact
 * key, or else by a single case-insensitive id match. It checks the password with libsodium
 * against the stored hash, or, when there is none, against a generated hash of matching cost. It
 * then picks a group, an optional role and one active membership. Every refusal is thrown as an
 * IFail through refuse. A successful login journals an undo that puts back the session it
 * replaced.
 */
#include "gateway/login.hxx"

#include "foundation/error_codes.hxx"
#include "foundation/ifail.hxx"
#include "kernel/session_state.hxx"
#include "pom/entry.hxx"
#include "pom/errors.hxx"
#include "pom/journal.hxx"
#include "pom/keys.hxx"
#include "pom/objects.hxx"
#include "pom/values.hxx"
#include "sa/sa.hxx"

#include <sodium.h>

#include <cctype>
#include <cstdio>
#include <map>

using namespace vl::platform;
using namespace vl::platform::store;

namespace {

// fail records the code and text; the IFail is then marked AlreadyStored so that whoever catches
// it need not record the error again.
[[noreturn]] void refuse(int code, const std::string& text = std::string()) {
    throw IFail(fail(code, text), IFail::AlreadyStored{});
}

// Strings of different length never match; each byte goes through unsigned char because tolower on
// a negative char value is undefined.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The cost parameters of a crypto_pwhash_str hash ("...$m=65536,t=2,p=1$...").
struct HashCost {
    // Ordered by memory first, then passes, so {65536,2} < {65536,3} < {131072,1}; this order
    // picks the strongest cost and keys the cache of dummy hashes.
    unsigned long long memoryKiB = 0, passes = 0;
    bool operator<(const HashCost& o) const {
        return memoryKiB != o.memoryKiB ? memoryKiB < o.memoryKiB : passes < o.passes;
    }
};

// For "...$m=65536,t=2,p=1$..." this yields memoryKiB 65536 and passes 2; a hash without "$m=", or
// one where the two numbers don't both scan, gives false and is skipped by the caller.
bool costOf(const std::string& hash, HashCost* out) {
    const std::size_t at = hash.find("$m=");
    if (at == std::string::npos) return false;
    return std::sscanf(hash.c_str() + at, "$m=%llu,t=%llu", &out->memoryKiB, &out->passes) == 2;
}

// An empty hash never matches; crypto_pwhash_str_verify returns 0 only for a match.
bool passwordMatches(const std::string& hash, const std::string& password) {
    // Logged, so that tests can compare the ways a login is refused.
    if (enter("LOGIN_verify_password")) return false;
    if (sodium_init() < 0 || hash.empty()) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.c_str(), password.size()) == 0;
}

}  // namespace

std::string VlLoginServiceManager::dummyPasswordHash() {
    HashCost strongest;
    bool found = false;
    for (tag_t t : instancesOf("User")) {
        HashCost cost;
        if (!costOf(getString(*find(t), "password"), &cost)) continue;
        if (!found || strongest < cost) strongest = cost;
        found = true;
    }
    // When no stored hash parses, or the strongest is below libsodium's minimums, the minimum cost
    // is used; memoryKiB is in KiB and MEMLIMIT_MIN in bytes, hence the factors of 1024.
    if (!found || strongest.passes < crypto_pwhash_OPSLIMIT_MIN || strongest.memoryKiB * 1024 < crypto_pwhash_MEMLIMIT_MIN)
        strongest = {crypto_pwhash_MEMLIMIT_MIN / 1024, crypto_pwhash_OPSLIMIT_MIN};
    // Made once per cost: a login must not pay for making it each time.
    static std::map<HashCost, std::string> made;
    std::string& hash = made[strongest];
    // The password is 16 random bytes, so no typed password is expected to match; if hashing fails
    // the cached entry stays empty, passwordMatches returns false, and the next call tries again.
    if (hash.empty() && sodium_init() >= 0) {
        char out[crypto_pwhash_STRBYTES];
        unsigned char random[16];
        randombytes_buf(random, sizeof random);
        if (crypto_pwhash_str(out, reinterpret_cast<const char*>(random), sizeof random, strongest.passes,
                              static_cast<std::size_t>(strongest.memoryKiB * 1024)) == 0)
            hash = out;
    }
    return hash;
}

void VlLoginServiceManager::doLogin(const std::string& user, const std::string& password, const std::string& group,
                                    const std::string& role) {
    if (int rc = enter("VlLoginServiceManager::doLogin")) throw IFail(rc, IFail::AlreadyStored{});
    tag_t u = user.empty() ? 0 : findByKey("User", user);
    // User ids are matched regardless of letter case when no id matches
    // exactly (and only one matches so): the session then has the id as stored.
    if (!u && !user.empty()) {
        // A second case-insensitive match clears u and stops, so logging in as "ann" when "Ann"
        // and "ANN" both exist counts as an unknown user.
        for (tag_t t : instancesOf("User")) {
            if (!equalsIgnoringCase(getString(*find(t), "user_id"), user)) continue;
            if (u) {
                u = 0;
                break;
            }
            u = t;
        }
    }
    const Object* uo = find(u);
    // One answer, and one cost, for an unknown user and a wrong password: an
    // unknown user's password is checked against a hash as strong as the
    // strongest stored one, and its result ignored.
    const std::string stored = uo ? getString(*uo, "password") : std::string();
    const bool matches = passwordMatches(stored.empty() ? dummyPasswordHash() : stored, password);
    // An unknown user, a user without a stored hash and a wrong password all get the same
    // ERR_LOGIN_FAILED with no text.
    if (!uo || stored.empty() || !matches) refuse(ERR_LOGIN_FAILED);
    // Status is checked only after the password matched, so an inactive account is named only to a
    // caller who knows its password.
    if (getInt(*uo, "status") != 0) refuse(ERR_USER_INACTIVE, getString(*uo, "user_id") + " is inactive");

    std::vector<tag_t> active;
    for (tag_t m : instancesOf("GroupMember")) {
        const Object* mo = find(m);
        if (getTag(*mo, "user") == u && getInt(*mo, "status") == 0)
            active.push_back(m);
    }
    tag_t g = 0;
    if (!group.empty()) {
        g = findByKey("Group", group);
        if (!g) refuse(ERR_NO_SUCH_GROUP, "no group is named \"" + group + "\"");
    } else {
        // The default group is kept only if an active membership lies in it; otherwise the first
        // active membership's group is used, or 0 when there is none, which makes the membership
        // search below refuse with ERR_NOT_A_MEMBER.
        g = getTag(*uo, "default_group");
        bool usable = false;
        for (tag_t m : active) usable = usable || getTag(*find(m), "group") == g;
        if (!usable) g = active.empty() ? 0 : getTag(*find(active.front()), "group");
    }
    tag_t r = 0;
    if (!role.empty()) {
        r = findByKey("Role", role);
        if (!r) refuse(ERR_NO_SUCH_ROLE, "no role is named \"" + role + "\"");
    }
    tag_t member = 0;
    for (tag_t m : active) {
        const Object* mo = find(m);
        if (getTag(*mo, "group") != g) continue;
        if (r && getTag(*mo, "role") != r) continue;
        // Without a role, the first membership in the group is replaced by a later one marked
        // default_role: with A unmarked and then B marked, B is chosen.
        if (!member || (!r && getLogical(*mo, "default_role") && !getLogical(*find(member), "default_role")))
            member = m;
    }
    if (!member) refuse(ERR_NOT_A_MEMBER, sa::notAMemberText(u, g, r));

    kernel::Session se = kernel::currentSession();
    const kernel::Session before = se;
    // Restores the whole earlier session if the journal is undone; the role is then taken from the
    // chosen membership, so a login without a role still gets one, and scope goes back to all
    // preferences.
    journalUndo([before] { kernel::setSession(before); });
    se.user = u;
    se.member = member;
    se.group = g;
    se.role = getTag(*find(member), "role");
    se.loggedIn = true;
    se.bypass = false;
    se.scope = OSTRA_preference_all_preferences;
    kernel::setSession(se);
}
