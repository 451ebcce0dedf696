// The organisation is made of platform-kept objects, each name checked and
// unique; a user comes with its home folders, made through sa::makeUser in its
// default group, and a password only as a libsodium hash.
#include "sa/sa_statements.hxx"

#include "pom/objects.hxx"
#include "pom/store.hxx"
#include "pom/values.hxx"
#include "sa/local_site.hxx"
#include "sa/sa.hxx"

#include <sodium.h>

namespace vl::platform::sa {

namespace {

using namespace site;
using namespace store;

// Reads the numeric id and the name, and refuses an id another Site already holds. The first site
// becomes local. A later site replaces it only when flagged `local`, and each later `local` site
// overrides the previous one.
void doSite(Args& a, Fixture& f) {
    int id = number(a.word(0, "site id"), "site id");
    std::string name = a.word(1, "site name");
    a.consumed(2);
    unclaimed("Site", std::to_string(id), "site");
    Object& s = f.newObject("Site");
    initValue(s, "site_id", std::vector<int>{id});
    initValue(s, "name", std::vector<std::string>{name});
    LocalSite& local = extension<LocalSite>();
    if (a.flag("local") || !local.site) {
        local.site = s.tag;
        local.siteId = id;
    }
}

// The name of a new user, group, role or volume: a valid name of at most
// 32 characters that no other of its class has.
void checkNewName(const char* cls, const std::string& n, const std::string& what) {
    // Checks run in this order: validity, then the 32-character length, then uniqueness within the
    // class.
    if (!validName(n)) bad("bad " + what + " name \"" + n + "\"");
    if (n.size() > SA_name_size_c) bad(what + " name " + n + " is longer than 32 characters");
    unclaimed(cls, n, what);
}

// `parent=` must name an existing group, and `privileged` stores privilege 1 rather than 0.
void doGroup(Args& a, Fixture& f) {
    std::string name = a.word(0, "group name");
    a.consumed(1);
    checkNewName("Group", name, "group");
    tag_t parent = a.has("parent") ? existing("Group", a.opt("parent"), "group") : 0;
    Object& g = f.newObject("Group");
    initValue(g, "name", std::vector<std::string>{name});
    initValue(g, "privilege", std::vector<int>{a.flag("privileged") ? 1 : 0});
    if (parent) initValue(g, "parent", std::vector<tag_t>{parent});
    if (a.has("description")) initValue(g, "description", std::vector<std::string>{a.opt("description")});
}

void doRole(Args& a, Fixture& f) {
    std::string name = a.word(0, "role name");
    a.consumed(1);
    checkNewName("Role", name, "role");
    Object& r = f.newObject("Role");
    initValue(r, "role_name", std::vector<std::string>{name});
}

// The Fixture is not used: the user and its folders are made by makeUser's own create calls.
void doUser(Args& a, Fixture&) {
    std::string id = a.word(0, "user id");
    a.consumed(1);
    checkNewName("User", id, "user");
    std::string hash = a.need("password");
    // Requires an argon2 crypto_pwhash_str string shorter than crypto_pwhash_STRBYTES, so plain
    // passwords are rejected rather than stored.
    if (hash.rfind("$argon2", 0) != 0 || hash.size() >= crypto_pwhash_STRBYTES)
        bad("password= must be a crypto_pwhash_str hash, not a password");
    tag_t group = a.has("group") ? existing("Group", a.opt("group"), "group") : 0;
    tag_t u = 0;
    int rc = 0;
    {
        // makeUser runs as a copy of the current session whose group is the `group=` option, or 0
        // without it. The block ends the swap before the default group and status are written.
        kernel::Session acting = kernel::currentSession();
        acting.group = group;
        ActingSession swap(acting);
        rc = sa::makeUser(id, a.opt("name"), hash, &u);
    }
    if (rc) bad("user " + id + " cannot be made");
    Object& uo = *find(u);
    if (group) initValue(uo, "default_group", std::vector<tag_t>{group});
    if (a.flag("inactive")) initValue(uo, "status", std::vector<int>{1});
    // With a group, both folders also get it as their owning group; without one they keep whatever
    // makeUser gave them.
    for (tag_t folder : {getTag(uo, "home_folder"), getTag(uo, "newstuff_folder")})
        if (group) initValue(*find(folder), "owning_group", std::vector<tag_t>{group});
}

// A duplicate user, group and role triple is refused whether the existing member is active or not.
// `default` is stored in default_role as char 1, or 0 without the flag.
void doMember(Args& a, Fixture& f) {
    std::string user = a.word(0, "user"), group = a.word(1, "group"), role = a.word(2, "role");
    a.consumed(3);
    tag_t u = existing("User", user, "user"), g = existing("Group", group, "group"), r = existing("Role", role, "role");
    for (tag_t m : instancesOf("GroupMember")) {
        const Object* o = find(m);
        if (getTag(*o, "user") == u && getTag(*o, "group") == g && getTag(*o, "role") == r)
            bad("member " + user + " " + group + " " + role + " exists already");
    }
    Object& m = f.newObject("GroupMember");
    initValue(m, "user", std::vector<tag_t>{u});
    initValue(m, "group", std::vector<tag_t>{g});
    initValue(m, "role", std::vector<tag_t>{r});
    initValue(m, "status", std::vector<int>{a.flag("inactive") ? 1 : 0});
    initValue(m, "default_role", std::vector<char>{static_cast<char>(a.flag("default") ? 1 : 0)});
}

void doVolume(Args& a, Fixture& f) {
    std::string name = a.word(0, "volume name");
    a.consumed(1);
    checkNewName("Volume", name, "volume");
    Object& v = f.newObject("Volume");
    initValue(v, "volume_name", std::vector<std::string>{name});
    initValue(v, "path", std::vector<std::string>{a.need("path")});
    // The first volume becomes current. A later one replaces it only when flagged `current`.
    if (a.flag("current") || !f.volume) f.volume = v.tag;
}

// Maps each statement keyword to its handler, in the order fixtureStatements returns them.
const Statement kStatements[] = {
    {"site", doSite},
    {"group", doGroup},
    {"role", doRole},
    {"user", doUser},
    {"member", doMember},
    {"volume", doVolume},
};

}  // namespace

site::Statements fixtureStatements() { return kStatements; }

}  // namespace vl::platform::sa
