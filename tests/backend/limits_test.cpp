// The limits as internal title data: every limit round-trips through its key, malformed and
// unknown values are reported and leave the default, and the award bounds never fall below what
// the content pays.
#include <gtest/gtest.h>

#include <fstream>

#include "backend/limits.h"
#include "platform/headless/temporary_folder.h"

namespace Backend {
namespace {

// Gives each field that ExpectSameLimits compares a value of its own, so a value read back into
// the wrong field shows up as a mismatch. The malformed-value test also passes it in as the
// defaults to fall back on.
Limits Changed() {
    Limits limits;
    limits.largestDiamondAward = 1234;
    limits.largestPointAward = 7;
    limits.dailyDiamondBudget = {{"level", 11}, {"offer", 22}, {"daily", 33}, {"wheel", 44}};
    limits.dailyPointBudget = 55;
    limits.requestsPerMinute = 66;
    // Title data carries this window in whole days: 14 * 24 * 3600 = 1209600 seconds is written as
    // "14". A value that is not a multiple of 86400 could not survive the round trip.
    limits.referralWindowSeconds = 14 * 24 * 3600;
    limits.referrerDailyCap = 77;
    limits.dailyWithdrawPerAccount = 88;
    limits.dailyWithdrawPerZbdUser = 99;
    // Deliberately unsorted, so the round trip also shows that the order of the list is kept.
    limits.wheelPointAmounts = {3, 1, 40};
    return limits;
}

// Uses EXPECT rather than ASSERT, so one run reports every field that differs. A field added to
// Limits goes unchecked until it is added both here and in Changed().
void ExpectSameLimits(const Limits& actual, const Limits& expected) {
    EXPECT_EQ(actual.largestDiamondAward, expected.largestDiamondAward);
    EXPECT_EQ(actual.largestPointAward, expected.largestPointAward);
    EXPECT_EQ(actual.dailyDiamondBudget, expected.dailyDiamondBudget);
    EXPECT_EQ(actual.dailyPointBudget, expected.dailyPointBudget);
    EXPECT_EQ(actual.requestsPerMinute, expected.requestsPerMinute);
    EXPECT_EQ(actual.referralWindowSeconds, expected.referralWindowSeconds);
    EXPECT_EQ(actual.referrerDailyCap, expected.referrerDailyCap);
    EXPECT_EQ(actual.dailyWithdrawPerAccount, expected.dailyWithdrawPerAccount);
    EXPECT_EQ(actual.dailyWithdrawPerZbdUser, expected.dailyWithdrawPerZbdUser);
    EXPECT_EQ(actual.wheelPointAmounts, expected.wheelPointAmounts);
}

TEST(Limits, EveryLimitHasAnInternalKeyAndReadsBack) {
    std::map<std::string, std::string> data = LimitsAsTitleData(Changed());
    // Walks whatever keys the writer produced, so a new limit is checked here without being named.
    for (const auto& [key, value] : data) {
        EXPECT_TRUE(IsInternalTitleDataKey(key)) << key;
        EXPECT_EQ(InternalTitleDataProblem(key, value), "") << key;
    }
    // Literal texts pin the stored format. The round trip alone would still pass if writer and
    // reader agreed on a different unit or separator.
    EXPECT_EQ(data.at("internal.referralWindowDays"), "14");
    EXPECT_EQ(data.at("internal.dailyDiamondBudget.wheel"), "44");
    EXPECT_EQ(data.at("internal.wheelPointAmounts"), "3,1,40");
    std::vector<std::string> problems;
    // Reads over plain Limits(), not Changed(), so a key that the reader ignored would leave its
    // default and fail the comparison.
    ExpectSameLimits(LimitsFromTitleData(data, Limits(), &problems), Changed());
    EXPECT_TRUE(problems.empty());
    // Everything else in the title data is the client's and is left alone.
    EXPECT_FALSE(IsInternalTitleDataKey("limitation"));
    // The prefix alone, without the dot and a name after it, is not a key.
    EXPECT_FALSE(IsInternalTitleDataKey("internal"));
}

TEST(Limits, AMalformedOrUnknownValueIsReportedAndTheDefaultHolds) {
    // `reported` is only a fragment of the expected message, so the rest of the wording can change
    // freely.
    struct Case {
        const char* key;
        const char* value;
        const char* reported;
    };
    // Number cases cover stray spaces, signs, exponents and range: 2000000000 would fit a signed
    // 32-bit integer and is still refused, while the twenty-digit value exceeds even 64 bits.
    // 36501 is one past the largest accepted window. "referalWindowDays" must keep its single r,
    // because it stands for an unknown key with an otherwise good value.
    const Case cases[] = {
        {"internal.requestsPerMinute", "lots", "not a whole number"},
        {"internal.requestsPerMinute", "", "not a whole number"},
        {"internal.requestsPerMinute", "-5", "not a whole number"},
        {"internal.requestsPerMinute", " 5", "not a whole number"},
        {"internal.requestsPerMinute", "5 ", "not a whole number"},
        {"internal.requestsPerMinute", "1e3", "not a whole number"},
        {"internal.requestsPerMinute", "2000000000", "not a whole number"},
        {"internal.largestDiamondAward", "99999999999999999999", "not a whole number"},
        {"internal.referralWindowDays", "36501", "not a whole number"},
        {"internal.referalWindowDays", "14", "not a limit this server knows"},
        {"internal.wheelPointAmounts", "1,,5", "not a comma-separated list"},
        {"internal.wheelPointAmounts", "1,5,", "not a comma-separated list"},
        {"internal.wheelPointAmounts", "0,5", "not a comma-separated list"},
        {"internal.wheelPointAmounts", "1, 5", "not a comma-separated list"},
        {"internal.wheelPointAmounts", "five", "not a comma-separated list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = \"" + c.value + "\"");
        EXPECT_NE(InternalTitleDataProblem(c.key, c.value).find(c.reported), std::string::npos);
        std::vector<std::string> problems;
        // The "limitation" entry is the client's, so it must add no problem of its own; hence
        // exactly one is expected below.
        Limits limits =
            LimitsFromTitleData({{c.key, c.value}, {"limitation", "x"}}, Changed(), &problems);
        ExpectSameLimits(limits, Changed());
        // Fatal on purpose, since the next line indexes problems[0].
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.key), std::string::npos) << problems[0];
    }
    // The bounds themselves are accepted.
    EXPECT_EQ(InternalTitleDataProblem("internal.requestsPerMinute", "0"), "");
    // 36500 days are 3153600000 seconds, more than a signed 32-bit integer holds.
    EXPECT_EQ(InternalTitleDataProblem("internal.referralWindowDays", "36500"), "");
    // An empty list is a wheel without point pieces.
    EXPECT_EQ(InternalTitleDataProblem("internal.wheelPointAmounts", ""), "");
    // Passing null shows that a caller may decline the reports. Changed() has three pieces, so an
    // empty result proves that the empty value was applied and not replaced by the default.
    EXPECT_TRUE(LimitsFromTitleData({{"internal.wheelPointAmounts", ""}}, Changed(), nullptr)
                    .wheelPointAmounts.empty());
}

