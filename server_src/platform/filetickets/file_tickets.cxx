#include "filetickets/file_tickets.hxx"
#include "filetickets/transient_volume.hxx"

#include "foundation/blank_characters.hxx"
#include "foundation/control_characters.hxx"
#include "foundation/error_codes.hxx"
#include "kernel/session_state.hxx"
#include "pom/clock.hxx"
#include "pom/entry.hxx"
#include "pom/errors.hxx"
#include "pom/extension.hxx"
#include "pom/guards.hxx"
#include "pom/identity.hxx"
#include "pom/journal.hxx"
#include "pom/keys.hxx"
#include "pom/objects.hxx"
#include "pom/referencers.hxx"
#include "pom/saves.hxx"
#include "pom/store.hxx"
#include "pom/values.hxx"
#include "propdesc/business_types.hxx"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <utility>

using namespace vl::platform;
using namespace vl::platform::store;

namespace {

// A ticket is 128 random bits; its text is their 32 lowercase hex digits.
// The table keys on the bits, so holding a ticket takes no text of its own.
struct TicketKey {
    std::uint64_t bits[2];
    bool operator==(const TicketKey&) const = default;
};
struct TicketKeyHash {
    std::size_t operator()(const TicketKey& k) const { return static_cast<std::size_t>(k.bits[0]); }  // random
};

std::string textOf(const TicketKey& key) {
    char hex[2 * sizeof key.bits + 1];
    sodium_bin2hex(hex, sizeof hex, reinterpret_cast<const unsigned char*>(key.bits), sizeof key.bits);
    return hex;
}

int hexDigit(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; }

// The key of a ticket's text; false for a text no ticket has (exactly 32
// lowercase hex digits, as issued).
bool keyOf(const std::string& ticket, TicketKey& key) {
    unsigned char bytes[sizeof key.bits];
    if (ticket.size() != 2 * sizeof bytes) return false;
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        const int hi = hexDigit(ticket[2 * i]), lo = hexDigit(ticket[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = static_cast<unsigned char>(hi << 4 | lo);
    }
    std::memcpy(key.bits, bytes, sizeof bytes);
    return true;
}

// Tickets the store holds, with what each grants and when its time is up.
// A ticket is forgotten when it is spent or, once its time is up, when a new
// one is issued: what is held is bounded by the tickets still live.
struct TicketState final : Extension {
    static constexpr const char* kName = "file-tickets";
    struct Held {
        // A constructor, not aggregate init: try_emplace forwards to it, and
        // not every compiler of the build forms an aggregate from parentheses.
        Held() = default;
        Held(TicketGrant g, std::int64_t e) : grant(std::move(g)), expires(e) {}
        TicketGrant grant;
        std::int64_t expires = 0;  // store clock, seconds
    };
    std::unordered_map<TicketKey, Held, TicketKeyHash> tickets;
    // In issue order, which is expiry order while the clock runs forward; an
    // entry may outlive its ticket (spent, rolled back) until its time is up.
    std::deque<std::pair<std::int64_t, TicketKey>> byExpiry;
    std::unique_ptr<Extension> clone() const override { return std::make_unique<TicketState>(*this); }
    std::string dump() const override {
        std::vector<std::string> lines;
        for (const auto& [key, h] : tickets) {
            const TicketGrant& g = h.grant;
            lines.push_back(textOf(key) + " " + std::to_string(g.write) + " " + std::to_string(g.file) + " " +
                            g.datasetTypeName + "|" + g.datasetName + "|" + g.reference + "|" + g.fileName + "|" +
                            g.extension + " " + std::to_string(g.version) + " " + std::to_string(g.text) + " " +
                            std::to_string(h.expires));
        }
        std::string out = joinSorted(std::move(lines));
        for (const auto& [at, key] : byExpiry) out += "expiry " + std::to_string(at) + " " + textOf(key) + "\n";
        return out;
    }
};

TicketState& state() { return extension<TicketState>(); }

std::int64_t nowSeconds() {
    using namespace std::chrono;
    const date_s d = now();
    const sys_days date = year{d.year} / month{d.month + 1u} / day{d.day};
    return std::int64_t{date.time_since_epoch().count()} * 86400 + d.hour * 3600 + d.minute * 60 + d.second;
}

// The held ticket of that text, unless its time is up.
const TicketState::Held* live(const std::string& ticket) {
    TicketKey key;
    if (!keyOf(ticket, key)) return nullptr;
    const auto it = state().tickets.find(key);
    if (it == state().tickets.end() || it->second.expires <= nowSeconds()) return nullptr;
    return &it->second;
}

// Forgets the tickets whose time is up, oldest first.
void dropExpired(TicketState& st, std::int64_t at) {
    while (!st.byExpiry.empty() && st.byExpiry.front().first <= at) {
        const auto it = st.tickets.find(st.byExpiry.front().second);
        if (it != st.tickets.end() && it->second.expires <= at) st.tickets.erase(it);
        st.byExpiry.pop_front();
    }
}

void hold(const TicketKey& key, TicketState::Held held) {
    TicketState& st = state();
    st.byExpiry.emplace_back(held.expires, key);
    st.tickets.insert_or_assign(key, std::move(held));
}

// 128 random bits: unguessable. Drawn from the system's generator 64 keys
// at a time, so that a request for thousands of tickets makes a system call
// per 64 of them, not one each; a key handed out leaves no copy behind.
TicketKey randomKey() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) std::abort();  // no randomness: no ticket may be issued
    static TicketKey drawn[64];
    static std::size_t left = 0;
    if (left == 0) {
        randombytes_buf(drawn, sizeof drawn);
        left = std::size(drawn);
    }
    const TicketKey key = drawn[--left];
    sodium_memzero(&drawn[left], sizeof key);
    return key;
}

