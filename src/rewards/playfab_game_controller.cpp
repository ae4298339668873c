// The satoshi controller: points, withdrawals, the notice and the redeemed bar.
#include "rewards/playfab_game_controller.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/backend_client.h"
#include "engine/device.h"
#include "engine/device_clock.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "rewards/kept_awards.h"
#include "rewards/playfab_auth.h"
#include "rewards/response_data.h"
#include "rewards/zbd_login_controller.h"
#include "timers/time_cash_out_manager.h"

namespace {

// Keeps the local satoshi count in step with the backend, and the daily redeemed bar in step with
// the preference store. Points enter through AddPoint, wait there while the wallet is not logged
// in, and go out by SendPoint; a credited one is followed by GetPoint, whose answer replaces the
// local count. Withdraw requests a payout, and OnWithdrawAnswer shows the reply and re-reads the
// count. The bar runs on its own time window: OnEnable loads it, CheckDate restarts it and
// PaymentSuccessful fills it.
std::optional<int> DecimalInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    // The whole text has to be the number: "12" gives 12, while "12a" stops early and is refused.
    // A leading blank or plus sign and a value too large for an int are refused as well.
    if (text.empty() || error != std::errc() || at != end) {
        return std::nullopt;
    }
    return value;
}

// Adds in 64 bits and then clamps, so 2147483647 plus 1 stays 2147483647 instead of overflowing.
// The second operand is a long long so that a caller can pass a negated int without overflow.
int SaturatingAdd(int a, long long b) {
    long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

void LogScriptFailure(const Engine::PlayFabError& error) {
    Engine::Log::Error("Failed to execute cloud script. Error: " + error.GenerateErrorReport());
}

}  // namespace

void PlayfabGameController::Awake() {
    if (Instance && Instance != this) {
        // The first controller stays; this one shows its overlay and goes.
        if (loding_canva) {
            loding_canva->SetActive(true);
        }
        Engine::Scene::Destroy(GetGameObject());
        return;
    }
    Instance = this;
    // A duplicate returns before this line, so its OnEnable leaves the stored window and bar
    // alone.
    registered = true;
    GetScene()->DontDestroyOnLoad(GetGameObject());
    sliderGuard.Resolve(FillSlider);
    fillTextGuard.Resolve(FillText);
    errorGuard.Resolve(ErrorMsg);
    noticeGuard.Resolve(NoticeMsg);
    redeemGuard.Resolve(RedeemSatsTxt);
    panelGuard.Resolve(WithdrawPanel);
    buttonGuard.Resolve(withdrawButton);
    if (Engine::GameObject* overlay = overlayGuard.Resolve(loding_canva)) {
        overlay->SetActive(true);
    }
    // Points an earlier run earned before its login worked wait for this run's login.
    if (Engine::PreferenceStore* prefs = GetServices().prefs) {
        for (KeptAward& point : ReadKeptAwards(*prefs, kKeptPointsKey)) {
            waitingPoints.emplace_back(point.amount, std::move(point.source));
        }
    }
}

// Shows the stored total first and settles the window afterwards, so that an expired window can
// still reset the bar through CheckDate.
void PlayfabGameController::OnEnable() {
    if (!registered) {
        return;
    }
    Engine::PreferenceStore* prefs = GetServices().prefs;
    if (!prefs) {
        return;
    }
    totalSatoshiRedeemed = prefs->GetInt(kFillerKey, 0);
    // The cast keeps the fraction; integer division would give 0 for every total below the target.
    ShowRedeemed(static_cast<float>(totalSatoshiRedeemed) / kDailyRedeemTarget);
    std::optional<TimeInstant> stored;
    if (prefs->HasKey(kTargetDateKey)) {
        stored = ParseOffsetDateTime(prefs->GetString(kTargetDateKey));
        if (!stored) {
            Engine::Log::Error(
                "[PlayfabGameController] the stored \"TargetDate\" cannot be read; a new day "
                "window starts now");
        }
    }
    if (stored) {
        targetDate = *stored;
    } else {
        // Reached on the first run and after an unreadable date. The length is rounded to whole
        // microseconds, so a fractional duration counts: 1.5 seconds become 1,500,000.
        targetDate = Now() + std::chrono::microseconds(
                                 std::llround(static_cast<double>(dayDurationInSeconds) * 1e6));
        SaveTargetDate();
        prefs->Flush();
    }
    // A window that ends exactly now counts as over.
    if (Now() >= targetDate) {
        CheckDate();
    }
}

void PlayfabGameController::Update() {
    // Rewritten on each update, so the methods that change the balance do not write this label
    // themselves.
    if (Engine::Text* balance = redeemGuard.Resolve(RedeemSatsTxt)) {
        balance->text = BalanceText();
    }
}

