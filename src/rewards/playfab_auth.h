// The player's backend login and diamond wallet: logs the device in at start, reads the diamond
// balance and the title's daily-limit switch, and credits every diamond award of the app through
// the backend, with the award banner.
//
// The scene provides: `panelLogine` (the login panel), `dimondText`, `getDimondText`,
// `getDimondText_2`, `animator` (the banner's "Play" flag) and optionally `loginStatusText` and
// `retryButton` (the panel's status line and Retry button) and `banner` (shows notices). Any may
// be null.
//
// Decisions:
//  - The login panel blocks nothing: the scene places it as a strip on the home screen, so the
//    puzzle and the menus stay playable without a network, and reward buttons work offline as
//    their own components decide. The panel says what went wrong with a Retry button; Retry
//    repeats the step that failed (the login, or the title data after a login).
//  - Until the title data has been read the daily limit counts as in force (`limitation` starts
//    true), so offline first completions use up the allowance like online ones.
//  - An award asked for before the title data has been read (the login included) waits and is
//    sent once both have succeeded (after a Retry, if need be); it was already counted against
//    the allowance when asked for. Awards still waiting when the app ends are lost.
//  - An award refused by the backend or lost on the network shows no banner and credits nothing;
//    the message label shows "Your diamonds could not be added" (through the banner's notice).
//  - A login answer with an empty PlayFabId is a failed login (the panel says so, with Retry).
//  - A login answer without "LC" (or with a balance outside an int) is logged as an error and
//    the balance stays as it was. Title data without "limitation" keeps the daily limit in force,
//    as any value other than "true" does, with a warning.
//  - Every award carries the source the backend budgets it under ("level" unless the caller names
//    another: "daily", "wheel", "referral", "offer:ITEMID").
//  - The balance label shows "-" until the login has read the balance.
//  - The object is kept across scene loads when it is a root object.
//  - Cash-out: a press while one is in flight is ignored. A "GetCashOut" the server refuses (or
//    that fails on the network) shows "cashoutNotSuccess" and leaves the balance (the server's,
//    just read) and the cooldown as they were. After a booked cash-out the local balance is
//    what the server kept, not 0: the server debits whole satoshis only and keeps the remainder
//    below 500 (plus any award that landed meanwhile), so a 0 would leave the label wrong until
//    the next login. The value is the answer's "balance", read where the debit was booked; 0
//    when the answer does not say.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend_client.h"
#include "engine/component.h"
#include "engine/routine.h"
#include "engine/weak.h"
#include "framework/ui_component.h"
#include "rewards/wallet_banner.h"

namespace Engine {
class Animator;
class GameObject;
class Text;
}  // namespace Engine

class TimeCashOutMnager;

class PlayfabAuth : public Engine::Component {
  public:
    enum class LoginState {
        NotStarted,
        LoggingIn,
        LoginFailed,
        ReadingTitleData,
        TitleDataFailed,
        Ready
    };

    // Texts shown by the wallet.
    static constexpr const char* kAwardFailedText = "Your diamonds could not be added";
    static constexpr const char* kSigningInText = "Signing in...";
    static constexpr const char* kLoadingSettingsText = "Loading game settings...";

    // The live instance: the newest (creating another destroys the older one's object).
    static inline PlayfabAuth* playfab = nullptr;

    // Sent with the login; asks for the virtual currencies (the balance is read from them).
    Engine::InfoRequestParameters info = DefaultInfo();
    // The local diamond balance: "LC" at login, raised by each credited award.
    int dimond = 0;
    // The account's id from the login; empty before it.
    std::string myID;
    Engine::GameObject* panelLogine = nullptr;
    Engine::Text* dimondText = nullptr;
    Engine::Text* getDimondText = nullptr;
    Engine::Text* getDimondText_2 = nullptr;
    Engine::Animator* animator = nullptr;
    // The daily level cap applies (title data "limitation" other than "true"); true until read.
    bool limitation = true;
    Engine::Text* loginStatusText = nullptr;
    Engine::GameObject* retryButton = nullptr;
    WalletBanner* banner = nullptr;