// A new ticket, never one the store holds already: placed by the look-up
// that checks it, since a request may issue thousands into a table of many
// more.
std::string issue(TicketGrant grant) {
    const std::int64_t at = nowSeconds();
    TicketState& st = state();
    dropExpired(st, at);
    const std::int64_t expires = at + kTicketLifetimeSeconds;
    for (;;) {
        const TicketKey key = randomKey();
        const auto [it, placed] = st.tickets.try_emplace(key, std::move(grant), expires);
        if (!placed) continue;  // try_emplace takes nothing from grant when the ticket is held
        st.byExpiry.emplace_back(expires, key);
        journalUndo([key] { state().tickets.erase(key); });
        return textOf(key);
    }
}

// A spent ticket is forgotten; a roll-back gives it back.
void spend(const std::string& ticket) {
    TicketKey key;
    if (!keyOf(ticket, key)) return;
    auto it = state().tickets.find(key);
    if (it == state().tickets.end()) return;
    journalUndo([key, held = std::move(it->second)] { hold(key, held); });
    state().tickets.erase(it);
}

bool& misreportNext() {
    static bool next = false;
    return next;
}

// See TICKET_misreport_next.
void misreport(int count, std::vector<int>& statuses, std::vector<std::string>* tickets, VlErrorHandler* handler) {
    if (!misreportNext()) return;
    misreportNext() = false;
    if (!statuses.empty()) statuses.pop_back();
    if (tickets && !tickets->empty()) tickets->pop_back();
    int rc = failAbout(ERR_INJECTED, "a failure reported past the records");
    if (handler) handler->errorOccuredWithIndex(rc, count);
}

std::string text(const char* t) { return t ? t : ""; }

bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// "*" fits any file; "*.ext" an extension ext (in any letter case); any other
// template only a file of exactly that name.
bool fitsTemplate(const std::string& tmpl, const std::string& fileName, const std::string& extension) {
    if (tmpl == "*") return true;
    if (tmpl.rfind("*.", 0) == 0) return equalNoCase(tmpl.substr(2), extension);
    return tmpl == fileName;
}

