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
// listed, its anchor's version and the records of its list a commit has
// taken out since (each guarded while kept, so that it stays for a cancel to
// put back). Values a cancel leaves (putsBack) are not kept.
struct Kept {
    SlotArray values;  // by attribute; empty where not kept
    std::vector<std::pair<tag_t, Slot>> fileNames;  // file record, its original_file_name
    tag_t anchor = 0;
    int version = 0;
    std::vector<tag_t> records;  // taken out of the list while held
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
            for (const tag_t record : h.kept.records) line += " record " + std::to_string(record);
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
    if (const auto it = held.find(object); it != held.end())
        for (const tag_t record : it->second.kept.records)
            if (Object* r = find(record)) unguard(*r);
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
// What a refusal of the deletion of what a check-out holds advises.
constexpr char kCheckInFirst[] = "check it in or cancel the check-out first";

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
// kept is dropped; the records it kept are guarded no more.
void giveBack(Object& o, const char* activity) {
    remember(o.tag, false);
    const auto it = state().held.find(o.tag);
    const Held h = std::move(it->second);
    state().held.erase(it);
    record(o.tag, h.user, activity, h);
    unguard(o);
    for (const tag_t f : h.kept.records)
        if (Object* file = find(f)) unguard(*file);
}

// A commit took records out of a held dataset's list: those the check-out
// listed stay, kept for a cancel to put back (a record a commit added while
// held is not kept). Each is guarded while kept: it goes with the dataset.
void keepLetGo(const Object& dataset, std::vector<tag_t>& letGo) {
    if (!dataset.guards) return;
    const auto it = state().held.find(dataset.tag);
    if (it == state().held.end()) return;
    std::unordered_set<tag_t> listed;
    for (const auto& [f, name] : it->second.kept.fileNames) listed.insert(f);
    std::vector<tag_t> kept;
    std::erase_if(letGo, [&](tag_t f) {
        if (!listed.count(f) || !find(f)) return false;
        kept.push_back(f);
        return true;
    });
    if (kept.empty()) return;
    remember(dataset.tag, false);
    std::vector<tag_t>& records = state().held.at(dataset.tag).kept.records;
    for (const tag_t f : kept)
        if (std::find(records.begin(), records.end(), f) == records.end()) {
            records.push_back(f);
            guard(*find(f));
        }
}

// The record that stands now under the reference and the name a record of
// the check-out's list had, when that record is gone: it stays in the
// record's place, so a cancel never takes a name the list had out of it.
// `taken`: the records the put-back list holds already. 0 when none.
tag_t standIn(const Object& dataset, const std::string& reference, std::string_view fileName,
              const std::unordered_set<tag_t>& taken) {
    const std::span<const tag_t> refs = tagsOf(dataset, "ref_list");
    const std::vector<std::string> names = getStrings(dataset, "ref_names");
    for (std::size_t j = 0; j < refs.size() && j < names.size(); ++j)
        if (const Object* f = find(refs[j]); f && f->cls->isA("OstraFile") && !taken.count(refs[j]) &&
                                             names[j] == reference && getString(*f, "original_file_name") == fileName)
            return refs[j];
    return 0;
}

// The kept values that differ from the object's, as they go back. A
// reference to an object deleted since is dropped, never left dangling; of a
// dataset's list, the record standing now under a gone record's name takes
// its place (standIn), or else ref_names loses the name of each ref_list
// entry dropped, so the two lists stay side by side.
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
            std::unordered_set<tag_t> taken;
            std::vector<std::string> keptNames;
            if (i == refList) {
                for (const tag_t t : tags)
                    if (find(t)) taken.insert(t);
                if (const Slot& n = kept.values[refNames]; n.index() == kValueIndex<std::string>)
                    keptNames = std::get<std::vector<std::string>>(n.value());
            }
            std::vector<tag_t> live;
            for (std::size_t k = 0; k < tags.size(); ++k) {
                if (!tags[k] || find(tags[k])) {
                    live.push_back(tags[k]);
                    continue;
                }
                if (i != refList) continue;
                const auto name = std::find_if(kept.fileNames.begin(), kept.fileNames.end(),
                                               [&](const auto& f) { return f.first == tags[k]; });
                const tag_t in = k < keptNames.size() && name != kept.fileNames.end()
                                     ? standIn(o, keptNames[k], name->second.firstString(), taken)
                                     : 0;
                if (in) {
                    live.push_back(in);
                    taken.insert(in);
                } else {
                    droppedFiles.push_back(k);
                }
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

// What a direct call asks of an object a cancel changes or deletes (the held
// object itself, a record it renames back, puts back into the list or
// deletes): that it is not read-only, that the session may change or delete
// it (an object the holder gave away is its new owner's: the refusal names
// it and its owner) and that no domain refuses.
int askAsDirectly(const Object& o, Change change) {
    if (o.readOnly) return failReadOnly(o);
    return checkReached(o, change, privileged());
}

// Nothing is left unsaved or locked.
int saveAndRelease(Object& o) {
    if (o.pending)
        if (int rc = AOM_save(o.tag)) return rc;
    unlock(o);
    return 0;
}

// Whether a file record that a dataset lets go of stays: something lists or
// names it (in a value, or in the saved value of an unsaved change), or
// another check-out keeps it.
bool stays(const Object& file) {
    return file.guards || isReferenced(file);
}

// Deletes the record, adding the uids of what went to `gone`.
int deleteRecord(tag_t f, std::vector<std::string>& gone) {
    int count = 0;
    scoped_smptr<char*> uids;
    if (int rc = AOM_delete_reporting(f, &count, &uids)) return rc;
    gone.insert(gone.end(), uids.get(), uids.get() + count);
    return 0;
}

// Puts back what the check-out kept: the object's values, a dataset's
// anchor version, the records of its list and their names; the object and
// each record renamed back are saved. The object, each record put back into
// the list or renamed back, and each record deleted are asked first what a
// direct call asks. A file record the dataset lists now that nothing lists
// afterwards (a commit added it while held) is deleted, its uid added to
// `gone`. Stops at the first failure, leaving the undoing to the caller.
int putBack(Object& o, const Kept& kept, std::vector<std::string>& gone) {
    if (int rc = askAsDirectly(o, Change::Modify)) return rc;
    const bool dataset = o.cls->isA("Dataset");
    const std::vector<tag_t> listed = dataset ? getTags(o, "ref_list") : std::vector<tag_t>{};
    std::vector<std::pair<int, Slot>> values = valuesToPutBack(o, kept);
    const int refList = dataset ? attr(o, "ref_list") : -1;
    if (const auto list = std::find_if(values.begin(), values.end(), [&](const auto& e) { return e.first == refList; });
        list != values.end()) {
        const std::unordered_set<tag_t> now(listed.begin(), listed.end());
        for (const tag_t f : list->second.tags())
            if (const Object* file = find(f); file && !now.count(f))
                if (int rc = askAsDirectly(*file, Change::Modify)) return rc;
    }
    for (auto& [i, v] : values)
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
        if (int rc = askAsDirectly(*file, Change::Modify)) return rc;
        if (int rc = setValue(*file, i, name)) return rc;
        renamed.emplace_back(file, i);
    }
    for (const auto& [file, i] : renamed) {
        if (int rc = meetsRules(*file, i, file->values[i])) return rc;
        if (int rc = saveAndRelease(*file)) return rc;
    }
    const std::span<const tag_t> now = tagsOf(o, "ref_list");
    const std::unordered_set<tag_t> afterwards(now.begin(), now.end());
    for (const tag_t f : listed) {
        const Object* file = find(f);
        if (afterwards.count(f) || !file || !file->cls->isA("OstraFile") || stays(*file)) continue;
        if (int rc = askAsDirectly(*file, Change::Delete)) return rc;
        if (int rc = deleteRecord(f, gone)) return rc;
    }
    return 0;
}

// A cancel is whole or nothing: the put-back runs under a markpoint, and a
// failure on the way (the holder may change the object no more, a rule a
// value breaks, a save or deletion refused) rolls it back, leaving the
// check-out and the changes as they were.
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

// A check-in keeps every change, so the records the check-out kept go, as
// the commit that took them out would have deleted them: each that stays
// for nothing else and its holder may still delete (one he gave away stays
// with its new owner). Any other failure refuses the check-in, rolled back
// under a markpoint.
int checkIn(tag_t object, std::vector<std::string>& gone) {
    Object* o = nullptr;
    if (int rc = heldByCaller(object, &o)) return rc;
    const std::vector<tag_t> records = state().held.at(object).kept.records;
    if (records.empty()) {
        giveBack(*o, "Check-In");
        return 0;
    }
    const int mark = placeMarkpoint();
    giveBack(*o, "Check-In");
    int rc = 0;
    for (const tag_t f : records) {
        const Object* file = find(f);
        if (!file || stays(*file) || !canWrite(*file)) continue;
        if ((rc = deleteRecord(f, gone))) break;
    }
    if (rc) {
        rollToMarkpoint(mark, nullptr);
        gone.clear();
    }
    forgetMarkpoint(mark);
    return rc;
}

// "Manual (dsManual) is checked out by alice, and its file manual.txt
// (fManual) with it": what a refusal tells of a file a held dataset lists or
// keeps.
std::string heldWithFile(const Object& dataset, tag_t user, const Object& file) {
    return heldBy(dataset, user) + ", and its file " + labelOf(file) + " with it";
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
        return fail(ERR_RESERVED_BY_OTHER, heldWithFile(dataset, it->second.user, file));
    }
    return 0;
}

