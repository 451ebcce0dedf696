// soa-docs: keeps the user documentation (README.md and docs/) true.
//
//   soa-docs --check     the generated parts of the pages are what this program writes
//   soa-docs --write     writes them
//   soa-docs --examples  runs every example of the pages through the gateway, each in a host of
//                        its own on the default site; each reply must be the one printed under it
//   soa-docs --record    runs them and writes each reply under its example
//   soa-docs --update    --write, then --record
//   soa-docs --codes LOG every code LOG (a file, or a folder of a file per test) records as
//                        answered ("SERVICE OPERATION CODE [TEST]" lines, written by the test
//                        suite) is on its operation's page; a LOG that records none, or is
//                        missing, exits 77: nothing was checked
//   [--source DIR] [--gateway FILE] [--jobs N]
//
// A generated part stands between the lines "<!-- generated: KEY -->" and
// "<!-- end generated -->": request and reply trees from the wire-type
// declarations, code lists and the error reference from the table of codes,
// and the object model's tables from the default site. An example is a
// fenced block whose first line is "@ SERVICE OPERATION" (the host's script
// form); its reply is the fenced block right after it, which starts with
// "=== SERVICE OPERATION". Replies are compared with dates, tickets and uids
// masked.
#include "docs_operations.hxx"
#include "docs_site.hxx"
#include "foundation/error_codes.hxx"
#include "gateway/vl_service_manager.hxx"
#include "pom/test_seams.hxx"
#include "soa_server/iiop_skeleton.hxx"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vl::docs::Operation;
using vl::wire::FieldDescription;
using vl::wire::Presence;
using Velmora::Soa::Common::Xml::SAXToNodeParser;
using Velmora::Soa::Common::Xml::XMLNode;

// A marker line must start with this text and end with kBeginEnd; the key is the text between the
// two. For example, "<!-- generated: request Core login -->" has the key "request Core login".
const std::string kBegin = "<!-- generated: ";
const std::string kBeginEnd = " -->";
// Matched against whole lines only, so trailing spaces after the marker leave a part unended.
const std::string kEnd = "<!-- end generated -->";
const std::string kErrorsPage = "docs/errors.md";

std::string servicePage(std::string_view service) { return "docs/services/" + std::string(service) + ".md"; }

// Failures are collected, printed, and make the exit status 1.
std::vector<std::string> g_failures;
// Failures do not stop the run. main prints all of them at the end and exits with 1 if there is at
// least one.
void failure(const std::string& what) { g_failures.push_back(what); }

// substr clamps at the end of the text, so text shorter than head simply compares unequal.
bool startsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

std::vector<std::string> splitWords(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// getline drops each newline and adds no empty last line. joinLines therefore ends every line with
// "\n", and a written page always ends with a newline.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Covers the half-open range [from, to) of lines, each followed by "\n".
std::string joinLines(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) out += lines[i] + "\n";
    return out;
}

// --- pages ---

struct Page {
    // The path relative to the source, with forward slashes, used both in messages and as the base
    // for links.
    std::string rel;  // "docs/errors.md"
    fs::path path;
    std::vector<std::string> lines;
    // Set when regenerate or examples edits the lines; main writes only the pages that have it
    // set.
    bool changed = false;
};

// README.md comes first, followed by every .md file under docs/ sorted by path. codeUse,
// regenerate and the example runs all walk the pages in this order.
std::vector<Page> readPages(const fs::path& source) {
    std::vector<fs::path> paths{source / "README.md"};
    std::vector<fs::path> docs;
    for (const auto& entry : fs::recursive_directory_iterator(source / "docs"))
        if (entry.is_regular_file() && entry.path().extension() == ".md") docs.push_back(entry.path());
    std::sort(docs.begin(), docs.end());
    paths.insert(paths.end(), docs.begin(), docs.end());
    std::vector<Page> pages;
    for (const auto& path : paths) {
        std::ifstream in(path);
        // An unreadable page throws. main turns the exception into a failure, and nothing is
        // written.
        if (!in) throw std::runtime_error("cannot read " + path.string());
        std::stringstream text;
        text << in.rdbuf();
        pages.push_back({fs::relative(path, source).generic_string(), path, splitLines(text.str())});
    }
    return pages;
}

void writePage(const Page& page) {
    std::ofstream out(page.path);
    out << joinLines(page.lines, 0, page.lines.size());
    if (!out) throw std::runtime_error("cannot write " + page.path.string());
}

