// The site fixture loader (format: docs/site-format.md): reads the lines,
// reports a refusal with its file and line, keeps the order rules and looks
// each statement up in the table of the domains' statements.
#include "ae/dataset_statements.hxx"
#include "aom/aom_statements.hxx"
#include "filetickets/file_statements.hxx"
#include "foundation/error_codes.hxx"
#include "foundation/error_store.hxx"
#include "kernel/kernel_statements.hxx"
#include "pom/clock.hxx"
#include "pom/entry.hxx"
#include "pom/fixture_reset.hxx"
#include "pom/loaded.hxx"
#include "pom/objects.hxx"
#include "pom/schema.hxx"
#include "pom/store.hxx"
#include "pom/test_seams.hxx"
#include "propdesc/property_statements.hxx"
#include "ps/ps.hxx"
#include "ps/ps_statements.hxx"
#include "reservation/reservation_statements.hxx"
#include "sa/sa_statements.hxx"
#include "server_info/server_info.hxx"
#include "site/fixture_statement.hxx"
#include "site/schema_statements.hxx"
#include "soa_common/xml.hxx"
#include "soa_server/policy.hxx"
#include "soa_server/service_data.hxx"
#include "text/text_statements.hxx"
#include "user_exits/user_exits.hxx"

#include <sodium.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace vl::platform::site {
// Run through the same Loader before ps::kSchema and the site's text, so those see its classes and
// labels.
extern const char* const kBuiltinSchema;

namespace {

using namespace store;

// Each folder's statements; adding a domain adds a row.
struct Domain {
    const char* folder;
    Statements (*statements)();
};
// This order is the order in which statementOwners lists keywords and in which duplicates are
// found.
const Domain kDomains[] = {
    {"site", fixtureStatements},
    {"ae", ae::fixtureStatements},
    {"aom", aom::fixtureStatements},
    {"propdesc", propdesc::fixtureStatements},
    {"sa", sa::fixtureStatements},
    {"kernel", kernel::fixtureStatements},
    {"text", text::fixtureStatements},
    {"filetickets", filetickets::fixtureStatements},
    {"ps", ps::fixtureStatements},
    {"reservation", reservation::fixtureStatements},
};

// Statements by keyword, built once; a keyword two domains claim is a
// fault of the build, refused with every load.
const std::unordered_map<std::string_view, const Statement*>& statementTable() {
    // Built on first use. A duplicate keyword throws, and since the static's initialisation never
    // completes, every later call retries and throws again.
    static const auto table = [] {
        std::unordered_map<std::string_view, const Statement*> byKeyword;
        for (const Domain& d : kDomains)
            for (const Statement& s : d.statements())
                if (!byKeyword.emplace(s.keyword, &s).second)
                    throw std::logic_error("the statement " + std::string(s.keyword) + " is declared twice");
        return byKeyword;
    }();
    return table;
}

// Splits one line into tokens; false (with *why) for an unterminated quote.
bool lex(const std::string& line, std::vector<Token>* out, std::string* why) {
    // Leading blanks are skipped, and a '#' where a token would start ends the line; a '#' inside
    // a token is kept. Quoted parts join their neighbours: a"b c"d is one token "ab cd". Within
    // quotes, \n and \t become newline and tab, and any other escaped character stands for itself.
    std::size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= n || line[i] == '#') break;
        Token t;
        while (i < n && !std::isspace(static_cast<unsigned char>(line[i]))) {
            char c = line[i];
            if (c == '"') {
                t.quoted = true;
                ++i;
                bool closed = false;
                while (i < n) {
                    char q = line[i++];
                    if (q == '\\' && i < n) {
                        char e = line[i++];
                        t.text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    } else if (q == '"') {
                        closed = true;
                        break;
                    } else {
                        t.text += q;
                    }
                }
                if (!closed) {
                    *why = "unterminated quote";
                    return false;
                }
                continue;
            }
            // Only an '=' reached before any quoted part marks an option. Example: key="a=b" gives
            // eq 3, while "a=b" or x"y"=z gives none.
            if (c == '=' && t.eq == std::string::npos && !t.quoted) t.eq = t.text.size();
            t.text += c;
            ++i;
        }
        out->push_back(std::move(t));
    }
    return true;
}

class Loader {
public:
    explicit Loader(std::shared_ptr<Schema> schema) : m_table(statementTable()), m_fixture(std::move(schema)) {}

