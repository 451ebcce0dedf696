#include "reservation/reservation.hxx"

#include "aom/aom.hxx"
#include "foundation/error_codes.hxx"
#include "pom/clock.hxx"
#include "pom/entry.hxx"
#include "pom/errors.hxx"
#include "pom/extension.hxx"
#include "pom/guards.hxx"
#include "pom/identity.hxx"
#include "pom/journal.hxx"
#include "pom/markpoints.hxx"
#include "pom/objects.hxx"
#include "pom/referencers.hxx"
#include "pom/saves.hxx"
#include "pom/schema.hxx"
#include "pom/slot.hxx"
#include "pom/slot_array.hxx"
#include "pom/store.hxx"
#include "pom/values.hxx"
#include "propdesc/business_types.hxx"
#include "propdesc/property_descriptor.hxx"
#include "sm/scoped_smptr.hxx"
#include "sm/sm.hxx"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <unordered_set>

using namespace vl::platform;
using namespace vl::platform::store;
using namespace vl::platform::propdesc;

namespace {

// What a check-out keeps so that a cancel can put the holder's changes back:
// the object's values as they were (copies share their blocks, so keeping
// copies no text or list), and of a dataset the names of the file records it
// listed and its anchor's version. Values a cancel leaves (putsBack) are not
// kept.
struct Kept {
    SlotArray values;  // by attribute; empty where not kept
    std::vector<std::pair<tag_t, Slot>> fileNames;  // file record, its original_file_name
    tag_t anchor = 0;
    int version = 0;
};

struct Held {
    tag_t user = 0;
    std::string comment, changeId;
    Kept kept;
};

struct Event {
    std::string dateTime, user, activity, changeId, comment;
};

struct ReservationState final : Extension {
    static constexpr const char* kName = "reservations";
    std::unordered_map<tag_t, Held> held;
    std::unordered_map<tag_t, std::vector<Event>> history;

    std::unique_ptr<Extension> clone() const override { return std::make_unique<ReservationState>(*this); }
    void objectGone(tag_t object) override;
    std::string dump() const override {
        std::vector<std::string> lines;
        for (const auto& [object, h] : held) {
            std::string line = "held " + std::to_string(object) + " " + std::to_string(h.user) + " " + h.comment +
                               "|" + h.changeId + " kept";
            for (std::size_t i = 0; i < h.kept.values.size(); ++i)
                if (const Slot& v = h.kept.values[i]; v.index())  // a value of no type: not kept
                    line += " " + std::to_string(i) + "=" + dumpValue(v.value());
            for (const auto& [file, name] : h.kept.fileNames)
                line += " file " + std::to_string(file) + "=" + dumpValue(name.value());
            if (h.kept.anchor)
                line += " anchor " + std::to_string(h.kept.anchor) + "=" + std::to_string(h.kept.version);
            lines.push_back(std::move(line));
        }
        for (const auto& [object, events] : history) {
            std::string line = "history " + std::to_string(object);
            for (const Event& e : events)
                line += " [" + e.dateTime + "|" + e.user + "|" + e.activity + "|" + e.changeId + "|" + e.comment + "]";
            lines.push_back(std::move(line));
        }
        return joinSorted(std::move(lines));
    }
};

ReservationState& state() { return extension<ReservationState>(); }

// Journals the object's reservation and history as they are now, so that a
// roll-back brings both back. A change that only appends to the history
// (check-out, check-in, cancel) journals its length, not a copy: copying it
// made each event cost as much as the history before it; until the roll-back
// a history only grows at its end, or goes with its object (objectGone,
// which journals it whole).
void remember(tag_t object, bool wholeHistory) {
    ReservationState& st = state();
    std::optional<Held> held;
    if (auto it = st.held.find(object); it != st.held.end()) held = it->second;
    std::optional<std::vector<Event>> events;
    std::optional<std::size_t> length;
    if (auto it = st.history.find(object); it != st.history.end()) {
        if (wholeHistory)
            events = it->second;
        else
            length = it->second.size();
    }
    journalUndo([object, held, events = std::move(events), length] {
        ReservationState& now = state();
        if (held)
            now.held[object] = *held;
        else
            now.held.erase(object);
        if (events)
            now.history[object] = *events;
        else if (length)
            now.history[object].resize(*length);
        else
            now.history.erase(object);
    });
}

void ReservationState::objectGone(tag_t object) {
    if (!held.count(object) && !history.count(object)) return;
    remember(object, true);
    held.erase(object);
    history.erase(object);
}

std::string stamp() {
    const date_s d = now();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month + 1, d.day, d.hour, d.minute,
                  d.second);
    return buf;
}