constexpr std::size_t kMaxFileName = 256;  // as original_file_name holds

// Clients save a file under its original_file_name as it stands: the name
// must be one a file system shows, inside the folder it is saved to.
// Directory parts stay allowed. 0, or ERR_BAD_FILE_NAME naming it and why.
int checkFileName(std::string_view name) {
    if (name.empty()) return fail(ERR_BAD_FILE_NAME, "the file name is empty");
    if (name.size() > kMaxFileName)
        return fail(ERR_BAD_FILE_NAME, "the file name is " + std::to_string(name.size()) + " bytes; at most " +
                                           std::to_string(kMaxFileName));
    const std::string named = "file name \"" + std::string(name) + "\"";
    if (const int c = firstControlCharacter(name); c >= 0) {
        char code[16];  // c < 0xA0: "U+" and four digits
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        return fail(ERR_BAD_FILE_NAME, named + " holds the control character " + code);
    }
    if (trimBlanks(name).empty()) return fail(ERR_BAD_FILE_NAME, named + " is blank");
    if (name[0] == '/' || name[0] == '\\')
        return fail(ERR_BAD_FILE_NAME, named + " is absolute: it begins with \"" + name[0] + "\"");
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.size() >= 2 && letter(name[0]) && name[1] == ':')
        return fail(ERR_BAD_FILE_NAME, named + " is absolute: it begins with a drive, \"" +
                                           std::string(name.substr(0, 2)) + "\"");
    // Both separators: a client on either kind of system reads the name.
    for (std::size_t start = 0;;) {
        const std::size_t end = name.find_first_of("/\\", start);
        if (name.substr(start, end - start) == "..")
            return fail(ERR_BAD_FILE_NAME, named + " has a \"..\" part, which leads out of its folder");
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // "docs/", "a.txt/" and "." name the folder itself: nothing a file is saved as.
    const std::size_t cut = name.find_last_of("/\\");
    const std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
    if (last.empty() || last == ".")
        return fail(ERR_BAD_FILE_NAME, named + " names a folder, not a file: its last part is " +
                                           (last.empty() ? "empty" : "\".\""));
    // A file "docs/ " would show as the folder, as a blank name shows as nothing.
    if (trimBlanks(last).empty()) return fail(ERR_BAD_FILE_NAME, named + " has a blank last part");
    return 0;
}

// Whether the type takes a file of that name under the reference: the name
// fits one of the templates the type declares for it. A reference the type
// does not declare has no template to meet.
bool fitsReference(const Object& type, const std::string& reference, const std::string& fileName,
                   const std::string& extension) {
    const std::vector<std::string> names = getStrings(type, "ref_names");
    const std::vector<std::string> templates = getStrings(type, "ref_templates");
    bool known = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] != reference) continue;
        if (fitsTemplate(i < templates.size() ? templates[i] : "*", fileName, extension)) return true;
        known = true;
    }
    return !known;
}

// The templates the type declares for the reference, for a refusal's text.
std::string templatesOf(const Object& type, const std::string& reference) {
    const std::vector<std::string> names = getStrings(type, "ref_names");
    const std::vector<std::string> templates = getStrings(type, "ref_templates");
    std::string out;
    for (std::size_t i = 0; i < names.size() && i < templates.size(); ++i)
        if (names[i] == reference) out += (out.empty() ? "" : ", ") + templates[i];
    return out;
}

