// The request fuzzer's checks of one input: an input that leaves a markpoint
// placed is caught as it ends, not by what it does to the inputs after it.
#include "request_input.hxx"

#include "foundation/error_codes.hxx"
#include "support/service_test.hxx"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using FuzzRequestInput = vl::test::ServiceTest;

// The seed of every operation passes, whatever order they run in.
TEST_F(FuzzRequestInput, EverySeedPasses) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(VL_REQUEST_SEEDS)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 40u) << VL_REQUEST_SEEDS;
    for (const auto& file : files) {
        const vl::fuzz::InputFault fault = vl::fuzz::runRequestInput(vl::test::readFile(file.string()));
        EXPECT_FALSE(fault) << file.filename() << ": " << fault.what << "\n" << fault.reply;
    }
}

// createItems places a markpoint per item and forgets it; when the forget
// fails, the request still answers, with the markpoint left placed.
TEST_F(FuzzRequestInput, AnInputThatLeavesAMarkpointPlacedIsAFault) {
    const std::string input = vl::test::readFile(VL_REQUEST_SEEDS "/03_createItems.txt");
    ASSERT_FALSE(vl::fuzz::runRequestInput(input));
    vl::platform::FAULT_inject("POM_forget_markpoint", vl::platform::ERR_NO_MARKPOINT);
    const vl::fuzz::InputFault fault = vl::fuzz::runRequestInput(input);
    EXPECT_EQ(fault.what, "a markpoint is left placed") << fault.reply;
    EXPECT_TRUE(vl::platform::MARKPOINTS_placed().empty()) << "the reset after the input drops it";
}

}  // namespace