    // Lines are counted before lexing so every refusal names its line, and a trailing '\r' is
    // dropped for CRLF text. Only a LoadError gets the file:line prefix; other exceptions pass
    // through to SITE_load_text.
    void run(const std::string& text, const std::string& name) {
        m_file = name;
        std::istringstream in(text);
        std::string line;
        m_line = 0;
        while (std::getline(in, line)) {
            ++m_line;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<Token> tokens;
            std::string why;
            if (!lex(line, &tokens, &why)) throw LoadError(where() + why);
            if (tokens.empty()) continue;
            try {
                statement(std::move(tokens));
            } catch (const LoadError& e) {
                throw LoadError(where() + e.what());
            }
        }
        m_line = 0;
    }

    // Runs after all text has been read, so ref= may name a class declared later. It makes any
    // types still waiting, checks the refs, and rebuilds descriptors. It then unlocks and unpends
    // every object, empties saves, journal and markpoints, ends loading, and installs the session
    // line's session or an empty one.
    void finish() {
        Store& s = S();
        m_fixture.typesReady();
        const Schema& schema = m_fixture.schema();
        for (const ClassDef* c : schema.order)
            for (const AttrDef& a : c->attrs)
                if (!a.refClass.empty() && !schema.find(a.refClass))
                    throw LoadError(m_file + ": attribute " + c->name + "." + a.name + " refers to unknown class " +
                                    a.refClass);
        m_fixture.rebuild();
        s.objects.forEach([](Object& o) {
            o.locked = false;
            o.pending = false;
        });
        s.saved.clear();
        s.journal.clear();
        s.journalled = {};
        s.markpoints.clear();
        s.loading = false;
        kernel::setSession(m_fixture.session ? *m_fixture.session : kernel::Session{});
    }

private:
    std::string where() const { return m_file + ":" + std::to_string(m_line) + ": "; }

    // An unknown keyword is treated like any statement that needs types. Before OstraType is
    // complete, the refusal therefore names OstraType rather than the unknown keyword. done runs
    // after the handler, so leftover words and options are refused.
    void statement(std::vector<Token> tokens) {
        const std::string kw = tokens[0].text;
        Args a(std::move(tokens));
        auto it = m_table.find(kw);
        const Statement* s = it == m_table.end() ? nullptr : it->second;
        // Only the schema's own statements may come before the class of types
        // is complete: every other needs the types of the classes so far.
        if (!s || s->needs != Needs::nothing) {
            if (!m_fixture.typesReady()) bad("the class OstraType must be complete before " + kw);
        }
        if (!s) bad("unknown statement " + kw);
        // propertyNames rebuilds only for schema changes; descriptors rebuilds for rule changes as
        // well.
        if (s->needs == Needs::propertyNames) m_fixture.rebuild(true);
        if (s->needs == Needs::descriptors) m_fixture.rebuild();
        s->handler(a, m_fixture);
        a.done();
    }

    // Refers to the function-local static table, which outlives every Loader.
    const std::unordered_map<std::string_view, const Statement*>& m_table;
    Fixture m_fixture;
    std::string m_file;
    int m_line = 0;
};

}  // namespace

// Lists every keyword with its folder in kDomains order, keeping duplicates that statementTable
// refuses.
std::vector<std::pair<std::string, std::string>> statementOwners() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Domain& d : kDomains)
        for (const Statement& s : d.statements()) out.emplace_back(std::string(s.keyword), d.folder);
    return out;
}

}  // namespace vl::platform::site