std::string userId(tag_t user) {
    const Object* u = find(user);
    return u ? getString(*u, "user_id") : std::string();
}

int needReservable(tag_t object, Object** out) { return need(object, "WorkspaceObject", out); }

void record(tag_t object, tag_t user, const char* activity, const Held& h) {
    state().history[object].push_back({stamp(), userId(user), activity, h.changeId, h.comment});
}

// "X is checked out by alice": what a refusal tells of the reservation.
std::string heldBy(const Object& o, tag_t user) { return labelOf(o) + " is checked out by " + userId(user); }

// Whether a cancel puts the attribute back: every value of the object but
// the platform's own bookkeeping, which stays as it went (owner, type, dates,
// the back pointers: an item's revisions, a dataset's anchor), and a
// folder's contents, so that what was made in or taken out of a held folder
// keeps its place.
bool putsBack(const ClassDef& cls, int i) {
    const KnownAttrs& k = cls.known;
    for (const int own : {k.owningUser, k.owningGroup, k.objectType, k.creationDate, k.lastModDate, k.lastModUser})
        if (i == own) return false;
    const AttrDef& a = cls.attrs[i];
    return !a.backRef && !(a.name == "contents" && cls.isA("Folder"));
}

Kept keep(const Object& o) {
    Kept k;
    k.values = SlotArray(o.values.size());
    for (std::size_t i = 0; i < o.values.size(); ++i)
        if (putsBack(*o.cls, static_cast<int>(i))) k.values[i] = o.values[i].keep();
    if (!o.cls->isA("Dataset")) return k;
    for (const tag_t f : tagsOf(o, "ref_list"))
        if (const Object* file = find(f); file && file->cls->isA("OstraFile"))
            k.fileNames.emplace_back(f, file->values[attr(*file, "original_file_name")].keep());
    k.anchor = getTag(o, "rev_chain_anchor");
    if (const Object* anchor = find(k.anchor)) k.version = getInt(*anchor, "version");
    return k;
}

int checkOut(tag_t object, tag_t user, const std::string& comment, const std::string& changeId) {
    if (const auto it = state().held.find(object); it != state().held.end())
        return fail(ERR_ALREADY_RESERVED, heldBy(*find(object), it->second.user) + " already");
    remember(object, false);
    Object& o = *find(object);
    Held h{user, comment, changeId, keep(o)};
    record(object, user, "Check-Out", h);
    state().held[object] = std::move(h);
    guard(o);
    return 0;
}

// The object, when the session's user holds it checked out; else the
// stored refusal.
int heldByCaller(tag_t object, Object** o) {
    if (int rc = needReservable(object, o)) return rc;
    const auto it = state().held.find(object);
    if (it == state().held.end()) return failAbout(ERR_NOT_RESERVED, (*o)->uid);
    if (it->second.user != currentUser()) return fail(ERR_RESERVED_BY_OTHER, heldBy(**o, it->second.user));
    return 0;
}

// Check-in and cancel: the holder gives the reservation back, and what it
// kept is dropped.
void giveBack(Object& o, const char* activity) {
    remember(o.tag, false);
    const auto it = state().held.find(o.tag);
    const Held h = std::move(it->second);
    state().held.erase(it);
    record(o.tag, h.user, activity, h);
    unguard(o);
}