// A link from `page` to `target` (both relative to the source), with an anchor.
std::string link(const Page& page, const std::string& target, const std::string& anchor = "") {
    // A link to the page itself is the bare anchor. Any other link is relative to the page's own
    // folder, so from "docs/services/A.md" the errors page is "../errors.md".
    std::string path = target == page.rel
                           ? std::string()
                           : fs::path(target).lexically_relative(fs::path(page.rel).parent_path()).generic_string();
    return path + (anchor.empty() ? "" : "#" + anchor);
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "[name](page#anchor)"; a name two services share also names its service.
std::string operationLink(const Page& page, const Operation& op) {
    // The anchor is the lowercased operation name. When another service has an operation of the
    // same name, the link text adds this one's service, as in "Find (Core)".
    std::string text(op.name);
    for (const Operation& other : vl::docs::operations())
        if (other.name == op.name && other.service != op.service) text += " (" + std::string(op.service) + ")";
    return "[" + text + "](" + link(page, servicePage(op.service), lower(op.name)) + ")";
}

// --- generated regions ---

struct Region {
    // The indices of the begin and end marker lines; the generated text lies strictly between
    // them.
    std::size_t begin, end;  // the marker lines
    std::string key;
};

// Malformed markers throw instead of being skipped: a begin marker without the closing text, a
// begin marker inside an open part, and a part with no end marker all stop the run through main's
// handler.
std::vector<Region> regionsOf(const Page& page) {
    std::vector<Region> regions;
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
        const std::string& line = page.lines[i];
        if (!startsWith(line, kBegin)) continue;
        // The size check also rejects "<!-- generated: -->". Its 19 characters are fewer than the
        // 20 that prefix and suffix need when they do not share the space between them.
        if (line.size() < kBegin.size() + kBeginEnd.size() || line.substr(line.size() - kBeginEnd.size()) != kBeginEnd)
            throw std::runtime_error(page.rel + ":" + std::to_string(i + 1) + ": a marker ends with \"-->\"");
        std::size_t end = i + 1;
        while (end < page.lines.size() && page.lines[end] != kEnd) {
            if (startsWith(page.lines[end], kBegin))
                throw std::runtime_error(page.rel + ":" + std::to_string(i + 1) + ": generated part not ended");
            ++end;
        }
        if (end == page.lines.size())
            throw std::runtime_error(page.rel + ":" + std::to_string(i + 1) + ": generated part not ended");
        regions.push_back({i, end, line.substr(kBegin.size(), line.size() - kBegin.size() - kBeginEnd.size())});
        // The scan goes on after the end marker, so the generated text itself is never searched
        // for markers.
        i = end;
    }
    return regions;
}

// The tree of a request or reply: one line per attribute and element, with
// its value type and how often it comes. Object references and service data
// nested in it are named, not spelled out (docs/operations.md shows both).
struct TreeLine {
    // left holds the indented name and right the description; tree() aligns all right parts in one
    // column.
    std::string left, right;
};

// Adds one line per field and recurses into element types. path holds the types currently open
// above this level, which stops self-referencing types from recursing forever.
void addFields(std::vector<TreeLine>& out, vl::wire::DescribeFields describe, int depth,
               std::vector<std::string_view>& path) {
    const std::string indent(2 * static_cast<std::size_t>(depth), ' ');
    for (const FieldDescription& f : describe()) {
        const std::string name = vl::wire::xmlName(f.token);
        // Required fields show no presence, so their description is just the value type.
        std::string presence = f.presence == Presence::Optional   ? "optional"
                               : f.presence == Presence::Repeated ? "0 or more"
                                                                  : "";
        auto with = [&](std::string what) { return presence.empty() ? what : what + ", " + presence; };
        // A repeated scalar becomes an element with an "@value" child, because attributes cannot
        // repeat. Any other scalar is shown as an "@name" attribute.
        if (!f.fields) {
            if (f.presence == Presence::Repeated) {
                out.push_back({indent + "<" + name + ">", presence});
                out.push_back({indent + "  @value", std::string(f.valueType)});
            } else {
                out.push_back({indent + "@" + name, with(std::string(f.valueType))});
            }
            continue;
        }
        // Shared types are named rather than spelled out; ServiceData gets its own label, and
        // every other shared type is labelled as an object reference.
        if (vl::docs::sharedType(f.valueType)) {
            out.push_back({indent + "<" + name + ">",
                           with(f.valueType == "ServiceData" ? "service data (ServiceData)"
                                                             : "object reference (ModelObject)")});
            continue;
        }
        // A type that is already open above this field is shown as "(as above)" instead of being
        // expanded again.
        if (std::find(path.begin(), path.end(), f.valueType) != path.end()) {
            out.push_back({indent + "<" + name + ">", with(std::string(f.valueType) + " (as above)")});
            continue;
        }
        out.push_back({indent + "<" + name + ">", with(std::string(f.valueType))});
        // path is popped after the recursion, so it holds only ancestors; a type used by two
        // sibling fields is expanded under each of them.
        path.push_back(f.valueType);
        addFields(out, f.fields, depth + 1, path);
        path.pop_back();
    }
}

std::string tree(std::string_view root, std::string_view type, vl::wire::DescribeFields describe) {
    // The root type is placed on the path from the start, so a field that refers back to the root
    // shows "(as above)".
    std::vector<TreeLine> lines{{"<" + std::string(root) + ">", std::string(type)}};
    std::vector<std::string_view> path{type};
    addFields(lines, describe, 1, path);
    std::size_t width = 0;
    for (const auto& l : lines) width = std::max(width, l.left.size());
    std::string out = "```text\n";
    for (const auto& l : lines) {
        std::string line = l.left;
        // The right column starts four spaces after the longest left part. If the longest left
        // part is 12 characters, every description starts at column 16. Lines with an empty right
        // part get no trailing spaces.
        if (!l.right.empty()) line += std::string(width + 4 - l.left.size(), ' ') + l.right;
        out += line + "\n";
    }
    return out + "```\n";
}

// A linear search of the table of codes; an unknown code gives nullptr.
const vl::platform::ErrorText* errorText(int code) {
    for (const auto& e : vl::platform::kErrorTexts)
        if (e.code == code) return &e;
    return nullptr;
}

// The anchor is the code's number with an "e" in front, as in "e990015"; the error reference
// writes it and codeList links to it.
std::string anchorOf(int code) { return "e" + std::to_string(code); }

