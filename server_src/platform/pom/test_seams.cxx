// The test and host seams of the store core: faults, the clock, locks, the
// call log, and STORE_dump (the whole store as text, domains included).
#include "pom/test_seams.hxx"

#include "foundation/date.hxx"
#include "foundation/error_codes.hxx"
#include "pom/clock.hxx"
#include "pom/entry.hxx"
#include "pom/extension.hxx"
#include "pom/journal.hxx"
#include "pom/keys.hxx"
#include "pom/markpoints.hxx"
#include "pom/objects.hxx"
#include "pom/saves.hxx"
#include "pom/schema.hxx"
#include "pom/slot.hxx"
#include "pom/store.hxx"
#include "pom/tag_counts.hxx"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace vl::platform {

using namespace store;

// All three forward to the store's fault list as they stand.
void FAULT_inject(const std::string& functionName, int code, unsigned int onlyForTag) {
    faultInject(functionName, code, onlyForTag);
}
void FAULT_clear() { faultClear(); }
int FAULT_pending() { return faultPending(); }

int CLOCK_pin(const std::string& utc) {
    date_s d;
    // parseDate alone is not enough: the length check keeps only texts of exactly the 19
    // characters of YYYY-MM-DDTHH:MM:SS. Either failure returns before pinClock, so the pinned
    // clock stays as it was.
    if (!parseDate(utc, &d) || utc.size() != 19) return ERR_BAD_ARGUMENT;
    pinClock(d);
    return 0;
}
void CLOCK_release() { unpinClock(); }

