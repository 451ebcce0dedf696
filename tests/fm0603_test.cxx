// Core-2006-03-FileManagement: read tickets, write tickets and the commit of
// dataset files, through the gateway on the default site and a few datasets
// of the tests' own.
#include "dm0603_ops_support.hxx"
#include "session0603_support.hxx"

#include "ae/dataset.hxx"
#include "filetickets/file_tickets.hxx"
#include "foundation/error_codes.hxx"
#include "foundation/error_store.hxx"
#include "pom/pom.hxx"
#include "pom/test_seams.hxx"
#include "reservation/reservation.hxx"
#include "sa/sa.hxx"
#include "soa_services/core/skeletons/core/_2006_03/filemanagement/filemanagement_skeleton.hxx"
#include "sm/scoped_smptr.hxx"
#include "soa_common/monitor.hxx"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace dm0603;
namespace P = vl::platform;

// The service name that every FileManagement call in these tests is sent to.
const char* const kFm = "Core-2006-03-FileManagement";

// The default site's Text dataset and its file manual.txt.
const char* const kManual = "dsWidgetManual";
const char* const kManualFile = "fWidgetManual";

// Extra definitions that ExtendedSiteTest adds to the default site. The Ext type's references Any
// (BINARY, template *), Links (OBJECT) and Named (no format) drive the refusal cases for write
// tickets. dsV3 starts at version 3 for the version tests, and fSpec is a second file that can be
// read.
const char* const kExtraSite = R"(
datasettype Ext tools=Viewer
reference Ext Any format=BINARY template=*
reference Ext Links format=OBJECT
reference Ext Named
dataset @pdf type=PDF name="Spec sheet" uid=dsPdf
dataset @v3 type=Text name="Third" version=3 uid=dsV3
dataset @ext type=Ext name="Extensions" uid=dsExt
file @pdfFile dataset=@pdf ref=PDF_Reference name=spec.pdf uid=fSpec
)";

// The client's fields for one file, in aggregate order: client id, file name, reference, then the
// text and replace flags. So {"c", "a.pdf", "Any", true} is a text file that may not replace an
// existing one.
struct FileEntry {
    std::string clientId, fileName, reference;
    bool text = false, replace = false;
};

// Writes one datasetFileInfo element. The strings are escaped, and the two flags are written as
// "true" or "false", which is the form grantedOf reads back.
std::string fileInfo(const FileEntry& f) {
    return "<datasetFileInfo clientId=\"" + esc(f.clientId) + "\" allowReplace=\"" + (f.replace ? "true" : "false") +
           "\" namedReferencedName=\"" + esc(f.reference) + "\" isText=\"" + (f.text ? "true" : "false") +
           "\" fileName=\"" + esc(f.fileName) + "\"/>";
}

struct DatasetFiles {
    std::string dataset;
    bool newVersion = false;
    std::vector<FileEntry> files;
};

// Builds a getDatasetWriteTickets request with one input element per dataset, each carrying its
// createNewVersion flag, a dataset reference by uid, and its files in order.
std::string writeInput(const std::vector<DatasetFiles>& inputs) {
    std::string xml = "<GetDatasetWriteTicketsInput>";
    for (const auto& in : inputs) {
        xml += std::string("<input createNewVersion=\"") + (in.newVersion ? "true" : "false") + "\">" +
               refUid("dataset", in.dataset);
        for (const auto& f : in.files) xml += fileInfo(f);
        xml += "</input>";
    }
    return xml + "</GetDatasetWriteTicketsInput>";
}

// A file together with the ticket text it is committed under. A test may pair a file with a ticket
// issued for a different file, to provoke a mismatch.
struct TicketedFile {
    FileEntry file;
    std::string ticket;
};

// Builds a commitDatasetFiles request for one dataset. Each file is wrapped in a
// datasetFileTicketInfo element that carries its ticket.
std::string commitInput(const std::string& dataset, bool newVersion, const std::vector<TicketedFile>& files) {
    std::string xml = std::string("<CommitDatasetFilesInput><commitInput createNewVersion=\"") +
                      (newVersion ? "true" : "false") + "\">" + refUid("dataset", dataset);
    for (const auto& f : files)
        xml += "<datasetFileTicketInfo ticket=\"" + esc(f.ticket) + "\">" + fileInfo(f.file) + "</datasetFileTicketInfo>";
    return xml + "</commitInput></CommitDatasetFilesInput>";
}

// Builds a getFileReadTickets request with one file reference per uid, in the given order;
// duplicates are sent as they are.
std::string readInput(const std::vector<std::string>& uids) {
    std::string xml = "<GetFileReadTicketsInput>";
    for (const auto& u : uids) xml += refUid("file", u);
    return xml + "</GetFileReadTicketsInput>";
}

// The files of a dataset: (reference, original name) per file, in order.
std::vector<std::pair<std::string, std::string>> filesOf(const std::string& datasetUid) {
    // The dataset's named references come back as parallel arrays, the reference names and the
    // file tags. Index i of one matches index i of the other, and scoped_smptr holds both arrays.
    int count = 0;
    scoped_smptr<char*> names;
    scoped_smptr<tag_t> files;
    EXPECT_EQ(AE_ask_dataset_named_refs(tagOf(datasetUid), &count, &names, &files), 0);
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < count; ++i) {
        // Each file tag is loaded as an OstraFile to read the name the client gave it. The pair
        // keeps the reference name first.
        POMRef<OstraFile> file(files[i]);
        out.emplace_back(names[i], file->originalFileName());
    }
    return out;
}

// A dataset's version is read from its revision anchor, not from the dataset itself.
int versionOf(const std::string& datasetUid) {
    POMRef<Dataset> dataset(tagOf(datasetUid));
    POMRef<RevisionAnchor> anchor(dataset->anchor());
    return anchor->version();
}

// If the text is not a held ticket, the test records a failure but still returns a default grant,
// so the caller's own checks can continue.
P::TicketGrant grantOf(const std::string& ticket) {
    P::TicketGrant grant;
    EXPECT_TRUE(P::TICKET_ask(ticket, &grant)) << "not a ticket: " << ticket;
    return grant;
}

// The granted files of one commit info of a write-ticket reply.
struct Granted {
    std::string clientId, fileName, reference, ticket;
    bool text = false, replace = false;
};

// Reads one commitInfo element of a reply into Granted records, in document order. A
// datasetFileTicketInfo without a datasetFileInfo child still yields a record, carrying only its
// ticket. A flag counts as set only when it is the exact text "true".
std::vector<Granted> grantedOf(const XMLNode& commitInfo) {
    std::vector<Granted> out;
    for (const XMLNode* t : childrenNamed(commitInfo, "datasetFileTicketInfo")) {
        const XMLNode* f = t->child("datasetFileInfo");
        Granted g;
        g.ticket = attrOr(*t, "ticket");
        if (f) {
            g.clientId = attrOr(*f, "clientId");
            g.fileName = attrOr(*f, "fileName");
            g.reference = attrOr(*f, "namedReferencedName");
            g.text = attrOr(*f, "isText") == "true";
            g.replace = attrOr(*f, "allowReplace") == "true";
        }
        out.push_back(g);
    }
    return out;
}

class Fm0603Test : public ExtendedSiteTest {
protected:
    Fm0603Test() : ExtendedSiteTest(kExtraSite) {}

    // Write tickets for the files of one dataset; the granted files, in order.
    std::vector<Granted> writeTickets(const DatasetFiles& in) {
        // Every call expects a successful reply with exactly one commitInfo. If none arrives, the
        // empty vector lets callers check the size before they index.
        Parsed r(invoke(kFm, "getDatasetWriteTickets", writeInput({in})));
        EXPECT_TRUE(r.ok()) << r.text;
        auto infos = childrenNamed(*r.root, "commitInfo");
        EXPECT_EQ(infos.size(), 1u) << r.text;
        return infos.empty() ? std::vector<Granted>{} : grantedOf(*infos[0]);
    }

    // Asks for the ticket of one file and returns it. An empty string comes back if nothing was
    // granted; that failure is already recorded by the check on the size.
    std::string writeTicket(const std::string& dataset, bool newVersion, const FileEntry& f) {
        auto granted = writeTickets({dataset, newVersion, {f}});
        EXPECT_EQ(granted.size(), 1u);
        return granted.empty() ? std::string() : granted[0].ticket;
    }
};