// Which operations list a code: from the "codes" parts, each belonging to the
// operation of the "request" part before it on its page.
using CodeUse = std::map<int, std::vector<const Operation*>>;

// Only marker keys are read. A "codes" part is credited to the last "request" part before it on
// the same page, and a codes part with no request before it is ignored. Words are converted with
// atoi, so a non-number counts as code 0.
CodeUse codeUse(const std::vector<Page>& pages) {
    CodeUse use;
    for (const Page& page : pages) {
        const Operation* current = nullptr;
        for (const Region& r : regionsOf(page)) {
            std::vector<std::string> words = splitWords(r.key);
            if (words.size() == 3 && words[0] == "request") current = vl::docs::findOperation(words[1], words[2]);
            if (words.empty() || words[0] != "codes" || !current) continue;
            for (std::size_t i = 1; i < words.size(); ++i) use[std::atoi(words[i].c_str())].push_back(current);
        }
    }
    return use;
}

// The operations that list a code, by link; a code that all but a few list
// (990015, no session) names the few instead.
std::string listedBy(const Page& page, const std::vector<const Operation*>& users) {
    std::vector<const Operation*> others;
    for (const Operation& op : vl::docs::operations())
        if (std::find(users.begin(), users.end(), &op) == users.end()) others.push_back(&op);
    const bool fewOthers = others.size() <= 3 && users.size() > others.size();
    std::string out;
    for (const Operation* op : fewOthers ? others : users) out += (out.empty() ? "" : ", ") + operationLink(page, *op);
    // A code that no operation lists shows a dash.
    if (!fewOthers) return out.empty() ? "—" : out;
    return others.empty() ? "every operation" : "every operation but " + out;
}

// Sorts the codes into four groups by number range. The ranges do not overlap, so each code
// appears in at most one group, and a code outside all four ranges is not shown. A code without
// advice is reported as a failure and left out of its table.
std::string errorReference(const Page& page, const CodeUse& use) {
    struct Group {
        const char* title;
        int from, to;
    };
    const Group groups[] = {
        {"Codes of the server's platform that the services report", 0, 214099},
        {"The service library's own codes (214100–214231)", 214100, 214231},
        {"The platform's own codes (990000–990999)", 990000, 990999},
        {"Other codes", 214232, 989999},
    };
    std::vector<const vl::platform::ErrorText*> all;
    for (const auto& e : vl::platform::kErrorTexts) all.push_back(&e);
    // Sorting by code makes the rows ascending whatever order the table of codes keeps.
    std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->code < b->code; });
    std::string out;
    for (const Group& g : groups) {
        std::string rows;
        for (const auto* e : all) {
            if (e->code < g.from || e->code > g.to) continue;
            if (!e->advice || !*e->advice) {
                failure("error_codes.hxx: code " + std::to_string(e->code) +
                        " has no advice: say what it means and what a client can do");
                continue;
            }
            auto it = use.find(e->code);
            const std::string users = listedBy(page, it != use.end() ? it->second : std::vector<const Operation*>{});
            // The row anchor uses anchorOf, so the links codeList writes land on this row.
            rows += "| <a id=\"" + anchorOf(e->code) + "\"></a>" + std::to_string(e->code) + " | " + vl::docs::cell(e->text) +
                    " | " + vl::docs::cell(e->advice) + " | " + users + " |\n";
        }
        // A group with no codes is left out, heading included.
        if (rows.empty()) continue;
        // A blank line separates a group from the previous one; the first heading gets none.
        out += std::string(out.empty() ? "" : "\n") + "### " + g.title + "\n\n";
        out += "| code | text | what it means, what a client can do | listed by |\n|---|---|---|---|\n" + rows;
    }
    return out;
}

// words[0] is the kind "codes". An unknown code is reported as a failure and gets no list item.
std::string codeList(const Page& page, const std::vector<std::string>& words) {
    std::string out;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const auto* e = errorText(std::atoi(words[i].c_str()));
        if (!e) {
            failure(page.rel + ": code " + words[i] + " is not in the table of codes");
            continue;
        }
        out += "- [" + std::to_string(e->code) + "](" + link(page, kErrorsPage, anchorOf(e->code)) + ") " + e->text +
               "\n";
    }
    return out;
}

// Services are numbered in the order the service manager names them. Each service's operations
// follow in the order of the table of operations.
std::string servicesTable(const Page& page) {
    std::string out = "| | service | operations |\n|---|---|---|\n";
    int n = 0;
    for (const std::string& service : VlServiceManager::instance().serviceNames()) {
        std::string ops;
        for (const Operation& op : vl::docs::operations())
            if (op.service == service) ops += (ops.empty() ? "" : ", ") + operationLink(page, op);
        out += "| " + std::to_string(++n) + " | [" + service + "](" + link(page, servicePage(service)) + ") | " + ops +
               " |\n";
    }
    return out;
}