// A file renamed stays a file a ticket and a commit would take in every
// dataset that lists it: its new name fits the reference's templates, and
// no other file under that reference has it.
int refuseNameInDatasets(const Object& file, const std::string& name) {
    for (const tag_t d : referencersOf(file.tag)) {
        const Object& dataset = *find(d);
        if (!dataset.cls->isA("Dataset")) continue;
        const std::span<const tag_t> files = tagsOf(dataset, "ref_list");
        const std::vector<std::string> references = getStrings(dataset, "ref_names");
        const auto referenceAt = [&](std::size_t i) { return i < references.size() ? references[i] : std::string(); };
        const Object* type = find(getTag(dataset, "dataset_type"));
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (files[i] != file.tag) continue;
            const std::string reference = referenceAt(i);
            const std::string where = " of " + labelOf(dataset);
            if (type && !fitsReference(*type, reference, name, FILE_extension_of(name)))
                return failAbout(ERR_EXTENSION_MISMATCH,
                                 name + ", under " + reference + " (" + templatesOf(*type, reference) + ")" + where);
            for (std::size_t j = 0; j < files.size(); ++j) {
                if (files[j] == file.tag || referenceAt(j) != reference) continue;
                const Object* other = find(files[j]);
                if (other && other->cls->isA("OstraFile") && getString(*other, "original_file_name") == name)
                    return failAbout(ERR_FILE_EXISTS, name + ", under " + reference + where);
            }
        }
    }
    return 0;
}

// Every write of a file's name, whatever call makes it, the empty name
// included: a name a file system takes, then one its datasets take.
int refuseUnsafeFileName(const Object& file, const PropertyDescriptor&, std::string_view name) {
    if (int rc = checkFileName(name)) return rc;
    return refuseNameInDatasets(file, std::string(name));
}
[[maybe_unused]] const bool kFileNameChecked =
    propdesc::registerTextCheck("OstraFile", "original_file_name", &refuseUnsafeFileName);

// A dataset's named references as a commit changes them: read once, looked
// up by (reference, file name), written back once, so that committing n files
// costs O(n), not O(n^2).
class FileList {
public:
    explicit FileList(const Object& dataset)
        : m_names(getStrings(dataset, "ref_names")), m_refs(getTags(dataset, "ref_list")) {
        m_names.resize(m_refs.size());
        m_gone.assign(m_refs.size(), false);
        for (std::size_t i = 0; i < m_refs.size(); ++i)
            if (const Object* f = find(m_refs[i]); f && f->cls->isA("OstraFile"))
                m_byName[key(m_names[i], getString(*f, "original_file_name"))].push_back(i);
    }

    bool has(const std::string& reference, const std::string& fileName) const {
        return m_byName.count(key(reference, fileName)) > 0;
    }
    // The files of that name under the reference.
    std::vector<tag_t> named(const std::string& reference, const std::string& fileName) const {
        std::vector<tag_t> out;
        if (const auto it = m_byName.find(key(reference, fileName)); it != m_byName.end())
            for (const std::size_t at : it->second) out.push_back(m_refs[at]);
        return out;
    }
    void add(const std::string& reference, const std::string& fileName, tag_t file) {
        m_byName[key(reference, fileName)].push_back(m_refs.size());
        m_names.push_back(reference);
        m_refs.push_back(file);
        m_gone.push_back(false);
        m_changed = true;
    }
    // Takes the files of that name under the reference out of the list.
    void remove(const std::string& reference, const std::string& fileName) {
        auto it = m_byName.find(key(reference, fileName));
        if (it == m_byName.end()) return;
        for (std::size_t at : it->second) {
            m_gone[at] = true;
            m_removed.push_back(m_refs[at]);
        }
        m_byName.erase(it);
        m_changed = true;
    }
    // Writes the list back; a removed file that no domain keeps (a check-out
    // of the dataset keeps the records it listed) and nothing else refers to,
    // in a value or in the saved value of an unsaved change, goes.
    int writeBack(Object& dataset) {
        if (!m_changed) return 0;
        std::vector<std::string> names;
        std::vector<tag_t> refs;
        names.reserve(m_refs.size());
        refs.reserve(m_refs.size());
        for (std::size_t i = 0; i < m_refs.size(); ++i)
            if (!m_gone[i]) {
                names.push_back(std::move(m_names[i]));
                refs.push_back(m_refs[i]);
            }
        if (int rc = setCommitted(dataset, attr(dataset, "ref_names"), std::move(names))) return rc;
        if (int rc = setCommitted(dataset, attr(dataset, "ref_list"), std::move(refs))) return rc;
        askKeepers(dataset, m_removed);
        for (tag_t f : m_removed)
            if (Object* o = find(f); o && !isReferenced(*o)) destroy(*o);
        return 0;
    }

private:
    static std::string key(const std::string& reference, const std::string& fileName) {
        return reference + '\x1f' + fileName;
    }
    std::vector<std::string> m_names;
    std::vector<tag_t> m_refs;
    std::vector<bool> m_gone;
    std::unordered_map<std::string, std::vector<std::size_t>> m_byName;
    std::vector<tag_t> m_removed;
    bool m_changed = false;
};