// ---- read tickets

TEST_F(Fm0603Test, ReadTicketsWithNoFilesGiveAnEmptyReply) {
    // An empty input must still give a reply of the right type, with no tickets, no plain objects
    // and no errors.
    Parsed r(invoke(kFm, "getFileReadTickets", readInput({})));
    ASSERT_EQ(r.root->name(), "FileTicketsResponse") << r.text;
    EXPECT_TRUE(childrenNamed(*r.root, "ticket").empty());
    EXPECT_TRUE(r.list("plainObj").empty());
    EXPECT_TRUE(r.errors().empty());
}

TEST_F(Fm0603Test, ReadTicketsSkipWhatIsNoFileAndComeInTagOrder) {
    // The site's files in reverse tag order, with a dataset between them and
    // the first file asked for twice.
    ASSERT_LT(tagOf(kManualFile), tagOf("fSpec"));
    // The request holds fSpec, then the manual's dataset, then the manual's file twice. The
    // expected result is one ticket per distinct file, in ascending tag order. The dataset gets
    // ERR_NOT_A_FILE under its uid, while the plain objects keep the order in which the files were
    // asked for.
    Parsed r(invoke(kFm, "getFileReadTickets", readInput({"fSpec", kManual, kManualFile, kManualFile})));
    ASSERT_TRUE(r.ok()) << r.text;
    auto tickets = childrenNamed(*r.root, "ticket");
    ASSERT_EQ(tickets.size(), 2u) << r.text;
    std::vector<std::string> keys;
    for (const XMLNode* t : tickets) {
        // The key of each ticket must be the file the grant names, and a read ticket must never
        // grant a write.
        keys.push_back(Parsed::outRef(*t, "key"));
        P::TicketGrant g = grantOf(attrOr(*t, "value"));
        EXPECT_FALSE(g.write);
        EXPECT_EQ(g.file, tagOf(keys.back()));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{kManualFile, "fSpec"}));
    EXPECT_EQ(r.list("plainObj"), (std::vector<std::string>{"fSpec", kManualFile}));
    ASSERT_EQ(r.errors().size(), 1u) << r.text;
    EXPECT_EQ(r.errors()[0].uid, kManual);
    EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_NOT_A_FILE});
}

TEST_F(Fm0603Test, ReadTicketsAreNeverTheSameTwice) {
    Parsed a(invoke(kFm, "getFileReadTickets", readInput({kManualFile})));
    Parsed b(invoke(kFm, "getFileReadTickets", readInput({kManualFile})));
    auto ta = childrenNamed(*a.root, "ticket"), tb = childrenNamed(*b.root, "ticket");
    ASSERT_EQ(ta.size(), 1u);
    ASSERT_EQ(tb.size(), 1u);
    const std::string x = attrOr(*ta[0], "value"), y = attrOr(*tb[0], "value");
    // Two requests for the same file give different texts, but both grant that same file.
    EXPECT_NE(x, y);
    EXPECT_EQ(grantOf(x).file, grantOf(y).file);
    // 128 random bits and nothing else: no room for the file's uid or name.
    // Past the first few dozen too, however the bits are drawn.
    std::set<std::string> seen{x, y};
    // 200 more requests for the one file. std::set::insert reports false for a text already seen,
    // which catches any repeated ticket across all 202.
    for (int i = 0; i < 200; ++i) {
        Parsed r(invoke(kFm, "getFileReadTickets", readInput({kManualFile})));
        auto t = childrenNamed(*r.root, "ticket");
        ASSERT_EQ(t.size(), 1u) << r.text;
        EXPECT_TRUE(seen.insert(attrOr(*t[0], "value")).second) << "issued twice: " << attrOr(*t[0], "value");
    }
    // Every ticket issued is 32 lowercase hex digits, which is 128 bits written out, with no other
    // characters.
    for (const std::string& t : seen) {
        EXPECT_EQ(t.size(), 32u) << t;
        EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos) << t;
    }
}

// The store keeps a ticket's bits, not its text: a text that decodes to them
// some other way (another letter case, digits added or left out) is no ticket.
TEST_F(Fm0603Test, ATicketIsKnownOnlyByItsExactText) {
    Parsed r(invoke(kFm, "getFileReadTickets", readInput({kManualFile})));
    const auto issued = childrenNamed(*r.root, "ticket");
    ASSERT_EQ(issued.size(), 1u) << r.text;
    const std::string read = attrOr(*issued[0], "value");
    const FileEntry f{"f", "exact.txt", "Text", true};
    const std::string write = writeTicket(kManual, false, f);
    // The cast to unsigned char keeps std::toupper defined for bytes above 0x7F.
    auto upper = [](std::string t) {
        for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return t;
    };
    // Changes only the last hex digit: '0' becomes '1' and any other digit becomes '0', so the bit
    // value always differs.
    auto flipLast = [](std::string t) {
        t.back() = t.back() == '0' ? '1' : '0';
        return t;
    };
    for (const std::string& ticket : {read, write}) {
        ASSERT_TRUE(P::TICKET_ask(ticket, nullptr)) << ticket;
        // If a ticket had no letters, its upper-case form would be the ticket itself and would be
        // wrongly accepted.
        ASSERT_NE(upper(ticket), ticket) << "a ticket with no letter: " << ticket;
        // The variants are upper case, an extra digit, the first digit dropped, a non-hex last
        // digit, a changed last digit, a space in place of the first digit, and the empty string.
        // Each must be refused.
        for (const std::string& other : {upper(ticket), ticket + "0", ticket.substr(1), ticket.substr(0, 31) + "g",
                                         flipLast(ticket), " " + ticket.substr(1), std::string()})
            EXPECT_FALSE(P::TICKET_ask(other, nullptr)) << "'" << other << "' for " << ticket;
    }
    // A commit under another text spends nothing, and the ticket still commits.
    Parsed refused(invoke(kFm, "commitDatasetFiles", commitInput(kManual, false, {{f, upper(write)}})));
    // The upper-cased text is refused with ERR_BAD_TICKET. The real ticket then still commits, and
    // committing it spends it.
    ASSERT_EQ(refused.errors().size(), 1u) << refused.text;
    EXPECT_EQ(refused.errors()[0].codes, std::vector<int>{P::ERR_BAD_TICKET});
    Parsed committed(invoke(kFm, "commitDatasetFiles", commitInput(kManual, false, {{f, write}})));
    EXPECT_TRUE(committed.errors().empty()) << committed.text;
    EXPECT_FALSE(P::TICKET_ask(write, nullptr));
}

TEST_F(Fm0603Test, AFailedReadTicketCallFailsTheWholeRequest) {
    // The fault is injected into the read-ticket call. The whole request then fails as a
    // ServiceException rather than as a partial error, and its text must contain 990001.
    P::FAULT_inject("FileTickets::getReadFileTickets", P::ERR_INJECTED);
    Parsed r(invoke(kFm, "getFileReadTickets", readInput({kManualFile})));
    EXPECT_EQ(r.root->name(), "ServiceException") << r.text;
    EXPECT_NE(r.text.find("990001"), std::string::npos) << r.text;
}

// ---- write tickets

TEST_F(Fm0603Test, FileExtensionsAreTheTextAfterTheLastDot) {
    // The extension is everything after the last dot, even when that includes a slash. So
    // "v1.d/file" gives "d/file". A name with no dot, or one ending in a dot, gives the empty
    // string.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a.b.txt", "txt"}, {"name", ""}, {"name.", ""}, {".profile", "profile"}, {"v1.d/file", "d/file"},
    };
    for (const auto& [name, extension] : cases) {
        SCOPED_TRACE(name);
        // The Any reference of dsExt takes every name, so each case is granted and only the
        // extension in its grant is checked.
        std::string ticket = writeTicket("dsExt", false, {"c", name, "Any"});
        EXPECT_EQ(grantOf(ticket).extension, extension);
    }
}

