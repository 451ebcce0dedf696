// Markpoints: placing, rolling back to and forgetting them, and the journal epochs.
#include "pom/markpoints.hxx"

#include "foundation/error_codes.hxx"
#include "pom/errors.hxx"
#include "pom/store_internal.hxx"

#include <algorithm>
#include <limits>
#include <string>

namespace vl::platform::store {

// The next journal epoch. Once in four billion, every epoch held (by the
// objects and in the journal) becomes 0, older than any to come, so none
// can be taken for a later one.
static std::uint32_t nextEpoch(Store& s) {
    if (s.epochCounter == std::numeric_limits<std::uint32_t>::max()) {
        s.objects.forEach([](Object& o) { o.epoch = o.born = 0; });
        for (JournalEntry& e : s.journal)
            if (e.before) e.before->epoch = e.before->born = 0;
        for (auto& [key, epoch] : s.journalled) epoch = 0;
        s.epochCounter = 0;
    }
    return ++s.epochCounter;
}

int placeMarkpoint() {
    Store& s = S();
    Markpoint m;
    m.id = s.nextMarkpoint++;
    m.journalPos = s.journal.size();
    s.markpoints.push_back(m);
    s.epoch = nextEpoch(s);
    return m.id;
}

int rollToMarkpoint(int id, bool* changed) {
    Store& s = S();
    auto it = std::find_if(s.markpoints.begin(), s.markpoints.end(), [&](const Markpoint& m) { return m.id == id; });
    if (it == s.markpoints.end()) return fail(ERR_NO_MARKPOINT, std::to_string(id));
    std::size_t pos = it->journalPos;
    bool any = s.journal.size() > pos;
    while (s.journal.size() > pos) {
        JournalEntry e = std::move(s.journal.back());
        s.journal.pop_back();
        restoreEntry(s, e);
    }
    s.markpoints.erase(it + 1, s.markpoints.end());
    s.epoch = nextEpoch(s);
    if (changed) *changed = any;
    return 0;
}

int forgetMarkpoint(int id) {
    Store& s = S();
    auto it = std::find_if(s.markpoints.begin(), s.markpoints.end(), [&](const Markpoint& m) { return m.id == id; });
    if (it == s.markpoints.end()) return fail(ERR_NO_MARKPOINT, std::to_string(id));
    s.markpoints.erase(it, s.markpoints.end());
    if (s.markpoints.empty()) {
        s.journal.clear();
        s.journalled = decltype(s.journalled)();  // frees its buckets too: clearing them costs their number
    }
    return 0;
}

}  // namespace vl::platform::store
