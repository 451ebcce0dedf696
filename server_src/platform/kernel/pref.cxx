/*
 * Reads and writes preferences held in the Preferences store extension, as string lists. Site
 * values are keyed by name; group, role and user values are keyed by owner tag and name. Reads go
 * through lookup under a search scope: the all scope tries user, then role, then group, then site,
 * and the owner levels count only while logged in. A write goes to the one level its scope
 * selects, with all writing at user level. Every write needs a login, levels other than user need
 * privileged(), and each write journals an undo that restores the earlier value.
 */
#include "kernel/pref.hxx"

#include "foundation/error_codes.hxx"
#include "foundation/logical_text.hxx"
#include "foundation/number_text.hxx"
#include "kernel/preferences.hxx"
#include "kernel/session_state.hxx"
#include "pom/entry.hxx"
#include "pom/errors.hxx"
#include "pom/extension.hxx"
#include "pom/identity.hxx"
#include "pom/journal.hxx"
#include "pom/store.hxx"
#include "sm/sm.hxx"

using namespace vl::platform;
using namespace vl::platform::store;

using vl::platform::kernel::Preferences;

namespace {

using Values = Preferences::Values;

// at returns null for owner tag 0 or a session that is not logged in, so such a session sees only
// site values; the returned pointer is into the map and holds only until that map changes.
const Values* lookup(const std::string& name, OSTRA_preference_search_scope_e scope) {
    const vl::platform::kernel::Session se = vl::platform::kernel::currentSession();
    Preferences& p = extension<Preferences>();
    auto at = [&](const Preferences::ByOwner& m, tag_t who) -> const Values* {
        if (!who || !se.loggedIn) return nullptr;
        auto it = m.find({who, name});
        return it == m.end() ? nullptr : &it->second;
    };
    auto site = [&]() -> const Values* {
        auto it = p.site.find(name);
        return it == p.site.end() ? nullptr : &it->second;
    };
    switch (scope) {
    case OSTRA_preference_all_preferences:
        if (const Values* v = at(p.user, se.user)) return v;
        if (const Values* v = at(p.role, se.role)) return v;
        if (const Values* v = at(p.group, se.group)) return v;
        return site();
    case OSTRA_preference_user_preference:
        return at(p.user, se.user);
    case OSTRA_preference_role_preference:
        return at(p.role, se.role);
    case OSTRA_preference_group_preference:
        return at(p.group, se.group);
    case OSTRA_preference_site_preference:
        return site();
    }
    // Reached only for a scope outside the five cases, which finds nothing.
    return nullptr;
}

// A null name is reported as ERR_PREF_NOT_FOUND with empty text.
int readCurrent(const char* name, const Values** out) {
    *out = name ? lookup(name, vl::platform::kernel::sessionState().scope) : nullptr;
    if (!*out) return fail(ERR_PREF_NOT_FOUND, name ? name : "");
    return 0;
}

// Writes (or, with values null, deletes) at the current scope's level.
int write(const char* name, const Values* values) {
    const vl::platform::kernel::Session se = vl::platform::kernel::currentSession();
    Preferences& p = extension<Preferences>();
    if (!name || !*name) return fail(ERR_BAD_ARGUMENT, "a preference needs a name");
    if (!se.loggedIn) return fail(ERR_NOT_LOGGED_IN);
    Preferences::ByOwner Preferences::*level = nullptr;
    tag_t who = 0;
    const char* levelName = "site";  // as the scope is named
    switch (se.scope) {
    case OSTRA_preference_all_preferences:
    case OSTRA_preference_user_preference:
        level = &Preferences::user;
        who = se.user;
        levelName = "user";
        break;
    case OSTRA_preference_role_preference:
        level = &Preferences::role;
        who = se.role;
        levelName = "role";
        break;
    case OSTRA_preference_group_preference:
        level = &Preferences::group;
        who = se.group;
        levelName = "group";
        break;
    case OSTRA_preference_site_preference:
        break;
    }
    // The user level never needs privilege: with scope role and an unprivileged caller, writing X
    // fails with "X: only an administration group writes the role level".
    if (level != &Preferences::user && !privileged())
        return fail(ERR_PREF_ACCESS,
                    std::string(name) + ": only an administration group writes the " + levelName + " level");
    std::string key = name;
    if (!level) {
        // The prior value is captured before writing, so the undo puts it back, or erases the key
        // if there was none; the undo looks the extension up again rather than holding p.
        auto old = p.site.find(key);
        std::optional<Values> before;
        if (old != p.site.end()) before = old->second;
        journalUndo([key, before] {
            if (before)
                extension<Preferences>().site[key] = *before;
            else
                extension<Preferences>().site.erase(key);
        });
        if (values)
            p.site[key] = *values;
        else
            p.site.erase(key);
        return 0;
    }
    auto k = std::make_pair(who, key);
    Preferences::ByOwner& held = p.*level;
    auto old = held.find(k);
    std::optional<Values> before;
    if (old != held.end()) before = old->second;
    // Captures the level's member pointer and the (owner, name) key by value, and reaches the map
    // again when undone.
    journalUndo([level, k, before] {
        Preferences::ByOwner& at = extension<Preferences>().*level;
        if (before)
            at[k] = *before;
        else
            at.erase(k);
    });
    if (values)
        held[k] = *values;
    else
        held.erase(k);
    return 0;
}

}  // namespace