TEST_F(Fm0603Test, WriteTicketsFollowTheReferenceFormatAndEchoTheClientFields) {
    // A request with two datasets. The manual gets one text file that may replace. dsPdf gets
    // three files, and the text one (b2) does not fit its binary reference.
    Parsed r(invoke(kFm, "getDatasetWriteTickets",
                    writeInput({{kManual, false, {{"t1", "notes.txt", "Text", true, true}}},
                                {"dsPdf",
                                 false,
                                 {{"b1", "drawing.pdf", "PDF_Reference", false, false},
                                  {"b2", "readme.pdf", "PDF_Reference", true, false},
                                  {"b3", "sheet.pdf", "PDF_Reference", false, true}}}})));
    ASSERT_TRUE(r.ok()) << r.text;
    auto infos = childrenNamed(*r.root, "commitInfo");
    ASSERT_EQ(infos.size(), 2u) << r.text;
    EXPECT_EQ(Parsed::outRef(*infos[0], "dataset"), kManual);
    EXPECT_EQ(Parsed::outRef(*infos[1], "dataset"), "dsPdf");

    auto text = grantedOf(*infos[0]);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].clientId, "t1");
    EXPECT_EQ(text[0].fileName, "notes.txt");
    EXPECT_EQ(text[0].reference, "Text");
    EXPECT_TRUE(text[0].text);
    EXPECT_TRUE(text[0].replace);
    // The grant behind a ticket records the dataset's type and name, the reference, the file name
    // and the text flag. The commit is later checked against these.
    P::TicketGrant g = grantOf(text[0].ticket);
    EXPECT_TRUE(g.write);
    EXPECT_EQ(g.datasetTypeName, "Text");
    EXPECT_EQ(g.datasetName, "Widget manual");
    EXPECT_EQ(g.reference, "Text");
    EXPECT_EQ(g.fileName, "notes.txt");
    EXPECT_TRUE(g.text);

    // The text file for the binary reference is left out; the others keep
    // their order and flags.
    auto binary = grantedOf(*infos[1]);
    ASSERT_EQ(binary.size(), 2u) << r.text;
    EXPECT_EQ(binary[0].clientId, "b1");
    EXPECT_FALSE(binary[0].replace);
    EXPECT_EQ(binary[1].clientId, "b3");
    EXPECT_TRUE(binary[1].replace);
    EXPECT_FALSE(grantOf(binary[1].ticket).text);
    ASSERT_EQ(r.errors().size(), 1u) << r.text;
    EXPECT_EQ(r.errors()[0].clientId, "b2");
    EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_FILE_TYPE_MISMATCH});
    // The service data carries only errors.
    EXPECT_TRUE(r.list("plainObj").empty());
    EXPECT_TRUE(r.list("updatedObj").empty());
}

// Each file is asked for alone on dsExt. It is granted nothing and gets one error under its client
// id, whose code says why.
TEST_F(Fm0603Test, EachFileTheReferenceRefusesHasItsOwnCode) {
    const struct {
        FileEntry file;
        int code;
    } cases[] = {
        {{"c", "", "Any"}, P::ERR_BAD_FILE_NAME},
        {{"c", std::string(257, 'x'), "Any"}, P::ERR_BAD_FILE_NAME},
        {{"c", "a.bin", "Nothing"}, P::ERR_NO_SUCH_REFERENCE},
        {{"c", "a.bin", "Links"}, P::ERR_OBJECT_REFERENCE},
        {{"c", "a.bin", "Named"}, P::ERR_OBJECT_REFERENCE},
        {{"c", "a.pdf", "Any", true}, P::ERR_FILE_TYPE_MISMATCH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.fileName.substr(0, 10) + " " + c.file.reference);
        Parsed r(invoke(kFm, "getDatasetWriteTickets", writeInput({{"dsExt", false, {c.file}}})));
        auto infos = childrenNamed(*r.root, "commitInfo");
        ASSERT_EQ(infos.size(), 1u) << r.text;
        EXPECT_TRUE(grantedOf(*infos[0]).empty());
        ASSERT_EQ(r.errors().size(), 1u) << r.text;
        EXPECT_EQ(r.errors()[0].clientId, "c");
        EXPECT_EQ(r.errors()[0].codes, std::vector<int>{c.code});
    }
    // A name longer than any template allows is refused by extension.
    Parsed r(invoke(kFm, "getDatasetWriteTickets", writeInput({{kManual, false, {{"d", "notes.doc", "Text", true}}}})));
    ASSERT_EQ(r.errors().size(), 1u) << r.text;
    EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_EXTENSION_MISMATCH});
    EXPECT_EQ(r.errors()[0].clientId, "d");
}

// Clients save a file under the name it was given a ticket for: a name that
// leads out of the folder it is saved to, or that no file system shows, gets
// no ticket. Each refusal is the file's own, keyed by its client id and
// naming the name; the request's other files are answered as before.
TEST_F(Fm0603Test, FileNamesThatLeaveTheirFolderOrHoldControlCharactersGetNoTicket) {
    const struct {
        std::string name;
        const char* refusal;  // null: granted
    } cases[] = {
        {"", "the file name is empty"},
        {"   ", "file name \"   \" is blank"},
        {std::string(257, 'x'), "the file name is 257 bytes; at most 256"},
        {"a\nb.txt", "file name \"a\nb.txt\" holds the control character U+000A"},
        {"a\tb.txt", "file name \"a\tb.txt\" holds the control character U+0009"},
        {"a\x7f.txt", "file name \"a\x7f.txt\" holds the control character U+007F"},
        {"a\xc2\x85.txt", "file name \"a\xc2\x85.txt\" holds the control character U+0085"},
        {"/etc/passwd.txt", "file name \"/etc/passwd.txt\" is absolute: it begins with \"/\""},
        {"\\\\server\\x.txt", "file name \"\\\\server\\x.txt\" is absolute: it begins with \"\\\""},
        {"C:x.txt", "file name \"C:x.txt\" is absolute: it begins with a drive, \"C:\""},
        {"z:\\x.txt", "file name \"z:\\x.txt\" is absolute: it begins with a drive, \"z:\""},
        {"a/../../etc/passwd.txt", "file name \"a/../../etc/passwd.txt\" has a \"..\" part, which leads out of its folder"},
        {"..", "file name \"..\" has a \"..\" part, which leads out of its folder"},
        {"a\\..\\b.txt", "file name \"a\\..\\b.txt\" has a \"..\" part, which leads out of its folder"},
        {"a/..", "file name \"a/..\" has a \"..\" part, which leads out of its folder"},
        // A name whose last part is empty or "." names a folder.
        {"docs\\", "file name \"docs\\\" names a folder, not a file: its last part is empty"},
        {"a/.", "file name \"a/.\" names a folder, not a file: its last part is \".\""},
        // Directory parts, dots and colons elsewhere stay allowed.
        {std::string(256, 'x'), nullptr},
        {"docs/v1.2/notes.txt", nullptr},
        {"./notes.txt", nullptr},
        {"a\\.hidden\\b.txt", nullptr},
        {"..notes", nullptr},
        {"a..b/.../c.d", nullptr},
        {" x ", nullptr},
        {"1:x.txt", nullptr},
        {"docs/C:x.txt", nullptr},
        {"caf\xc3\xa9.txt", nullptr},
    };
    // All the names go to dsExt in one request, as files f0, f1 and so on. Because the expected
    // lists follow the case order, they can be compared whole with the reply's refusals and
    // grants.
    DatasetFiles in{"dsExt", false, {}};
    std::vector<std::string> granted;
    std::vector<std::pair<std::string, std::string>> refused;  // client id, message
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Adding a char to a std::string gives the string, so the client ids are "f0", "f1" and so
        // on.
        const std::string clientId = 'f' + std::to_string(i);
        in.files.push_back({clientId, cases[i].name, "Any"});
        if (cases[i].refusal)
            refused.emplace_back(clientId, cases[i].refusal);
        else
            granted.push_back(cases[i].name);
    }
    // The count of held tickets before the request. Afterwards it must have grown by exactly the
    // number of names granted, so a refused name issues no ticket at all.
    const std::size_t held = P::TICKET_held();
    Parsed r(invoke(kFm, "getDatasetWriteTickets", writeInput({in})));
    const auto infos = childrenNamed(*r.root, "commitInfo");
    ASSERT_EQ(infos.size(), 1u) << r.text;
    std::vector<std::string> names;
    for (const Granted& g : grantedOf(*infos[0])) {
        names.push_back(g.fileName);
        // The name stored in each grant must be the granted name byte for byte, since that is the
        // name a client saves the file under.
        EXPECT_EQ(grantOf(g.ticket).fileName, g.fileName);
    }
    EXPECT_EQ(names, granted);
    EXPECT_EQ(P::TICKET_held(), held + granted.size()) << "no ticket for a refused name";
    std::vector<std::pair<std::string, std::string>> errors;
    // Every refusal here must carry the single code ERR_BAD_FILE_NAME. Only the first message is
    // kept, so it can be compared with the case's reason.
    for (const PartialError& e : r.errors()) {
        EXPECT_EQ(e.codes, std::vector<int>{P::ERR_BAD_FILE_NAME}) << e.clientId;
        errors.emplace_back(e.clientId, e.messages.empty() ? "" : e.messages[0]);
    }
    EXPECT_EQ(errors, refused);
}

