// The limits' defaults from the content, and their keys in the title data.
#include "backend/limits.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace Backend {
namespace {

using nlohmann::json;

// Works out the bounds on what may be credited and converts them to and from internal title data.
// DeriveLimits reads the content files through AwardsIn, then CoverContentAwards raises the
// defaults to what the content pays. One key table gives each numeric limit its range, getter and
// setter, and writing, reading and checking title data all go through it. The wheel's point
// amounts are a list, so they take a separate branch beside the table. LimitsFromTitleData applies
// only values that InternalTitleDataProblem accepts, so both agree on what is valid.
constexpr int64_t kSecondsPerDay = 24 * 3600;
// Far above any sensible value, and far enough below INT64_MAX that sums of a few stay exact.
constexpr int64_t kHighestAmount = 1'000'000'000'000;
// Must fit an int, because the requestsPerMinute setter narrows the parsed value to one.
constexpr int64_t kHighestRate = 1'000'000'000;
constexpr int64_t kHighestWindowDays = 36500;

// One limit as the title data holds it.
struct LimitKey {
    // The exact title data key, prefix included; renaming one turns values already stored under it
    // into unknown keys.
    const char* key;
    int64_t highest;
    // Plain function pointers, so the lambdas in the table cannot capture anything.
    int64_t (*get)(const Limits&);
    void (*set)(Limits&, int64_t);
};

// The budget's source name is a template argument because a capturing lambda would not convert to
// the function pointers in LimitKey.
template <const char* Source>
LimitKey BudgetKey(const char* key) {
    return {key, kHighestAmount,
            [](const Limits& l) {
                // Looks the source up with find, since operator[] cannot be used on a const map; a
                // missing source reads as 0.
                auto it = l.dailyDiamondBudget.find(Source);
                return it == l.dailyDiamondBudget.end() ? int64_t{0} : it->second;
            },
            [](Limits& l, int64_t v) { l.dailyDiamondBudget[Source] = v; }};
}

// Named arrays with static storage, because a string literal cannot be a template argument.
constexpr char kLevel[] = "level";
constexpr char kOffer[] = "offer";
constexpr char kDaily[] = "daily";
constexpr char kWheel[] = "wheel";

// Built once on first use and never changed afterwards, so the pointers FindKey returns into it
// stay valid.
const std::vector<LimitKey>& Keys() {
    static const std::vector<LimitKey> keys = {
        {"internal.largestDiamondAward", kHighestAmount,
         [](const Limits& l) { return l.largestDiamondAward; },
         [](Limits& l, int64_t v) { l.largestDiamondAward = v; }},
        {"internal.largestPointAward", kHighestAmount,
         [](const Limits& l) { return l.largestPointAward; },
         [](Limits& l, int64_t v) { l.largestPointAward = v; }},
        BudgetKey<kLevel>("internal.dailyDiamondBudget.level"),
        BudgetKey<kOffer>("internal.dailyDiamondBudget.offer"),
        BudgetKey<kDaily>("internal.dailyDiamondBudget.daily"),
        BudgetKey<kWheel>("internal.dailyDiamondBudget.wheel"),
        {"internal.dailyPointBudget", kHighestAmount,
         [](const Limits& l) { return l.dailyPointBudget; },
         [](Limits& l, int64_t v) { l.dailyPointBudget = v; }},
        {"internal.dailyWithdrawCap.account", kHighestAmount,
         [](const Limits& l) { return l.dailyWithdrawPerAccount; },
         [](Limits& l, int64_t v) { l.dailyWithdrawPerAccount = v; }},
        {"internal.dailyWithdrawCap.zbdUser", kHighestAmount,
         [](const Limits& l) { return l.dailyWithdrawPerZbdUser; },
         [](Limits& l, int64_t v) { l.dailyWithdrawPerZbdUser = v; }},
        {"internal.requestsPerMinute", kHighestRate,
         [](const Limits& l) { return int64_t{l.requestsPerMinute}; },
         [](Limits& l, int64_t v) { l.requestsPerMinute = static_cast<int>(v); }},
        {"internal.referralWindowDays", kHighestWindowDays,
         [](const Limits& l) { return l.referralWindowSeconds / kSecondsPerDay; },
         [](Limits& l, int64_t v) { l.referralWindowSeconds = v * kSecondsPerDay; }},
        {"internal.referrerDailyCap", kHighestAmount,
         [](const Limits& l) { return l.referrerDailyCap; },
         [](Limits& l, int64_t v) { l.referrerDailyCap = v; }},
    };
    return keys;
}

// The one limit that is a list: whole numbers from 1, comma-separated, ascending order not needed.
constexpr std::string_view kWheelPointAmounts = "internal.wheelPointAmounts";
constexpr size_t kMostWheelPieces = 64;

// Declared ahead of its definition because AmountList calls it.
std::optional<int64_t> WholeNumber(const std::string& text, int64_t highest);

// Parses the wheel's point list. Empty text is a valid empty list, while nullopt means malformed.
// Items go to WholeNumber untrimmed, so "5,10" gives 5 and 10, but "5, 10" fails on the space.
std::optional<std::vector<int64_t>> AmountList(const std::string& text) {
    std::vector<int64_t> amounts;
    if (text.empty()) {
        return amounts;
    }
    size_t start = 0;
    // The bound includes text.size() so that a trailing comma is caught: for "5," the second round
    // starts at 2, reads an empty item and refuses the list.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        std::optional<int64_t> amount = WholeNumber(item, kHighestAmount);
        // The size test runs before the push, so 64 amounts pass and a 65th refuses the whole list
        // instead of being dropped.
        if (!amount || *amount < 1 || amounts.size() == kMostWheelPieces) {
            return std::nullopt;
        }
        amounts.push_back(*amount);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return amounts;
}

// The inverse of AmountList: 5 and 10 become "5,10", and an empty list becomes empty text, which
// reads back as an empty list.
std::string AmountListText(const std::vector<int64_t>& amounts) {
    std::string text;
    for (int64_t amount : amounts) {
        text += (text.empty() ? "" : ",") + std::to_string(amount);
    }
    return text;
}

// Returns null for unknown keys and also for kWheelPointAmounts, which is not in the table;
// callers test for that key first.
const LimitKey* FindKey(std::string_view key) {
    for (const LimitKey& limit : Keys()) {
        if (key == limit.key) {
            return &limit;
        }
    }
    return nullptr;
}

// The whole number `text` spells (digits only), when it lies from 0 to `highest`.
std::optional<int64_t> WholeNumber(const std::string& text, int64_t highest) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, problem] = std::from_chars(text.data(), end, value);
    // from_chars accepts a minus sign, so "-0" would pass as 0 without the '-' test. It also stops
    // quietly at the first non-digit, so "12a" is caught by stop != end. Overflow of int64_t
    // arrives as an error code.
    if (text.empty() || text[0] == '-' || problem != std::errc() || stop != end || value < 0 ||
        value > highest) {
        return std::nullopt;
    }
    return value;
}

