// Satoshi points ("PT") and their withdrawal to ZBD: the point balance `Totalsats`, points added
// through "addPoint" and re-read through "getPoints", the withdrawal through "withdraw" (after a
// ZBD login), the notice panel, and a daily bar of satoshis redeemed out of 200.
//
// The scene provides: `dayDurationInSeconds`, `PerUnit`, `FullFillBarPayment`, `satoshiToDetuct`,
// and the elements `FillSlider`, `FillText`, `ErrorMsg`, `NoticeMsg`, `RedeemSatsTxt`,
// `WithdrawPanel`, `loding_canva` and `withdrawButton` (any may be null).
//
// Decisions:
//  - The title id is given to the backend client when the app makes it (content/config.json,
//    Online.titleId), so there is no SDK title id left to fill in here.
//  - Points asked for before the wallet's login has succeeded wait and go out once it has (a
//    call without a session would be refused); points waiting when the app ends are lost.
//  - `withdrawButton` is the withdrawal cooldown's own button (the cooldown keeps it off while
//    it runs). It is also off while a withdrawal is in flight, and a press then is ignored; the
//    answer turns it back on before a success restarts the cooldown.
//  - A "getPoints" answer whose data is not a decimal integer (or not an int) is logged as an
//    error and the balance stays as it was.
//  - `AddCoinsToGame` credits what the new coins are worth: ("TotalCoins" after / `PerUnit`) −
//    ("TotalCoins" before / `PerUnit`). A negative count, or a `PerUnit` below 1, is refused with
//    an error and changes nothing. The redeemed bar's fractions use real division. Coin points
//    are credited under the "level" source, so they count against the day's level budget.
//  - A failed "addPoint" changes nothing and shows the player nothing, but logs a warning (an
//    operator can see lost credits).
//  - A "withdraw" answer that is no `ResponseData` is logged as an error, like a failed call.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "framework/ui_component.h"
#include "timers/iso_date_time.h"

namespace Engine {
class Button;
class GameObject;
class Slider;
class Text;
}  // namespace Engine

class PlayfabGameController : public Engine::Component {
  public:
    static constexpr const char* kTargetDateKey = "TargetDate";
    static constexpr const char* kFillerKey = "Filler";
    // Points earned before the wallet's login, kept across restarts until it works.
    static constexpr const char* kKeptPointsKey = "pointsAwaitingLogin";
    static constexpr const char* kTotalSatoshiKey = "TotalSatoshi";
    static constexpr const char* kTotalCoinsKey = "TotalCoins";
    // The redeemed bar's full length, in satoshis.
    static constexpr int kDailyRedeemTarget = 200;
    static constexpr const char* kNotEnoughBalanceText = "NOT ENOUGH BALANCE!";
    static constexpr const char* kWithdrawSuccessfulText = "WITHDRAW SUCCESSFUL!";
    static constexpr const char* kPleaseLoginText = "please login with ZEBEDEE";

    // The first one created; it survives scene loads, a later one destroys its own object.
    static inline PlayfabGameController* Instance = nullptr;

    // The point balance: "PT" at the wallet's login, "getPoints", raised after "addPoint".
    int Totalsats = 0;
    float dayDurationInSeconds = 86400;
    // The end of the redeemed bar's day window (device clock).
    TimeInstant targetDate{};
    // Satoshis redeemed in the current window (mirrors "Filler").
    int totalSatoshiRedeemed = 0;
    Engine::Slider* FillSlider = nullptr;
    Engine::Text* FillText = nullptr;
    // Coins per point for AddCoinsToGame; must be at least 1.
    int PerUnit = 1;
    bool FullFillBarPayment = false;
    int satoshiToDetuct = 0;
    Engine::Text* ErrorMsg = nullptr;
    Engine::GameObject* NoticeMsg = nullptr;
    Engine::Text* RedeemSatsTxt = nullptr;
    Engine::GameObject* WithdrawPanel = nullptr;
    Engine::GameObject* loding_canva = nullptr;
    Engine::Button* withdrawButton = nullptr;

    // Credits `amount` points through "addPoint"; on success the balance rises and is re-read.
    void AddPoint(int amount) { AddPoint(amount, "level"); }
    // The same, budgeted by the backend under `source` ("level" or "wheel").
    void AddPoint(int amount, const std::string& source);
    // Re-reads the balance through "getPoints" and hides the loading overlay.
    void GetPoint();
    // Withdraws `amount` to the ZBD account (or starts the ZBD login when there is none yet).
    void Withdraw(int amount);
    void WithdrawAll() { Withdraw(Totalsats); }
    void OpenWithdrawPanel();
    // A login of its own that only reports how it went; nothing in the game calls it.
    void Login();
    // Starts a new redeemed-bar window from now and empties the bar.
    void CheckDate();
    // Stores `targetDate` under "TargetDate"; the caller flushes, after its other writes.
    void SaveTargetDate();
    // Books a payment on the redeemed bar ("TotalSatoshi", or `satoshiToDetuct` per payment).
    void PaymentSuccessful();
    // Counts coins; every `PerUnit` of them is worth a point.
    void AddCoinsToGame(int coins);
    // Shows `text` on the notice panel.
    void ShowNotice(const std::string& text);

    // The wallet's login read "PT": the balance, the overlay, and points that waited for it.
    void OnWalletLogin(int points);
    bool WithdrawalInFlight() const { return withdrawInFlight; }
    // Points waiting for the wallet's login.
    size_t WaitingPoints() const { return waitingPoints.size(); }
    // "N sats".
    std::string BalanceText() const { return std::to_string(Totalsats) + " sats"; }

    ~PlayfabGameController() override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Unregister();
    void SendPoint(int amount, const std::string& source);
    void OnWithdrawAnswer(const std::optional<std::string>& resultJson);
    void SetWithdrawInFlight(bool inFlight);
    void ShowRedeemed(float sliderValue);
    TimeInstant Now() const;
    static bool SessionReady();

    Tavik::GuardedSetting<Engine::Slider> sliderGuard;
    Tavik::GuardedSetting<Engine::Text> fillTextGuard;
    Tavik::GuardedSetting<Engine::Text> errorGuard;
    Tavik::GuardedSetting<Engine::GameObject> noticeGuard;
    Tavik::GuardedSetting<Engine::Text> redeemGuard;
    Tavik::GuardedSetting<Engine::GameObject> panelGuard;
    Tavik::GuardedSetting<Engine::GameObject> overlayGuard;
    Tavik::GuardedSetting<Engine::Button> buttonGuard;
    bool registered = false;
    bool withdrawInFlight = false;
    void KeepWaitingPoints();

    std::vector<std::pair<int, std::string>> waitingPoints;
};