// Every write of a file's name meets the ticket call's rule, with its code
// and reason: a client reads the name back and saves the file under it, so
// no call stores a name the ticket call refuses. A refused write leaves the
// store as it was.
TEST_F(Fm0603Test, EveryWriteOfAFileNameMeetsTheTicketCallsRule) {
    using Values = std::vector<std::string>;
    // The same refusal texts are expected from the ticket call and from each call that writes
    // original_file_name. That includes Unicode blanks, and blank last parts that the ticket case
    // list does not cover.
    const struct {
        const char* what;
        Values values;        // the list of setProperties and createOrUpdateForms; the others take its one text
        const char* refusal;  // null: written
    } cases[] = {
        {"empty", {""}, "the file name is empty"},
        {"an empty list", {}, "the file name is empty"},
        {"blank", {"   "}, "file name \"   \" is blank"},
        {"Unicode blanks", {"\u3000\u00a0"}, "file name \"\u3000\u00a0\" is blank"},
        {"257 bytes", {std::string(257, 'x')}, "the file name is 257 bytes; at most 256"},
        {"a dot", {"."}, "file name \".\" names a folder, not a file: its last part is \".\""},
        {"a folder", {"docs/"}, "file name \"docs/\" names a folder, not a file: its last part is empty"},
        {"a file as a folder", {"a.txt/"}, "file name \"a.txt/\" names a folder, not a file: its last part is empty"},
        {"a blank last part", {"docs/ "}, "file name \"docs/ \" has a blank last part"},
        {"a Unicode blank last part", {"docs/\u00a0"}, "file name \"docs/\u00a0\" has a blank last part"},
        {"out of its folder", {"../x"}, "file name \"../x\" has a \"..\" part, which leads out of its folder"},
        {"absolute", {"/tmp/manual.txt"}, "file name \"/tmp/manual.txt\" is absolute: it begins with \"/\""},
        {"a control character", {"manual\r.txt"}, "file name \"manual\r.txt\" holds the control character U+000D"},
        {"in a folder", {"dir/a.txt"}, nullptr},
    };
    for (const auto& c : cases) {
        // The ticket call, then each call that writes the property.
        std::vector<std::optional<PropertyWrite>> paths{std::nullopt};
        paths.insert(paths.end(), std::begin(kPropertyWrites), std::end(kPropertyWrites));
        for (const std::optional<PropertyWrite>& how : paths) {
            const bool ticket = !how;
            // The ticket call and setDisplayProperties take one text.
            if ((ticket || how == PropertyWrite::SetDisplayProperties) && c.values.size() != 1) continue;
            // The ticket call asks dsExt for the name under Any. A property write sets
            // original_file_name on the manual's file.
            const Request request =
                ticket ? Request{kFm, "getDatasetWriteTickets", writeInput({{"dsExt", false, {{"f", c.values[0], "Any"}}}})}
                       : propertyWrite(*how, kManualFile, "original_file_name", c.values);
            SCOPED_TRACE(std::string(c.what) + ", " + request.operation);
            // Each path starts from a reset site. The dump taken here is what a refused call must
            // leave unchanged.
            P::SITE_reset();
            const std::string before = P::STORE_dump();
            Parsed r(invoke(request.service, request.operation, request.xml));
            ASSERT_TRUE(r.ok()) << r.text;
            POMRef<OstraFile> file(tagOf(kManualFile));
            if (!c.refusal) {
                EXPECT_TRUE(r.errors().empty()) << r.text;
                // A granted ticket stores no name on the manual's file, so the name is checked
                // only for the writes.
                if (!ticket) {
                    EXPECT_EQ(file->originalFileName(), c.values[0]);
                }
                continue;
            }
            // setDisplayProperties refuses an empty text itself, before any rule of the property's.
            const bool emptyText = how == PropertyWrite::SetDisplayProperties && c.values[0].empty();
            ASSERT_EQ(r.errors().size(), 1u) << r.text;
            // The ticket call keys its refusal by the file's client id. The property writes key
            // theirs by the uid of the object written.
            EXPECT_EQ(ticket ? r.errors()[0].clientId : r.errors()[0].uid, ticket ? "f" : kManualFile);
            ASSERT_FALSE(r.errors()[0].codes.empty());
            EXPECT_EQ(r.errors()[0].codes.front(), emptyText ? P::ERR_EMPTY_DISPLAY_VALUE : P::ERR_BAD_FILE_NAME)
                << r.text;
            if (!emptyText) {
                EXPECT_EQ(r.errors()[0].messages.front(), c.refusal);
            }
            // After a refusal, the file's name is still manual.txt, the manual still lists only
            // that one file, and the whole store dump matches the one taken before.
            EXPECT_EQ(file->originalFileName(), "manual.txt");
            EXPECT_EQ(filesOf(kManual), (std::vector<std::pair<std::string, std::string>>{{"Text", "manual.txt"}}));
            EXPECT_EQ(P::STORE_dump(), before) << "the refused call changed the store";
        }
    }
}