std::vector<unsigned int> LOCKS_held() {
    std::vector<unsigned int> out;
    // Visits every object and keeps the locked ones. The sort makes the result ascending whatever
    // order forEach walks in.
    S().objects.forEach([&](const vl::platform::store::Object& o) {
        if (o.locked) out.push_back(o.tag);
    });
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<unsigned int> UNSAVED_changes() {
    std::vector<unsigned int> out;
    // Each key of S().saved is an object with a kept saved value, and reserve makes room for all
    // of them at once.
    out.reserve(S().saved.size());
    for (const auto& kept : S().saved) out.push_back(kept.first);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> CALLS_log() { return callLogNames(); }
void FL_insert_positions_clear();
void CALLS_clear() {
    // The FL_insert positions are cleared together with the call log, so the header's "since the
    // last CALLS_clear" holds for both.
    callLogClear();
    FL_insert_positions_clear();
}

long STORE_object_count() { return static_cast<long>(S().objects.size()); }

// Adds the two counts as they stand, so a uid held in both would count twice.
long STORE_remembered_uids() { return static_cast<long>(S().gone.size() + S().unknownUids.size()); }

namespace {

std::string tagsText(const TagCounts& c) {
    // Gives each tag with a count above 0, in the list's order, after a space: tags 4 and 9 give "
    // 4 9".
    std::string out;
    c.forEach([&](tag_t t) { out += ' ' + std::to_string(t); });
    return out;
}

}  // namespace

std::string STORE_dump() {
    const Store& s = S();
    std::string out;
    auto line = [&](const std::string& l) { out.append(l).push_back('\n'); };
    // The first line holds the next tag, then the uid counter and salt that newUid turns into
    // uids.
    line("counters " + std::to_string(s.nextTag) + " " + std::to_string(s.uidCounter) + " " +
         std::to_string(s.uidSalt));
    s.objects.forEach([&](const Object& o) {
        // The three flag digits are locked, readOnly and pending side by side, e.g. 100 for locked
        // only. UNINDEXED marks an object that the uid index does not answer with.
        std::string l = "object " + std::to_string(o.tag) + " " + o.cls->name + " " + std::to_string(o.type) + " " +
                        o.uid.str() + " dm" + std::to_string(o.dm) + " " + std::to_string(o.locked) +
                        std::to_string(o.readOnly) + std::to_string(o.pending) + " guards " +
                        std::to_string(o.guards) + " epoch " + std::to_string(o.epoch) + "/" + std::to_string(o.born) +
                        (s.objects.findUid(o.uid.view()) == &o ? "" : " UNINDEXED");
        for (std::size_t i = 0; i < o.values.size(); ++i) {
            const AttrDef& a = o.cls->attrs[i];
            l += " " + a.name + "=" + dumpValue(o.values[i].value());
            char buffer[16];
            // For a non-empty key value, this appends '#' and the tag that findByKey answers for
            // its text, so the dump shows what the key index says.
            if (a.key && !o.values[i].empty())
                l += "#" + std::to_string(findByKey(a.declaringClass, std::string(keyText(o.values[i], buffer))));
        }
        line(l);
        // Saved values follow their object's line, one per attribute kept since the last save, and
        // each key shows keyInUse's answer after '#'.
        if (auto it = s.saved.find(o.tag); it != s.saved.end()) {
            std::vector<std::string> saved;
            for (const SavedValue& kept : it->second) {
                const Slot v = savedSlot(o, kept);
                std::string l = std::to_string(kept.attr) + "=" + dumpValue(v.value());
                const AttrDef& a = o.cls->attrs[kept.attr];
                char buffer[16];
                if (a.key) l += '#' + std::to_string(keyInUse(a.declaringClass, std::string(keyText(v, buffer))));
                saved.push_back(std::move(l));
            }
            out += "saved " + std::to_string(o.tag) + "\n" + joinSorted(std::move(saved));
        }
    });
    line("saved entries " + std::to_string(s.saved.size()));
    // Referencers are indexed by target tag, and empty lists are left out so unused tags add
    // nothing.
    for (std::size_t t = 0; t < s.referencers.size(); ++t)
        if (!s.referencers[t].empty()) line("referencers " + std::to_string(t) + tagsText(s.referencers[t]));
    {
        std::vector<std::string> lines;
        for (const auto& [cls, tags] : s.instances)
            if (!tags.empty()) lines.push_back("instances " + cls->name + tagsText(tags));
        for (tag_t t : s.dangling) lines.push_back("dangling " + std::to_string(t));
        // Holder counts are sorted as text, so 10x1 comes before 9x2.
        for (tag_t target = 0; target < s.unsavedReferences.size(); ++target) {
            const auto& holders = s.unsavedReferences[target];
            if (holders.empty()) continue;
            std::vector<std::string> each;
            for (const auto& [holder, n] : holders) each.push_back(std::to_string(holder) + "x" + std::to_string(n));
            std::sort(each.begin(), each.end());
            std::string l = "unsaved references to " + std::to_string(target);
            for (const std::string& e : each) l += " " + e;
            lines.push_back(std::move(l));
        }
        s.gone.forEach([&](tag_t t, std::string_view uid) {
            lines.push_back("gone " + std::to_string(t) + " " + std::string(uid));
            // A phantom line appears only for the entry that the uid lookup finds, which is the
            // latest one deleted with that uid.
            if (s.gone.tagOf(uid) == t) lines.push_back("phantom " + std::string(uid) + " " + std::to_string(t));
        });
        for (const auto& [uid, t] : s.unknownUids) lines.push_back("unknown " + uid + " " + std::to_string(t));
        for (const auto& [t, uid] : s.unknownTags) lines.push_back("unknown tag " + std::to_string(t) + " " + uid);
        for (const auto& uid : s.givenUids) lines.push_back("given " + uid);
        out += joinSorted(std::move(lines));
    }
    line("identity " + std::to_string(s.identity.user) + " " + std::to_string(s.identity.group) + " " +
         std::to_string(s.identity.loggedIn));
    line("loading " + std::to_string(s.loading));
    {
        std::vector<std::pair<std::string, std::string>> domains;
        for (std::size_t i = 0; i < s.extensions.size(); ++i)
            if (const Extension* e = s.extensions[i].get()) domains.emplace_back(extensionName(i), e->dump());
        // Sorting by name keeps the dump independent of extension indexes, and empty slots were
        // already skipped.
        std::sort(domains.begin(), domains.end());
        for (const auto& [name, dump] : domains) out += "domain " + name + "\n" + dump;
    }
    line("journal " + std::to_string(s.journal.size()) + " epoch " + std::to_string(s.epoch) + "/" +
         std::to_string(s.epochCounter) + " next markpoint " + std::to_string(s.nextMarkpoint));
    // Markpoints come in stored order, each with its journal position.
    for (const Markpoint& m : s.markpoints) line("markpoint " + std::to_string(m.id) + " " + std::to_string(m.journalPos));
    return out;
}

std::vector<int> MARKPOINTS_placed() {
    std::vector<int> out;
    for (const Markpoint& m : S().markpoints) out.push_back(m.id);
    return out;
}

int OBJ_set_read_only(tag_t object, bool readOnly) {
    Object* o = nullptr;
    // A non-zero code from need is returned as is, and the object is left alone.
    if (int rc = need(object, &o)) return rc;
    touch(*o);
    o->readOnly = readOnly;
    return 0;
}

int OBJ_set_data_manager(tag_t object, int dataManager) {
    Object* o = nullptr;
    if (int rc = need(object, &o)) return rc;
    // Any data manager number is taken without a check.
    touch(*o);
    o->dm = dataManager;
    return 0;
}

}  // namespace vl::platform