// Why a commit record's ticket does not let it be committed (ERR_BAD_TICKET:
// unknown, spent or out of time; ERR_TICKET_MISMATCH: issued for another
// dataset type or name, version, reference or file name), or 0; nothing
// stored.
int ticketRefusal(const IMF_commit_dataset_file_info_s& r, const std::string& typeName,
                  const std::string& datasetName, int version) {
    const TicketState::Held* held = live(text(r.ticket));
    if (!held || !held->grant.write) return ERR_BAD_TICKET;
    const TicketGrant& g = held->grant;
    if (g.datasetTypeName != typeName || g.datasetName != datasetName || g.reference != text(r.named_reference_name) ||
        g.fileName != text(r.file_name) || g.version != version)
        return ERR_TICKET_MISMATCH;
    return 0;
}

// A new saved file of the session user on `volume`, in no dataset yet.
int makeFile(const std::string& fileName, bool isText, tag_t volume, tag_t* file) {
    Object& f = create("OstraFile");
    initValue(f, "original_file_name", std::vector<std::string>{fileName});
    // The stored name is the platform's own: nothing of the client's text.
    initValue(f, "file_name", std::vector<std::string>{"vlf_" + f.uid + ".dat"});
    if (volume) initValue(f, "volume_tag", std::vector<tag_t>{volume});
    initValue(f, "text_flag", std::vector<char>{static_cast<char>(isText ? 1 : 0)});
    if (int rc = save(f)) {
        destroy(f);
        return rc;
    }
    unlock(f);
    *file = f.tag;
    return 0;
}

}  // namespace

std::string FileTickets::getTransientVolRootDir() { return extension<filetickets::TransientVolume>().root; }

int FileTickets::getReadFileTickets(const TagList& files, const String&, std::vector<int>& statuses,
                                    std::vector<std::string>& texts, std::vector<std::string>& tickets,
                                    VlErrorHandler* handler) {
    VL_ENTER("FileTickets::getReadFileTickets", 0);
    const std::size_t n = files.tags().size();
    statuses.assign(n, 0);
    texts.assign(n, "");
    tickets.assign(n, "");
    // A file named again gets the ticket issued for it at its first place.
    std::unordered_map<tag_t, std::size_t> issued;
    issued.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const tag_t tag = files.tags()[i];
        if (auto at = issued.find(tag); at != issued.end()) {
            tickets[i] = tickets[at->second];
            continue;
        }
        const Object* o = find(tag);
        if (!o || !o->cls->isA("OstraFile")) {
            int rc = failAbout(ERR_NOT_A_FILE, o ? o->uid.str() : std::string());
            statuses[i] = rc;  // stored already, before the handler hears of it
            if (handler) handler->errorOccuredWithTag(rc, Tag(tag));
            continue;
        }
        TicketGrant grant;
        grant.file = tag;
        tickets[i] = issue(std::move(grant));
        issued.emplace(tag, i);
    }
    return 0;
}