// The text of one generated part.
std::string render(const Page& page, const std::string& key, const CodeUse& use) {
    // Chooses a builder by the key's first word and its number of words; any other key throws.
    // "type X" works only when X is a shared type, and "site X" only for a name siteTable knows.
    std::vector<std::string> words = splitWords(key);
    const std::string kind = words.empty() ? std::string() : words[0];
    if ((kind == "request" || kind == "reply") && words.size() == 3) {
        const Operation* op = vl::docs::findOperation(words[1], words[2]);
        if (!op) throw std::runtime_error(page.rel + ": no operation " + words[1] + " " + words[2]);
        return kind == "request" ? tree(op->requestType, op->requestType, op->request)
                                 : tree(op->replyRoot, op->replyType, op->reply);
    }
    if (kind == "type" && words.size() == 2 && vl::docs::sharedType(words[1]))
        return tree(words[1], words[1], vl::docs::sharedType(words[1]));
    if (kind == "codes" && words.size() > 1) return codeList(page, words);
    if (kind == "errors" && words.size() == 1) return errorReference(page, use);
    if (kind == "services" && words.size() == 1) return servicesTable(page);
    std::string table;
    if (kind == "site" && words.size() == 2 && vl::docs::siteTable(words[1], &table)) return table;
    throw std::runtime_error(page.rel + ": no generated part is called '" + key + "'");
}

// Regenerates every part; the keys of those that differed, by page.
std::vector<std::string> regenerate(std::vector<Page>& pages) {
    std::vector<std::string> differing;
    // Computed once, before any part is rewritten. It reads only marker keys, and regeneration
    // never changes those.
    const CodeUse use = codeUse(pages);
    for (Page& page : pages) {
        std::vector<Region> regions = regionsOf(page);
        const std::size_t first = differing.size();
        // From the last part up, so the lines of earlier parts stay where they are.
        for (auto r = regions.rbegin(); r != regions.rend(); ++r) {
            std::vector<std::string> fresh = splitLines(render(page, r->key, use));
            std::vector<std::string> held(page.lines.begin() + static_cast<std::ptrdiff_t>(r->begin + 1),
                                          page.lines.begin() + static_cast<std::ptrdiff_t>(r->end));
            // A part that already matches is left alone, so the page stays unchanged and nothing
            // is reported.
            if (fresh == held) continue;
            // Reports the begin marker's line number. Later parts are edited first, so that number
            // is still the one in the file.
            differing.push_back(page.rel + ":" + std::to_string(r->begin + 1) + ": '" + r->key + "'");
            page.changed = true;
            page.lines.erase(page.lines.begin() + static_cast<std::ptrdiff_t>(r->begin + 1),
                             page.lines.begin() + static_cast<std::ptrdiff_t>(r->end));
            page.lines.insert(page.lines.begin() + static_cast<std::ptrdiff_t>(r->begin + 1), fresh.begin(),
                              fresh.end());
        }
        // Each page's entries were collected bottom up and are turned around here, so they read
        // top to bottom.
        std::reverse(differing.begin() + static_cast<std::ptrdiff_t>(first), differing.end());
    }
    return differing;
}

// What the pages show is what the parser reads: every attribute and element a
// description names is taken.
void checkDescriptions() {
    for (const Operation& op : vl::docs::operations()) {
        const std::pair<std::string_view, std::pair<vl::wire::DescribeFields, void (*)(const XMLNode&)>> sides[] = {
            {op.requestType, {op.request, op.parseRequest}}, {op.replyType, {op.reply, op.parseReply}}};
        for (const auto& [type, how] : sides) {
            const std::string xml = vl::wire::sampleDocument(std::string(type), how.first);
            try {
                SAXToNodeParser parser;
                how.second(parser.parseString(xml));
            } catch (const Velmora::Soa::Common::Exceptions::DomException& e) {
                failure(std::string(type) + ": its description does not fit its parser: " + e.getMessage());
            }
        }
    }
}

// The table of operations against the services the library registers.
void checkOperationTable() {
    // A service whose object is not an IiopSkeleton adds no registered operations, so any listed
    // operation of that service is reported as not registered.
    std::set<std::pair<std::string, std::string>> registered, listed;
    for (const std::string& service : VlServiceManager::instance().serviceNames()) {
        auto* skeleton =
            dynamic_cast<Velmora::Soa::Internal::Server::IiopSkeleton*>(VlServiceManager::instance().find(service));
        if (!skeleton) continue;
        for (const auto& [name, function] : skeleton->operations()) registered.insert({service, name});
    }
    for (const Operation& op : vl::docs::operations()) listed.insert({std::string(op.service), std::string(op.name)});
    for (const auto& [service, name] : registered)
        if (!listed.count({service, name})) failure("docs_operations.cxx: " + service + " " + name + " is not listed");
    for (const auto& [service, name] : listed)
        if (!registered.count({service, name}))
            failure("docs_operations.cxx: " + service + " " + name + " is not a registered operation");
}

// Every operation has its request and reply tree on its service's page.
void checkCoverage(const std::vector<Page>& pages) {
    // seen counts the request and reply parts for each key, and where remembers the last page each
    // key was found on.
    std::map<std::string, int> seen;
    std::map<std::string, std::string> where;
    for (const Page& page : pages)
        for (const Region& r : regionsOf(page)) {
            std::vector<std::string> words = splitWords(r.key);
            if (words.size() != 3 || (words[0] != "request" && words[0] != "reply")) continue;
            ++seen[r.key];
            where[r.key] = page.rel;
        }
    for (const Operation& op : vl::docs::operations())
        for (const char* kind : {"request", "reply"}) {
            const std::string key = std::string(kind) + " " + std::string(op.service) + " " + std::string(op.name);
            // operator[] turns a key that was never seen into 0, so a missing part is reported as
            // "found 0".
            if (seen[key] != 1)
                failure(servicePage(op.service) + ": expected one '" + key + "' part, found " +
                        std::to_string(seen[key]));
            else if (where[key] != servicePage(op.service))
                failure(where[key] + ": '" + key + "' belongs on " + servicePage(op.service));
        }
}

