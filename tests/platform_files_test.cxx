// The fixture's dataset versions, files and check-outs, and the file calls on
// a site without a volume.
#include "platform_test_support.hxx"

#include "ae/dataset.hxx"
#include "filetickets/file_tickets.hxx"
#include "foundation/error_codes.hxx"
#include "reservation/reservation.hxx"
#include "sm/scoped_smptr.hxx"
#include "tag/pom_ref.hxx"
#include "soa_server/utils.hxx"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace vl::platform;

// Tests here load other site texts, so each one restores the default site when it ends.
struct PlatformFiles : vl::test::SiteTest {
    void TearDown() override { vl::test::useDefaultSite(); }
};

// Turns a fixture uid string into a tag through the SOA server's helper.
tag_t byUid(const char* uid) { return Velmora::Soa::Internal::Server::Utils::uidToTag(uid); }

// Returns the default site file's full text so tests can add statements after it. It returns empty
// text if the file cannot be read.
std::string defaultSite() {
    std::ifstream in(VL_DEFAULT_SITE);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(PlatformFiles, TheFixtureMakesVersionsFilesAndCheckOuts) {
    std::string error;
    // The appended statements refer to one another by their @ names. `file` and `checkout` use
    // @img from the dataset line above them.
    ASSERT_EQ(SITE_load_text(defaultSite() + R"(
dataset @img type=Image name="Photo" version=5 uid=dsPhoto
file @png dataset=@img ref=ImageFile name=photo.PNG uid=fPhoto
checkout @img user=bob comment="retouch" change=CR-9
)",
                             "files.site", &error),
              0)
        << error;
    POMRef<Dataset> photo(byUid("dsPhoto"));
    POMRef<RevisionAnchor> anchor(photo->anchor());
    EXPECT_EQ(anchor->version(), 5);
    int count = 0;
    scoped_smptr<char*> refs;
    scoped_smptr<tag_t> files;
    // The dataset has exactly one named reference, and it points to the file the fixture made with
    // uid fPhoto.
    ASSERT_EQ(AE_ask_dataset_named_refs(photo.value(), &count, &refs, &files), 0);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(refs[0], "ImageFile");
    EXPECT_EQ(files[0], byUid("fPhoto"));
    POMRef<OstraFile> file(files[0]);
    // The original file name keeps the case written in the fixture.
    EXPECT_EQ(file->originalFileName(), "photo.PNG");

    // The default site's own dataset is at version 1, with its one file.
    POMRef<Dataset> manual(byUid("dsWidgetManual"));
    POMRef<RevisionAnchor> manualAnchor(manual->anchor());
    EXPECT_EQ(manualAnchor->version(), 1);

    int events = 0;
    scoped_smptr<char*> dates, users, activities, changes, comments;
    // The fixture's checkout line produces exactly one audit event. The event carries that line's
    // user, comment and change fields.
    ASSERT_EQ(RES_ask_audit_history(photo.value(), &events, &dates, &users, &activities, &changes, &comments), 0);
    ASSERT_EQ(events, 1);
    EXPECT_STREQ(users[0], "bob");
    EXPECT_STREQ(activities[0], "Check-Out");
    EXPECT_STREQ(changes[0], "CR-9");
    EXPECT_STREQ(comments[0], "retouch");
    // bob holds it: the session (admin) may not check it in.
    EXPECT_EQ(RES_checkin(photo.value()), ERR_RESERVED_BY_OTHER);
}