void PlayfabGameController::OnDestroy() {
    Unregister();
}

PlayfabGameController::~PlayfabGameController() {
    Unregister();
}

void PlayfabGameController::Unregister() {
    // Runs from both OnDestroy and the destructor. The check makes the second call do nothing and
    // keeps a departing duplicate from clearing the first controller's registration.
    if (Instance == this) {
        Instance = nullptr;
    }
}

TimeInstant PlayfabGameController::Now() const {
    Engine::DeviceClock* clock = GetServices().deviceClock;
    return clock ? ToInstant(clock->Now()) : TimeInstant{};
}

// Without a PlayfabAuth there is no wallet login to wait for, so points are sent at once. With
// one, the login alone is enough; the title data is not waited for.
bool PlayfabGameController::SessionReady() {
    return !PlayfabAuth::playfab || PlayfabAuth::playfab->IsLoggedIn();
}

// The slider takes the value passed in, but the text is built from totalSatoshiRedeemed, so
// callers update that total before calling.
void PlayfabGameController::ShowRedeemed(float sliderValue) {
    if (Engine::Slider* slider = sliderGuard.Resolve(FillSlider)) {
        slider->SetValue(sliderValue);
    }
    if (Engine::Text* fill = fillTextGuard.Resolve(FillText)) {
        fill->text =
            std::to_string(totalSatoshiRedeemed) + "/" + std::to_string(kDailyRedeemTarget);
    }
}

void PlayfabGameController::SaveTargetDate() {
    Engine::PreferenceStore* prefs = GetServices().prefs;
    if (!prefs) {
        return;
    }
    // Only sets the value; both callers flush the store afterwards, which lets CheckDate write the
    // date and the cleared bar together.
    prefs->SetString(kTargetDateKey, TargetDateText(targetDate, GetServices().deviceZone));
}

void PlayfabGameController::CheckDate() {
    // The new window is counted from now, not from the old end: with a length of 86400 seconds, a
    // window that ended on Monday at 08:00 and is noticed on Tuesday at 20:00 next ends on
    // Wednesday at 20:00.
    targetDate = Now() + std::chrono::microseconds(
                             std::llround(static_cast<double>(dayDurationInSeconds) * 1e6));
    SaveTargetDate();
    if (Engine::PreferenceStore* prefs = GetServices().prefs) {
        // One flush for both: a new window never starts with the old window's bar.
        prefs->SetInt(kFillerKey, 0);
        prefs->Flush();
    }
    totalSatoshiRedeemed = 0;
    ShowRedeemed(0);
}

void PlayfabGameController::OnWalletLogin(int points) {
    // Set before the waiting points go out, because each credited one is added on top of this
    // count.
    Totalsats = points;
    if (Engine::GameObject* overlay = overlayGuard.Resolve(loding_canva)) {
        overlay->SetActive(false);
    }
    std::vector<std::pair<int, std::string>> waiting = std::move(waitingPoints);
    // A moved-from vector has no guaranteed content, and KeepWaitingPoints below must write an
    // empty list.
    waitingPoints.clear();
    // Forgotten before they are sent: a run that dies with one in flight must not send it again.
    KeepWaitingPoints();
    for (const auto& [amount, source] : waiting) {
        SendPoint(amount, source);
    }
}

// A point earned before the login is stored as soon as it is queued, so it survives the app
// ending; OnWalletLogin sends it later.
void PlayfabGameController::AddPoint(int amount, const std::string& source) {
    Engine::Log::Info("ADD");
    if (!SessionReady()) {
        waitingPoints.emplace_back(amount, source);
        KeepWaitingPoints();
        return;
    }
    SendPoint(amount, source);
}

// Writes the whole queue each time instead of appending, so the store follows waitingPoints both
// when it grows and when it is emptied.
void PlayfabGameController::KeepWaitingPoints() {
    Engine::PreferenceStore* prefs = GetServices().prefs;
    if (!prefs) {
        return;
    }
    std::vector<KeptAward> kept;
    for (const auto& [amount, source] : waitingPoints) {
        kept.push_back({amount, source});
    }
    KeepAwards(*prefs, kKeptPointsKey, kept);
}