// What --codes exits with when the log records no answered code: nothing was
// checked, which is no pass (ctest shows the check as skipped).
constexpr int kNothingChecked = 77;

// The files of a log: the file itself, or every file of a folder (a file
// per test), in name order.
std::vector<fs::path> logFiles(const fs::path& log) {
    // The error_code overload keeps a missing path from throwing. It is returned as a single file,
    // and reading it later gives no lines.
    std::error_code error;
    if (!fs::is_directory(log, error)) return {log};
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(log, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Every code the log records as answered by an operation is on its page.
// A line is "SERVICE OPERATION CODE", optionally followed by the test that
// met it. Operations the table does not hold (a test's probe of a name that
// is none) have no page. False when the log, missing or not, records no
// code: there was nothing to check.
bool checkAnsweredCodes(const std::vector<Page>& pages, const fs::path& log) {
    // Reads every line of every log file. For each known operation, every code it answered must be
    // listed in a "codes" part credited to it.
    const CodeUse use = codeUse(pages);
    // emplace keeps the first entry, so each operation and code pair is reported once, naming the
    // first test that met it.
    std::map<std::pair<const Operation*, int>, std::string> missing;  // with the first test that met it
    int answered = 0;
    for (const fs::path& file : logFiles(log)) {
        std::ifstream in(file);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            const std::vector<std::string> words = splitWords(line);
            int code = 0;
            // A line fits only with three or four words where the third parses completely as an
            // int. For example, "Core login 214101" fits, but "Core login 21x" does not.
            const bool fits = (words.size() == 3 || words.size() == 4) && [&] {
                const auto [end, error] = std::from_chars(words[2].data(), words[2].data() + words[2].size(), code);
                return error == std::errc() && end == words[2].data() + words[2].size();
            }();
            if (!fits) {
                failure(file.string() + ":" + std::to_string(number) + ": not \"SERVICE OPERATION CODE [TEST]\": " +
                        line);
                continue;
            }
            // Every well-formed line counts as answered, including lines whose operation is not in
            // the table.
            ++answered;
            const Operation* op = vl::docs::findOperation(words[0], words[1]);
            if (!op) continue;
            const auto listed = use.find(code);
            if (listed == use.end() ||
                std::find(listed->second.begin(), listed->second.end(), op) == listed->second.end())
                missing.emplace(std::pair{op, code}, words.size() == 4 ? words[3] : "");
        }
    }
    for (const auto& [pair, test] : missing)
        failure(std::string(pair.first->service) + " " + std::string(pair.first->name) + ": code " +
                std::to_string(pair.second) + " is answered but not on its page" +
                (test.empty() ? "" : " (" + test + ")"));
    if (answered > 0)
        std::cout << "checked " << answered << " answered codes of " << log.string() << "\n";
    // A log made only of malformed lines still gives true, because those lines were already
    // recorded as failures; the run then exits with 1 instead of 77.
    return answered > 0 || !g_failures.empty();
}

// --- examples ---

struct Example {
    // Points into the vector of pages, which is not resized while examples exist. The indices are
    // the script's fence lines and, when hasReply is set, the reply block's fence lines.
    Page* page = nullptr;
    std::size_t open = 0, close = 0;  // the script's fence lines
    bool hasReply = false;
    std::size_t replyOpen = 0, replyClose = 0;
    std::string script;
    // What running it gave.
    int status = 0;
    std::string output;
};

// Any line starting with three backticks counts as a fence, "```text" included.
bool isFence(const std::string& line) { return startsWith(line, "```"); }

// Visits every fenced block. A block whose first line starts with "@ " is an example. Its reply is
// the next block after any blank lines, provided that block's first line starts with "=== ".
std::vector<Example> examplesOf(Page& page) {
    std::vector<Example> out;
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
        if (!isFence(page.lines[i])) continue;
        std::size_t close = i + 1;
        while (close < page.lines.size() && !isFence(page.lines[close])) ++close;
        if (close == page.lines.size()) throw std::runtime_error(page.rel + ":" + std::to_string(i + 1) + ": fence not closed");
        // An empty block cannot be an example, because close must be past its first line.
        if (close > i + 1 && startsWith(page.lines[i + 1], "@ ")) {
            Example e;
            e.page = &page;
            e.open = i;
            e.close = close;
            e.script = joinLines(page.lines, i + 1, close);
            std::size_t next = close + 1;
            while (next < page.lines.size() && page.lines[next].empty()) ++next;
            if (next + 1 < page.lines.size() && isFence(page.lines[next]) && startsWith(page.lines[next + 1], "=== ")) {
                std::size_t end = next + 1;
                while (end < page.lines.size() && !isFence(page.lines[end])) ++end;
                e.hasReply = true;
                e.replyOpen = next;
                e.replyClose = end;
            }
            out.push_back(std::move(e));
        }
        // The scan continues after the closing fence. A reply block is later visited as a block of
        // its own, but it starts with "===" and so is never taken for an example.
        i = close;
    }
    return out;
}

// Names the example by its page and the 1-based line of its opening fence.
std::string where(const Example& e) { return e.page->rel + ":" + std::to_string(e.open + 1); }

