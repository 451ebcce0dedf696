/*
 * Supplies the default identifier schemes behind the USER_ entry points and lets tests replace
 * them: each USER_ function clears its outputs, checks its arguments, calls the exit held in one
 * process-wide UserExits table and copies the result into an SM string. The default exits keep
 * their counters and created-item list in a store value extension, so these follow the store's
 * state, and the list empties when a request begins. Item ids come from a naming-rule pattern or a
 * zero-filled counter, revision ids from successors of the existing ones, and dataset names from a
 * base name plus a counter.
 */
#include "user_exits/user_exits.hxx"

#include "aom/item.hxx"
#include "foundation/blank_characters.hxx"
#include "foundation/error_codes.hxx"
#include "foundation/error_store.hxx"
#include "pom/display_names.hxx"
#include "pom/entry.hxx"
#include "pom/errors.hxx"
#include "pom/extension.hxx"
#include "pom/keys.hxx"
#include "pom/objects.hxx"
#include "pom/store.hxx"
#include "pom/values.hxx"
#include "propdesc/business_types.hxx"
#include "sm/sm.hxx"

#include <cctype>
#include <algorithm>
#include <charconv>
#include <cstdio>

using namespace vl::platform;
using namespace vl::platform::store;
using namespace vl::platform::propdesc;

namespace {

// The default exits' counters, and the items made during the current request.
struct UserExitState final : ValueExtension<UserExitState> {
    static constexpr const char* kName = "user-exits";
    long itemIdCounter = 0;
    long datasetNameCounter = 0;
    std::vector<std::pair<std::string, std::string>> createdItems;
    bool operator==(const UserExitState&) const = default;
    // Returns true only when there was a list to clear.
    bool requestBegins() override {
        if (createdItems.empty()) return false;
        createdItems = {};
        return true;
    }
    std::string dump() const override {
        std::string out = "counters " + std::to_string(itemIdCounter) + " " + std::to_string(datasetNameCounter) + "\n";
        for (const auto& [id, rev] : createdItems) out += "created item " + id + " " + rev + "\n";
        return out;
    }
};

UserExitState& state() { return extension<UserExitState>(); }

UserExits& exits() {
    // Built from the defaults on first use; USER_set_exits and USER_reset_exits change this one
    // copy.
    static UserExits e = USER_default_exits();
    return e;
}

// "A".."Z", "AA".."ZZ", ...; digits count up keeping their width.
std::string successor(const std::string& id) {
    // An empty id starts the sequence at A.
    if (id.empty()) return "A";
    bool alpha = true, digits = true;
    for (char c : id) {
        alpha = alpha && c >= 'A' && c <= 'Z';
        digits = digits && std::isdigit(static_cast<unsigned char>(c));
    }
    std::string s = id;
    if (alpha) {
        // Carry from the right: trailing Zs become As and the next letter goes up, so "AZ" gives
        // "BA"; all Zs grow by one letter, "ZZ" giving "AAA".
        int i = static_cast<int>(s.size()) - 1;
        while (i >= 0 && s[i] == 'Z') s[i--] = 'A';
        if (i < 0) return "A" + s;
        ++s[i];
        return s;
    }
    if (digits) {
        // The same carry in decimal keeps the width: "0099" gives "0100", and "99" overflows to
        // "100".
        int i = static_cast<int>(s.size()) - 1;
        while (i >= 0 && s[i] == '9') s[i--] = '0';
        if (i < 0) return "1" + s;
        ++s[i];
        return s;
    }
    // Ids that mix kinds or use lowercase get an A appended: "a1" gives "a1A".
    return id + "A";
}

// The first pattern of the naming rule on the item type's "item_id", if any.
std::string idPattern(tag_t type) {
    // The nearest type up the parent chain with an item_id naming field decides alone: if its rule
    // has no pattern containing n, the answer is empty and no ancestor is asked.
    for (const TypeDef* t = typeDef(type); t; t = typeDef(t->parent)) {
        tag_t fieldTag = nameFieldOf(t->name, "item_id");
        if (!fieldTag) continue;
        const Object* field = find(fieldTag);
        const Object* rule = field ? find(getTag(*field, "rule")) : nullptr;
        std::vector<std::string> patterns = rule ? getStrings(*rule, "patterns") : std::vector<std::string>{};
        for (const auto& p : patterns)
            if (p.find('n') != std::string::npos) return p;
        return {};
    }
    return {};
}

// Fills a pattern's digits with the counter: "DOC-nnnn" and 7 give "DOC-0007".
std::string fromPattern(const std::string& pattern, long n) {
    // First pass counts the n slots, stepping over the character after each backslash so an
    // escaped n stays literal.
    int digits = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\') ++i;
        else if (pattern[i] == 'n') ++digits;
    }
    std::string number = std::to_string(n);
    // A counter wider than the slots gives empty, which defaultItemId reports as the rule
    // exhausted: with "nn", 100 fails.
    if (static_cast<int>(number.size()) > digits) return {};
    // Zero-filled to the slot count: 7 in four slots is "0007".
    number.insert(0, digits - number.size(), '0');
    std::string out;
    std::size_t d = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // Second pass: an escaped character is copied as is; a, @ and ? become A, 0 and X.
        if (c == '\\' && i + 1 < pattern.size()) out += pattern[++i];
        else if (c == 'n') out += number[d++];
        else if (c == 'a') out += 'A';
        else if (c == '@') out += '0';
        else if (c == '?') out += 'X';
        else out += c;
    }
    return out;
}

