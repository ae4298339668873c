// The checks behind every credit and payout a client can ask for.
#include "backend/cloud_scripts.h"

#include <algorithm>
#include <limits>
#include <set>

#include "backend/request_fields.h"

namespace Backend {
namespace {

using nlohmann::json;

// Thrown inside a script to refuse; Run turns it into the outcome's refusal.
struct Refusal {
    // Reaches the client word for word as the Message of the script's Error, so it must not hold
    // internal details.
    std::string reason;
};

// Matched exactly, case included. ExecuteCloudScript admits only these names, and a name added
// here also needs its own branch in Run.
const std::set<std::string> kFunctions = {"AddGameCurrency", "addPoint", "getPoints",
                                          "GetCashOut",      "withdraw", "getUserData"};

const json& ArgumentRecord(const json& parameter, const char* functionName) {
    // A call sent without FunctionParameter arrives as null and is refused here, so the scripts
    // can search the record without checking its type again.
    if (!parameter.is_object()) {
        throw Refusal{std::string(functionName) + " needs its argument record as an object."};
    }
    return parameter;
}

// A JSON integer from `lowest` to `highest`; anything else (a fraction, text, out of range) is
// refused with the same message, so a client learns the rule rather than the parser's view.
int64_t WholeAmount(const json& args, const char* name, int64_t lowest, int64_t highest) {
    auto it = args.find(name);
    // The JSON type decides and not the value: 5 passes, while 5.0 is stored as a floating-point
    // number and is refused.
    bool valid = it != args.end() && it->is_number_integer();
    int64_t amount = 0;
    // The parser keeps non-negative integers as unsigned, and one above the signed range would
    // wrap when converted. 18446744073709551615 would turn into -1, so it is compared with the
    // upper bound while still unsigned.
    if (valid && it->is_number_unsigned()) {
        uint64_t value = it->get<uint64_t>();
        valid = value <= static_cast<uint64_t>(highest);
        amount = valid ? static_cast<int64_t>(value) : 0;
    } else if (valid) {
        amount = it->get<int64_t>();
    }
    if (!valid || amount < lowest || amount > highest) {
        throw Refusal{std::string(name) + " must be a whole number from " + std::to_string(lowest) +
                      " to " + std::to_string(highest) + "."};
    }
    return amount;
}

std::optional<std::string> TextArgument(const json& args, const char* name) {
    auto it = args.find(name);
    // Null counts as not given, so the caller's default applies; another type is refused rather
    // than converted.
    if (it == args.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        throw Refusal{std::string(name) + " must be text."};
    }
    return it->get<std::string>();
}

std::string ReferralRefusal(ReferralOutcome outcome, int64_t windowSeconds) {
    switch (outcome) {
        case ReferralOutcome::ReferrerMissing:
            return "No account has this referral code.";
        case ReferralOutcome::SelfReferral:
            return "You cannot use your own referral code.";
        case ReferralOutcome::AlreadyReferred:
            return "This account has already used a referral code.";
        case ReferralOutcome::CallerTooOld:
            // Whole days, rounded down: 604,800 seconds reads as 7 days and 100,000 as 1.
            return "A referral code counts only within " + std::to_string(windowSeconds / 86400) +
                   " days of creating the account.";
        case ReferralOutcome::ReferrerCapReached:
            return "The referrer has reached today's limit of referral rewards.";
        case ReferralOutcome::Credited:
            break;
    }
    // CreditReferrer asks for a text only when the outcome is not Credited, so this line is a
    // fallback that also gives the function a return on every path.
    return "The referral was not accepted.";
}

}  // namespace

CloudScripts::CloudScripts(Store& s, const Limits& l, const json& tasksCatalog, const ZbdScripts& z)
    : store(s), limits(l), zbd(z) {
    // Builds the price list that CreditCaller checks claims against. An item without a text ItemId
    // or a whole LC price is left out, so claiming it is refused as unknown; a repeated ItemId
    // keeps the last price. The scripts only read the list afterwards.
    for (const auto& item : tasksCatalog) {
        // value() returns a new object, not a reference into the item; binding it to a const
        // reference keeps it alive for the rest of the loop body.
        const json& prices = item.value("VirtualCurrencyPrices", json::object());
        if (item.value("ItemId", json()).is_string() &&
            prices.value("LC", json()).is_number_integer()) {
            offerPrices[item["ItemId"].get<std::string>()] = prices["LC"].get<int64_t>();
        }
    }
}

bool CloudScripts::Has(const std::string& functionName) {
    return kFunctions.count(functionName) > 0;
}

ScriptOutcome CloudScripts::Run(const std::string& functionName, const json& parameter,
                                const ScriptCall& call) const {
    try {
        if (functionName == "AddGameCurrency") {
            // The first member is the result and the second the refusal; a script that returns
            // normally leaves the refusal empty.
            return {AddGameCurrency(ArgumentRecord(parameter, "AddGameCurrency"), call), {}};
        }
        if (functionName == "addPoint") {
            return {AddPoint(ArgumentRecord(parameter, "addPoint"), call), {}};
        }
        if (functionName == "getPoints") {
            return {GetPoints(call), {}};
        }
        if (functionName == "GetCashOut") {
            return {GetCashOut(ArgumentRecord(parameter, "GetCashOut"), call), {}};
        }
        if (functionName == "getUserData") {
            // Passed on unchecked, unlike the other arguments: the ZBD scripts receive the raw
            // parameter and return a complete outcome, including a refusal of their own.
            return zbd.GetUserData(parameter, call);
        }
        // Whatever name is left ends here, so Run relies on Has having been asked first. A
        // function added without a branch above would start a withdrawal.
        return zbd.Withdraw(parameter, call);
    } catch (const Refusal& refusal) {
        // Refusal does not derive from std::exception, so one that escaped Run would pass both
        // catch clauses in ClientApi::Handle. Other exceptions go through to Handle and become its
        // error replies.
        return {std::nullopt, refusal.reason};
    }
}

json CloudScripts::AddGameCurrency(const json& args, const ScriptCall& call) const {
    std::optional<std::string> kind = TextArgument(args, "rewaedType");
    // Absent is accepted as an LC award; other text is refused, so a client cannot believe it was
    // credited in another currency.
    if (kind && *kind != "dimonds") {
        throw Refusal{"rewaedType must be \"dimonds\": AddGameCurrency credits only LC."};
    }
    // Checked before the source is known, so the ceiling also holds for offers and referrals. Zero
    // is allowed here and answered in CreditCaller without a credit.
    int64_t amount = WholeAmount(args, "Amount", 0, limits.largestDiamondAward);
    std::optional<std::string> target = TextArgument(args, "PlayFabID");
    // An award sent before the login finished names no account: it is the caller's own.
    if (!target || target->empty() || *target == call.callerId) {
        return CreditCaller(args, amount, call);
    }
    return CreditReferrer(args, *target, amount, call);
}

// Pays the caller in two stages: the source first fixes the budget key, the period and the budget,
// and then one store call credits the amount within them. Offers and the referral bonus use the
// fixed period "once", while the other sources use the server day.
json CloudScripts::CreditCaller(const json& args, int64_t amount, const ScriptCall& call) const {
    std::string source = TextArgument(args, "source").value_or("level");
    std::string budgetKey = source;
    std::string day = call.serverDay;
    int64_t budget = 0;
    if (source.rfind("offer:", 0) == 0) {
        // Six is the length of "offer:", so "offer:shirt" gives "shirt".
        std::string itemId = source.substr(6);
        auto offer = offerPrices.find(itemId);
        if (offer == offerPrices.end()) {
            throw Refusal{"No offer has the ItemId \"" + itemId + "\"."};
        }
        // The client's amount must match the catalogue price: for an offer of 50, both 49 and 51
        // are refused.
        if (amount != offer->second) {
            throw Refusal{"The offer \"" + itemId + "\" pays exactly " +
                          std::to_string(offer->second) + " LC."};
        }
        // Each offer pays an account once: its own budget over a period that never ends.
        budgetKey = source;
        day = "once";
        // A budget equal to the price allows a single payment: after 50 of 50, a second claim
        // would bring the total to 100 and is refused.
        budget = offer->second;
    } else if (source == "referral") {
        // This is the referrer's amount, so a caller who directs it at their own account is
        // redeeming their own code. The two constants must differ, or this check would also refuse
        // the bonus.
        if (amount == kReferralAward) {
            throw Refusal{"You cannot use your own referral code."};
        }
        if (amount != kReferralBonus) {
            throw Refusal{"A redeemed referral code pays its player exactly " +
                          std::to_string(kReferralBonus) + " LC."};
        }
        // Only a player whose use of another's code is on record has redeemed one.
        if (!store.ReferrerOf(call.callerId)) {
            throw Refusal{"The referral bonus needs a referral code used first."};
        }
        // The bonus counts against one period that never ends, so it is paid once per account.
        day = "once";
        budget = kReferralBonus;
    } else if (source != "level" && source != "daily" && source != "wheel") {
        throw Refusal{
            "source must be \"level\", \"referral\", \"daily\", \"wheel\" or \"offer:ITEMID\"."};
    }
    // Only level, daily and wheel get this far without a budget. A source missing from the limits
    // gets 0, which leaves no room for a positive award.
    if (source != "referral" && day != "once") {
        auto it = limits.dailyDiamondBudget.find(budgetKey);
        budget = it != limits.dailyDiamondBudget.end() ? it->second : 0;
    }
    // Comes after the source checks, so a zero award with an unknown source is still refused. It
    // bypasses store.Credit, uses no budget and reports the present balance.
    if (amount == 0) {
        return {{"credited", 0}, {"balance", Balance(call.callerId, "LC")}};
    }
    // The budget travels with the credit instead of being checked here first: with a separate
    // check, two requests at the same moment could both pass and then both be paid.
    CreditResult credit = store.Credit({call.callerId, "LC", amount, budgetKey, day, budget});
    // One outcome has three meanings. For a period of "once" it means already paid, and for a
    // server day it means that today's budget is used up.
    if (credit.outcome == CreditOutcome::OverDailyBudget) {
        if (source == "referral") {
            throw Refusal{"The referral bonus has already been paid to this account."};
        }
        if (day == "once") {
            throw Refusal{"The offer \"" + source.substr(6) +
                          "\" has already been paid to this account."};
        }
        throw Refusal{"Today's limit of " + std::to_string(budget) + " LC from \"" + budgetKey +
                      "\" is reached."};
    }
    if (credit.outcome == CreditOutcome::NoAccount) {
        throw Refusal{"The account does not exist."};
    }
    return {{"credited", amount}, {"balance", credit.balance}};
}

json CloudScripts::CreditReferrer(const json& args, const std::string& referrerId, int64_t amount,
                                  const ScriptCall& call) const {
    // The default differs from CreditCaller's "level": naming another account without a source is
    // taken as a referral, and an explicit other source is refused.
    std::string source = TextArgument(args, "source").value_or("referral");
    if (source != "referral") {
        throw Refusal{
            "You can credit only your own account; another PlayFabID is only for a referral."};
    }
    if (amount != kReferralAward) {
        throw Refusal{"A referral credits the referrer exactly " + std::to_string(kReferralAward) +
                      " LC."};
    }
    ReferralRequest request;
    request.callerId = call.callerId;
    request.referrerId = referrerId;
    request.amount = amount;
    request.currency = "LC";
    request.day = call.serverDay;
    request.nowUnix = call.nowUnix;
    // The oldest creation time that still qualifies. At 1,000,000 with a window of 604,800
    // seconds, that is 395,200.
    request.callerCreatedNotBeforeUnix = call.nowUnix - limits.referralWindowSeconds;
    request.referrerDailyCap = limits.referrerDailyCap;
    // The store decides on both accounts, the window and the daily cap in one call. The caller's
    // own bonus is a separate request, which CreditCaller accepts only once ReferrerOf finds this
    // referral.
    ReferralOutcome outcome = store.Refer(request);
    if (outcome != ReferralOutcome::Credited) {
        throw Refusal{ReferralRefusal(outcome, limits.referralWindowSeconds)};
    }
    // The credited amount went to the referrer, but the balance is the caller's, so the reply does
    // not disclose what the other player holds.
    return {{"credited", amount}, {"balance", Balance(call.callerId, "LC")}};
}

json CloudScripts::AddPoint(const json& args, const ScriptCall& call) const {
    std::string source = TextArgument(args, "source").value_or("level");
    int64_t amount = 0;
    if (source == "level") {
        // Starts at 1, so unlike an LC award of zero, a zero here is refused.
        amount = WholeAmount(args, "amount", 1, limits.largestPointAward);
    } else if (source == "wheel") {
        // The wheel pays one of its pieces, never an amount a client makes up.
        const std::vector<int64_t>& pieces = limits.wheelPointAmounts;
        // The upper bound is left wide open so that a positive amount that is not a piece gets the
        // message listing the pieces, not one about a range.
        amount = WholeAmount(args, "amount", 1, std::numeric_limits<int64_t>::max());
        // With no pieces configured nothing matches, so each wheel award is refused and the
        // message says "none".
        if (std::find(pieces.begin(), pieces.end(), amount) == pieces.end()) {
            std::string list;
            for (int64_t piece : pieces) {
                list += (list.empty() ? "" : ", ") + std::to_string(piece);
            }
            throw Refusal{"The wheel pays points only as one of its pieces (" +
                          (list.empty() ? std::string("none") : list) + "), not " +
                          std::to_string(amount) + "."};
        }
    } else {
        throw Refusal{"source must be \"level\" or \"wheel\"."};
    }
    // Levels and the wheel share one daily point budget (kept under "level").
    CreditResult credit = store.Credit(
        {call.callerId, "PT", amount, "level", call.serverDay, limits.dailyPointBudget});
    if (credit.outcome == CreditOutcome::OverDailyBudget) {
        throw Refusal{"Today's limit of " + std::to_string(limits.dailyPointBudget) +
                      " PT is reached."};
    }
    if (credit.outcome == CreditOutcome::NoAccount) {
        throw Refusal{"The account does not exist."};
    }
    // The balance comes from the credit itself, not from a second read that might include another
    // award.
    return {{"credited", amount}, {"balance", credit.balance}};
}

json CloudScripts::GetPoints(const ScriptCall& call) const {
    // A withdrawal whose payment failed after all shows its points back in this balance.
    zbd.SettlePending(call.callerId, call.nowUnix);
    // The balance is sent as text, so 120 points arrive as "120"; a client reading this field must
    // expect a string.
    return {{"type", "getPoints"},
            {"success", true},
            {"data", std::to_string(Balance(call.callerId, "PT"))}};
}

json CloudScripts::GetCashOut(const json& args, const ScriptCall& call) const {
    // bitcoinAmount and userDimonds are the client's view; the server balance decides.
    auto email = args.find("coinemail");
    // The order matters: the iterator may be used only once it is known not to be the end, and the
    // text read only once the value is known to be a string.
    if (email == args.end() || !email->is_string() || !IsEmailAddress(email->get<std::string>())) {
        throw Refusal{
            "coinemail must be an e-mail address: name@domain, at most 254 characters, without "
            "spaces or control characters."};
    }
    CashOutRequest request{
        call.callerId, email->get<std::string>(), "LC", kCashOutUnit, call.serverDay, call.nowUnix};
    CashOutResult result = store.CashOut(request);
    // Booked returns and the next two outcomes throw; only NoAccount breaks out, to the refusal
    // after the switch.
    switch (result.outcome) {
        case CashOutResult::Outcome::Booked:
            // The balance left, read in the booking's own transaction: a client's own subtraction
            // would miss an award landing between its read and this call.
            return {{"satoshi", result.satoshi},
                    {"debited", result.debited},
                    {"balance", result.balanceBefore - result.debited}};
        case CashOutResult::Outcome::TooLittle:
            throw Refusal{"A cash-out needs at least " + std::to_string(kCashOutUnit) +
                          " LC; the balance is " + std::to_string(result.balanceBefore) + "."};
        case CashOutResult::Outcome::AlreadyToday:
            throw Refusal{"One cash-out a day: this account has already cashed out on " +
                          call.serverDay + "."};
        case CashOutResult::Outcome::NoAccount:
            break;
    }
    throw Refusal{"The account does not exist."};
}

int64_t CloudScripts::Balance(const std::string& playFabId, const std::string& currency) const {
    // A separate read of the store, so it can include changes made since an earlier step of the
    // same script. A currency without an entry counts as 0.
    std::map<std::string, int64_t> balances = store.Balances(playFabId);
    auto it = balances.find(currency);
    return it != balances.end() ? it->second : 0;
}

}  // namespace Backend