// The kept values that differ from the object's, as they go back. A
// reference to an object deleted since is dropped, never left dangling; a
// dataset's ref_names loses the name of each ref_list entry dropped, so the
// two lists stay side by side.
std::vector<std::pair<int, Slot>> valuesToPutBack(const Object& o, const Kept& kept) {
    const bool dataset = o.cls->isA("Dataset");
    const int refList = dataset ? attr(o, "ref_list") : -1, refNames = dataset ? attr(o, "ref_names") : -1;
    std::vector<std::size_t> droppedFiles;  // positions in the kept ref_list
    std::vector<std::pair<int, Slot>> out;
    for (int i = 0; i < static_cast<int>(o.values.size()); ++i) {
        if (!putsBack(*o.cls, i)) continue;
        const AttrDef& a = o.cls->attrs[i];
        Slot v = kept.values[i];
        const std::span<const tag_t> tags = v.tags();
        if (isReference(a.type) && std::any_of(tags.begin(), tags.end(), [](tag_t t) { return t && !find(t); })) {
            std::vector<tag_t> live;
            for (std::size_t k = 0; k < tags.size(); ++k) {
                if (!tags[k] || find(tags[k]))
                    live.push_back(tags[k]);
                else if (i == refList)
                    droppedFiles.push_back(k);
            }
            v = a.arraySize != 1 ? Slot(Value(std::move(live)))
                : live.empty()   ? Slot::null(kValueIndex<tag_t>)
                                 : Slot::one<tag_t>(live[0]);
        }
        out.emplace_back(i, std::move(v));
    }
    if (!droppedFiles.empty())
        for (auto& [i, v] : out) {
            if (i != refNames || v.index() != kValueIndex<std::string>) continue;
            std::vector<std::string> names = std::get<std::vector<std::string>>(v.value());
            for (auto k = droppedFiles.rbegin(); k != droppedFiles.rend(); ++k)
                if (*k < names.size()) names.erase(names.begin() + static_cast<std::ptrdiff_t>(*k));
            v = Slot(Value(std::move(names)));
        }
    std::erase_if(out, [&](const std::pair<int, Slot>& e) { return o.values[e.first] == e.second; });
    return out;
}

// Whether the value meets the rules a write of it meets now: the property's
// limits, lists of values and naming rule, and the rule of its domain.
int meetsRules(const Object& o, int i, const Slot& v) {
    const AttrDef& a = o.cls->attrs[i];
    if (const PropertyDescriptor* d = descriptorOf(o, a.name)) return checkValue(o, *d, v.value(), a.arraySize == 1);
    return 0;
}

// Writes a kept value back, meeting those rules, and a key value another
// object has taken since (990011, naming the value).
int writeBack(Object& o, int i, Slot v) {
    if (int rc = meetsRules(o, i, v)) return rc;
    return setValue(o, i, std::move(v));
}

// A record the held dataset lists is asked what a direct rename of it asks:
// that it is not read-only and that the session may change it (a record the
// holder gave away is its new owner's).
int mayRename(const Object& file) {
    if (file.readOnly) return fail(ERR_READ_ONLY_OBJECT, file.uid);
    return checkReached(file, Change::Modify, privileged());
}

// Nothing is left unsaved or locked.
int saveAndRelease(Object& o) {
    if (o.pending)
        if (int rc = AOM_save(o.tag)) return rc;
    unlock(o);
    return 0;
}

