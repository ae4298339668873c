// The server-internal limits on what the cloud scripts credit: their defaults, the award bounds the
// shipped content implies, and their place in the title data under a prefix clients never see.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "backend/title_content.h"

namespace Backend {

// A referral pays the referrer this much in one credit; the redeeming player may claim the bonus
// once, after its referral is recorded.
inline constexpr int64_t kReferralAward = 320;
inline constexpr int64_t kReferralBonus = 200;

// Title data keys starting with this are the server's own: GetTitleData never returns them, and no
// client call writes title data at all. Only the operator sets them (`title-data set`).
inline constexpr std::string_view kInternalKeyPrefix = "internal.";

struct Limits {
    // The largest single "LC" credit (any source) and "PT" credit.
    int64_t largestDiamondAward = 1000;
    int64_t largestPointAward = 10;
    // Per account and server day, "LC" by source. A source missing here has a budget of 0. An
    // "offer:ITEMID" credit is not counted here: each offer pays an account once, its exact price,
    // so the offers together pay at most what "offer" is raised to cover.
    std::map<std::string, int64_t> dailyDiamondBudget = {
        {"level", 50000}, {"offer", 20000}, {"daily", 5000}, {"wheel", 20000}};
    int64_t dailyPointBudget = 2000;
    // The point amounts a spin-wheel piece pays: "addPoint" with source "wheel" credits only
    // these (and within `dailyPointBudget`, which levels and the wheel share). None unless the
    // shipped wheel (content/rewards.json) or the operator lists them.
    std::vector<int64_t> wheelPointAmounts;
    // Points withdrawn to ZBD per server day, per account and per ZBD user (whatever accounts
    // it is linked to).
    int64_t dailyWithdrawPerAccount = 20000;
    int64_t dailyWithdrawPerZbdUser = 20000;
    // Requests per minute, per account (and per custom id for logins), before
    // APIClientRequestRateLimitExceeded; 0 means no limit.
    int requestsPerMinute = 600;
    // A referral counts only from an account at most this old, and pays a referrer at most
    // `referrerDailyCap` a day.
    int64_t referralWindowSeconds = 7 * 24 * 3600;
    int64_t referrerDailyCap = kReferralAward * 20;
};

// What the content can pay honestly: the floor of the award bounds.
struct ContentAwards {
    // The largest of a pack's AmountDimond or MaxAmountDimond in the game's catalogue, an offer's
    // "LC" price, a diamond piece of the spin wheel and the referral award.
    int64_t largestDiamondAward = kReferralAward;
    // Every offer's "LC" price together (all may be completed on one day).
    int64_t allOffers = 0;
    // The spin wheel's point pieces (those not labelled "Dimond" in the game's rewards.json).
    std::vector<int64_t> wheelPointAmounts;
};

// A missing or malformed file adds nothing (Start reports a malformed offers file).
ContentAwards AwardsIn(const TitleContentFiles& content);

// The defaults, raised to cover what `content` pays (see CoverContentAwards).
Limits DeriveLimits(const TitleContentFiles& content);

// Raises the largest "LC" award and the "offer" budget of `limits` to what `awards` pays when they
// are below it, and adds the wheel's point pieces it lacks, with a line in `problems` for each, so
// that no honest award is refused.
void CoverContentAwards(const ContentAwards& awards, Limits* limits,
                        std::vector<std::string>* problems);

bool IsInternalTitleDataKey(std::string_view key);

// `limits` as internal title data: one key per limit, whole numbers in decimal (the referral
// window in days, rounded down).
std::map<std::string, std::string> LimitsAsTitleData(const Limits& limits);

// `defaults` with every limit `titleData` holds a valid value for. Each key with a malformed value
// (not a whole number in the key's range) and each unknown internal key adds a line to `problems`;
// the limit then keeps its default.
Limits LimitsFromTitleData(const std::map<std::string, std::string>& titleData,
                           const Limits& defaults, std::vector<std::string>* problems);

// Why `value` cannot be stored under the internal key `key` (an unknown key, or not a whole number
// in its range); empty when it can.
std::string InternalTitleDataProblem(const std::string& key, const std::string& value);

}  // namespace Backend