void PlayfabGameController::SendPoint(int amount, const std::string& source) {
    Engine::BackendClient* backend = GetServices().backend;
    if (!backend) {
        return;
    }
    Engine::ExecuteCloudScriptRequest request;
    request.functionName = "addPoint";
    nlohmann::json parameters{{"amount", amount}};
    // A level's point goes without a source, as the backend takes it by default.
    if (source != "level") {
        parameters["source"] = source;
    }
    request.functionParameterJson = parameters.dump();
    backend->ExecuteCloudScript(
        request, this,
        [this, amount](const Engine::ExecuteCloudScriptResult&) {
            Engine::Log::Info("work");
            // Shows the gain while the server is asked: a count of 10 with 3 credited reads 13
            // until GetPoint's answer replaces it. If that read fails, the sum stays.
            Totalsats = SaturatingAdd(Totalsats, amount);
            GetPoint();
        },
        // A refused or lost credit changes nothing and shows nothing; only the log tells.
        [amount](const Engine::PlayFabError& error) {
            Engine::Log::Warning("[PlayfabGameController] " + std::to_string(amount) +
                                 " points were not credited: " + error.GenerateErrorReport());
        });
}

void PlayfabGameController::GetPoint() {
    Engine::BackendClient* backend = GetServices().backend;
    if (!backend) {
        return;
    }
    Engine::ExecuteCloudScriptRequest request;
    request.functionName = "getPoints";
    request.generatePlayStreamEvent = true;
    backend->ExecuteCloudScript(
        request, this,
        [this](const Engine::ExecuteCloudScriptResult& result) {
            Engine::Log::Info("Successfully executed cloud script.");
            std::string why;
            std::optional<ResponseData> record = ReadResponseData(result.functionResultJson, &why);
            if (!record) {
                Engine::Log::Error("[PlayfabGameController] getPoints: " + why);
                return;
            }
            // An answer of another type leaves the balance untouched but still takes the overlay
            // down below.
            if (record->type == "getPoints") {
                if (std::optional<int> points = DecimalInt(record->data)) {
                    Totalsats = *points;
                } else {
                    Engine::Log::Error("[PlayfabGameController] getPoints answered \"" +
                                       record->data +
                                       "\", not a decimal integer; the balance stays");
                }
            }
            // Reached by any readable record, even one whose data was not a number; an unreadable
            // record has already returned.
            if (Engine::GameObject* overlay = overlayGuard.Resolve(loding_canva)) {
                overlay->SetActive(false);
            }
            Engine::Log::Info(std::string("Success: ") + (record->success ? "True" : "False"));
            Engine::Log::Info("Data: " + record->data);
        },
        LogScriptFailure);
}

// Passes its checks in order: no withdrawal under way, ZBD login done, balance above 0, backend
// present. Only then is the request sent, and the button stays off until the answer or the error.
void PlayfabGameController::Withdraw(int amount) {
    if (withdrawInFlight) {
        return;
    }
    ZBDLoginController* zbd = ZBDLoginController::instance;
    if (!zbd || !zbd->LoggedIn) {
        if (zbd) {
            // This press only starts the login; no withdrawal is remembered, so the player has to
            // press again afterwards.
            zbd->StartLogin();
        } else {
            Engine::Log::Error("[PlayfabGameController] no ZBD login in the scene; no withdrawal");
        }
        return;
    }
    // Only an empty balance is turned away here. The amount is not compared with Totalsats; the
    // script's answer decides, and its text is shown to the player.
    if (Totalsats <= 0) {
        ShowNotice(kNotEnoughBalanceText);
        return;
    }
    Engine::BackendClient* backend = GetServices().backend;
    if (!backend) {
        return;
    }
    Engine::ExecuteCloudScriptRequest request;
    request.functionName = "withdraw";
    request.functionParameterJson = nlohmann::json{{"amount", amount}}.dump();
    SetWithdrawInFlight(true);
    backend->ExecuteCloudScript(
        request, this,
        [this](const Engine::ExecuteCloudScriptResult& result) {
            // Cleared before the answer is handled: this switches the button on, and doing it
            // later would override whatever the cooldown started in OnWithdrawAnswer does to the
            // button.
            SetWithdrawInFlight(false);
            OnWithdrawAnswer(result.functionResultJson);
        },
        [this](const Engine::PlayFabError& error) {
            SetWithdrawInFlight(false);
            LogScriptFailure(error);
        });
}

void PlayfabGameController::SetWithdrawInFlight(bool inFlight) {
    withdrawInFlight = inFlight;
    // A withdrawal was only possible with the cooldown over, so the button goes back on.
    if (Engine::Button* button = buttonGuard.Resolve(withdrawButton)) {
        button->interactable = !inFlight;
    }
}

void PlayfabGameController::OnWithdrawAnswer(const std::optional<std::string>& resultJson) {
    std::string why;
    std::optional<ResponseData> record = ReadResponseData(resultJson, &why);
    if (!record) {
        Engine::Log::Error("[PlayfabGameController] withdraw: " + why);
        return;
    }
    // Tested first, so a request to log in never starts the cooldown, whatever the record's
    // success and type say.
    if (record->data == kPleaseLoginText) {
        if (ZBDLoginController* zbd = ZBDLoginController::instance) {
            zbd->StartLogin();
        }
    } else if (record->success && record->type == "withdraw") {
        if (TimeCashOutManager* cooldown = TimeCashOutManager::instance) {
            cooldown->rewardClicked();
        }
    }
    // Shown for every readable answer, refusals included. The balance is then read from the server
    // instead of being reduced locally.
    ShowNotice(record->data);
    GetPoint();
}