// Strings, null and floating-point numbers give the fallback, even 12.0, because only JSON
// integers count.
int64_t WholeNumberOr(const json& value, int64_t fallback) {
    return value.is_number_integer() ? value.get<int64_t>() : fallback;
}

}  // namespace

// Collects the largest diamond award, the sum of offer prices and the distinct wheel point
// amounts. Each file has its own try block, so a failure in one does not keep the others from
// being read.
ContentAwards AwardsIn(const TitleContentFiles& content) {
    ContentAwards awards;
    // Starts at kReferralAward and only grows through std::max, so it ends at 320 or more whatever
    // the files hold.
    int64_t& largest = awards.largestDiamondAward;
    try {
        if (std::optional<json> catalog = ReadJsonFile(content.gameCatalog)) {
            for (const auto& bundle : catalog->value("bundles", json::array())) {
                for (const auto& pack : bundle.value("packs", json::array())) {
                    largest =
                        std::max(largest, WholeNumberOr(pack.value("MaxAmountDimond", json()), 0));
                    largest =
                        std::max(largest, WholeNumberOr(pack.value("AmountDimond", json()), 0));
                }
            }
        }
    } catch (const std::exception&) {
        // A malformed game catalogue adds nothing; the game reports it on its own.
    }
    try {
        if (std::optional<json> tasks = ReadJsonFile(content.catalogTasks)) {
            for (const auto& item : tasks->value("Catalog", json::array())) {
                int64_t price = WholeNumberOr(
                    item.value("VirtualCurrencyPrices", json::object()).value("LC", json()), 0);
                largest = std::max(largest, price);
                // A negative price counts as 0, so it cannot shrink the sum of the other offers.
                awards.allOffers += std::max<int64_t>(price, 0);
            }
        }
    } catch (const std::exception&) {
        // Start reports a malformed offers file.
    }
    try {
        // A piece labelled exactly "Dimond" pays diamonds, any other points (as the game pays it).
        if (std::optional<json> rewards = ReadJsonFile(content.rewards)) {
            for (const auto& piece : rewards->value("wheel", json::array())) {
                int64_t amount = WholeNumberOr(piece.value("amount", json()), 0);
                if (amount <= 0) {
                    continue;
                }
                if (piece.value("label", json()) == "Dimond") {
                    // Diamond pieces raise the shared maximum, whereas a point amount is listed
                    // once, however many pieces pay it.
                    largest = std::max(largest, amount);
                } else if (std::find(awards.wheelPointAmounts.begin(),
                                     awards.wheelPointAmounts.end(),
                                     amount) == awards.wheelPointAmounts.end()) {
                    awards.wheelPointAmounts.push_back(amount);
                }
            }
        }
    } catch (const std::exception&) {
        // A malformed prize file adds nothing; the game reports it on its own.
    }
    return awards;
}

