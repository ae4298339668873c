// The cloud scripts as C++ functions on the server. Each checks its argument record and the
// caller's rights against server time, then books through the Store, whose transactions hold the
// daily budgets and the once-a-day and once-per-account rules.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/limits.h"
#include "backend/store.h"
#include "backend/zbd_scripts.h"

namespace Backend {

// Diamonds per satoshi at cash-out.
inline constexpr int64_t kCashOutUnit = 500;

struct ScriptCall {
    std::string callerId;
    int64_t nowUnix = 0;
    // The date in the title's zone, "YYYY-MM-DD".
    std::string serverDay;
};

struct ScriptOutcome {
    // The function's result; none when it returned nothing or refused.
    std::optional<nlohmann::json> result;
    // Why the script refused (a text for the player's log); none on success.
    std::optional<std::string> refusal;
};

class CloudScripts {
  public:
    // `tasksCatalog` (CatalogItems) prices the "offer:ITEMID" sources; `zbd` runs the scripts
    // that reach ZBD. Keeps `store`, `limits` and `zbd` by reference: all must outlive it. Safe
    // from any thread.
    CloudScripts(Store& store, const Limits& limits, const nlohmann::json& tasksCatalog,
                 const ZbdScripts& zbd);

    static bool Has(const std::string& functionName);
    // Runs `functionName` (which Has) with `parameter` (null when none was sent). Throws
    // StoreError when the database fails.
    ScriptOutcome Run(const std::string& functionName, const nlohmann::json& parameter,
                      const ScriptCall& call) const;

  private:
    nlohmann::json AddGameCurrency(const nlohmann::json& args, const ScriptCall& call) const;
    nlohmann::json CreditCaller(const nlohmann::json& args, int64_t amount,
                                const ScriptCall& call) const;
    nlohmann::json CreditReferrer(const nlohmann::json& args, const std::string& referrerId,
                                  int64_t amount, const ScriptCall& call) const;
    nlohmann::json AddPoint(const nlohmann::json& args, const ScriptCall& call) const;
    nlohmann::json GetPoints(const ScriptCall& call) const;
    nlohmann::json GetCashOut(const nlohmann::json& args, const ScriptCall& call) const;
    int64_t Balance(const std::string& playFabId, const std::string& currency) const;

    Store& store;
    const Limits& limits;
    const ZbdScripts& zbd;
    // ItemId → "LC" price of the "Tasks" offers.
    std::map<std::string, int64_t> offerPrices;
};

}  // namespace Backend