// Runs one script in a gateway of its own; the exit status and what it wrote.
void run(const std::string& gateway, Example& e) {
    // mkstemp replaces the Xs in place through the string's writable buffer, so afterwards path is
    // the real file name.
    std::string path = (fs::temp_directory_path() / "soa-docs-XXXXXX").string();
    int fd = mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("cannot make a temporary file");
    FILE* script = fdopen(fd, "w");
    std::fputs(e.script.c_str(), script);
    std::fclose(script);
    // stderr is merged into the output, so the gateway's own messages become part of the reply
    // that is compared.
    std::string command = "'" + gateway + "' --script '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t n;
    while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) e.output.append(buffer, n);
    int status = pipe ? pclose(pipe) : -1;
    // The status is -1 when popen or pclose fails, or when the gateway did not exit normally.
    // Otherwise it is the gateway's exit code.
    e.status = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::remove(path.c_str());
}

// One tag per line, indented by depth; the gateway's "===" lines kept.
std::string indentXml(const std::string& xml) {
    std::string out;
    int depth = 0;
    std::size_t i = 0;
    // Negative depth is clamped to 0, so a stray closing tag still indents by zero spaces.
    auto emit = [&](const std::string& text) { out += std::string(2 * static_cast<std::size_t>(std::max(depth, 0)), ' ') + text + "\n"; };
    while (i < xml.size()) {
        if (xml[i] != '<') {
            std::size_t next = xml.find('<', i);
            std::string text = xml.substr(i, next == std::string::npos ? std::string::npos : next - i);
            if (text.find_first_not_of(" \t\r\n") != std::string::npos) emit(text);
            i = next == std::string::npos ? xml.size() : next;
            continue;
        }
        std::size_t j = i + 1;
        char quote = 0;
        while (j < xml.size() && (quote || xml[j] != '>')) {
            if (quote && xml[j] == quote)
                quote = 0;
            else if (!quote && (xml[j] == '"' || xml[j] == '\''))
                quote = xml[j];
            ++j;
        }
        std::string tag = xml.substr(i, j + 1 - i);
        i = j + 1;
        if (startsWith(tag, "</")) {
            // The depth drops before a closing tag is written, so the closing tag lines up with
            // its opening tag.
            --depth;
            emit(tag);
        } else {
            emit(tag);
            // Declarations ("<?...") and self-closing tags (second-to-last character '/') open no
            // level.
            if (!startsWith(tag, "<?") && tag.size() >= 2 && tag[tag.size() - 2] != '/') ++depth;
        }
    }
    return out;
}

// Drops empty lines, keeps "===" lines and other non-XML lines as they are, and indents every line
// that starts with '<'.
std::string pretty(const std::string& output) {
    std::string out;
    for (const std::string& line : splitLines(output)) {
        if (line.empty()) continue;
        out += startsWith(line, "=== ") || !startsWith(line, "<") ? line + "\n" : indentXml(line);
    }
    return out;
}

// A token of exactly 14 characters, all letters or digits, with at least one of each. So
// "ab12cd34ef56gh" qualifies, but 14 digits alone do not.
bool looksLikeMadeUid(std::string_view token) {
    if (token.size() != 14) return false;
    bool digit = false, letter = false;
    for (char c : token) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digit = true;
        else if (std::isalpha(static_cast<unsigned char>(c)))
            letter = true;
        else
            return false;
    }
    return digit && letter;
}

// Tokens are runs of these characters, so a uid that contains '_', '$' or '-' stays one token.
bool isUidCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '-';
}

// Dates and tickets become placeholders, and every uid "#n", numbered by
// first appearance: a reply compares equal however the site's uids shift,
// while which object is which still counts.
std::string mask(const std::string& text) {
    static const std::regex date("[0-9]{4}-[0-9]{2}-[0-9]{2}[T ][0-9]{2}:[0-9]{2}(:[0-9]{2})?");
    // A ticket is exactly 32 lowercase hex digits standing as a word of its own.
    static const std::regex ticket("\\b[0-9a-f]{32}\\b");
    // Matches uid="..." and any attribute whose name ends in "Uid", such as objectUid="...".
    static const std::regex uidAttribute("\\b(uid|[A-Za-z]+Uid)=\"([^\"]+)\"");
    // Dates and tickets are replaced first, so their digits never form tokens in the uid pass
    // below.
    std::string s = std::regex_replace(text, date, "<date>");
    s = std::regex_replace(s, ticket, "<ticket>");
    std::set<std::string> uids;
    // Collects every uid value first. A value found in any uid attribute is then replaced wherever
    // it occurs, not only inside attributes.
    for (auto it = std::sregex_iterator(s.begin(), s.end(), uidAttribute); it != std::sregex_iterator(); ++it)
        uids.insert((*it)[2]);
    std::map<std::string, int> numbers;
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (!isUidCharacter(s[i])) {
            out += s[i++];
            continue;
        }
        std::size_t j = i;
        while (j < s.size() && isUidCharacter(s[j])) ++j;
        std::string token = s.substr(i, j - i);
        if (uids.count(token) || looksLikeMadeUid(token)) {
            // Numbers follow the order in which tokens appear in the text, and emplace reuses the
            // number of a token already seen. So uid="P" ref="P" uid="Q" becomes uid="#1" ref="#1"
            // uid="#2".
            auto [it, fresh] = numbers.emplace(token, static_cast<int>(numbers.size()) + 1);
            out += "#" + std::to_string(it->second);
        } else {
            out += token;
        }
        i = j;
    }
    return out;
}

struct Step {
    std::string service, operation, document;
    int line;
};

