// The wallet's cash-out by e-mail: the server balance first, then "GetCashOut".
#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

#include "engine/json_text.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/services.h"
#include "framework/popup_manager.h"
#include "rewards/cash_out_system.h"
#include "rewards/cloud_script_args.h"
#include "rewards/playfab_auth.h"
#include "timers/time_cash_out_mnager.h"

namespace {

// Runs one cash-out as a chain of two backend calls: cashout reads the server's balance,
// SendCashOut asks the backend to book it, and EndCashOut closes the attempt with a popup. The
// steps share dimond, which supplies the amount for the second call and takes the kept remainder
// afterwards, and cashOutInFlight, which has to be cleared wherever the chain ends, or later
// presses would be ignored. Server balances are 64-bit and are clamped to int before they are
// stored.
int ClampedBalance(int64_t balance) {
    return static_cast<int>(std::clamp<int64_t>(balance, INT_MIN, INT_MAX));
}

// What the server kept after a booked cash-out, from its answer's "balance"; 0 when it does not
// say.
int KeptAfterCashOut(const Engine::ExecuteCloudScriptResult& result) {
    if (!result.functionResultJson) {
        return 0;
    }
    nlohmann::json answer =
        Engine::ParseJsonText(*result.functionResultJson).value_or(nlohmann::json());
    // Text that does not parse has become a null value and fails here too. A float such as 12.0 or
    // a quoted "12" also counts as no balance.
    if (!answer.is_object() || !answer.contains("balance") ||
        !answer["balance"].is_number_integer()) {
        return 0;
    }
    int64_t kept = answer["balance"].get<int64_t>();
    return kept > 0 ? ClampedBalance(kept) : 0;
}

}  // namespace

void PlayfabAuth::cashout(const std::string& email, TimeCashOutMnager* timer,
                          const std::string& /*bitcoinamount*/) {
    if (cashOutInFlight) {
        Engine::Log::Info("[PlayfabAuth] a cash-out is already in flight");
        return;
    }
    // Checked before the flag is set, so this early return cannot leave a cash-out marked as
    // running.
    Engine::BackendClient* backend = GetServices().backend;
    if (!backend) {
        return;
    }
    cashOutInFlight = true;
    Engine::Weak<TimeCashOutMnager> liveTimer(timer);
    backend->GetUserInventory(
        this,
        [this, email, liveTimer](const std::map<std::string, int64_t>& currencies) {
            auto lc = currencies.find("LC");
            // The server's balance is the one cashed out; the label follows at the end.
            dimond = lc != currencies.end() ? ClampedBalance(lc->second) : 0;
            // 499 diamonds stop here, 500 go on. A missing "LC" was read as 0 and stops here too.
            if (dimond < CashOutSystem::kDiamondsPerSatoshi) {
                RefreshBalanceText();
                EndCashOut("cashoutNotSuccess");
                return;
            }
            SendCashOut(email, liveTimer);
        },
        [this](const Engine::PlayFabError& error) {
            Engine::Log::Error(std::to_string(error.errorCode));
            // No balance was read, so dimond and its label stay as they are; only the flag is
            // reset, without a popup.
            cashOutInFlight = false;
        });
}

void PlayfabAuth::SendCashOut(const std::string& email, Engine::Weak<TimeCashOutMnager> timer) {
    Engine::BackendClient* backend = GetServices().backend;
    if (!backend) {
        cashOutInFlight = false;
        return;
    }
    // The bitcoin text and the diamond count come from the same dimond value, so the two cannot
    // disagree in the request.
    CashOutArgs args{CashOutSystem::BitcoinText(dimond), dimond, email};
    Engine::ExecuteCloudScriptRequest request;
    request.functionName = "GetCashOut";
    request.functionParameterJson = args.ToJson().dump();
    backend->ExecuteCloudScript(
        request, this,
        [this, timer](const Engine::ExecuteCloudScriptResult& result) {
            if (TimeCashOutMnager* cooldown = timer.Live()) {
                cooldown->rewardClicked();
            }
            dimond = KeptAfterCashOut(result);
            RefreshBalanceText();
            Engine::Log::Info("cashoutSuccess");
            EndCashOut("cashoutSuccess");
        },
        [this](const Engine::PlayFabError& error) {
            Engine::Log::Warning("[PlayfabAuth] the cash-out was not booked: " +
                                 error.GenerateErrorReport());
            // cashout already replaced dimond with the server's balance without touching the
            // label, so the label catches up here.
            RefreshBalanceText();
            EndCashOut("cashoutNotSuccess");
        });
}

void PlayfabAuth::EndCashOut(const char* popupId) {
    cashOutInFlight = false;
    if (auto* popups = Tavik::PopupManager::Instance()) {
        popups->Show(popupId);
    }
}