    // Shows the panel and logs the device in (creating its account when new).
    void Login();
    // Reads the title data's "limitation" switch; hides the panel on success.
    void GetTitleData();
    // Credits `AmountDimond` diamonds to this account through "AddGameCurrency"; on success the
    // banner plays and the local balance rises 0.8 s later. Before the login and the title data
    // have succeeded the award waits for them, kept under `kKeptAwardsKey` across restarts (those
    // with `answered` only in memory: their caller's flow does not outlive the run either).
    // `answered`, when given, hears the outcome (null on success, else the error) and then shows
    // any failure itself: the banner stays quiet.
    using AwardAnswer = std::function<void(const Engine::PlayFabError*)>;
    static constexpr const char* kKeptAwardsKey = "awardsAwaitingLogin";
    void AddDimond(int AmountDimond) { AddDimond(AmountDimond, "level"); }
    void AddDimond(int AmountDimond, const std::string& source, AwardAnswer answered = {});
    // Adds to the local balance and refreshes its label; no backend call.
    void SetDimond(int add);
    int GetDimond() const { return dimond; }
    const std::string& GetMyID() const { return myID; }

    // Cashes out the whole balance to `email`: re-reads the balance from the server, refuses below
    // 500 ("cashoutNotSuccess"), else runs "GetCashOut" with the bitcoin text recomputed from that
    // balance (`bitcoinamount` is replaced); on success restarts `timer` and shows
    // "cashoutSuccess". Ignored while a cash-out is in flight. `timer` may be null.
    void cashout(const std::string& email, TimeCashOutMnager* timer,
                 const std::string& bitcoinamount);
    bool CashOutInFlight() const { return cashOutInFlight; }

    // The panel's Retry: repeats the failed login or title-data read; nothing otherwise.
    void Retry();
    // Writes `text` into the message label (getDimondText_2) and shows it as a notice.
    void ShowMessage(const std::string& text);

    LoginState State() const { return state; }
    bool IsLoggedIn() const { return !myID.empty(); }
    // Awards waiting for the login and the title data.
    size_t WaitingAwards() const { return awaitingReady.size(); }

    // The registration ends with the object itself, so a scene freed without its hooks (the app
    // killed) leaves no dangling `playfab`.
    ~PlayfabAuth() override;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    static Engine::InfoRequestParameters DefaultInfo() {
        Engine::InfoRequestParameters parameters;
        parameters.getUserVirtualCurrency = true;
        return parameters;
    }

    // Clears `playfab` when it is this instance.
    void Unregister();
    void OnLogin(const Engine::LoginResult& result);
    void OnTitleData(const std::map<std::string, std::string>& data);
    void ShowFailure(const std::string& step, const Engine::PlayFabError& error);
    void ShowPanelStatus(const std::string& text, bool canRetry);
    void SendAward(int amount, const std::string& source, AwardAnswer answered);
    // Writes the waiting awards that can outlive the run to the preference store.
    void KeepWaitingAwards();
    Engine::Routine PlayAward(int amount);
    void RefreshBalanceText();
    void SendCashOut(const std::string& email, Engine::Weak<TimeCashOutMnager> timer);
    void EndCashOut(const char* popupId);

    Tavik::GuardedSetting<Engine::GameObject> panelGuard;
    Tavik::GuardedSetting<Engine::GameObject> retryGuard;
    Tavik::GuardedSetting<Engine::Text> balanceGuard;
    Tavik::GuardedSetting<Engine::Text> amountGuard;
    Tavik::GuardedSetting<Engine::Text> messageGuard;
    Tavik::GuardedSetting<Engine::Text> statusGuard;
    Tavik::GuardedSetting<Engine::Animator> animatorGuard;
    Tavik::GuardedSetting<WalletBanner> bannerGuard;
    LoginState state = LoginState::NotStarted;
    struct WaitingAward {
        int amount;
        std::string source;
        AwardAnswer answered;
    };
    std::vector<WaitingAward> awaitingReady;
    bool cashOutInFlight = false;
};