// Puts back what the check-out kept: the object's values, a dataset's
// anchor version and the names of the file records it listed; the object
// and each record renamed back are saved. A file record the dataset lists
// now that nothing lists afterwards (a commit added it while held) is
// deleted, its uid added to `gone`. Stops at the first failure, leaving
// the undoing to the caller.
int putBack(Object& o, const Kept& kept, std::vector<std::string>& gone) {
    const std::vector<tag_t> listed = o.cls->isA("Dataset") ? getTags(o, "ref_list") : std::vector<tag_t>{};
    for (auto& [i, v] : valuesToPutBack(o, kept))
        if (int rc = writeBack(o, i, std::move(v))) return rc;
    if (Object* anchor = find(kept.anchor); anchor && getInt(*anchor, "version") != kept.version)
        if (int rc = setCommitted(*anchor, attr(*anchor, "version"), std::vector<int>{kept.version})) return rc;
    if (int rc = saveAndRelease(o)) return rc;
    // Every record has its name back before any is asked whether its
    // datasets take it: names the holder swapped are free only then.
    std::vector<std::pair<Object*, int>> renamed;
    for (const auto& [f, name] : kept.fileNames) {
        Object* file = find(f);
        const int i = file ? attr(*file, "original_file_name") : -1;
        if (i < 0 || file->values[i] == name) continue;
        if (int rc = mayRename(*file)) return rc;
        if (int rc = setValue(*file, i, name)) return rc;
        renamed.emplace_back(file, i);
    }
    for (const auto& [file, i] : renamed) {
        if (int rc = meetsRules(*file, i, file->values[i])) return rc;
        if (int rc = saveAndRelease(*file)) return rc;
    }
    const std::span<const tag_t> now = tagsOf(o, "ref_list");
    const std::unordered_set<tag_t> stays(now.begin(), now.end());
    for (const tag_t f : listed) {
        const Object* file = find(f);
        if (stays.count(f) || !file || !file->cls->isA("OstraFile") || !referencersOf(f).empty() ||
            savedReferencer(*file, {}))
            continue;
        int count = 0;
        scoped_smptr<char*> uids;
        if (int rc = AOM_delete_reporting(f, &count, &uids)) return rc;
        gone.insert(gone.end(), uids.get(), uids.get() + count);
    }
    return 0;
}

// A cancel is whole or nothing: the put-back runs under a markpoint, and a
// failure on the way (a rule a value breaks, a save or deletion refused)
// rolls it back, leaving the check-out and the changes as they were.
int cancel(tag_t object, std::vector<std::string>& gone) {
    Object* o = nullptr;
    if (int rc = heldByCaller(object, &o)) return rc;
    const Kept kept = state().held.at(object).kept;
    const int mark = placeMarkpoint();
    int rc = putBack(*o, kept, gone);
    if (rc) {
        rollToMarkpoint(mark, nullptr);
        gone.clear();
    } else {
        giveBack(*o, "Cancel Check-Out");
    }
    forgetMarkpoint(mark);
    return rc;
}

// A file goes with the datasets that list it: while one of them is checked
// out, only its holder changes the file (renames it, takes it over). Its
// deletion needs no rule here: a dataset that lists it keeps it.
int refuseFileChange(const Object& file) {
    for (const tag_t d : referencersOf(file.tag)) {
        // Only a guarded dataset can be held: the others cost no look-up.
        const Object& dataset = *find(d);
        if (!dataset.guards || !dataset.cls->isA("Dataset")) continue;
        const auto it = state().held.find(d);
        if (it == state().held.end() || it->second.user == currentUser()) continue;
        return fail(ERR_RESERVED_BY_OTHER,
                    heldBy(dataset, it->second.user) + ", and its file " + labelOf(file) + " with it");
    }
    return 0;
}

// Reserved for change: only the holder locks, saves or otherwise changes the
// object, and nobody deletes it (an item goes with its revisions) until it is
// checked in or the check-out is cancelled.
int refuseChange(const Object& o, Change change) {
    // Asked for its class, not held (a file is never checked out itself).
    if (!o.guards) return change == Change::Modify && o.cls->isA("OstraFile") ? refuseFileChange(o) : 0;
    const auto it = state().held.find(o.tag);
    if (it == state().held.end()) return 0;
    if (change == Change::Delete)
        return fail(ERR_RESERVED_NOT_DELETED,
                    heldBy(o, it->second.user) + "; check it in or cancel the check-out first");
    if (it->second.user == currentUser()) return 0;
    return fail(ERR_RESERVED_BY_OTHER, heldBy(o, it->second.user));
}

