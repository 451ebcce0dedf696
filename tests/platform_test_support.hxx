#pragma once
// Test fixture for tests that work on the default site: loads it once and
// restores it before every test.
#include "aom/grm.hxx"
#include "filetickets/file_tickets.hxx"
#include "foundation/error_store.hxx"
#include "pom/test_seams.hxx"
#include "sm/sm.hxx"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace vl::test {

inline void useDefaultSite() {
    if (vl::platform::SITE_loaded_path() != VL_DEFAULT_SITE) {
        std::string error;
        ASSERT_EQ(vl::platform::SITE_load(VL_DEFAULT_SITE, &error), 0) << error;
    }
    vl::platform::SITE_reset();
}

// The default site's text, for fixtures that add to it.
inline std::string defaultSiteText() {
    std::ifstream in(VL_DEFAULT_SITE);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Codes held in the error store, oldest first.
inline std::vector<int> storedCodes() {
    int n = 0;
    const int* codes = nullptr;
    ERROR_store_ask(&n, nullptr, &codes, nullptr);
    return std::vector<int>(codes, codes + n);
}

// A relation type of the site, by name.
inline tag_t relationTypeNamed(const char* name) {
    tag_t type = 0;
    EXPECT_EQ(GRM_find_relation_type(name, &type), 0) << name;
    return type;
}

// Commits a text file of that name under the Text reference of a Text
// dataset at `version`, replacing one of the name, as a client's write
// ticket and commit do; the commit's code.
inline int replaceTextFile(tag_t dataset, const char* datasetName, const char* fileName, int version) {
    const IMF_write_ticket_request_info_s asked{IMF_text_file_type, fileName, datasetName, "Text",
                                                "txt"};
    std::vector<int> statuses;
    std::vector<std::string> texts, tickets;
    EXPECT_EQ(FileTickets::getWriteFileTickets(String("Text"), version, 1, &asked, statuses, texts, tickets, nullptr),
              0);
    if (tickets.empty() || statuses.empty() || statuses[0]) return -1;
    const IMF_commit_dataset_file_info_s commit{"Text", fileName, true, tickets[0].c_str()};
    return FileTickets::commitDatasetFiles(dataset, false, 1, &commit, statuses, texts, nullptr);
}

// "<code>", what the helpers of the tests give for a failed read.
inline std::string codeText(int code) {
    std::string s(1, '<');
    s.append(std::to_string(code));
    s.push_back('>');
    return s;
}

// The first line where two store dumps differ: the one a fresh load made
// and the one after a reset.
inline std::string firstDifference(const std::string& loaded, const std::string& reset) {
    std::istringstream a(loaded), b(reset);
    std::string la, lb;
    for (int n = 1;; ++n) {
        const bool more = static_cast<bool>(std::getline(a, la)), moreB = static_cast<bool>(std::getline(b, lb));
        if (!more && !moreB) return "no difference";
        if (la != lb || more != moreB)
            return "line " + std::to_string(n) + "\n  loaded: " + (more ? la : "<end>") + "\n  reset:  " +
                   (moreB ? lb : "<end>");
    }
}

struct SiteTest : ::testing::Test {
    void SetUp() override {
        useDefaultSite();
        blocksAtStart = vl::platform::SM_outstanding_blocks();
    }
    long blocksAtStart = 0;
};

}  // namespace vl::test