int vl::platform::FILE_check_for_reference(tag_t datasetType, const std::string& reference, const std::string& fileName,
                             const std::string& extension, bool text) {
    if (int rc = checkFileName(fileName)) return rc;
    const Object* type = find(datasetType);
    if (!type || !type->cls->isA("DatasetType")) return fail(ERR_NO_SUCH_DATASET_TYPE);
    std::vector<std::string> names = getStrings(*type, "ref_names");
    std::vector<std::string> formats = getStrings(*type, "ref_formats");
    bool known = false;
    std::string format;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] != reference) continue;
        known = true;
        format = i < formats.size() ? formats[i] : "";
    }
    if (!known) return failAbout(ERR_NO_SUCH_REFERENCE, reference);
    // OBJECT references hold objects; one without a format takes nothing.
    if (format == "OBJECT" || format.empty()) return failAbout(ERR_OBJECT_REFERENCE, reference);
    if ((format == "TEXT") != text) return failAbout(ERR_FILE_TYPE_MISMATCH, reference);
    if (!fitsReference(*type, reference, fileName, extension)) return failAbout(ERR_EXTENSION_MISMATCH, fileName);
    return 0;
}

int FileTickets::getWriteFileTickets(String datasetTypeName, int version, int count,
                                     const IMF_write_ticket_request_info_s* records, std::vector<int>& statuses,
                                     std::vector<std::string>& texts, std::vector<std::string>& tickets,
                                     VlErrorHandler* handler) {
    VL_ENTER("FileTickets::getWriteFileTickets", 0);
    const tag_t type = datasetTypeName.empty() ? 0 : findByKey("DatasetType", datasetTypeName.str());
    if (!type) return failAbout(ERR_NO_SUCH_DATASET_TYPE, datasetTypeName.str());
    if (count < 0 || (count > 0 && !records)) return fail(ERR_BAD_RECORD_COUNT);
    const std::size_t n = static_cast<std::size_t>(count);
    statuses.assign(n, 0);
    texts.assign(n, "");
    tickets.assign(n, "");
    for (std::size_t i = 0; i < n; ++i) {
        const IMF_write_ticket_request_info_s& r = records[i];
        const bool isText = r.file_type == IMF_text_file_type;
        int rc = r.file_type == IMF_text_file_type || r.file_type == IMF_binary_file_type
                     ? FILE_check_for_reference(type, text(r.named_reference_name), text(r.file_name),
                                                text(r.extension), isText)
                     : failAbout(ERR_FILE_TYPE_MISMATCH, "file type " + std::to_string(r.file_type));
        if (rc) {
            statuses[i] = rc;  // stored already, before the handler hears of it
            if (handler) handler->errorOccuredWithIndex(rc, static_cast<int>(i));
            continue;
        }
        TicketGrant grant;
        grant.write = true;
        grant.datasetTypeName = datasetTypeName.str();
        grant.datasetName = text(r.dataset_name);
        grant.reference = text(r.named_reference_name);
        grant.fileName = text(r.file_name);
        grant.extension = text(r.extension);
        grant.version = version;
        grant.text = isText;
        tickets[i] = issue(std::move(grant));
    }
    misreport(count, statuses, &tickets, handler);
    return 0;
}

int vl::platform::FILE_add_to_dataset(tag_t dataset, const std::string& reference, const std::string& fileName,
                                      bool text, tag_t volume, tag_t* file) {
    if (file) *file = 0;
    Object* d = nullptr;
    if (int rc = need(dataset, "Dataset", &d)) return rc;
    tag_t made = 0;
    if (int rc = makeFile(fileName, text, volume, &made)) return rc;
    FileList files(*find(dataset));
    files.add(reference, fileName, made);
    if (int rc = files.writeBack(*find(dataset))) return rc;
    if (file) *file = made;
    return 0;
}