int defaultItemId(tag_t, tag_t type, bool* modifiable, std::string* id) {
    UserExitState& s = state();
    std::string pattern = idPattern(type);
    for (;;) {
        // The counter advances before each try and is never rewound, so ids already used as Item
        // keys are skipped.
        ++s.itemIdCounter;
        std::string candidate;
        if (!pattern.empty()) {
            candidate = fromPattern(pattern, s.itemIdCounter);
            if (candidate.empty()) return fail(ERR_NOT_FOUND, "the naming rule has no free item id left");
        } else {
            // Six digits at least, zero-filled ("%06ld"), without a format to parse.
            char digits[24];
            // to_chars gives the plain decimal digits; fewer than six get leading zeros, so 42
            // gives "000042", while 1234567 stays seven digits.
            const std::size_t n = static_cast<std::size_t>(
                std::to_chars(digits, digits + sizeof digits, s.itemIdCounter).ptr - digits);
            candidate.assign(n < 6 ? 6 - n : 0, '0');
            candidate.append(digits, n);
        }
        if (!keyInUse("Item", candidate)) {
            *id = candidate;
            break;
        }
    }
    // Reported as modifiable only once an id was found.
    if (modifiable) *modifiable = true;
    return 0;
}

int defaultRevisionId(tag_t item, tag_t, bool* modifiable, std::string* id) {
    std::string next = "A";
    // Without an Item at the tag, the answer is A.
    if (const Object* o = find(item); o && o->cls->isA("Item")) {
        std::vector<tag_t> revs = getTags(*o, "revision_list");
        std::vector<std::string> taken;
        for (tag_t r : revs)
            if (const Object* rev = find(r)) taken.push_back(getString(*rev, "item_revision_id"));
        // The successor of the last listed revision, then more successors while that id is taken:
        // with B then A listed, A's successor B is taken, so C.
        if (!taken.empty()) next = successor(taken.back());
        while (std::find(taken.begin(), taken.end(), next) != taken.end()) next = successor(next);
    }
    *id = next;
    if (modifiable) *modifiable = true;
    return 0;
}

int defaultDatasetName(tag_t owner, tag_t type, std::string* name, bool* modifiable) {
    UserExitState& s = state();
    std::string base;
    // Base name: the owner's display string, else the type's datasettype_name, else Dataset; one
    // counter shared by all owners follows a dash, as in "Report-3".
    if (find(owner)) base = displayString(owner);
    if (base.empty())
        if (const Object* t = find(type)) base = getString(*t, "datasettype_name");
    if (base.empty()) base = "Dataset";
    *name = base + "-" + std::to_string(++s.datasetNameCounter);
    if (modifiable) *modifiable = true;
    return 0;
}

int defaultValidateIds(const char* itemId, const char* revId, const char* itemType, char** modifiedItemId,
                       char** modifiedRevId, IDValid_t* itemStatus, IDValid_t* revStatus) {
    // A null or empty type name means Item; a type that is not an Item fails.
    std::string typeName = itemType && *itemType ? itemType : "Item";
    const TypeDef* it = typeNamed(typeName);
    if (!it || !it->cls->isA("Item")) return fail(ERR_NOT_AN_ITEM_TYPE, typeName);
    std::string revType;
    // The revision type is the first one set along the parent chain; if there is none, the
    // revision id is checked against type 0.
    for (const TypeDef* t = it; t && revType.empty(); t = typeDef(t->parent)) revType = t->revisionType;
    const TypeDef* rt = typeNamed(revType);

    auto check = [](const std::string& given, tag_t type, const char* property, char** modified,
                    IDValid_t* status) {
        // Blanks only: an id with a tab stays what it is, and is refused for it.
        std::string id(trimBlanks(given));
        IDValid_t st = ID_valid;
        // The rule every call that sets an id applies, so that what is
        // answered Valid or Modified is what they take. Its refusal is an
        // answer here, not a failure: the error it stored is dropped.
        if (int rc = ITEM_check_id(type, property, id)) {
            ERROR_store_forget_last_error(rc);
            st = ID_invalid;
        } else if (id != given) {
            st = ID_modified;
        }
        if (st == ID_modified && modified) *modified = SM_string_copy_persistent(id.c_str());
        if (status) *status = st;
        // The trimmed id is returned even when refused, so the duplicate search below uses it.
        return id;
    };
    std::string item = check(itemId ? itemId : "", it->tag, "item_id", modifiedItemId, itemStatus);
    std::string rev = check(revId ? revId : "", rt ? rt->tag : 0, "item_revision_id", modifiedRevId, revStatus);
    // An empty trimmed item id skips the search for an existing item.
    tag_t existing = item.empty() ? 0 : findByKey("Item", item);
    if (existing) {
        // Duplicate never overrides invalid; the revision is a duplicate when any revision of the
        // existing item carries the trimmed revision id.
        if (itemStatus && *itemStatus != ID_invalid) *itemStatus = ID_duplicate;
        for (tag_t r : getTags(*find(existing), "revision_list"))
            if (const Object* o = find(r); o && getString(*o, "item_revision_id") == rev && revStatus &&
                                           *revStatus != ID_invalid)
                *revStatus = ID_duplicate;
    }
    // Refused ids are reported through the statuses, never through the return code.
    return 0;
}

}  // namespace