// Each "@" line starts a step naming a service and an operation. Later lines, except those
// starting with '#', make up that step's document, and lines before the first step are ignored.
std::vector<Step> stepsOf(const Example& e) {
    std::vector<Step> steps;
    std::vector<std::string> lines = splitLines(e.script);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (startsWith(line, "@")) {
            std::vector<std::string> words = splitWords(line.substr(1));
            steps.push_back({words.size() > 0 ? words[0] : "", words.size() > 1 ? words[1] : "", "",
                             static_cast<int>(e.open + 2 + i)});
        } else if (!startsWith(line, "#") && !steps.empty()) {
            steps.back().document += line + "\n";
        }
    }
    return steps;
}

// The requests fit their operations' request types, and every reply its
// operation's reply type (or is an exception document); operations whose
// own reply type was read are added to `answered`.
void checkShapes(const Example& e, std::set<const Operation*>& answered) {
    // Replies are the output lines that start with '<', matched to steps by position. A step with
    // no reply at its position has only its request checked.
    std::vector<Step> steps = stepsOf(e);
    static const std::regex variable("\\$\\{[^}]*\\}");
    std::vector<std::string> replies;
    for (const std::string& line : splitLines(e.output))
        if (startsWith(line, "<")) replies.push_back(line);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const std::string at = e.page->rel + ":" + std::to_string(step.line);
        const Operation* op = vl::docs::findOperation(step.service, step.operation);
        if (!op) {
            failure(at + ": no operation " + step.service + " " + step.operation);
            continue;
        }
        // Script variables such as ${x} become "0", so the document parses. Non-alphanumerics are
        // then turned into spaces, so any literal made uid shows up as a word of its own.
        std::string document = std::regex_replace(step.document, variable, "0");
        for (const std::string& word : splitWords(std::regex_replace(document, std::regex("[^0-9A-Za-z]"), " ")))
            if (looksLikeMadeUid(word))
                failure(at + ": the uid " + word + " is written out; save it from an earlier reply instead");
        try {
            SAXToNodeParser parser;
            const XMLNode& root = parser.parseString(document);
            // With the wrong root element, the request parser is not run at all; the mismatch
            // alone is reported.
            if (root.name() != op->requestType)
                failure(at + ": the request of " + std::string(op->name) + " is <" + std::string(op->requestType) +
                        ">, not <" + root.name() + ">");
            else
                op->parseRequest(root);
        } catch (const Velmora::Soa::Common::Exceptions::DomException& ex) {
            failure(at + ": " + ex.getMessage());
        }
        if (i >= replies.size()) continue;
        try {
            SAXToNodeParser parser;
            const XMLNode& root = parser.parseString(replies[i]);
            // Only a reply whose root is the operation's reply root is parsed and counted as
            // answered. A root ending in "Exception" is accepted without parsing, and any other
            // root is a failure.
            if (root.name() == op->replyRoot) {
                op->parseReply(root);
                answered.insert(op);
            } else if (root.name().size() < 9 || root.name().substr(root.name().size() - 9) != "Exception") {
                failure(at + ": " + std::string(op->name) + " answered <" + root.name() + ">, not <" +
                        std::string(op->replyRoot) + ">");
            }
        } catch (const Velmora::Soa::Common::Exceptions::DomException& ex) {
            failure(at + ": the reply does not fit " + std::string(op->replyType) + ": " + ex.getMessage());
        }
    }
}

// Workers take indices from a shared atomic counter, and each example is written by exactly one
// worker, so no lock is needed. A job count of 0 runs one worker.
void runAll(const std::string& gateway, std::vector<Example>& examples, unsigned jobs) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < std::max(1u, jobs); ++w)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < examples.size();) run(gateway, examples[i]);
        });
    for (auto& t : workers) t.join();
}

// The first line where the printed reply and the new one differ, masked.
std::string firstDifference(const std::string& printed, const std::string& actual) {
    // Both texts are masked before comparing, so the reported line is the first one that differs
    // in something that counts. "(nothing)" stands in on the side that ran out of lines first.
    std::vector<std::string> a = splitLines(mask(printed)), b = splitLines(mask(actual));
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "line " + std::to_string(i + 1) + " of the reply\n    printed: " + (i < a.size() ? a[i] : "(nothing)") +
           "\n    now:     " + (i < b.size() ? b[i] : "(nothing)");
}

// The digests of the site's password hashes (the text after each hash's
// last '$'): no reply may carry one.
std::vector<std::string> passwordDigests(const fs::path& site) {
    std::ifstream in(site);
    if (!in) throw std::runtime_error("cannot read " + site.string());
    std::vector<std::string> digests;
    const std::string key = "password=\"";
    for (std::string line; std::getline(in, line);)
        if (const std::size_t at = line.find(key); at != std::string::npos) {
            const std::size_t end = line.find('"', at + key.size());
            const std::string hash = line.substr(at + key.size(), end - at - key.size());
            if (const std::size_t dollar = hash.rfind('$'); dollar != std::string::npos && dollar + 1 < hash.size())
                digests.push_back(hash.substr(dollar + 1));
        }
    return digests;
}