int vl::platform::FILE_copy(tag_t file, tag_t* copy) {
    if (copy) *copy = 0;
    Object* f = nullptr;
    if (int rc = need(file, "OstraFile", &f)) return rc;
    tag_t made = 0;
    if (int rc = makeFile(getString(*f, "original_file_name"), getLogical(*f, "text_flag"), getTag(*f, "volume_tag"),
                          &made))
        return rc;
    if (copy) *copy = made;
    return 0;
}

std::string vl::platform::FILE_extension_of(const std::string& fileName) {
    std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

int FileTickets::commitDatasetFiles(unsigned int dataset, bool createNewVersion, int count,
                                    const IMF_commit_dataset_file_info_s* records, std::vector<int>& statuses,
                                    std::vector<std::string>& texts, VlErrorHandler* handler) {
    VL_ENTER("FileTickets::commitDatasetFiles", dataset);
    Object* d = find(dataset);
    if (!d || !d->cls->isA("Dataset")) return failAbout(ERR_NOT_A_DATASET, d ? d->uid.str() : std::string());
    if (d->readOnly) return failReadOnly(*d);
    if (int rc = checkWrite(*d)) return rc;
    const tag_t volume = kernel::sessionState().volume;
    if (!find(volume)) return fail(ERR_NO_VOLUME);
    if (count < 0 || (count > 0 && !records)) return fail(ERR_BAD_RECORD_COUNT);

    const Object* type = find(getTag(*d, "dataset_type"));
    const std::string typeName = type ? getString(*type, "datasettype_name") : std::string();
    const std::string datasetName = getString(*d, "object_name");
    const tag_t anchor = getTag(*d, "rev_chain_anchor");
    const int version = find(anchor) ? getInt(*find(anchor), "version") : 0;
    const int wanted = createNewVersion ? version + 1 : version;

    const std::size_t n = static_cast<std::size_t>(count);
    FileList files(*d);
    // A record a commit replaces goes as a deleted dataset's file goes, held
    // or not: asked what its deletion asks before anything is committed, so
    // a refusal commits nothing.
    for (std::size_t i = 0; i < n; ++i)
        if (records[i].allow_replace && !ticketRefusal(records[i], typeName, datasetName, wanted))
            for (const tag_t f : files.named(text(records[i].named_reference_name), text(records[i].file_name)))
                if (int rc = askDeletion(*find(f))) return rc;
    statuses.assign(n, 0);
    texts.assign(n, "");
    bool committed = false;
    for (std::size_t i = 0; i < n; ++i) {
        const IMF_commit_dataset_file_info_s& r = records[i];
        const std::string ticket = text(r.ticket), reference = text(r.named_reference_name),
                          fileName = text(r.file_name);
        int rc = 0;
        if (const int refused = ticketRefusal(r, typeName, datasetName, wanted)) rc = fail(refused);
        if (!rc && files.has(reference, fileName) && !r.allow_replace) rc = failAbout(ERR_FILE_EXISTS, fileName);
        tag_t made = 0;
        if (!rc) rc = makeFile(fileName, live(ticket)->grant.text, volume, &made);
        if (rc) {
            statuses[i] = rc;  // stored already, before the handler hears of it
            if (handler) handler->errorOccuredWithIndex(rc, static_cast<int>(i));
            continue;
        }
        files.remove(reference, fileName);
        files.add(reference, fileName, made);
        spend(ticket);
        committed = true;
    }
    if (int rc = files.writeBack(*find(dataset))) return rc;
    misreport(count, statuses, nullptr, handler);
    if (createNewVersion && committed)
        if (Object* a = find(anchor))
            if (int rc = setCommitted(*a, attr(*a, "version"), std::vector<int>{version + 1})) return rc;
    return 0;
}

void vl::platform::TICKET_misreport_next() { misreportNext() = true; }

bool vl::platform::TICKET_ask(const std::string& ticket, TicketGrant* grant) {
    const TicketState::Held* held = live(ticket);
    if (!held) return false;
    if (grant) *grant = held->grant;
    return true;
}

std::size_t vl::platform::TICKET_held() { return state().tickets.size(); }
