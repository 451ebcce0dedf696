#include "foundation/error_store.hxx"
#include "foundation/ifail.hxx"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ErrorStoreTest : ::testing::Test {
    void SetUp() override { ERROR_store_clear(); }
    void TearDown() override { ERROR_store_clear(); }
};

std::string textAt(int i) {
    int n = 0;
    const char* const* texts = nullptr;
    ERROR_store_ask(&n, nullptr, nullptr, &texts);
    return i < n ? texts[i] : "<none>";
}

TEST_F(ErrorStoreTest, EmptyStoreGivesZeroCountAndValidArrays) {
    int n = -1;
    const int* sev = nullptr;
    const int* codes = nullptr;
    const char* const* texts = nullptr;
    ERROR_store_ask(&n, &sev, &codes, &texts);
    EXPECT_EQ(n, 0);
    EXPECT_NE(sev, nullptr);
    EXPECT_NE(codes, nullptr);
    EXPECT_NE(texts, nullptr);
    EXPECT_EQ(ERROR_store_ask_last_ifail(), 0);
}

TEST_F(ErrorStoreTest, StoreReturnsCodeAndNeverHandsOutANullText) {
    EXPECT_EQ(ERROR_store(3, 214199), 214199);
    EXPECT_EQ(ERROR_store_initial_error(3, 525084, "container is not modifiable"), 525084);
    EXPECT_EQ(ERROR_store(3, 7007, nullptr, "second text used when first is null"), 7007);
    EXPECT_EQ(textAt(0), "Error 214199");
    EXPECT_EQ(textAt(1), "container is not modifiable");
    EXPECT_EQ(textAt(2), "second text used when first is null");
    EXPECT_EQ(ERROR_store_ask_last_ifail(), 7007);
}

// Every text given is in the message, in order: none is dropped for being
// second, and a missing one leaves no gap.
TEST_F(ErrorStoreTest, TheMessageCarriesEveryTextGiven) {
    const struct {
        std::vector<const char*> texts;  // t1.. in order
        const char* message;
    } cases[] = {
        {{"BRK-0200", "C"}, "BRK-0200, C"},
        {{nullptr, "C"}, "C"},
        {{"a", nullptr, "", "b", nullptr, nullptr, "c"}, "a, b, c"},
        {{"", nullptr}, "Error 214199"},
    };
    for (const auto& c : cases) {
        ERROR_store_clear();
        const char* t[7] = {};
        for (std::size_t i = 0; i < c.texts.size(); ++i) t[i] = c.texts[i];
        ERROR_store(3, 214199, t[0], t[1], t[2], t[3], t[4], t[5], t[6]);
        EXPECT_EQ(textAt(0), c.message);
        try {
            throw IFail(214199, t[0], t[1], t[2], t[3], t[4], t[5], t[6]);
        } catch (const IFail&) {
        }
        EXPECT_EQ(textAt(1), c.message) << "as the library's own check stores it";
    }
}

// What a caller adds to the last message goes after what it says and before
// its advice, at the place kept when it was stored: a text that holds "; "
// itself is never split. A message stored without advice is added to at its
// end, and one of another code not at all.
TEST_F(ErrorStoreTest, AnAdditionGoesBeforeTheAdviceWhereverTheTextHoldsItsSeparator) {
    EXPECT_EQ(ERROR_store_advised(3, 990150, "Bolt; M6 is checked out", "check it in first"), 990150);
    EXPECT_EQ(textAt(0), "Bolt; M6 is checked out; check it in first");
    ERROR_store_extend_last(990150, ", which goes with A; B as its revision");
    ERROR_store_extend_last(990150, ", twice");
    EXPECT_EQ(textAt(0), "Bolt; M6 is checked out, which goes with A; B as its revision, twice; check it in first");

    ERROR_store(3, 990022, "x; y is read-only");
    ERROR_store_extend_last(990022, ", which goes with z");
    EXPECT_EQ(textAt(1), "x; y is read-only, which goes with z");
    ERROR_store_extend_last(7007, " (not this one)");
    EXPECT_EQ(textAt(1), "x; y is read-only, which goes with z");

    ERROR_store_forget_last_error(990022);
    ERROR_store_extend_last(990150, ", again");
    EXPECT_EQ(textAt(0),
              "Bolt; M6 is checked out, which goes with A; B as its revision, twice, again; check it in first");
}

TEST_F(ErrorStoreTest, TextIsDataNotAFormat) {
    ERROR_store(3, 1, "%s%s%n %x");
    EXPECT_EQ(textAt(0), "%s%s%n %x");
}

TEST_F(ErrorStoreTest, OwnChecksStoreButPlatformCodesDoNot) {
    try {
        throw IFail(214100);
    } catch (const IFail& f) {
        EXPECT_EQ(f.ifail(), 214100);
    }
    ResultStatus rs;
    EXPECT_NO_THROW(rs = 0);
    EXPECT_THROW(rs = 990002, IFail);
    int n = 0;
    ERROR_store_ask(&n, nullptr, nullptr, nullptr);
    EXPECT_EQ(n, 1) << "only the library's own IFail stores; a status assignment does not";
    EXPECT_THROW(rs = status_t(5), IFail);
    EXPECT_NO_THROW(rs = status_t::OK);
}

}  // namespace
