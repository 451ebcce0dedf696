// soa-gateway as a user runs it: exit status, standard output and error.
#include "support/answered_codes.hxx"
#include "support/registered_services.hxx"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The outcome of one gateway run: status is the exit code, or -1 when the process did not exit
// normally (killed by a signal), so a crash never reads as success; out is standard output read
// through the pipe; err is standard error, read back from its scratch file.
struct GatewayRun {
    int status;
    std::string out;
    std::string err;
};

// Files named after the running test: ctest runs tests side by side.
std::string scratch(const std::string& name) {
    // The process id keeps runs of other build trees on this machine apart.
    return ::testing::TempDir() + "/" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

// The codes of the replies a run printed count as the suite's: a script's
// replies each under its "=== SERVICE OPERATION" line, a single request's
// under the service and operation its arguments name.
void recordReplies(const std::string& args, const std::string& out) {
    // The service and operation a single request is recorded under come from the arguments. Each
    // leading "--site" is skipped together with the file after it. A first word that starts with
    // "--", or a missing second word, leaves operation empty, so nothing is recorded until a "===
    // " header names both. Example: "--site x.site Core-2006-03-Session logout -" gives
    // Core-2006-03-Session and logout; "--script s.script" gives service "--script" and an empty
    // operation.
    std::istringstream words(args), lines(out);
    std::string service, operation;
    while (words >> service && service == "--site") words >> service;  // and its file
    if (service.starts_with("--") || !(words >> operation)) operation.clear();
    // A header line only switches the current service and operation; every other line counts as
    // reply text under the last one named.
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("=== ")) {
            std::istringstream named(line.substr(4));
            named >> service >> operation;
        } else if (!operation.empty()) {
            vl::test::recordAnsweredCodes(service, operation, line);
        }
    }
}

// Runs the gateway through the shell with the arguments pasted in as given. Standard input comes
// from a scratch file and standard error goes to another one, so only standard output flows
// through the pipe.
GatewayRun gateway(const std::string& args, const std::string& input = "") {
    std::string in = scratch("in.txt"), err = scratch("err.txt");
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // the command starts reading it.
    std::ofstream(in) << input;
    // Appended, not chained with +: g++ 12 warns falsely of chains of string
    // temporaries at -O2 (-Warray-bounds).
    std::string command = VL_GATEWAY;
    command.append(" ").append(args).append(" <").append(in).append(" 2>").append(err);
    GatewayRun r{};
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    // Reads until fread returns 0, at end of output or on error.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.out.append(buffer, n);
    // pclose waits for the process and gives its wait status. Standard error is read only after
    // this, once the process has finished writing it.
    int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream e(err);
    r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    // The same scratch names are reused by the next call in this test, so both files are removed
    // here, and removal errors are ignored.
    std::remove(in.c_str());
    std::remove(err.c_str());
    // Recording happens on every run, including refused ones, whose standard output the tests
    // expect to be empty.
    recordReplies(args, r.out);
    return r;
}

// Written files go when the test program ends.
std::string writeFile(const std::string& name, const std::string& text) {
    // A function-local static: its destructor runs at program exit and removes every path written.
    // A name written twice (save.script) is listed twice; the second remove simply fails, and its
    // result is ignored.
    static struct Written {
        std::vector<std::string> paths;
        ~Written() {
            for (const std::string& path : paths) std::remove(path.c_str());
        }
    } written;
    std::string path = scratch(name);
    std::ofstream(path) << text;
    written.paths.push_back(path);
    return path;
}

// The output must be exactly each registered name followed by a newline, in the order
// registeredServices gives them, with nothing else.
TEST(HostGateway, ListsTheServicesInRegistrationOrder) {
    GatewayRun r = gateway("--list");
    EXPECT_EQ(r.status, 0);
    std::string expected;
    for (const auto& name : vl::test::registeredServices()) expected += name + "\n";
    EXPECT_EQ(r.out, expected);
}

// Both the request with "-" and the one with no third argument read the XML given on standard
// input. A malformed request still exits 0, because the gateway carried it and printed the
// service's exception document.
TEST(HostGateway, AnswersEveryRequestItCanCarryWithExitZero) {
    GatewayRun ok = gateway("Core-2006-03-Session getAvailableServices -", "<GetAvailableServicesInput/>");
    EXPECT_EQ(ok.status, 0);
    EXPECT_NE(ok.out.find("<GetAvailableServicesResponse>"), std::string::npos) << ok.out;
    GatewayRun bad = gateway("Core-2006-03-Session getAvailableServices", "<not xml");
    EXPECT_EQ(bad.status, 0) << "an exception document is a reply";
    EXPECT_NE(bad.out.find("<ServiceException"), std::string::npos) << bad.out;
}

