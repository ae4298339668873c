// The built-in test ad network behind AdSdk, the default on the desktop: full-screen ads are a card
// "Test ad" drawn over the game in the network's own canvas, with the format, a countdown on
// unscaled frame time and a close button; banners and medium rectangles are a strip and a box at the
// bottom centre. Fill, latency and failures are settings, rolled on a seeded source.
//
// The scene provides: the network on a root object of its own (it adds its Canvas), joined after
// the game's canvas so it draws over it; the settings below.
//
// Decisions:
//  - Loads and initialisation answer after `loadLatencySeconds` of unscaled time (a load finishes
//    while the game clock stands still); notifications are sent during the network's Update, in
//    the order they arose, never inside the call that caused them.
//  - A unit id that is not 16 hexadecimal digits fails every load with InvalidAdUnitId.
//  - A load while one is under way or an ad is waiting changes nothing.
//  - An interstitial's close button appears when the countdown ends. A rewarded ad shows its close
//    button all along; pressed before the end it asks "Close and lose the reward?". "reward
//    received" is sent the moment the countdown ends, and only then.
//  - Showing while another full-screen ad shows fails with FullscreenAdAlreadyShowing; showing a
//    unit with no waiting ad only logs a warning, as the SDK does.
//  - A view shows its test creative only once it has loaded: until then a shown banner is its
//    bare background strip and a shown medium rectangle is nothing (a placeholder unit never loads).
//  - The banner strip and the medium-rectangle box let presses through to the game (they are
//    never clicked); only the full-screen card sends "clicked" (its "Learn more" button).
//  - Neither the key nor a unit id is ever logged or printed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ads/ad_sdk.h"
#include "engine/component.h"
#include "engine/random.h"

namespace Engine {
class Button;
class GameObject;
class Text;
}  // namespace Engine

class TestAdNetwork : public Engine::Component, public AdSdk {
  public:
    // Seconds the full-screen countdown runs.
    double countdownSeconds = 5;
    double loadLatencySeconds = 0.5;
    // Share of loads that get an ad (0..1) when fill is on.
    double fillRate = 1;
    // Share of loads (of shows) that fail with the code below.
    double loadFailureRate = 0;
    AdErrorCode loadFailureCode = AdErrorCode::NetworkError;
    double displayFailureRate = 0;
    AdErrorCode displayFailureCode = AdErrorCode::AdDisplayFailed;
    uint64_t seed = 0;

    // Driver controls, from now on. Fill on also ends the failures set below.
    void SetFill(bool on);
    // Every later load (show) fails with `code`.
    void FailLoads(AdErrorCode code) { forcedLoadFailure = code; }
    void FailDisplays(AdErrorCode code) { forcedDisplayFailure = code; }

    // The shown full-screen ad's format; none when no full-screen ad shows.
    std::optional<AdFormat> ShownFormat() const;
    // Ends the shown ad's countdown now (a rewarded ad pays) and closes it.
    void WatchShownAd();
    // Closes the shown ad at once, without asking; no reward when its countdown was running.
    void CloseShownAd();
    void ClickShownAd();
    // One line "ad FORMAT EVENT ARGS…" per notification sent since the last call.
    std::vector<std::string> TakeEventLines();

    // AdSdk.
    void SetSdkKey(const std::string& key) override { sdkKey = key; }
    void InitializeSdk() override;
    void LoadAd(AdFormat format, const std::string& adUnitId) override;
    bool IsAdReady(AdFormat format, const std::string& adUnitId) const override;
    void ShowAd(AdFormat format, const std::string& adUnitId) override;
    void CreateAdView(AdFormat format, const std::string& adUnitId) override;
    void SetAdViewBackgroundColor(const std::string& adUnitId, Engine::Color color) override;
    void ShowAdView(const std::string& adUnitId) override;
    void HideAdView(const std::string& adUnitId) override;

    // A 16-digit hexadecimal unit id.
    static bool IsUnitId(const std::string& adUnitId);

  protected:
    void Awake() override;
    void Update() override;

  private:
    enum class UnitState { Idle, Loading, Ready, Showing };
    struct Unit {
        AdFormat format = AdFormat::Interstitial;
        UnitState state = UnitState::Idle;
        double loadDoneAt = 0;
    };
    struct View {
        AdFormat format = AdFormat::Banner;
        bool loading = false;
        bool loaded = false;
        // Asked to show; what shows depends on whether an ad has loaded.
        bool shown = false;
        double loadDoneAt = 0;
        Engine::GameObject* object = nullptr;
    };
    struct Shown {
        std::string unitId;
        AdFormat format = AdFormat::Interstitial;
        double elapsed = 0;
        bool ended = false;
    };
    struct Pending {
        AdFormat format;
        std::string unitId;
        std::string event;
        std::optional<AdErrorCode> code;
    };
    // The full-screen card and the views' elements.
    struct Elements {
        Engine::GameObject* fullScreen = nullptr;
        Engine::Text* formatText = nullptr;
        Engine::Text* countdownText = nullptr;
        Engine::GameObject* countdownRing = nullptr;
        Engine::GameObject* closeButton = nullptr;
        Engine::GameObject* confirm = nullptr;
        Engine::GameObject* banner = nullptr;
        Engine::GameObject* mrec = nullptr;
    };

    void BuildElements();
    void RefreshCard();
    void RefreshView(const View& view);
    void FinishLoads(double now);
    void RunCountdown(double delta);
    void EndCountdown();
    // The close button: asks first while a rewarded countdown runs.
    void PressClose();
    void Hide();
    void Send(AdFormat format, const std::string& adUnitId, const std::string& event,
              std::optional<AdErrorCode> code = std::nullopt);
    void Deliver(const Pending& pending);
    std::optional<AdErrorCode> LoadOutcome(const std::string& adUnitId);
    Unit& UnitFor(const std::string& adUnitId);
    const Unit* FindUnit(const std::string& adUnitId) const;
    View* FindView(const std::string& adUnitId);
    double Now() const;

    std::string sdkKey;
    bool initialising = false;
    double initialisedAt = 0;
    bool fillOn = true;
    std::optional<AdErrorCode> forcedLoadFailure;
    std::optional<AdErrorCode> forcedDisplayFailure;
    Engine::RandomSource random;
    // In the order units were first asked for, so loads that end together answer in that order.
    std::vector<std::pair<std::string, Unit>> units;
    std::vector<std::pair<std::string, View>> views;
    std::optional<Shown> shown;
    std::vector<Pending> pending;
    std::vector<std::string> eventLines;
    Elements ui;
};