// Who holds a workspace object, as its computed properties show it.
const Held* holding(const Object& o) {
    if (!o.guards) return nullptr;
    const auto it = state().held.find(o.tag);
    return it == state().held.end() ? nullptr : &it->second;
}
Value checkedOut(const Object& o) { return std::vector<char>{static_cast<char>(holding(o) != nullptr)}; }
Value checkedOutUser(const Object& o) {
    const Held* h = holding(o);
    return h ? Value(std::vector<tag_t>{h->user}) : emptyValue(PROP_typed_reference);
}

[[maybe_unused]] const bool kRegistered =
    registerChangeCheck(&refuseChange) && registerGuardedClass("OstraFile") &&
    registerComputedProperty({"WorkspaceObject", "checked_out", PROP_logical, "", &checkedOut}) &&
    registerComputedProperty({"WorkspaceObject", "checked_out_user", PROP_typed_reference, "User", &checkedOutUser});

}  // namespace

int RES_checkout(tag_t object, const char* comment, const char* changeId, const char*, int) {
    VL_ENTER("RES_checkout", object);
    Object* o = nullptr;
    if (int rc = needReservable(object, &o)) return rc;
    if (o->readOnly) return failAbout(ERR_READ_ONLY_OBJECT, o->uid);
    if (!canWrite(*o)) return failNoAccess(*o);
    return checkOut(object, currentUser(), comment ? comment : "", changeId ? changeId : "");
}

int RES_checkin(tag_t object) {
    VL_ENTER("RES_checkin", object);
    Object* o = nullptr;
    if (int rc = heldByCaller(object, &o)) return rc;
    giveBack(*o, "Check-In");
    return 0;
}

int RES_cancel_checkout(tag_t object, bool) {
    VL_ENTER("RES_cancel_checkout", object);
    std::vector<std::string> gone;
    return cancel(object, gone);
}

int RES_cancel_checkout_reporting(tag_t object, bool, int* count, char*** uids) {
    VL_ENTER("RES_cancel_checkout", object);  // the same cancel to call logs and injected faults
    if (count) *count = 0;
    if (uids) *uids = nullptr;
    std::vector<std::string> gone;
    if (int rc = cancel(object, gone)) return rc;
    if (count) *count = static_cast<int>(gone.size());
    if (uids) *uids = SM_pack_string_range(gone);
    return 0;
}

int RES_ask_audit_history(tag_t object, int* count, char*** dateTimes, char*** users, char*** activities,
                          char*** changeIds, char*** comments) {
    char*** outs[] = {dateTimes, users, activities, changeIds, comments};
    if (count) *count = 0;
    for (char*** out : outs)
        if (out) *out = nullptr;
    VL_ENTER("RES_ask_audit_history", object);
    if (int rc = needReservable(object, nullptr)) return rc;
    static const std::vector<Event> none;
    auto it = state().history.find(object);
    const std::vector<Event>& events = it == state().history.end() ? none : it->second;
    std::string Event::*fields[] = {&Event::dateTime, &Event::user, &Event::activity, &Event::changeId,
                                    &Event::comment};
    for (int k = 0; k < 5; ++k) {
        if (!outs[k]) continue;
        std::vector<const char*> texts;
        texts.reserve(events.size());
        for (const Event& e : events) texts.push_back((e.*fields[k]).c_str());
        *outs[k] = SM_pack_strings(texts.data(), static_cast<int>(texts.size()));
    }
    if (count) *count = static_cast<int>(events.size());
    return 0;
}

int vl::platform::RES_checkout_as(tag_t object, tag_t user, const std::string& comment, const std::string& changeId) {
    if (int rc = needReservable(object, nullptr)) return rc;
    if (!find(user) || !find(user)->cls->isA("User")) return failAbout(ERR_NOT_FOUND, "no such user");
    return checkOut(object, user, comment, changeId);
}