// Every case gets the same valid input, so only the arguments cause the refusal. Each must exit
// nonzero, put the expected fragment on standard error, and print nothing to standard output. The
// bad site file fails on its second line, "nonsense here", and the message names it as bad.site:2.
TEST(HostGateway, RefusesWhatItCannotCarryWithOneLine) {
    std::string badSite = writeFile("bad.site", "format 1\nnonsense here\n");
    struct Case {
        std::string args;
        std::string errHas;
    } cases[] = {
        {"", "bad arguments"},
        {"onlyone", "bad arguments"},
        {"--bogus", "unknown option"},
        {"No-Such-Service op -", "unknown service"},
        {"Core-2006-03-Session login /no/such/file", "cannot read"},
        {"--site /no/such.site --list extra", "bad arguments"},
        {"--site " + badSite + " Core-2006-03-Session logout -", "bad.site:2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        GatewayRun r = gateway(c.args, "<LogoutInput/>");
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

// Script lines: "#" starts a comment, "@ SERVICE OPERATION [save VAR=ELEMENT[.ATTRIBUTE]]" opens a
// request, and the line after it is the request XML, where ${VAR} is replaced. The folder's name
// read back through ${F} shows that "save F=folder" carried the created folder's uid.
TEST(HostGateway, ScriptCarriesUidsFromOneReplyToTheNext) {
    std::string script = writeFile("s.script",
                                   "# a folder, then its name read back\n"
                                   "@ Core-2006-03-DataManagement createFolders save F=folder\n"
                                   "<CreateFoldersInput relationType=\"\"><folder clientId=\"c\" name=\"Scripted\" "
                                   "desc=\"\"/><container uid=\"\"/></CreateFoldersInput>\n"
                                   "# comment between requests\n"
                                   "@ Core-2006-03-DataManagement getProperties\n"
                                   "<GetPropertiesInput><object uid=\"${F}\"/><attribute value=\"object_name\"/>"
                                   "</GetPropertiesInput>\n");
    GatewayRun r = gateway("--script " + script);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("=== Core-2006-03-DataManagement getProperties"), std::string::npos);
    EXPECT_NE(r.out.find("uiValue=\"Scripted\""), std::string::npos) << r.out;

    std::string broken = writeFile("broken.script", "text before any request\n");
    for (const char* save : {"save X=folder.", "save X=.uid", "save =folder"}) {
        SCOPED_TRACE(save);
        std::string bad = writeFile("save.script", std::string("@ Core-2006-03-Session logout ") + save + "\n<LogoutInput/>\n");
        GatewayRun s = gateway("--script " + bad);
        EXPECT_NE(s.status, 0);
        EXPECT_NE(s.err.find("save.script:1: expected VAR=ELEMENT[.ATTRIBUTE]"), std::string::npos) << s.err;
    }
    GatewayRun b = gateway("--script " + broken);
    EXPECT_NE(b.status, 0);
    EXPECT_NE(b.err.find("broken.script:1"), std::string::npos) << b.err;

    // A variable no request saved is refused where it is used, not sent.
    std::string unbound = writeFile("unbound.script",
                                    "@ Core-2006-03-Session getAvailableServices\n<GetAvailableServicesInput/>\n"
                                    "@ Core-2006-03-DataManagement getProperties\n"
                                    "<GetPropertiesInput><object uid=\"${NOPE}\"/><attribute value=\"object_name\"/>"
                                    "</GetPropertiesInput>\n");
    GatewayRun u = gateway("--script " + unbound);
    EXPECT_NE(u.status, 0);
    EXPECT_NE(u.err.find("unbound.script:3: '${NOPE}'"), std::string::npos) << u.err;
    EXPECT_EQ(u.out.find("=== Core-2006-03-DataManagement getProperties"), std::string::npos) << u.out;
}

TEST(HostGateway, ScriptCarriesANamedAttributeFromOneReplyToTheNext) {
    // A write ticket taken from one reply commits the file in the next; the
    // same ticket once more is refused, so the value carried was the ticket.
    const std::string write =
        "@ Core-2006-03-FileManagement getDatasetWriteTickets save T=datasetFileTicketInfo.ticket\n"
        "<GetDatasetWriteTicketsInput><input createNewVersion=\"false\"><dataset uid=\"dsWidgetManual\"/>"
        "<datasetFileInfo clientId=\"n\" allowReplace=\"false\" namedReferencedName=\"Text\" isText=\"true\" "
        "fileName=\"notes.txt\"/></input></GetDatasetWriteTicketsInput>\n";
    const std::string commit =
        "@ Core-2006-03-FileManagement commitDatasetFiles\n"
        "<CommitDatasetFilesInput><commitInput createNewVersion=\"false\"><dataset uid=\"dsWidgetManual\"/>"
        "<datasetFileTicketInfo ticket=\"${T}\"><datasetFileInfo clientId=\"n\" allowReplace=\"true\" "
        "namedReferencedName=\"Text\" isText=\"true\" fileName=\"notes.txt\"/></datasetFileTicketInfo>"
        "</commitInput></CommitDatasetFilesInput>\n";
    // One ticket request, then the same commit twice: the first commit must succeed, and the
    // second, reusing the ticket, must be answered with code 990128.
    GatewayRun r = gateway("--script " + writeFile("ticket.script", write + commit + commit));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::size_t first = r.out.find("=== Core-2006-03-FileManagement commitDatasetFiles");
    ASSERT_NE(first, std::string::npos) << r.out;
    // The search starts one past the first header, so it finds the second one. once is the first
    // commit's reply, and twice is everything from the second header on.
    const std::size_t second = r.out.find("=== Core-2006-03-FileManagement commitDatasetFiles", first + 1);
    ASSERT_NE(second, std::string::npos) << r.out;
    const std::string once = r.out.substr(first, second - first), twice = r.out.substr(second);
    EXPECT_NE(once.find("<updatedObj uid=\"dsWidgetManual\"/>"), std::string::npos) << once;
    EXPECT_EQ(once.find("partialError"), std::string::npos) << once;
    EXPECT_NE(twice.find("code=\"990128\""), std::string::npos) << twice;
}

TEST(HostGateway, ASaveThatMatchesNothingStopsTheScriptAfterItsReply) {
    // A write ticket refused (no such reference): the commit after it must not
    // go out with an empty ticket.
    const std::string refused =
        "@ Core-2006-03-FileManagement getDatasetWriteTickets save T=datasetFileTicketInfo.ticket\n"
        "<GetDatasetWriteTicketsInput><input createNewVersion=\"false\"><dataset uid=\"dsWidgetManual\"/>"
        "<datasetFileInfo clientId=\"n\" allowReplace=\"false\" namedReferencedName=\"NoSuchReference\" "
        "isText=\"true\" fileName=\"notes.txt\"/></input></GetDatasetWriteTicketsInput>\n";
    // The element is there, the attribute is not.
    const std::string folder =
        "@ Core-2006-03-DataManagement createFolders save T=folder.nosuch\n"
        "<CreateFoldersInput><folder clientId=\"c\" name=\"F\"/></CreateFoldersInput>\n";
    const std::string commit =
        "# the request the stop keeps from being sent\n"
        "@ Core-2006-03-FileManagement commitDatasetFiles\n"
        "<CommitDatasetFilesInput><commitInput createNewVersion=\"false\"><dataset uid=\"${T}\"/>"
        "</commitInput></CommitDatasetFilesInput>\n";
    const struct {
        std::string first, error, reply;
    } cases[] = {
        {refused, "'save T=datasetFileTicketInfo.ticket' matches nothing: the reply has no <datasetFileTicketInfo>",
         "=== Core-2006-03-FileManagement getDatasetWriteTickets"},
        {folder, "'save T=folder.nosuch' matches nothing: the reply has no <folder> with an attribute 'nosuch'",
         "=== Core-2006-03-DataManagement createFolders"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const std::string before = "@ Core-2006-03-Session getAvailableServices\n<GetAvailableServicesInput/>\n";
        GatewayRun r = gateway("--script " + writeFile("nothing.script", before + c.first + commit));
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find("nothing.script:3: " + c.error), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("=== Core-2006-03-Session getAvailableServices"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.reply), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("commitDatasetFiles"), std::string::npos) << r.out;
    }
}

}  // namespace