namespace vl::platform::kernel {

namespace {

// One line per entry, "ownerTag name values", sorted; dump lists site lines first, then group,
// role and user.
std::string byOwnerText(const Preferences::ByOwner& m) {
    std::vector<std::string> lines;
    for (const auto& [key, values] : m) lines.push_back(std::to_string(key.first) + " " + key.second + " " + dumpStrings(values));
    return joinSorted(std::move(lines));
}

}  // namespace

std::string Preferences::dump() const {
    std::string out;
    for (const auto& [key, values] : site) out += "site pref " + key + " " + dumpStrings(values) + "\n";
    return out + byOwnerText(group) + byOwnerText(role) + byOwnerText(user);
}

}  // namespace vl::platform::kernel

int PREF_initialize() {
    VL_ENTER("PREF_initialize", 0);
    return 0;
}

int PREF_ask_search_scope(OSTRA_preference_search_scope_e* scope) {
    VL_ENTER("PREF_ask_search_scope", 0);
    if (scope) *scope = vl::platform::kernel::sessionState().scope;
    return 0;
}

int PREF_set_search_scope(OSTRA_preference_search_scope_e scope) {
    return PREF_set_search_scope(static_cast<int>(scope));
}

// Any value outside 0 to 4 is refused before the cast; the enum overload forwards here.
int PREF_set_search_scope(int scope) {
    VL_ENTER("PREF_set_search_scope", 0);
    if (scope < 0 || scope > 4) return fail(ERR_BAD_ARGUMENT, "no such preference scope");
    vl::platform::kernel::sessionState().scope = static_cast<OSTRA_preference_search_scope_e>(scope);
    return 0;
}

// The outputs are cleared first, so a failure leaves count 0 and values null; on success, both the
// array and each string are SM persistent copies.
int PREF_ask_char_values(const char* name, int* count, char*** values) {
    VL_ENTER("PREF_ask_char_values", 0);
    if (count) *count = 0;
    if (values) *values = nullptr;
    const Values* v = nullptr;
    if (int rc = readCurrent(name, &v)) return rc;
    if (count) *count = static_cast<int>(v->size());
    if (values) {
        auto** a = static_cast<char**>(SM_alloc_persistent(sizeof(char*) * v->size()));
        for (std::size_t i = 0; i < v->size(); ++i) a[i] = SM_string_copy_persistent((*v)[i].c_str());
        *values = a;
    }
    return 0;
}

int PREF_ask_char_value(const char* name, int index, char** value) {
    VL_ENTER("PREF_ask_char_value", 0);
    if (value) *value = nullptr;
    const Values* v = nullptr;
    if (int rc = readCurrent(name, &v)) return rc;
    if (index < 0 || index >= static_cast<int>(v->size())) return fail(ERR_NOT_FOUND, "no value at that index");
    if (value) *value = SM_string_copy_persistent((*v)[index].c_str());
    return 0;
}