// A record a held dataset keeps goes with it as a file it lists does, and
// nobody deletes it until the check-out ends.
int refuseKeptChange(const Object& file, Change change) {
    for (const auto& [d, h] : state().held) {
        const std::vector<tag_t>& records = h.kept.records;
        if (std::find(records.begin(), records.end(), file.tag) == records.end()) continue;
        if (change == Change::Delete)
            return failAdvised(ERR_RESERVED_NOT_DELETED, heldWithFile(*find(d), h.user, file), kCheckInFirst);
        if (h.user != currentUser()) return fail(ERR_RESERVED_BY_OTHER, heldWithFile(*find(d), h.user, file));
    }
    return change == Change::Modify ? refuseFileChange(file) : 0;
}

// Reserved for change: only the holder locks, saves or otherwise changes the
// object, and nobody deletes it (an item goes with its revisions) until it is
// checked in or the check-out is cancelled.
int refuseChange(const Object& o, Change change) {
    // Asked for its class, not held (a file is never checked out itself).
    if (!o.guards) return change == Change::Modify && o.cls->isA("OstraFile") ? refuseFileChange(o) : 0;
    const auto it = state().held.find(o.tag);
    // Guarded and not held: a record a held dataset keeps.
    if (it == state().held.end()) return refuseKeptChange(o, change);
    if (change == Change::Delete)
        return failAdvised(ERR_RESERVED_NOT_DELETED, heldBy(o, it->second.user), kCheckInFirst);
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

// Runs a call that deletes file records and answers their uids (one SM
// block, also for none; null on failure).
template <class Call>
int reportingGone(int* count, char*** uids, Call&& call) {
    if (count) *count = 0;
    if (uids) *uids = nullptr;
    std::vector<std::string> gone;
    if (int rc = call(gone)) return rc;
    if (count) *count = static_cast<int>(gone.size());
    if (uids) *uids = SM_pack_string_range(gone);
    return 0;
}

[[maybe_unused]] const bool kRegistered =
    registerChangeCheck(&refuseChange) && registerGuardedClass("OstraFile") && registerKeeper(&keepLetGo) &&
    registerComputedProperty({"WorkspaceObject", "checked_out", PROP_logical, "", &checkedOut}) &&
    registerComputedProperty({"WorkspaceObject", "checked_out_user", PROP_typed_reference, "User", &checkedOutUser});

}  // namespace

