// The wallet's login, title data, awards and balance label.
#include "rewards/playfab_auth.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/ui/animator.h"
#include "engine/ui/text.h"
#include "engine/prefs.h"
#include "rewards/cloud_script_args.h"
#include "rewards/kept_awards.h"
#include "rewards/playfab_game_controller.h"
#include "rewards/notifications_system.h"
#include "rewards/offer_system.h"
#include "rewards/wallet_banner.h"
#include "timers/timer_manger.h"

namespace {

// Signs the device in, reads the title settings and then credits awards through a cloud script.
// `state` steers it all: Login leads to OnLogin, that to GetTitleData, and OnTitleData sets Ready,
// until which AddDimond only queues. The queue `awaitingReady` is mirrored in the preference store
// for awards without an answer callback. An award reaches the local balance only after the
// server's success answer, at the end of the banner routine. A failure in either step leaves its
// own state, from which Retry repeats just that step.
constexpr double kBannerOnSeconds = 0.4;
constexpr double kBannerOffSeconds = 0.4;

int SaturatingAdd(int a, int b) {
    // Added in a wider type, then clamped: 2147483000 + 1000 would be 2147484000 and becomes
    // 2147483647.
    long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// What a player can act on: no connection, an answer that is no use (the details go to the log),
// or the server's own words.
std::string FailureReason(const Engine::PlayFabError& error) {
    if (error.httpCode == 0) {
        return "no connection to the server";
    }
    if (error.error == "InvalidResponse") {
        return "the server's answer could not be read (HTTP " + std::to_string(error.httpCode) +
               ")";
    }
    // Falls back to the error's name when the server sent no message.
    return error.errorMessage.empty() ? error.error : error.errorMessage;
}

}  // namespace

void PlayfabAuth::Awake() {
    // The newest wallet wins and the older one's whole game object goes. The pointer is set after
    // that, so an Unregister run during the destruction cannot leave it null; one that runs later
    // finds a different wallet there and does nothing.
    if (playfab && playfab != this) {
        Engine::Scene::Destroy(playfab->GetGameObject());
    }
    playfab = this;
    GetScene()->DontDestroyOnLoad(GetGameObject());
    // The labels and panel belong to the scene; they are noted now so a later use can tell they
    // are gone.
    panelGuard.Resolve(panelLogine);
    statusGuard.Resolve(loginStatusText);
    retryGuard.Resolve(retryButton);
    amountGuard.Resolve(getDimondText);
    messageGuard.Resolve(getDimondText_2);
    animatorGuard.Resolve(animator);
    bannerGuard.Resolve(banner);
    // Besides writing the first text, this resolves the balance label, which the list above leaves
    // out.
    RefreshBalanceText();
}

void PlayfabAuth::Start() {
    // Awards an earlier run earned but could not send come first, in their order.
    if (Engine::PreferenceStore* prefs = GetServices().prefs) {
        for (KeptAward& award : ReadKeptAwards(*prefs, kKeptAwardsKey)) {
            Engine::Log::Info("[PlayfabAuth] an award of " + std::to_string(award.amount) +
                              " kept from an earlier run waits for the login");
            // Queued without an answer callback, so KeepWaitingAwards goes on storing them for as
            // long as they wait.
            awaitingReady.push_back({award.amount, std::move(award.source), {}});
        }
    }
    Login();
}

void PlayfabAuth::OnDestroy() {
    Unregister();
}

PlayfabAuth::~PlayfabAuth() {
    Unregister();
}

void PlayfabAuth::Unregister() {
    // Called from OnDestroy and again from the destructor; only the wallet currently registered
    // may clear the pointer.
    if (playfab == this) {
        playfab = nullptr;
    }
}

void PlayfabAuth::Login() {
    if (Engine::GameObject* panel = panelGuard.Resolve(panelLogine)) {
        panel->SetActive(true);
    }
    ShowPanelStatus(kSigningInText, false);
    Engine::Services& services = GetServices();
    if (!services.backend || !services.device) {
        Engine::Log::Warning("[PlayfabAuth] no backend in this build; not logging in");
        // Counts as a failed login, so awards keep queueing, but no Retry button is shown because
        // trying again would meet the same lack.
        state = LoginState::LoginFailed;
        ShowPanelStatus("Rewards are not available in this build", false);
        return;
    }
    // Set before the request goes out, so that an answer's state is never overwritten by this one.
    state = LoginState::LoggingIn;
    Engine::LoginWithCustomIDRequest request;
    // The device's id is the login name. With createAccount set, the first login makes the account
    // and later ones with the same id find it again.
    request.customId = services.device->UniqueId();
    request.createAccount = true;
    request.infoRequestParameters = info;
    services.backend->LoginWithCustomID(
        request, this, [this](const Engine::LoginResult& result) { OnLogin(result); },
        [this](const Engine::PlayFabError& error) {
            Engine::Log::Error("Error");
            Engine::Log::Error(error.error);
            state = LoginState::LoginFailed;
            ShowFailure("Could not sign in", error);
        });
}

void PlayfabAuth::OnLogin(const Engine::LoginResult& result) {
    if (result.playFabId.empty()) {
        // Without an account id no award could reach anyone: a failed login, with Retry.
        Engine::Log::Error("[PlayfabAuth] the login answer has no PlayFabId");
        state = LoginState::LoginFailed;
        ShowPanelStatus("Could not sign in: the server sent no account id.", true);
        return;
    }
    GetTitleData();
    if (auto* offers = GetScene()->FindObjectOfType<OfferSystem>()) {
        offers->Getdata();
    }
    if (auto* newsStore = GetScene()->FindObjectOfType<NotificationsSystem>()) {
        newsStore->GetNotification();
    }
    myID = result.playFabId;
    auto lc = result.userVirtualCurrency.find("LC");
    // A missing or out-of-range balance is logged and does not fail the login; the number already
    // held stays on show.
    if (lc == result.userVirtualCurrency.end()) {
        Engine::Log::Error("[PlayfabAuth] the login answer has no \"LC\" balance; it stays " +
                           std::to_string(dimond));
    } else if (lc->second < INT_MIN || lc->second > INT_MAX) {
        Engine::Log::Error("[PlayfabAuth] the login's \"LC\" balance " +
                           std::to_string(lc->second) + " is out of range; it stays " +
                           std::to_string(dimond));
    } else {
        // The server's balance replaces the local one; it is not added to it.
        dimond = static_cast<int>(lc->second);
    }
    RefreshBalanceText();
    if (PlayfabGameController* satoshi = PlayfabGameController::Instance) {
        auto pt = result.userVirtualCurrency.find("PT");
        if (pt == result.userVirtualCurrency.end() || pt->second < INT_MIN ||
            pt->second > INT_MAX) {
            Engine::Log::Error(
                "[PlayfabAuth] the login answer has no usable \"PT\" balance; it "
                "stays " +
                std::to_string(satoshi->Totalsats));
            // The controller is told of the login even without a usable balance, and is handed its
            // own total so that the number does not change.
            satoshi->OnWalletLogin(satoshi->Totalsats);
        } else {
            satoshi->OnWalletLogin(static_cast<int>(pt->second));
        }
    }
    Engine::Log::Info("logine");
}

void PlayfabAuth::GetTitleData() {
    Engine::BackendClient* backend = GetServices().backend;
    if (!backend) {
        return;
    }
    state = LoginState::ReadingTitleData;
    ShowPanelStatus(kLoadingSettingsText, false);
    backend->GetTitleData(
        this, [this](const std::map<std::string, std::string>& data) { OnTitleData(data); },
        [this](const Engine::PlayFabError& error) {
            // The panel stays up; it now says why and offers Retry.
            Engine::Log::Warning("[PlayfabAuth] title data: " + error.GenerateErrorReport());
            // The login itself still stands, so Retry repeats only this request.
            state = LoginState::TitleDataFailed;
            ShowFailure("Could not load the game settings", error);
        });
}

void PlayfabAuth::OnTitleData(const std::map<std::string, std::string>& data) {
    auto value = data.find("limitation");
    if (value == data.end()) {
        Engine::Log::Warning(
            "[PlayfabAuth] the title data has no \"limitation\"; the daily limit "
            "stays in force");
    }
    auto* timer = GetScene()->FindObjectOfType<TimerManger>();
    // The title value "true" switches the daily cap off; anything else keeps it.
    if (value != data.end() && value->second == "true") {
        limitation = false;
        if (timer) {
            timer->EndIt();
        }
    } else {
        limitation = true;
        if (timer) {
            timer->StartIt();
        } else {
            Engine::Log::Warning(
                "[PlayfabAuth] no level timer in the scene; the daily allowance "
                "does not renew");
        }
    }
    // Ready comes before the queue is emptied, so an award asked for from here on is sent directly
    // and cannot land in a queue that nobody empties again.
    state = LoginState::Ready;
    if (Engine::GameObject* panel = panelGuard.Resolve(panelLogine)) {
        panel->SetActive(false);
    }
    // Awards that waited for the wallet go out now, in the order they were asked for. Each was
    // counted against the allowance when its completion was decided (the limit is presumed in
    // force until now), so none is counted again.
    auto waiting = std::move(awaitingReady);
    // A moved-from vector has no promised content, so it is cleared explicitly; KeepWaitingAwards
    // then sees an empty queue and removes the stored key.
    awaitingReady.clear();
    // Forgotten before they are sent: a run that dies with one in flight must not send it again.
    KeepWaitingAwards();
    for (WaitingAward& award : waiting) {
        SendAward(award.amount, award.source, std::move(award.answered));
    }
}

void PlayfabAuth::Retry() {
    // Only the two failed states react, so a press while a request is running, or once the wallet
    // is ready, starts nothing.
    if (state == LoginState::LoginFailed) {
        Login();
    } else if (state == LoginState::TitleDataFailed) {
        GetTitleData();
    }
}

void PlayfabAuth::ShowFailure(const std::string& step, const Engine::PlayFabError& error) {
    // Gives for example "Could not sign in: no connection to the server."
    ShowPanelStatus(step + ": " + FailureReason(error) + ".", true);
}

void PlayfabAuth::ShowPanelStatus(const std::string& text, bool canRetry) {
    if (Engine::Text* status = statusGuard.Resolve(loginStatusText)) {
        status->text = text;
    }
    if (Engine::GameObject* retry = retryGuard.Resolve(retryButton)) {
        retry->SetActive(canRetry);
    }
}

void PlayfabAuth::AddDimond(int AmountDimond, const std::string& source, AwardAnswer answered) {
    if (state != LoginState::Ready) {
        // Sent without an account id it would name no one, and before the title data it would
        // escape the daily limit; it goes out once the wallet is ready.
        Engine::Log::Info("[PlayfabAuth] an award of " + std::to_string(AmountDimond) +
                          " waits for the login");
        // Noted before the callback is moved into the queue, after which `answered` can no longer
        // be tested. An award with a callback stays in memory only, as a callback cannot be
        // stored.
        bool keep = !answered;
        awaitingReady.push_back({AmountDimond, source, std::move(answered)});
        if (keep) {
            KeepWaitingAwards();
        }
        return;
    }
    SendAward(AmountDimond, source, std::move(answered));
}

void PlayfabAuth::KeepWaitingAwards() {
    Engine::PreferenceStore* prefs = GetServices().prefs;
    if (!prefs) {
        return;
    }
    std::vector<KeptAward> kept;
    for (const WaitingAward& award : awaitingReady) {
        // The stored list is rebuilt from the whole queue each time, in queue order, so it needs
        // no separate adding or removing.
        if (!award.answered) {
            kept.push_back({award.amount, award.source});
        }
    }
    KeepAwards(*prefs, kKeptAwardsKey, kept);
}

void PlayfabAuth::SendAward(int amount, const std::string& source, AwardAnswer answered) {
    Engine::BackendClient* backend = GetServices().backend;
    if (!backend) {
        return;
    }
    GameCurrencyArgs args;
    args.Amount = amount;
    // Filled in at sending time, because a queued award may have been asked for before the account
    // id was known.
    args.PlayFabID = myID;
    args.source = source;
    Engine::ExecuteCloudScriptRequest request;
    request.functionName = "AddGameCurrency";
    request.functionParameterJson = args.ToJson().dump();
    request.generatePlayStreamEvent = true;
    backend->ExecuteCloudScript(
        request, this,
        [this, amount, answered](const Engine::ExecuteCloudScriptResult&) {
            // The success answer starts the banner, and the routine raises the local balance at
            // its end.
            StartRoutine(PlayAward(amount));
            if (answered) {
                // A null error means the award was credited.
                answered(nullptr);
            }
        },
        [this, amount, answered](const Engine::PlayFabError& error) {
            Engine::Log::Warning("[PlayfabAuth] an award of " + std::to_string(amount) +
                                 " was not credited: " + error.GenerateErrorReport());
            if (answered) {
                answered(&error);
                // A caller with a callback reports the failure itself, so the general message is
                // left to awards without one.
                return;
            }
            ShowMessage(kAwardFailedText);
        });
}

Engine::Routine PlayfabAuth::PlayAward(int amount) {
    if (Engine::Text* message = messageGuard.Resolve(getDimondText_2)) {
        message->text = "You earn + " + std::to_string(amount) + " Dimonds!";
    }
    if (Engine::Text* award = amountGuard.Resolve(getDimondText)) {
        award->text = std::to_string(amount) + "+";
    }
    if (Engine::Animator* play = animatorGuard.Resolve(animator)) {
        play->SetBool("Play", true);
    }
    co_await Engine::WaitForSeconds(kBannerOnSeconds);
    // Resolved again after the wait, because the scene may have changed in the meantime and taken
    // the animator with it.
    if (Engine::Animator* play = animatorGuard.Resolve(animator)) {
        play->SetBool("Play", false);
    }
    co_await Engine::WaitForSeconds(kBannerOffSeconds);
    // The balance moves about 0.8 seconds after the answer. Each routine adds its own amount to
    // the balance of that moment, so overlapping awards of 50 and 20 on 100 still end at 170.
    SetDimond(amount);
}

void PlayfabAuth::SetDimond(int add) {
    dimond = SaturatingAdd(dimond, add);
    RefreshBalanceText();
}

void PlayfabAuth::ShowMessage(const std::string& text) {
    if (Engine::Text* message = messageGuard.Resolve(getDimondText_2)) {
        message->text = text;
    }
    // The text is written first, so the banner already carries the new message when it is shown.
    if (WalletBanner* notice = bannerGuard.Resolve(banner)) {
        notice->ShowNotice();
    }
}

void PlayfabAuth::RefreshBalanceText() {
    if (Engine::Text* balance = balanceGuard.Resolve(dimondText)) {
        // The dash means nothing is known yet: no account id and a zero balance. After the login a
        // zero is shown as "0", and a balance other than zero is shown even without an id.
        balance->text = myID.empty() && dimond == 0 ? "-" : std::to_string(dimond);
    }
}