// Runs every example of every page in parallel, then checks them in page order. Each example is
// checked for its exit status, its request and reply shapes, and any leaked password digest.
// Without record, each printed reply must also match its masked output. Every operation must be
// shown answering by at least one example, in either mode.
void examples(std::vector<Page>& pages, const std::string& gateway, unsigned jobs, bool record,
              const std::vector<std::string>& secrets) {
    std::vector<Example> all;
    for (Page& page : pages)
        for (Example& e : examplesOf(page)) all.push_back(std::move(e));
    runAll(gateway, all, jobs);
    std::set<const Operation*> answered;
    for (const Example& e : all) {
        if (e.status != 0) failure(where(e) + ": the gateway stopped (status " + std::to_string(e.status) + "):\n" + e.output);
        checkShapes(e, answered);
        for (const std::string& secret : secrets)
            if (e.output.find(secret) != std::string::npos) failure(where(e) + ": a reply carries a password hash");
        const std::string now = pretty(e.output);
        const std::string printed =
            e.hasReply ? joinLines(e.page->lines, e.replyOpen + 1, e.replyClose) : std::string();
        if (!record) {
            // An example with no reply block fails here; recording adds one instead.
            if (!e.hasReply)
                failure(where(e) + ": no reply printed under the example");
            else if (mask(printed) != mask(now))
                failure(where(e) + ": the reply differs at " + firstDifference(printed, now));
        }
    }
    for (const Operation& op : vl::docs::operations())
        if (!answered.count(&op))
            failure(servicePage(op.service) + ": no example shows " + std::string(op.name) + " answering <" +
                    std::string(op.replyRoot) + ">");
    if (!record) return;
    // From the last example of a page up, so earlier line numbers stay. A
    // reply that differs only in what is masked stays as printed, so a new
    // recording shows only what changed.
    for (auto e = all.rbegin(); e != all.rend(); ++e) {
        const std::string now = pretty(e->output);
        // A reply that matches once masked keeps its printed dates, tickets and uids.
        if (e->hasReply && mask(joinLines(e->page->lines, e->replyOpen + 1, e->replyClose)) == mask(now)) continue;
        std::vector<std::string> block{"```text"};
        for (const std::string& line : splitLines(now)) block.push_back(line);
        block.push_back("```");
        std::vector<std::string>& lines = e->page->lines;
        if (e->hasReply) {
            std::vector<std::string> held(lines.begin() + static_cast<std::ptrdiff_t>(e->replyOpen),
                                          lines.begin() + static_cast<std::ptrdiff_t>(e->replyClose + 1));
            if (held == block) continue;
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(e->replyOpen),
                        lines.begin() + static_cast<std::ptrdiff_t>(e->replyClose + 1));
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(e->replyOpen), block.begin(), block.end());
        } else {
            // A new reply block goes right after the script's closing fence, separated from it by
            // one blank line.
            block.insert(block.begin(), "");
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(e->close + 1), block.begin(), block.end());
        }
        e->page->changed = true;
    }
}

const char* kUsage =
    "usage: soa-docs --check|--write|--examples|--record|--update|--codes LOG [--source DIR] [--gateway FILE] "
    "[--jobs N]\n";

}  // namespace

int main(int argc, char** argv) {
    // The defaults for the source folder and the gateway come from the VL_SOURCE_DIR and
    // VL_GATEWAY macros.
    std::string mode, source = VL_SOURCE_DIR, gateway = VL_GATEWAY, codesLog;
    unsigned jobs = 4;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--source" && i + 1 < argc)
            source = argv[++i];
        else if (a == "--gateway" && i + 1 < argc)
            gateway = argv[++i];
        else if (a == "--jobs" && i + 1 < argc)
            jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else if (mode.empty() &&
                 (a == "--check" || a == "--write" || a == "--examples" || a == "--record" || a == "--update"))
            mode = a;
        else if (mode.empty() && a == "--codes" && i + 1 < argc) {
            mode = a;
            codesLog = argv[++i];
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (mode.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        std::vector<Page> pages = readPages(source);
        // Only the generating modes load the site, because the site tables are read from it.
        // Examples run in the gateway's own processes.
        if (mode == "--check" || mode == "--write" || mode == "--update") {
            std::string error;
            if (vl::platform::SITE_load((fs::path(source) / "site" / "default.site").string(), &error) != 0)
                throw std::runtime_error("cannot load the default site: " + error);
            checkOperationTable();
            checkDescriptions();
            checkCoverage(pages);
            // In --check the pages are regenerated in memory too; the differences are what fail,
            // and nothing is written.
            std::vector<std::string> differing = regenerate(pages);
            if (mode == "--check")
                for (const std::string& part : differing)
                    failure(part + " differs from what soa-docs writes (build/soa-docs --write writes it)");
        }
        // In --update the examples are found in the already regenerated lines, so replies are
        // recorded at the pages' new positions.
        if (mode == "--examples" || mode == "--record" || mode == "--update")
            examples(pages, gateway, jobs, mode != "--examples",
                     passwordDigests(fs::path(source) / "site" / "default.site"));
        if (mode == "--codes" && !checkAnsweredCodes(pages, codesLog)) {
            std::cerr << "soa-docs: " << codesLog
                      << " records no answered code: nothing was checked (the suite's request tests record "
                         "them; run them with docs_codes, as ctest does)\n";
            return kNothingChecked;
        }
        // Only --write, --record and --update write pages.
        if (mode != "--check" && mode != "--examples" && mode != "--codes")
            for (const Page& page : pages)
                if (page.changed) {
                    writePage(page);
                    std::cout << "wrote " << page.rel << "\n";
                }
    } catch (const std::exception& e) {
        // Any exception, from a malformed page to an unloadable site, becomes a failure, and the
        // pages not yet written stay unwritten.
        failure(e.what());
    }
    for (const std::string& f : g_failures) std::cerr << "soa-docs: " << f << "\n";
    return g_failures.empty() ? 0 : 1;
}