namespace vl::platform {

UserExits USER_default_exits() {
    UserExits e;
    e.newItemId = &defaultItemId;
    e.newRevisionId = &defaultRevisionId;
    e.newDatasetName = &defaultDatasetName;
    // Records into the state extension, so the list empties when a request begins.
    e.itemCreated = [](const std::string& itemId, const std::string& revId) {
        state().createdItems.emplace_back(itemId, revId);
    };
    e.validateIds = &defaultValidateIds;
    return e;
}

void USER_set_exits(const UserExits& e) {
    // Only the members set in e replace the current ones; an earlier replacement stays until it is
    // overwritten or reset.
    if (e.newItemId) exits().newItemId = e.newItemId;
    if (e.newRevisionId) exits().newRevisionId = e.newRevisionId;
    if (e.newDatasetName) exits().newDatasetName = e.newDatasetName;
    if (e.itemCreated) exits().itemCreated = e.itemCreated;
    if (e.validateIds) exits().validateIds = e.validateIds;
}

void USER_reset_exits() { exits() = USER_default_exits(); }

std::vector<std::pair<std::string, std::string>> USER_created_items() { return state().createdItems; }

}  // namespace vl::platform

int USER_new_item_id(tag_t item, tag_t itemType, bool* modifiable, char** id) {
    VL_ENTER("USER_new_item_id", item);
    // Cleared first, so a failure leaves a null id and modifiable false.
    if (id) *id = nullptr;
    if (modifiable) *modifiable = false;
    // A given type must be obtainable as OstraType before the exit runs; 0 goes to the exit
    // unchecked.
    if (itemType)
        if (int rc = need(itemType, "OstraType", nullptr)) return rc;
    std::string out;
    if (int rc = exits().newItemId(item, itemType, modifiable, &out)) return rc;
    if (id) *id = SM_string_copy_persistent(out.c_str());
    return 0;
}

int USER_new_revision_id(tag_t item, tag_t itemType, bool* modifiable, char** id) {
    VL_ENTER("USER_new_revision_id", item);
    if (id) *id = nullptr;
    if (modifiable) *modifiable = false;
    // The same type check as for item ids.
    if (itemType)
        if (int rc = need(itemType, "OstraType", nullptr)) return rc;
    std::string out;
    if (int rc = exits().newRevisionId(item, itemType, modifiable, &out)) return rc;
    if (id) *id = SM_string_copy_persistent(out.c_str());
    return 0;
}

int USER_new_dataset_name(tag_t owner, tag_t datasetType, tag_t, const char* basisName, char** name,
                          bool* modifiable) {
    VL_ENTER("USER_new_dataset_name", owner);
    if (name) *name = nullptr;
    if (modifiable) *modifiable = false;
    std::string out;
    // A nonempty basis name is the name itself, marked modifiable, and the exit is not called.
    if (basisName && *basisName) {
        out = basisName;
        if (modifiable) *modifiable = true;
    } else if (int rc = exits().newDatasetName(owner, datasetType, &out, modifiable)) {
        return rc;
    }
    if (name) *name = SM_string_copy_persistent(out.c_str());
    return 0;
}

int USER_item_created(const char* itemId, const char* revId) {
    VL_ENTER("USER_item_created", 0);
    // Null ids reach the exit as empty strings.
    exits().itemCreated(itemId ? itemId : "", revId ? revId : "");
    return 0;
}


int USER_validate_item_rev_id_2(const char* itemId, const char* revId, const char* itemType, char** modifiedItemId,
                                char** modifiedRevId, IDValid_t* itemStatus, IDValid_t* revStatus) {
    VL_ENTER("USER_validate_item_rev_id_2", 0);
    // Preset to null and valid, so the exit writes only what differs.
    if (modifiedItemId) *modifiedItemId = nullptr;
    if (modifiedRevId) *modifiedRevId = nullptr;
    if (itemStatus) *itemStatus = ID_valid;
    if (revStatus) *revStatus = ID_valid;
    return exits().validateIds(itemId, revId, itemType, modifiedItemId, modifiedRevId, itemStatus, revStatus);
}