void PlayfabGameController::ShowNotice(const std::string& text) {
    if (Engine::Text* message = errorGuard.Resolve(ErrorMsg)) {
        message->text = text;
    }
    if (Engine::GameObject* notice = noticeGuard.Resolve(NoticeMsg)) {
        notice->SetActive(true);
    }
}

void PlayfabGameController::OpenWithdrawPanel() {
    if (Engine::GameObject* panel = panelGuard.Resolve(WithdrawPanel)) {
        panel->SetActive(true);
    }
}

// Logs in with the device's id and, on success, only takes the overlay down. It neither sets
// Totalsats nor sends waiting points; OnWalletLogin does both.
void PlayfabGameController::Login() {
    Engine::Services& services = GetServices();
    if (!services.backend || !services.device) {
        return;
    }
    Engine::LoginWithCustomIDRequest request;
    request.customId = services.device->UniqueId();
    request.createAccount = true;
    services.backend->LoginWithCustomID(
        request, this,
        [this](const Engine::LoginResult&) {
            Engine::Log::Info("Successfully logged in to PlayFab.");
            if (Engine::GameObject* overlay = overlayGuard.Resolve(loding_canva)) {
                overlay->SetActive(false);
            }
        },
        [](const Engine::PlayFabError& error) {
            Engine::Log::Error("Failed to log in to PlayFab. Error: " +
                               error.GenerateErrorReport());
        });
}

// Moves satoshis from the stored pending total to the redeemed bar. With 30 pending and
// satoshiToDetuct at 20, FullFillBarPayment leaves 10 pending and adds 20 to the bar; otherwise
// all 30 move and 0 stay pending.
void PlayfabGameController::PaymentSuccessful() {
    ShowNotice(kWithdrawSuccessfulText);
    Engine::PreferenceStore* prefs = GetServices().prefs;
    if (!prefs) {
        return;
    }
    Engine::Slider* slider = sliderGuard.Resolve(FillSlider);
    // The bar grows from the position it shows now, or from 0 without a slider; the text is built
    // from the integer total instead.
    float value = slider ? slider->Value() : 0;
    if (FullFillBarPayment) {
        prefs->SetInt(kTotalSatoshiKey, SaturatingAdd(prefs->GetInt(kTotalSatoshiKey, 0),
                                                      -static_cast<long long>(satoshiToDetuct)));
        value += static_cast<float>(satoshiToDetuct) / kDailyRedeemTarget;
        totalSatoshiRedeemed = SaturatingAdd(totalSatoshiRedeemed, satoshiToDetuct);
    } else {
        // Read before the key is set to 0 below, as both the bar and the redeemed total need the
        // amount.
        int pending = prefs->GetInt(kTotalSatoshiKey, 0);
        value += static_cast<float>(pending) / kDailyRedeemTarget;
        totalSatoshiRedeemed = SaturatingAdd(totalSatoshiRedeemed, pending);
        prefs->SetInt(kTotalSatoshiKey, 0);
    }
    prefs->SetInt(kFillerKey, totalSatoshiRedeemed);
    // One flush covers the pending total and the bar, so the two are saved together.
    prefs->Flush();
    ShowRedeemed(value);
}

void PlayfabGameController::AddCoinsToGame(int coins) {
    Engine::PreferenceStore* prefs = GetServices().prefs;
    // Checked before the divisions below, where a PerUnit of 0 would be undefined behaviour.
    if (coins < 0 || PerUnit < 1) {
        Engine::Log::Error(
            "[PlayfabGameController] AddCoinsToGame wants a count of 0 or more and "
            "a PerUnit of at least 1; got " +
            std::to_string(coins) + " and " + std::to_string(PerUnit));
        return;
    }
    if (!prefs) {
        return;
    }
    int before = prefs->GetInt(kTotalCoinsKey, 0);
    int after = SaturatingAdd(before, coins);
    prefs->SetInt(kTotalCoinsKey, after);
    // Counts the unit boundaries crossed by the running total, so leftover coins carry over to
    // later calls. With PerUnit 100, going from 250 to 430 gives 4 - 2 = 2 points, although the
    // 180 new coins alone would give 1; the remaining 30 count towards the next point.
    int worth = after / PerUnit - before / PerUnit;
    if (worth > 0) {
        AddPoint(worth);
    }
}