Limits DeriveLimits(const TitleContentFiles& content) {
    Limits limits;
    // No problem list is passed, since raising built-in defaults is not an operator's mistake to
    // report.
    CoverContentAwards(AwardsIn(content), &limits, nullptr);
    return limits;
}

void CoverContentAwards(const ContentAwards& awards, Limits* limits,
                        std::vector<std::string>* problems) {
    // Raises one bound to its floor and leaves higher values alone. With offers adding up to
    // 25000, a budget of 20000 becomes 25000 and one of 30000 stays.
    auto cover = [&](int64_t& bound, int64_t floor, const char* key) {
        if (bound >= floor) {
            return;
        }
        if (problems) {
            problems->push_back(std::string(key) + " = " + std::to_string(bound) +
                                " is below what the content pays; " + std::to_string(floor) +
                                " holds");
        }
        bound = floor;
    };
    cover(limits->largestDiamondAward, awards.largestDiamondAward, "internal.largestDiamondAward");
    // operator[] creates a missing "offer" entry at 0, which is then raised like any other bound.
    cover(limits->dailyDiamondBudget["offer"], awards.allOffers,
          "internal.dailyDiamondBudget.offer");
    std::vector<int64_t>& pieces = limits->wheelPointAmounts;
    for (int64_t piece : awards.wheelPointAmounts) {
        if (std::find(pieces.begin(), pieces.end(), piece) != pieces.end()) {
            continue;
        }
        if (problems) {
            problems->push_back(std::string(kWheelPointAmounts) + " lacks the wheel's piece of " +
                                std::to_string(piece) + " points; it is added");
        }
        pieces.push_back(piece);
    }
}

bool IsInternalTitleDataKey(std::string_view key) {
    return key.starts_with(kInternalKeyPrefix);
}

std::map<std::string, std::string> LimitsAsTitleData(const Limits& limits) {
    std::map<std::string, std::string> data;
    for (const LimitKey& limit : Keys()) {
        data[limit.key] = std::to_string(limit.get(limits));
    }
    // Written separately because the list has no row in the key table.
    data[std::string(kWheelPointAmounts)] = AmountListText(limits.wheelPointAmounts);
    return data;
}

// Stored values replace the defaults outright, even when lower than what the content pays. For the
// content's floors to hold, CoverContentAwards must run on the result, not only on the defaults.
Limits LimitsFromTitleData(const std::map<std::string, std::string>& titleData,
                           const Limits& defaults, std::vector<std::string>* problems) {
    Limits limits = defaults;
    for (const auto& [key, value] : titleData) {
        if (!IsInternalTitleDataKey(key)) {
            continue;
        }
        // Checking first is what makes the dereferences further down valid: an empty problem means
        // the list parses, or the key is in the table and its number is in range.
        std::string problem = InternalTitleDataProblem(key, value);
        if (!problem.empty()) {
            if (problems) {
                const LimitKey* known = FindKey(key);
                // The list key is tested first because FindKey does not know it and it would
                // otherwise be reported as ignored.
                std::string fallback =
                    key == kWheelPointAmounts
                        ? "; the default \"" + AmountListText(defaults.wheelPointAmounts) +
                              "\" holds"
                    : known ? "; the default " + std::to_string(known->get(defaults)) + " holds"
                            : "; it is ignored";
                problems->push_back(problem + fallback);
            }
            continue;
        }
        if (key == kWheelPointAmounts) {
            limits.wheelPointAmounts = *AmountList(value);
            continue;
        }
        const LimitKey* limit = FindKey(key);
        limit->set(limits, *WholeNumber(value, limit->highest));
    }
    return limits;
}

// The value is quoted only up to 40 characters, which keeps a long one from swelling the message.
std::string InternalTitleDataProblem(const std::string& key, const std::string& value) {
    if (key == kWheelPointAmounts) {
        if (!AmountList(value)) {
            return "title data " + key + " = \"" + value.substr(0, 40) +
                   "\" is not a comma-separated list of at most " +
                   std::to_string(kMostWheelPieces) + " whole numbers from 1 to " +
                   std::to_string(kHighestAmount);
        }
        return "";
    }
    const LimitKey* limit = FindKey(key);
    if (!limit) {
        return "title data " + key + " is not a limit this server knows";
    }
    if (!WholeNumber(value, limit->highest)) {
        return "title data " + key + " = \"" + value.substr(0, 40) +
               "\" is not a whole number from 0 to " + std::to_string(limit->highest);
    }
    return "";
}

}  // namespace Backend