TEST(Limits, AwardBoundsNeverFallBelowWhatTheContentPays) {
    ContentAwards awards{5000, 900, {5, 20}};
    Limits limits;
    // One below the 5000 the content pays, the smallest shortfall that must be raised.
    limits.largestDiamondAward = 4999;
    limits.dailyDiamondBudget["offer"] = 100;
    // Shares 5 with the content, so the merge must add 20 without listing 5 twice.
    limits.wheelPointAmounts = {5, 7};
    std::vector<std::string> problems;
    CoverContentAwards(awards, &limits, &problems);
    EXPECT_EQ(limits.largestDiamondAward, 5000);
    EXPECT_EQ(limits.dailyDiamondBudget["offer"], 900);
    // An operator's extra piece stays; the shipped one it lacked is added.
    EXPECT_EQ(limits.wheelPointAmounts, (std::vector<int64_t>{5, 7, 20}));
    // Three corrections were made, to the diamond award, the offer budget and the wheel's pieces,
    // and each is reported.
    EXPECT_EQ(problems.size(), 3u);

    // Bounds above the content are the operator's to keep.
    limits.largestDiamondAward = 8000;
    limits.dailyDiamondBudget["offer"] = 1000;
    // The list still holds the first call's three reports. The wheel already contains 5 and 20 by
    // now, so the second call has nothing to add there either.
    problems.clear();
    CoverContentAwards(awards, &limits, &problems);
    EXPECT_EQ(limits.largestDiamondAward, 8000);
    EXPECT_EQ(limits.dailyDiamondBudget["offer"], 1000);
    EXPECT_TRUE(problems.empty());
}

TEST(Limits, TheWheelsPiecesComeFromTheGamesPrizes) {
    Engine::TemporaryFolder folder;
    TitleContentFiles files;
    files.rewards = folder.Path() / "rewards.json";
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before AwardsIn reads it.
    std::ofstream(files.rewards) << R"({"rewards": [{"amount": 5}], "wheel": [
        {"label": "Dimond", "amount": 3000, "chance": 1},
        {"label": "dimond", "amount": 7, "chance": 1},
        {"label": "Sats", "amount": 2, "chance": 1},
        {"label": "Sats", "amount": 2, "chance": 1},
        {"label": "Sats", "amount": 0, "chance": 1}]})";
    ContentAwards awards = AwardsIn(files);
    // Only "Dimond" exactly pays diamonds; the letter case decides as in the game.
    EXPECT_EQ(awards.largestDiamondAward, 3000);
    // "dimond" counts as a point piece because of its lower-case d. The repeated Sats 2 appears
    // once, the amount 0 is dropped, and the rest keep the file's order.
    EXPECT_EQ(awards.wheelPointAmounts, (std::vector<int64_t>{7, 2}));
    EXPECT_EQ(DeriveLimits(files).wheelPointAmounts, (std::vector<int64_t>{7, 2}));

    // Opening the stream again truncates the file, which leaves only unparsable text. That must
    // yield no pieces instead of an exception, which would fail the test.
    std::ofstream(files.rewards) << "{ not json";
    EXPECT_TRUE(AwardsIn(files).wheelPointAmounts.empty());
}

}  // namespace
}  // namespace Backend