// Each case adds statements to the default site. The load must fail, and the error must contain
// the expected text somewhere, not necessarily at the start.
TEST_F(PlatformFiles, FixtureFilesAndCheckOutsAreCheckedAsTheCallsAre) {
    const struct {
        std::string lines;
        const char* expected;
    } cases[] = {
        {"dataset @d type=Text name=D version=0\n", "a dataset's version is 1 or more"},
        {"dataset @d type=Text name=D\nfile @f dataset=@d ref=Nothing name=a.txt\n", "no such named reference"},
        {"dataset @d type=Text name=D\nfile @f dataset=@d ref=Text name=a.doc\n", "fits none of the reference's"},
        {"dataset @d type=QMPART name=D\nfile @f dataset=@d ref=QMPartLink name=a.qmp\n", "takes no files"},
        // File names meet the ticket call's rule, message and all.
        {"dataset @d type=Text name=D\nfile @f dataset=@d ref=Text name=a/../../b.txt\n",
         "file: file name \"a/../../b.txt\" has a \"..\" part, which leads out of its folder"},
        {"dataset @d type=Text name=D\nfile @f dataset=@d ref=Text name=\"a\\tb.txt\"\n",
         "holds the control character U+0009"},
        {"dataset @d type=Text name=D\nfile @f dataset=@d ref=Text name=/b.txt\n", "is absolute"},
        {"dataset @d type=Text name=D\nfile @f dataset=@d ref=Text name=\"  \"\n", "is blank"},
        {"file @f dataset=@shared ref=Text name=a.txt\n", "@shared is not a dataset"},
        {"dataset @d type=Text name=D\nfile @f dataset=@d ref=Text name=a.txt uid=fWidgetManual\n", "is used already"},
        // A value set on an object meets the rules of a call that sets it.
        {"set @manualText original_file_name=docs/\n", "original_file_name: file name \"docs/\" names a folder, not a file"},
        {"set @widget item_id=\" 000100\"\n", "item_id \" 000100\" begins or ends with a blank"},
        {"set @widget object_name=" + std::string(129, 'x') + "\n", "object_name is 129 bytes; at most 128"},
        {"set @guide doc_category=sketch\n", "doc_category: \"sketch\""},
        {"checkout @widget user=nobody\n", "unknown user nobody"},
        {"checkout @widget user=alice\ncheckout @widget user=bob\n",
         "checkout: 000100-Widget (00QwmbYwA1mXRv) is checked out by alice already"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        std::string error;
        // A name like "bad.site" appears in messages, but only a substring of the message is
        // checked here.
        EXPECT_NE(SITE_load_text(defaultSite() + c.lines, "bad.site", &error), 0);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// The site text is built from scratch with no volume. Write tickets are still issued, but
// committing a file has nowhere to store it.
TEST_F(PlatformFiles, ASiteWithoutAVolumeTakesNoFiles) {
    std::string error;
    ASSERT_EQ(SITE_load_text(R"(format 1
group dba privileged
role DBA
user root group=dba password="$argon2id$v=19$m=8,t=1,p=1$xqITJ7h+Xhc2I+DLivTp6g$Jfr0QQztbmcY+fBXmWC0aHZ5mzIoboKvknp3wpF99Ek"
member root dba DBA
session root dba DBA
tool Editor output=TEXT
datasettype Notes tools=Editor
reference Notes Text format=TEXT template=*.txt
dataset @d type=Notes name=N uid=dsNotes
)",
                             "novolume.site", &error),
              0)
        << error;
    std::vector<int> statuses;
    std::vector<std::string> texts, tickets;
    // One text file request for the Notes dataset type defined above.
    IMF_write_ticket_request_info_s request{IMF_text_file_type, "a.txt", "N", "Text", "txt"};
    // Issuing the write ticket succeeds with status 0 even without a volume. The failure only
    // comes at commit time.
    ASSERT_EQ(FileTickets::getWriteFileTickets("Notes", 1, 1, &request, statuses, texts, tickets, nullptr), 0);
    ASSERT_EQ(statuses, std::vector<int>{0});
    // The commit uses the ticket just issued, so the only thing missing is a volume.
    IMF_commit_dataset_file_info_s commit{"Text", "a.txt", false, tickets[0].c_str()};
    EXPECT_EQ(FileTickets::commitDatasetFiles(byUid("dsNotes"), false, 1, &commit, statuses, texts, nullptr),
              ERR_NO_VOLUME);
    // A bad count is refused whole too, and an unknown type.
    EXPECT_EQ(FileTickets::getWriteFileTickets("Notes", 1, 2, nullptr, statuses, texts, tickets, nullptr),
              ERR_BAD_RECORD_COUNT);
    EXPECT_EQ(FileTickets::getWriteFileTickets("Nothing", 1, 0, nullptr, statuses, texts, tickets, nullptr),
              ERR_NO_SUCH_DATASET_TYPE);
    // The outstanding SM block count must be back to blocksAtStart, so the failing ticket calls
    // leave no allocation behind.
    EXPECT_EQ(SM_outstanding_blocks(), blocksAtStart);
}

}  // namespace
