// The cloud scripts that reach ZBD: "getUserData" (the OAuth code exchange, linking the caller's
// account to its ZBD user) and "withdraw" (points paid to that user in millisatoshi), with the
// settling of payments whose outcome was not known when they were made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/limits.h"
#include "backend/store.h"
#include "backend/zbd_client.h"

namespace Backend {

struct ScriptCall;
struct ScriptOutcome;

inline constexpr int64_t kMsatPerPoint = 1000;
// What "withdraw" answers when the caller has no ZBD login on record.
inline constexpr const char* kPleaseLogin = "please login with ZEBEDEE";

class ZbdScripts {
  public:
    // `client` is none when this server has no ZBD set up: both scripts then refuse. Keeps
    // `store` and `limits` by reference. `unfoundRefundSeconds`: how long after booking a
    // payment ZBD reports as unknown to it is taken as never arrived and refunded; none keeps
    // it pending for an operator (a real ZBD, whose lookup by our id is not documented, may
    // answer "not found" for a payment it made).
    ZbdScripts(Store& store, const Limits& limits, std::optional<ZbdClient> client,
               std::string tokenKeyHex, std::optional<int64_t> unfoundRefundSeconds);

    // {type "getUserData", success true, data {email, gamertag}}, or a refusal.
    ScriptOutcome GetUserData(const nlohmann::json& args, const ScriptCall& call) const;
    // Always a result {type "withdraw", success, data: the message for the player}; success true
    // only when the payment is known to be made.
    ScriptOutcome Withdraw(const nlohmann::json& args, const ScriptCall& call) const;
    // Asks ZBD about the pending withdrawals (the account's, or all) and settles each whose
    // outcome is now known: paid, or refunded when it failed or (see `unfoundRefundSeconds`)
    // never arrived. Returns how many
    // were settled.
    int SettlePending(const std::optional<std::string>& playFabId, int64_t nowUnix) const;

  private:
    // Settles one pending withdrawal from what `report` says; true when it was settled here.
    bool Settle(const Withdrawal& withdrawal, const PaymentReport& report, int64_t nowUnix) const;

    Store& store;
    const Limits& limits;
    std::optional<ZbdClient> client;
    std::string tokenKeyHex;
    std::optional<int64_t> unfoundRefundSeconds;
};

}  // namespace Backend
