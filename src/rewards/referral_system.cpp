// Redeeming a friend's referral code: the checks, then the owner's credit, then the player's.
#include "rewards/referral_system.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/services.h"
#include "engine/ui/text.h"
#include "engine/weak.h"
#include "rewards/cloud_script_args.h"
#include "rewards/playfab_auth.h"

namespace {

// The server's own words when it refused; the lost connection otherwise.
std::string Reason(const Engine::PlayFabError& error) {
    if (error.httpCode == 0) {
        return "no connection to the server; try again.";
    }
    return error.errorMessage.empty() ? error.error : error.errorMessage;
}

// The server's refusal of a second referral for this account (its words). The mark may have been
// lost, so such an account is treated like a marked one.
bool AlreadyReferred(const Engine::PlayFabError& error) {
    return error.httpCode != 0 &&
           error.errorMessage.find("already used a referral code") != std::string::npos;
}

// A pasted code often carries spaces or a line break around it; ids never contain any.
std::string Trimmed(const std::string& text) {
    const char* space = " \t\r\n\f\v";
    size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace

void ReferralSystem::ClickButton() {
    std::string code = Trimmed(id);
    if (code.empty() || isRedeeming) {
        return;
    }
    Check(code);
}

void ReferralSystem::Check(const std::string& ID) {
    PlayfabAuth* wallet = PlayfabAuth::playfab;
    Engine::BackendClient* backend = GetServices().backend;
    if (!wallet || !backend) {
        return;
    }
    if (ID == wallet->GetMyID()) {
        Show(kOwnCodeText);
        return;
    }
    isRedeeming = true;
    backend->GetAccountInfo(
        ID, this, [this, ID](const Engine::BackendClient::Empty&) { Getdata(ID); },
        [this](const Engine::PlayFabError&) { Finish(kWrongCodeText); });
}

void ReferralSystem::Getdata(const std::string& ID) {
    Engine::BackendClient* backend = GetServices().backend;
    if (!backend) {
        isRedeeming = false;
        return;
    }
    backend->GetUserData(
        this,
        [this, ID](const std::map<std::string, Engine::UserDataRecord>& data) {
            // The mark may stand for a redemption whose 200 was lost: ask for it again. The server
            // pays it once, and only with a referral on record; its refusal means "used".
            if (data.count("referralSystem")) {
                SendPlayerReward(true);
                return;
            }
            SendDimond(ID, kOwnerReward);
        },
        [this](const Engine::PlayFabError& error) {
            Engine::Log::Warning("[ReferralSystem] user data: " + error.GenerateErrorReport());
            isRedeeming = false;
        });
}

void ReferralSystem::SendDimond(const std::string& Id, int AmountDimond) {
    Engine::BackendClient* backend = GetServices().backend;
    if (!backend) {
        isRedeeming = false;
        return;
    }
    GameCurrencyArgs args;
    args.Amount = AmountDimond;
    args.PlayFabID = Id;
    args.source = "referral";
    Engine::ExecuteCloudScriptRequest request;
    request.functionName = "AddGameCurrency";
    request.functionParameterJson = args.ToJson().dump();
    request.generatePlayStreamEvent = true;
    backend->ExecuteCloudScript(
        request, this,
        [this](const Engine::ExecuteCloudScriptResult&) {
            Engine::Log::Info("Work");
            Senddata();
        },
        [this](const Engine::PlayFabError& error) {
            Engine::Log::Warning("[ReferralSystem] the referral was not credited: " +
                                 error.GenerateErrorReport());
            if (AlreadyReferred(error)) {
                SendPlayerReward(true);
                return;
            }
            Finish(std::string(kFailedText) + ": " + Reason(error));
        });
}

void ReferralSystem::SendPlayerReward(bool again) {
    PlayfabAuth* wallet = PlayfabAuth::playfab;
    if (!wallet) {
        Finish(kFailedText);
        return;
    }
    Engine::Weak<ReferralSystem> self(this);
    wallet->AddDimond(kPlayerReward, "referral", [self, again](const Engine::PlayFabError* error) {
        ReferralSystem* referral = self.Get();
        if (!referral) {
            return;
        }
        if (!error) {
            referral->Finish(kSuccessText);
        } else if (again && error->httpCode != 0) {
            referral->Finish(kUsedText);
        } else {
            referral->Finish(std::string(kFailedText) + ": " + Reason(*error));
        }
    });
}

void ReferralSystem::Senddata() {
    Engine::BackendClient* backend = GetServices().backend;
    if (!backend) {
        SendPlayerReward(false);
        return;
    }
    // The redemption stays under way until the mark is answered, so a quick second tap cannot
    // pass the mark check; a lost mark still lets the 200 go out (the server refuses a second 320).
    backend->UpdateUserData(
        {{"referralSystem", "true"}}, "Private", this,
        [this](const Engine::BackendClient::Empty&) { SendPlayerReward(false); },
        [this](const Engine::PlayFabError& error) {
            Engine::Log::Warning("[ReferralSystem] the used-code mark was not written: " +
                                 error.GenerateErrorReport());
            SendPlayerReward(false);
        });
}

void ReferralSystem::Show(const std::string& text) {
    if (Engine::Text* label = massageGuard.Resolve(Massage)) {
        label->text = text;
    }
}

void ReferralSystem::Finish(const std::string& text) {
    isRedeeming = false;
    Show(text);
}