int RES_checkout(tag_t object, const char* comment, const char* changeId, const char*, int) {
    VL_ENTER("RES_checkout", object);
    Object* o = nullptr;
    if (int rc = needReservable(object, &o)) return rc;
    if (o->readOnly) return failReadOnly(*o);
    if (!canWrite(*o)) return failNoAccess(*o);
    return checkOut(object, currentUser(), comment ? comment : "", changeId ? changeId : "");
}

int RES_checkin(tag_t object) {
    VL_ENTER("RES_checkin", object);
    std::vector<std::string> gone;
    return checkIn(object, gone);
}

int RES_checkin_reporting(tag_t object, int* count, char*** uids) {
    VL_ENTER("RES_checkin", object);  // the same check-in to call logs and injected faults
    return reportingGone(count, uids, [&](std::vector<std::string>& gone) { return checkIn(object, gone); });
}

int RES_cancel_checkout(tag_t object, bool) {
    VL_ENTER("RES_cancel_checkout", object);
    std::vector<std::string> gone;
    return cancel(object, gone);
}

int RES_cancel_checkout_reporting(tag_t object, bool, int* count, char*** uids) {
    VL_ENTER("RES_cancel_checkout", object);  // the same cancel to call logs and injected faults
    return reportingGone(count, uids, [&](std::vector<std::string>& gone) { return cancel(object, gone); });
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