// A file renamed stays one that a ticket and a commit would take in every
// dataset that lists it: each call that writes the name refuses one outside
// the reference's templates (990124) or one another file has under that
// reference (990130), naming the dataset, and leaves the store as it was.
TEST_F(Fm0603Test, ARenamedFileIsOneEachDatasetListingItTakes) {
    // The manual is listed by a second dataset too, under the reference,
    // beside a file of that dataset's own when `other` is given.
    const auto listedBy = [](const char* dataset, const char* reference, const char* other) {
        // Given a name, first gives the second dataset a file of its own under the reference. That
        // file is what the name clash is checked against.
        if (other) {
            tag_t file = 0;
            ASSERT_EQ(P::FILE_add_to_dataset(tagOf(dataset), reference, other, false, 0, &file), 0);
        }
        // Then the manual's file is added to that dataset under the reference, and the dataset is
        // saved and refreshed. From then on, two datasets list the one file.
        ASSERT_EQ(AE_add_dataset_named_ref(tagOf(dataset), reference, tagOf(kManualFile)), 0);
        ASSERT_EQ(AOM_save(tagOf(dataset)), 0);
        ASSERT_EQ(AOM_refresh(tagOf(dataset), 0), 0);
    };
    // A zero code means the name is written. Otherwise the code and the full message are expected,
    // and each message names the reference and the dataset where the name fails.
    const struct {
        const char* what;
        const char* name;
        std::function<void()> setup;
        int code;             // 0: written
        const char* refusal;
    } cases[] = {
        {"a free name the templates take", "manual-v2.txt", nullptr, 0, nullptr},
        {"its own name", "manual.txt", nullptr, 0, nullptr},
        {"outside the reference's templates", "manual.pdf", nullptr, P::ERR_EXTENSION_MISMATCH,
         "the file's extension fits none of the reference's templates: manual.pdf, under Text (*.txt) of Widget "
         "manual (dsWidgetManual)"},
        {"another file's name under the reference", "notes.txt",
         [] {
             tag_t file = 0;
             ASSERT_EQ(P::FILE_add_to_dataset(tagOf(kManual), "Text", "notes.txt", true, 0, &file), 0);
         },
         P::ERR_FILE_EXISTS,
         "a file of that name is under that reference already: notes.txt, under Text of Widget manual "
         "(dsWidgetManual)"},
        {"outside the templates of another dataset listing it", "manual-v2.txt",
         [&] { listedBy("dsPdf", "PDF_Reference", nullptr); }, P::ERR_EXTENSION_MISMATCH,
         "the file's extension fits none of the reference's templates: manual-v2.txt, under PDF_Reference (*.pdf) "
         "of Spec sheet (dsPdf)"},
        {"another file's name in another dataset listing it", "other.txt", [&] { listedBy("dsExt", "Any", "other.txt"); },
         P::ERR_FILE_EXISTS,
         "a file of that name is under that reference already: other.txt, under Any of Extensions (dsExt)"},
    };
    // Every case runs through every call that writes the name.
    for (const auto& c : cases)
        for (const PropertyWrite how : kPropertyWrites) {
            const Request request = propertyWrite(how, kManualFile, "original_file_name", {c.name});
            SCOPED_TRACE(std::string(c.what) + ", " + request.operation);
            P::SITE_reset();
            // Setup runs after the reset, since the reset comes first on each pass.
            if (c.setup) c.setup();
            const std::string before = P::STORE_dump();
            Parsed r(invoke(request.service, request.operation, request.xml));
            ASSERT_TRUE(r.ok()) << r.text;
            POMRef<OstraFile> file(tagOf(kManualFile));
            if (!c.code) {
                EXPECT_TRUE(r.errors().empty()) << r.text;
                EXPECT_EQ(file->originalFileName(), c.name);
                EXPECT_EQ(r.list("updatedObj"), std::vector<std::string>{kManualFile});
                continue;
            }
            ASSERT_EQ(r.errors().size(), 1u) << r.text;
            EXPECT_EQ(r.errors()[0].uid, kManualFile);
            EXPECT_EQ(r.errors()[0].codes.at(0), c.code) << r.text;
            EXPECT_EQ(r.errors()[0].messages.at(0), c.refusal);
            // setDisplayProperties lists the object it saved, beside the refusal.
            EXPECT_EQ(r.list("updatedObj"), how == PropertyWrite::SetDisplayProperties
                                                ? std::vector<std::string>{kManualFile}
                                                : std::vector<std::string>{});
            // A refused rename keeps the old name and leaves the store exactly as the dump taken
            // before the call.
            EXPECT_EQ(file->originalFileName(), "manual.txt");
            EXPECT_EQ(P::STORE_dump(), before) << "the refused write changed the store";
        }
}

TEST_F(Fm0603Test, TicketsCarryTheVersionTheirCommitMustMatch) {
    // dsV3 is defined with version 3, so a ticket for the same version carries 3 and a ticket for
    // a new version carries 4.
    ASSERT_EQ(versionOf("dsV3"), 3);
    const FileEntry same{"s", "same.txt", "Text", true}, next{"n", "next.txt", "Text", true};
    const std::string atThree = writeTicket("dsV3", false, same), atFour = writeTicket("dsV3", true, next);
    EXPECT_EQ(grantOf(atThree).version, 3);
    EXPECT_EQ(grantOf(atFour).version, 4);

    // Each commits only with the flag it was asked with.
    Parsed wrong(invoke(kFm, "commitDatasetFiles", commitInput("dsV3", false, {{next, atFour}})));
    // Committed with the wrong flag, the dataset is still listed as updated. Its file is refused
    // with ERR_TICKET_MISMATCH under client id "n", and the version stays 3.
    EXPECT_EQ(wrong.list("updatedObj"), std::vector<std::string>{"dsV3"});
    ASSERT_EQ(wrong.errors().size(), 1u) << wrong.text;
    EXPECT_EQ(wrong.errors()[0].clientId, "n");
    EXPECT_EQ(wrong.errors()[0].codes, std::vector<int>{P::ERR_TICKET_MISMATCH});
    EXPECT_EQ(versionOf("dsV3"), 3);

    // The same ticket, committed with the flag it was asked with, adds the file and moves the
    // version to 4.
    Parsed right(invoke(kFm, "commitDatasetFiles", commitInput("dsV3", true, {{next, atFour}})));
    EXPECT_TRUE(right.errors().empty()) << right.text;
    EXPECT_EQ(versionOf("dsV3"), 4);
    // The version moved on: the ticket for version 3 is of no use now.
    Parsed stale(invoke(kFm, "commitDatasetFiles", commitInput("dsV3", false, {{same, atThree}})));
    ASSERT_EQ(stale.errors().size(), 1u) << stale.text;
    EXPECT_EQ(stale.errors()[0].codes, std::vector<int>{P::ERR_TICKET_MISMATCH});
    // dsV3 has no file of its own in the site's definitions, so next.txt is its only file.
    EXPECT_EQ(filesOf("dsV3"), (std::vector<std::pair<std::string, std::string>>{{"Text", "next.txt"}}));
}

TEST_F(Fm0603Test, ADatasetWithNoFilesAndOneThatCannotBeLoaded) {
    // Three inputs: an unknown uid, a file in place of a dataset, and the manual with no files but
    // asking for a new version.
    Parsed r(invoke(kFm, "getDatasetWriteTickets",
                    writeInput({{"NoSuchDataset1", false, {{"x", "x.txt", "Text", true}}},
                                {kManualFile, false, {}},
                                {kManual, true, {}}})));
    ASSERT_TRUE(r.ok()) << r.text;
    auto infos = childrenNamed(*r.root, "commitInfo");
    // Only the manual is answered with a commitInfo, which echoes its flag and grants nothing. The
    // errors come in input order: ERR_INVALID_TAG for the unknown uid, then ERR_WRONG_CLASS under
    // the file's uid.
    ASSERT_EQ(infos.size(), 1u) << r.text;
    EXPECT_EQ(Parsed::outRef(*infos[0], "dataset"), kManual);
    EXPECT_EQ(attrOr(*infos[0], "createNewVersion"), "true");
    EXPECT_TRUE(grantedOf(*infos[0]).empty());
    ASSERT_EQ(r.errors().size(), 2u) << r.text;
    EXPECT_EQ(r.errors()[1].uid, kManualFile);
    EXPECT_EQ(r.errors()[1].codes, std::vector<int>{P::ERR_WRONG_CLASS});
    EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_INVALID_TAG});
}

