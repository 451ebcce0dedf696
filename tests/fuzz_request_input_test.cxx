// The request fuzzer's checks of one input: an input that leaves a markpoint
// placed is caught as it ends, not by what it does to the inputs after it;
// and inputs one after another leave the heap as the load left it.
#include "request_input.hxx"

#include "foundation/error_codes.hxx"
#include "support/heap.hxx"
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

// libFuzzer checks an input for leaks only while inputs end with as many
// heap blocks as they began, and stops for the rest of the run after a
// thousand that do not. So every input, whatever came before it, must end
// where the load left the heap: its reset gives back all the request took,
// the room its lists and caches grew included.
TEST_F(FuzzRequestInput, EachInputLeavesTheHeapAsTheLoadLeftIt) {
    std::vector<std::string> inputs;
    for (const auto& seed : vl::test::requestSeeds())
        inputs.push_back(seed.service + " " + seed.operation + "\n" + seed.request);
    ASSERT_GT(inputs.size(), 40u) << VL_REQUEST_SEEDS;
    const auto run = [](const std::string& input) { return !vl::fuzz::runRequestInput(input); };
    // The first round makes what lasts as long as the process (statics,
    // names the monitor keeps, the types the Types service sent); the load
    // after it makes the store afresh.
    for (const std::string& input : inputs) ASSERT_TRUE(run(input)) << input;
    std::string error;
    ASSERT_EQ(vl::platform::SITE_load(VL_DEFAULT_SITE, &error), 0) << error;
    const long held = vl::test::heapBlocksHeld();
    // Forwards and backwards, so that no input finds the same one before it.
    for (int round = 1; round <= 4; ++round) {
        for (const std::string& input : inputs) {
            ASSERT_TRUE(run(input)) << input;
            const long now = vl::test::heapBlocksHeld();
            ASSERT_EQ(now, held) << "round " << round << ", after " << input.substr(0, input.find('\n'));
        }
        std::reverse(inputs.begin(), inputs.end());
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
