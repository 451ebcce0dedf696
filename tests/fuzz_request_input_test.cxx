// The request fuzzer's checks of one input: an input that leaves a markpoint
// placed is caught as it ends, not by what it does to the inputs after it.
#include "request_input.hxx"

#include "foundation/error_codes.hxx"
#include "support/request_seeds.hxx"

#include <string>
#include <vector>

namespace {

using FuzzRequestInput = vl::test::ServiceTest;

// The seed of every operation passes, whatever order they run in; the codes
// they answer count as the suite's.
TEST_F(FuzzRequestInput, EverySeedPasses) {
    const std::vector<vl::test::RequestSeed> seeds = vl::test::requestSeeds();
    ASSERT_GT(seeds.size(), 40u) << VL_REQUEST_SEEDS;
    for (const auto& seed : seeds) {
        const vl::fuzz::InputFault fault =
            vl::fuzz::runRequestInput(seed.service + " " + seed.operation + "\n" + seed.request);
        EXPECT_FALSE(fault) << seed.name << ": " << fault.what << "\n" << fault.reply;
        vl::test::recordAnsweredCodes(seed.service, seed.operation, fault.reply);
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