// Only who may write a dataset is given tickets to write it: anyone else is
// refused under the dataset, and no ticket is issued that someone else could
// spend. While the dataset is checked out, only its holder may write it, and
// anyone else who could is refused with the check-out's code, as the commit
// refuses them.
TEST_F(Fm0603Test, WriteTicketsOnlyForWhoMayWriteTheDataset) {
    // Each case combines who is logged in, whether the manual is read-only, and who has it checked
    // out. A zero code means one ticket is expected.
    struct Case {
        const char* who;
        const char* user;  // logged in first; null: the site's administrator
        bool readOnly;
        const char* holder;  // who holds the dataset checked out, if anyone
        int code;            // 0: granted
        const char* refusal;  // the refusal's message
    };
    const Case cases[] = {
        {"the administrator", nullptr, false, nullptr, 0, nullptr},
        {"the owner", "alice", false, nullptr, 0, nullptr},
        {"another user", "bob", false, nullptr, P::ERR_NO_ACCESS,
         "access denied: Bob (bob) may not change Widget manual (dsWidgetManual); no ticket to write it is issued"},
        {"anyone, of a read-only dataset", nullptr, true, nullptr, P::ERR_NO_ACCESS,
         "access denied: Widget manual (dsWidgetManual) is read-only; no ticket to write it is issued"},
        {"the owner, holding it", "alice", false, "alice", 0, nullptr},
        {"the administrator, while the owner holds it", nullptr, false, "alice", P::ERR_RESERVED_BY_OTHER,
         "Widget manual (dsWidgetManual) is checked out by alice; no ticket to write it is issued"},
        {"the owner, while the administrator holds it", "alice", false, "admin", P::ERR_RESERVED_BY_OTHER,
         "Widget manual (dsWidgetManual) is checked out by admin; no ticket to write it is issued"},
        {"the administrator, holding it", nullptr, false, "admin", 0, nullptr},
        // Who may not write it at all is refused as such, check-out or not.
        {"another user, while the owner holds it", "bob", false, "alice", P::ERR_NO_ACCESS,
         "access denied: Bob (bob) may not change Widget manual (dsWidgetManual); no ticket to write it is issued"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        P::SITE_reset();
        if (c.user) {
            // The login uses the user's name followed by "-pw" as its password.
            Parsed in(invoke("Core-2006-03-Session", "login", loginXml(c.user, std::string(c.user) + "-pw")));
            ASSERT_EQ(in.root->name(), "LoginResponse") << in.text;
        }
        if (c.readOnly) {
            ASSERT_EQ(P::OBJ_set_read_only(tagOf(kManual), true), 0);
        }
        if (c.holder) {
            tag_t holder = 0;
            ASSERT_EQ(SA_find_user(c.holder, &holder), 0);
            // The manual is checked out in the holder's name, whoever is logged in, with empty
            // texts for the two other arguments.
            ASSERT_EQ(P::RES_checkout_as(tagOf(kManual), holder, "", ""), 0);
        }
        // The held count shows whether a refusal issued a ticket all the same.
        const std::size_t held = P::TICKET_held();
        Parsed r(invoke(kFm, "getDatasetWriteTickets", writeInput({{kManual, false, {{"f", "notes.txt", "Text", true}}}})));
        ASSERT_TRUE(r.ok()) << r.text;
        const auto infos = childrenNamed(*r.root, "commitInfo");
        if (!c.code) {
            ASSERT_EQ(infos.size(), 1u) << r.text;
            EXPECT_EQ(grantedOf(*infos[0]).size(), 1u) << r.text;
            EXPECT_TRUE(r.errors().empty()) << r.text;
            EXPECT_EQ(P::TICKET_held(), held + 1);
        } else {
            // A refused dataset gets no commitInfo at all. Its single error is under the dataset's
            // uid, and its message is the reply's only message.
            EXPECT_TRUE(infos.empty()) << r.text;
            ASSERT_EQ(r.errors().size(), 1u) << r.text;
            EXPECT_EQ(r.errors()[0].uid, kManual);
            EXPECT_EQ(r.errors()[0].codes, std::vector<int>{c.code});
            EXPECT_EQ(r.messages(), std::vector<std::string>{c.refusal});
            EXPECT_EQ(P::TICKET_held(), held) << "no ticket issued";
        }
    }
}

TEST_F(Fm0603Test, StatusesAndIndicesThePlatformGetsWrongAreBounded) {
    // The platform leaves the last status out and reports a failure past the
    // records: the file without a status is not granted, the stray failure
    // is an error with no key.
    const vl::test::StandIn misreporting;
    // The misreport takes effect on the next ticket call. Here, of the two files asked for, only
    // "a" is granted.
    P::TICKET_misreport_next();
    auto granted = writeTickets({kManual, false, {{"a", "a.txt", "Text", true}, {"b", "b.txt", "Text", true}}});
    ASSERT_EQ(granted.size(), 1u);
    EXPECT_EQ(granted[0].clientId, "a");

    // A second misreport, this time on the commit. The manual is still listed as updated, and the
    // stray failure becomes an error with an empty client id and uid and the code ERR_INJECTED.
    P::TICKET_misreport_next();
    Parsed r(invoke(kFm, "commitDatasetFiles", commitInput(kManual, false, {{{"a", "a.txt", "Text", true}, granted[0].ticket}})));
    EXPECT_EQ(r.list("updatedObj"), std::vector<std::string>{kManual});
    ASSERT_EQ(r.errors().size(), 1u) << r.text;
    EXPECT_EQ(r.errors()[0].clientId, "");
    EXPECT_EQ(r.errors()[0].uid, "");
    EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_INJECTED});
}

// ---- commit

TEST_F(Fm0603Test, CommitAddsTheFilesWhileSingleFilesFail) {
    // Two tickets for the manual, plus one issued for dsPdf that is then used on the manual.
    const FileEntry good{"good", "notes.txt", "Text", true}, other{"other", "other.txt", "Text", true};
    auto granted = writeTickets({kManual, false, {good, other}});
    ASSERT_EQ(granted.size(), 2u);
    const std::string pdfTicket = writeTicket("dsPdf", false, {"pdf", "spec2.pdf", "PDF_Reference"});

    // Four files are committed. "good" commits. "bogus" has a well-formed text that was never
    // issued, so it gets ERR_BAD_TICKET. "elsewhere" uses the ticket of another dataset, and
    // "renamed" uses other's ticket under a different name; both get ERR_TICKET_MISMATCH.
    Parsed r(invoke(kFm, "commitDatasetFiles",
                    commitInput(kManual, false,
                                {{good, granted[0].ticket},
                                 {{"bogus", "x.txt", "Text", true}, "0123456789abcdef0123456789abcdef"},
                                 {{"elsewhere", "spec2.pdf", "PDF_Reference"}, pdfTicket},
                                 {{"renamed", "renamed.txt", "Text", true}, granted[1].ticket}})));
    ASSERT_EQ(r.root->name(), "ServiceData") << r.text;
    EXPECT_EQ(r.list("updatedObj"), std::vector<std::string>{kManual});
    auto errors = r.errors();
    ASSERT_EQ(errors.size(), 3u) << r.text;
    EXPECT_EQ(errors[0].clientId, "bogus");
    EXPECT_EQ(errors[0].codes, std::vector<int>{P::ERR_BAD_TICKET});
    EXPECT_EQ(errors[1].clientId, "elsewhere");
    EXPECT_EQ(errors[1].codes, std::vector<int>{P::ERR_TICKET_MISMATCH});
    EXPECT_EQ(errors[2].clientId, "renamed");
    EXPECT_EQ(errors[2].codes, std::vector<int>{P::ERR_TICKET_MISMATCH});

    // Only notes.txt is added beside manual.txt. The version stays 1, because no new version was
    // asked for.
    EXPECT_EQ(filesOf(kManual),
              (std::vector<std::pair<std::string, std::string>>{{"Text", "manual.txt"}, {"Text", "notes.txt"}}));
    // The spent ticket is forgotten; the one refused is still held.
    EXPECT_FALSE(P::TICKET_ask(granted[0].ticket, nullptr));
    EXPECT_TRUE(P::TICKET_ask(granted[1].ticket, nullptr));
    // The three refused files did not stop the commit of the one good file.
    EXPECT_EQ(versionOf(kManual), 1);

    // A spent ticket commits nothing more.
    Parsed again(invoke(kFm, "commitDatasetFiles", commitInput(kManual, false, {{good, granted[0].ticket}})));
    ASSERT_EQ(again.errors().size(), 1u) << again.text;
    EXPECT_EQ(again.errors()[0].codes, std::vector<int>{P::ERR_BAD_TICKET});
    EXPECT_EQ(filesOf(kManual).size(), 2u);
}

TEST_F(Fm0603Test, TheNewFileIsTheSessionUsersOnTheSessionVolumeUnderAPlatformName) {
    // The client's name holds a slash and the word passwd. The file must keep that text as its
    // original name, while the platform's own file_name holds neither the slash nor the word.
    const FileEntry f{"f", "etc/passwd.txt", "Text", true};
    Parsed r(invoke(kFm, "commitDatasetFiles", commitInput(kManual, false, {{f, writeTicket(kManual, false, f)}})));
    ASSERT_TRUE(r.errors().empty()) << r.text;
    int count = 0;
    scoped_smptr<char*> names;
    scoped_smptr<tag_t> files;
    ASSERT_EQ(AE_ask_dataset_named_refs(tagOf(kManual), &count, &names, &files), 0);
    ASSERT_EQ(count, 2);
    // The manual's own file comes first, so index 1 is the file just committed.
    const tag_t file = files[1];
    tag_t volume = 0, owner = 0, session = 0;
    ASSERT_EQ(VM_ask_current_volume(&volume), 0);
    ASSERT_EQ(SSS_current_user(&session), 0);
    ASSERT_EQ(AOM_ask_owner(file, &owner), 0);
    EXPECT_EQ(owner, session);
    // A missing value reads as the empty string, so the find checks below still run.
    auto text = [&](const char* attribute) {
        scoped_smptr<char> value;
        EXPECT_EQ(AOM_ask_value_string(file, attribute, &value), 0) << attribute;
        return std::string(value.get() ? value.get() : "");
    };
    EXPECT_EQ(text("original_file_name"), f.fileName);
    EXPECT_EQ(text("file_name").find("passwd"), std::string::npos);
    EXPECT_EQ(text("file_name").find('/'), std::string::npos);
    tag_t onVolume = 0;
    ASSERT_EQ(AOM_ask_value_tag(file, "volume_tag", &onVolume), 0);
    EXPECT_EQ(onVolume, volume);
}