namespace vl::platform {

using namespace store;

namespace {

// The store exactly as the last successful load left it, with the name it was loaded from; empty
// until a load succeeds.
struct Pristine {
    std::unique_ptr<Store> store;
    std::string path;
};

Pristine& pristine() {
    static Pristine p;
    return p;
}

// Keeps the error store as it was across a load.
struct ErrorsKept {
    // Each entry holds severity, code and text; a null text is kept as empty.
    std::vector<std::tuple<int, int, std::string>> errors;
    ErrorsKept() {
        int n = 0;
        const int* sev = nullptr;
        const int* codes = nullptr;
        const char* const* texts = nullptr;
        ERROR_store_ask(&n, &sev, &codes, &texts);
        for (int i = 0; i < n; ++i) errors.emplace_back(sev[i], codes[i], texts[i] ? texts[i] : "");
    }
    void restore() {
        // Clears the store, then stores the kept errors again in their original order.
        ERROR_store_clear();
        for (auto& [s, c, t] : errors) ERROR_store(s, c, t.c_str());
    }
};

// Puts process-wide state back to a common start: the error store, faults, call log, system log,
// user exits, SOA policy, refresh switch and clock.
void clearSeams() {
    ERROR_store_clear();
    faultClear();
    callLogClear();
    SYSLOG_clear();
    USER_reset_exits();
    // The SOA server's switches: every test and fuzz input starts alike.
    Velmora::Soa::Internal::Server::PolicyManager::reset();
    Velmora::Soa::Server::ServiceData::setRefreshPOM(false);
    unpinClock();
    // What the last parse kept for the next (a reader, the tree's chunks)
    // goes, as after a fresh load.
    Velmora::Soa::Common::Xml::SAXToNodeParser::releaseKept();
}

}  // namespace

// Loads into a fresh store swapped in for the current one, running the built-in schema, the
// product-structure schema and then the text through one Loader. Any failure swaps the previous
// store back, restores the error store, fills *error and returns ERR_BAD_ARGUMENT. On success the
// previous store is released when this function returns.
int SITE_load_text(const std::string& text, const std::string& name, std::string* error) {
    ErrorsKept kept;
    auto fresh = std::make_unique<Store>();
    auto schema = std::make_shared<Schema>();
    fresh->schema = schema;
    fresh->loading = true;
    fresh->uidSalt = 0;
    std::unique_ptr<Store> previous = swapStore(std::move(fresh));
    try {
        site::Loader loader(schema);
        loader.run(site::kBuiltinSchema, "<built-in schema>");
        loader.run(ps::kSchema, "<product-structure schema>");
        loader.run(text, name);
        loader.finish();
    } catch (const site::LoadError& e) {
        swapStore(std::move(previous));
        kept.restore();
        if (error) *error = e.what();
        return ERR_BAD_ARGUMENT;
    } catch (const std::exception& e) {
        swapStore(std::move(previous));
        kept.restore();
        if (error) *error = name + ": " + e.what();
        return ERR_BAD_ARGUMENT;
    }
    dropLoaded();
    // The successful result is copied into pristine, and SITE_reset brings it back from there.
    pristine().store = copyStore(S());
    pristine().path = name;
    // The store in use is a copy too, not the one the loader grew: a reset
    // brings back what a copy holds, so after the load and after any reset
    // the store holds the same memory.
    installStore(copyStore(*pristine().store));
    watchFixture();
    clearSeams();
    // Success clears *error and returns 0.
    if (error) error->clear();
    return 0;
}

int SITE_load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ":0: cannot read the file";
        return ERR_NOT_FOUND;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return SITE_load_text(text.str(), path, error);
}

// With a pristine store and a watch still active, the store is restored in place. With a pristine
// store but no watch, a fresh copy is installed and watched. With no successful load yet, no store
// is installed. The seams are cleared in every case.
void SITE_reset() {
    const Pristine& p = pristine();
    if (p.store && S().sinceFixture.watching()) {
        restoreFrom(*p.store);
        dropLoaded();
    } else if (p.store) {
        installStore(copyStore(*p.store));
        watchFixture();
    } else {
        installStore(nullptr);
    }
    clearSeams();
}

std::string SITE_loaded_path() { return pristine().path; }

// Does nothing once a load has succeeded. Otherwise a non-empty VL_SITE takes precedence over
// fallback, and a failure is printed to stderr and its code returned.
int SITE_ensure_loaded(const std::string& fallback) {
    if (pristine().store) return 0;
    const char* env = std::getenv("VL_SITE");
    std::string path = env && *env ? env : fallback;
    std::string error;
    int rc = SITE_load(path, &error);
    if (rc) std::fprintf(stderr, "%s\n", error.c_str());
    return rc;
}

// Gives an empty string when libsodium fails to initialise or hashing fails. Otherwise it gives
// crypto_pwhash_str's encoded string, made with the minimum operation and memory limits.
std::string SITE_hash_password(const std::string& password) {
    if (sodium_init() < 0) return {};
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.c_str(), password.size(), crypto_pwhash_OPSLIMIT_MIN,
                          crypto_pwhash_MEMLIMIT_MIN) != 0)
        return {};
    return out;
}

}  // namespace vl::platform