namespace {

// A preference's value read as a property's integer is: whole and in range.
int readInt(const char* name, const std::string& text, int* out) {
    const char* why = nullptr;
    if (!parseWholeNumber(text, out, &why)) return fail(ERR_BAD_VALUE, std::string(name) + ": \"" + text + "\" " + why);
    return 0;
}

}  // namespace

// Every value is parsed before anything is written out, so one bad entry fails the whole call with
// the outputs still cleared.
int PREF_ask_int_values(const char* name, int* count, int** values) {
    VL_ENTER("PREF_ask_int_values", 0);
    if (count) *count = 0;
    if (values) *values = nullptr;
    const Values* v = nullptr;
    if (int rc = readCurrent(name, &v)) return rc;
    std::vector<int> n;
    for (const auto& e : *v) {
        int x = 0;
        if (int rc = readInt(name, e, &x)) return rc;
        n.push_back(x);
    }
    if (count) *count = static_cast<int>(n.size());
    if (values) {
        auto* a = static_cast<int*>(SM_alloc_persistent(sizeof(int) * n.size()));
        for (std::size_t i = 0; i < n.size(); ++i) a[i] = n[i];
        *values = a;
    }
    return 0;
}

// value is left untouched on any failure.
int PREF_ask_int_value(const char* name, int index, int* value) {
    VL_ENTER("PREF_ask_int_value", 0);
    const Values* v = nullptr;
    if (int rc = readCurrent(name, &v)) return rc;
    if (index < 0 || index >= static_cast<int>(v->size())) return fail(ERR_NOT_FOUND, "no value at that index");
    int x = 0;
    if (int rc = readInt(name, (*v)[index], &x)) return rc;
    if (value) *value = x;
    return 0;
}

int PREF_ask_logical_value(const char* name, int index, bool* value) {
    VL_ENTER("PREF_ask_logical_value", 0);
    const Values* v = nullptr;
    if (int rc = readCurrent(name, &v)) return rc;
    if (index < 0 || index >= static_cast<int>(v->size())) return fail(ERR_NOT_FOUND, "no value at that index");
    const std::string& e = (*v)[index];
    bool t = false;
    const char* why = nullptr;
    if (!parseLogical(e, &t, &why)) return fail(ERR_BAD_VALUE, std::string(name) + ": \"" + e + "\" " + why);
    if (value) *value = t;
    return 0;
}

// Null entries are stored as empty strings, and count 0 stores an empty list, which stays found,
// unlike PREF_delete.
int PREF_set_char_values(const char* name, int count, const char* const* values) {
    VL_ENTER("PREF_set_char_values", 0);
    if (count < 0 || (count > 0 && !values)) return fail(ERR_BAD_ARGUMENT);
    Values v;
    for (int i = 0; i < count; ++i) v.emplace_back(values[i] ? values[i] : "");
    return write(name, &v);
}

// Numbers are stored as decimal text, -5 as "-5", and read back through readInt.
int PREF_set_int_values(const char* name, int count, const int* values) {
    VL_ENTER("PREF_set_int_values", 0);
    if (count < 0 || (count > 0 && !values)) return fail(ERR_BAD_ARGUMENT);
    Values v;
    for (int i = 0; i < count; ++i) v.push_back(std::to_string(values[i]));
    return write(name, &v);
}

// A null list makes write erase the key at the scope's level.
int PREF_delete(const char* name) {
    VL_ENTER("PREF_delete", 0);
    return write(name, nullptr);
}

namespace vl::platform {
// Takes an explicit scope and stores no error; a missing preference empties values and returns
// false.
bool PREF_read(const std::string& name, OSTRA_preference_search_scope_e scope, std::vector<std::string>* values) {
    const Values* v = lookup(name, scope);
    if (values) *values = v ? *v : Values{};
    return v != nullptr;
}
}  // namespace vl::platform