TEST_F(Fm0603Test, AFileOfTheSameNameIsReplacedOnlyWhenAllowed) {
    const FileEntry keep{"keep", "manual.txt", "Text", true, false}, replace{"replace", "manual.txt", "Text", true, true};
    const tag_t old = tagOf(kManualFile);
    // keep does not allow replacing, so the same name manual.txt is refused with ERR_FILE_EXISTS.
    // Tag::isValid gives 0 for a live tag, as its paired checks show, so the old file is still
    // there.
    Parsed refused(invoke(kFm, "commitDatasetFiles", commitInput(kManual, false, {{keep, writeTicket(kManual, false, keep)}})));
    ASSERT_EQ(refused.errors().size(), 1u) << refused.text;
    EXPECT_EQ(refused.errors()[0].codes, std::vector<int>{P::ERR_FILE_EXISTS});
    EXPECT_EQ(Tag::isValid(old), 0);

    // With replace allowed, the old file's record is deleted. The manual again lists one file, but
    // a new record.
    Parsed allowed(invoke(kFm, "commitDatasetFiles",
                          commitInput(kManual, false, {{replace, writeTicket(kManual, false, replace)}})));
    EXPECT_TRUE(allowed.errors().empty()) << allowed.text;
    EXPECT_NE(Tag::isValid(old), 0) << "the old file is gone";
    int count = 0;
    scoped_smptr<char*> names;
    scoped_smptr<tag_t> files;
    ASSERT_EQ(AE_ask_dataset_named_refs(tagOf(kManual), &count, &names, &files), 0);
    ASSERT_EQ(count, 1);
    EXPECT_NE(files[0], old);
}

