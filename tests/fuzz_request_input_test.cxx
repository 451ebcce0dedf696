// The request fuzzer's checks of one input: an input that leaves a markpoint
// placed is caught as it ends, not by what it does to the inputs after it.
#include "request_input.hxx"

#include "foundation/error_codes.hxx"
#include "support/request_seeds.hxx"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using FuzzRequestInput = vl::test::ServiceTest;
using vl::test::RequestSeed;

// A seed run as the fuzzer runs it; the codes it answers count as the
// suite's.
vl::fuzz::InputFault run(const RequestSeed& seed) {
    vl::fuzz::InputFault fault;
    vl::test::recordedReply(seed.service, seed.operation, [&] {
        fault = vl::fuzz::runRequestInput(seed.service + " " + seed.operation + "\n" + seed.request);
        return fault.reply;
    });
    return fault;
}

// The seed of every operation passes, whatever order they run in.
TEST_F(FuzzRequestInput, EverySeedPasses) {
    const std::vector<RequestSeed> seeds = vl::test::requestSeeds();
    ASSERT_GT(seeds.size(), 40u) << VL_REQUEST_SEEDS;
    for (const auto& seed : seeds) {
        const vl::fuzz::InputFault fault = run(seed);
        EXPECT_FALSE(fault) << seed.name << ": " << fault.what << "\n" << fault.reply;
    }
}

// createItems places a markpoint per item and forgets it; when the forget
// fails, the request still answers, with the markpoint left placed.
TEST_F(FuzzRequestInput, AnInputThatLeavesAMarkpointPlacedIsAFault) {
    const std::vector<RequestSeed> seeds = vl::test::requestSeeds();
    const auto seed = std::find_if(seeds.begin(), seeds.end(),
                                   [](const RequestSeed& s) { return s.name == "03_createItems.txt"; });
    ASSERT_NE(seed, seeds.end()) << VL_REQUEST_SEEDS;
    ASSERT_FALSE(run(*seed));
    vl::platform::FAULT_inject("POM_forget_markpoint", vl::platform::ERR_NO_MARKPOINT);
    const vl::fuzz::InputFault fault = run(*seed);
    EXPECT_EQ(fault.what, "a markpoint is left placed") << fault.reply;
    EXPECT_TRUE(vl::platform::MARKPOINTS_placed().empty()) << "the reset after the input drops it";
}

}  // namespace