// A record the saved value of an unsaved change still names (a folder that
// held it, its removal not saved) is not deleted with the list's entry: the
// change's refresh brings the entry back, and it must name a live record.
TEST_F(Fm0603Test, AReplacedRecordAnUnsavedChangeStillNamesStays) {
    const FileEntry replace{"replace", "manual.txt", "Text", true, true};
    const tag_t old = tagOf(kManualFile);
    // A folder is saved holding the manual's record, and then the record is removed from it
    // without saving. So the folder's saved contents still name the record.
    const tag_t folder = makeFolder("Holds the manual's record");
    ASSERT_EQ(AOM_refresh(folder, 1), 0);
    ASSERT_EQ(FL_insert(folder, old, 0), 0);
    ASSERT_EQ(AOM_save(folder), 0);
    ASSERT_EQ(FL_remove(folder, old), 0);  // unsaved

    Parsed allowed(invoke(kFm, "commitDatasetFiles",
                          commitInput(kManual, false, {{replace, writeTicket(kManual, false, replace)}})));
    EXPECT_TRUE(allowed.errors().empty()) << allowed.text;
    // Even so, the replacing commit leaves the old record live.
    EXPECT_EQ(Tag::isValid(old), 0) << "the record the folder's saved contents name is gone";
    // Refreshing the folder brings back its saved contents. The one entry they name must be the
    // old record, and it must still be valid.
    ASSERT_EQ(AOM_refresh(folder, 0), 0);
    int count = 0;
    scoped_smptr<tag_t> entries;
    ASSERT_EQ(FL_ask_references(folder, 0, &count, &entries), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(entries[0], old);
    EXPECT_EQ(Tag::isValid(entries[0]), 0);
}

TEST_F(Fm0603Test, DatasetsThatCannotTakeFilesAreRefusedWhole) {
    const FileEntry f{"f", "notes.txt", "Text", true};
    // One ticket for the manual serves every case. A refused commit must not spend it.
    const std::string ticket = writeTicket(kManual, false, f);
    struct Case {
        const char* what;
        std::string dataset;
        std::function<void()> arrange;
        int code;
    };
    const Case cases[] = {
        {"read-only", kManual, [] { ASSERT_EQ(P::OBJ_set_read_only(tagOf(kManual), true), 0); }, P::ERR_READ_ONLY_OBJECT},
        {"not a dataset", kManualFile, [] {}, P::ERR_NOT_A_DATASET},
        {"no such object", "NoSuchDataset1", [] {}, P::ERR_NOT_A_DATASET},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        Parsed r(invoke(kFm, "commitDatasetFiles", commitInput(c.dataset, false, {{f, ticket}})));
        EXPECT_TRUE(r.list("updatedObj").empty()) << r.text;
        ASSERT_EQ(r.errors().size(), 1u) << r.text;
        EXPECT_EQ(r.errors()[0].uid, c.dataset);
        EXPECT_EQ(r.errors()[0].clientId, "");
        EXPECT_EQ(r.errors()[0].codes, std::vector<int>{c.code});
        // The whole-dataset refusal is keyed by the dataset's uid with no client id, and the
        // ticket stays held.
        EXPECT_TRUE(P::TICKET_ask(ticket, nullptr));
        ASSERT_EQ(P::OBJ_set_read_only(tagOf(kManual), false), 0);
    }
    // None of the three cases added a file to the manual.
    EXPECT_EQ(filesOf(kManual).size(), 1u);
}

TEST_F(Fm0603Test, ARolledBackCommitGivesTheTicketBack) {
    const FileEntry f{"f", "notes.txt", "Text", true};
    // The ticket is issued before the markpoint, so the roll-back undoes the commit but not the
    // ticket's issue.
    const std::string ticket = writeTicket(kManual, true, f);
    int mark = 0;
    ASSERT_EQ(POM_place_markpoint(&mark), 0);
    Parsed r(invoke(kFm, "commitDatasetFiles", commitInput(kManual, true, {{f, ticket}})));
    ASSERT_TRUE(r.errors().empty()) << r.text;
    EXPECT_EQ(versionOf(kManual), 2);
    bool changed = false;
    // The roll-back undoes the new version and the added file, and the ticket becomes usable
    // again.
    ASSERT_EQ(POM_roll_to_markpoint(mark, &changed), 0);
    EXPECT_EQ(versionOf(kManual), 1);
    EXPECT_EQ(filesOf(kManual).size(), 1u);
    ASSERT_EQ(POM_forget_markpoint(mark), 0);
    // The ticket given back commits once more.
    Parsed again(invoke(kFm, "commitDatasetFiles", commitInput(kManual, true, {{f, ticket}})));
    EXPECT_TRUE(again.errors().empty()) << again.text;
    EXPECT_EQ(filesOf(kManual).size(), 2u);
    EXPECT_EQ(versionOf(kManual), 2);
}

// ---- what the store holds

// Pins the store's clock `seconds` after the start of a day (within it).
void pinAt(int seconds) {
    char text[32];
    // The seconds are split into hours, minutes and seconds; for example, 3725 gives 01:02:05.
    // Values of 86400 or more would give an hour past 23, hence the "within it" in the comment
    // above.
    std::snprintf(text, sizeof text, "2026-03-04T%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    ASSERT_EQ(P::CLOCK_pin(text), 0);
}

std::string onlyTicket(const Parsed& r) {
    auto tickets = childrenNamed(*r.root, "ticket");
    // Only the first 400 characters of the reply are printed on failure, because the replies here
    // can be long.
    EXPECT_EQ(tickets.size(), 1u) << r.text.substr(0, 400);
    return tickets.empty() ? std::string() : attrOr(*tickets[0], "value");
}

TEST_F(Fm0603Test, ReadTicketsAreHeldOncePerFileAndOnlyWhileLive) {
    pinAt(0);
    ASSERT_EQ(P::TICKET_held(), 0u) << "the fixture holds none";
    // 1000 entries for the same file in one request still give one ticket. The held count grows by
    // exactly one per request, up to 8.
    const std::vector<std::string> sameFile(1000, kManualFile);
    std::string first;
    for (std::size_t r = 1; r <= 8; ++r) {
        Parsed reply(invoke(kFm, "getFileReadTickets", readInput(sameFile)));
        const std::string ticket = onlyTicket(reply);
        if (r == 1) first = ticket;
        EXPECT_EQ(P::TICKET_held(), r);
    }
    // The last second of their time: all still good.
    pinAt(P::kTicketLifetimeSeconds - 1);
    EXPECT_TRUE(P::TICKET_ask(first, nullptr));
    // Issued one second before the first eight expire, so the next tick leaves it live.
    const std::string late = onlyTicket(Parsed(invoke(kFm, "getFileReadTickets", readInput({kManualFile}))));
    EXPECT_EQ(P::TICKET_held(), 9u);

    // Their time up, the first eight are refused, and dropped as the next
    // ticket is issued.
    pinAt(P::kTicketLifetimeSeconds);
    EXPECT_FALSE(P::TICKET_ask(first, nullptr));
    EXPECT_EQ(grantOf(late).file, tagOf(kManualFile));
    // Issuing the next ticket drops the eight expired ones. That leaves late and the new fSpec
    // ticket, 2 in all.
    onlyTicket(Parsed(invoke(kFm, "getFileReadTickets", readInput({"fSpec"}))));
    EXPECT_EQ(P::TICKET_held(), 2u);
}

// Tickets issued under a markpoint leave with the roll-back; a ticket given
// out before it stays.
TEST_F(Fm0603Test, ARollBackForgetsTheTicketsIssuedSinceTheMarkpoint) {
    // Issued before the markpoint, so the roll-back must keep it.
    const std::string kept = onlyTicket(Parsed(invoke(kFm, "getFileReadTickets", readInput({kManualFile}))));
    const std::size_t before = P::TICKET_held();
    int mark = 0;
    ASSERT_EQ(POM_place_markpoint(&mark), 0);
    // Two read tickets, one each for the manual's file and fSpec, plus one write ticket, make the
    // three issued under the markpoint.
    Parsed read(invoke(kFm, "getFileReadTickets", readInput({kManualFile, "fSpec"})));
    std::vector<std::string> issued;
    for (const auto* t : childrenNamed(*read.root, "ticket")) issued.push_back(attrOr(*t, "value"));
    issued.push_back(writeTicket(kManual, false, FileEntry{"f", "notes.txt", "Text", true}));
    ASSERT_EQ(issued.size(), 3u) << read.text;
    EXPECT_EQ(P::TICKET_held(), before + 3);
    bool changed = false;
    ASSERT_EQ(POM_roll_to_markpoint(mark, &changed), 0);
    ASSERT_EQ(POM_forget_markpoint(mark), 0);
    // The roll-back brings the held count back to where it was, and none of the three texts is
    // known any more.
    EXPECT_EQ(P::TICKET_held(), before);
    for (const std::string& t : issued) EXPECT_FALSE(P::TICKET_ask(t, nullptr)) << t;
    EXPECT_TRUE(P::TICKET_ask(kept, nullptr));
}

TEST_F(Fm0603Test, AWriteTicketCommitsOnlyWhileLiveAndIsForgottenWhenSpent) {
    const struct {
        int after;  // seconds from its issue
        bool commits;
    } cases[] = {{P::kTicketLifetimeSeconds - 1, true}, {P::kTicketLifetimeSeconds, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        // Each case uses its own name, notes0.txt then notes1.txt, so the second case's refusal
        // can only come from the clock.
        const FileEntry f{"f", "notes" + std::to_string(n++) + ".txt", "Text", true};
        pinAt(0);
        const std::string ticket = writeTicket(kManual, false, f);
        const std::size_t held = P::TICKET_held();
        pinAt(c.after);
        Parsed r(invoke(kFm, "commitDatasetFiles", commitInput(kManual, false, {{f, ticket}})));
        EXPECT_EQ(r.list("updatedObj"), std::vector<std::string>{kManual});
        // Either way the ticket is gone: spent by the commit, or dropped once its time was up.
        EXPECT_FALSE(P::TICKET_ask(ticket, nullptr));
        if (c.commits) {
            EXPECT_TRUE(r.errors().empty()) << r.text;
            // A spent ticket leaves the store, so the held count falls by one.
            EXPECT_EQ(P::TICKET_held(), held - 1);
        } else {
            ASSERT_EQ(r.errors().size(), 1u) << r.text;
            EXPECT_EQ(r.errors()[0].clientId, "f");
            EXPECT_EQ(r.errors()[0].codes, std::vector<int>{P::ERR_BAD_TICKET});
        }
    }
    // Only the file committed in time was added.
    EXPECT_EQ(filesOf(kManual),
              (std::vector<std::pair<std::string, std::string>>{{"Text", "manual.txt"}, {"Text", "notes0.txt"}}));
}

// ---- the frame

TEST_F(Fm0603Test, RootNamesAndSpans) {
    // Each operation, given an empty input, answers with its own root element and no errors.
    const struct {
        const char* op;
        std::string request;
        const char* root;
    } cases[] = {
        {"getFileReadTickets", "<GetFileReadTicketsInput/>", "FileTicketsResponse"},
        {"getDatasetWriteTickets", "<GetDatasetWriteTicketsInput/>", "GetDatasetWriteTicketsResponse"},
        {"commitDatasetFiles", "<CommitDatasetFilesInput/>", "ServiceData"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        // The monitor is cleared so that the span log holds only this call: spans for the
        // skeleton's operation and the implementation's, which fourSpans builds from the two
        // names.
        P::MONITOR_clear();
        Parsed r(invoke(kFm, c.op, c.request));
        EXPECT_EQ(r.root->name(), c.root) << r.text;
        EXPECT_TRUE(r.errors().empty());
        const std::string a = std::string("Velmora::Soa::Core::_2006_03::FileManagementIiopSkeleton::") + c.op;
        const std::string b = std::string("Velmora::Soa::Core::_2006_03::FileManagementImpl::") + c.op;
        EXPECT_EQ(vl::test::spanLog(), vl::test::fourSpans(a, b));
    }
}

TEST_F(Fm0603Test, ADatasetThatCannotBeWrittenBackIsTheNullReference) {
    using Skeleton = Velmora::Services::Core::_2006_03::FileManagementIiopSkeleton;
    Skeleton::FileManagement::CommitDatasetFileInfo local;
    // A dataset that cannot be loaded goes to the wire as a reference with an empty uid. The other
    // fields pass through, and nothing is put in the error store.
    local.dataset = POMRef<Dataset>(tagOf("NoSuchDataset2"));
    local.createNewVersion = true;
    local.datasetFileTicketInfos.push_back({{"c", "f.txt", "Text", true, false}, "t"});
    auto wire = Skeleton::toWire(local);
    EXPECT_EQ(wire.getDataset().getUid(), "");
    EXPECT_TRUE(wire.getCreateNewVersion());
    ASSERT_EQ(wire.getDatasetFileTicketInfoArray().size(), 1u);
    EXPECT_EQ(wire.getDatasetFileTicketInfoArray()[0].getTicket(), "t");
    int stored = -1;
    ERROR_store_ask(&stored, nullptr, nullptr, nullptr);
    EXPECT_EQ(stored, 0);

    // The ticket map has no such guard: its conversion fails.
    Skeleton::TicketMap map{{POMRef<OstraFile>(tagOf("NoSuchFile0001")), "t"}};
    // The failed conversion stores an error, which is cleared here so the checks that follow start
    // from an empty store.
    EXPECT_THROW(Skeleton::toWireTicketMap(map), IFail);
    ERROR_store_clear();
    // Towards the local side a later entry for the same file wins.
    std::vector<Velmora::Schemas::Core::_2006_03::Filemanagement::TicketMap> entries(2);
    // Two wire entries for the same file, with the values "first" and "second". Back on the local
    // side they make one entry, holding "second".
    for (int i = 0; i < 2; ++i) {
        entries[i].setKey(Velmora::Soa::Internal::Server::Utils::createWireModelObect(tagOf(kManualFile)));
        entries[i].setValue(i == 0 ? "first" : "second");
    }
    auto back = Skeleton::toLocalTicketMap(entries);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.begin()->second, "second");
}

}  // namespace
