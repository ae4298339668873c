// The ad component's start-up, set-ups, notifications, back-off and show operations.
#include "ads/home_screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/weak.h"

namespace {

// Connects the game to the ad SDK and keeps ads coming. Start claims the shared instance,
// registers an initialisation callback and hands over the key; once the SDK answers, each format
// is subscribed, then loaded or given a view. From there the SDK's notifications drive the
// full-screen formats: a dismissal or failed display requests the next ad at once, a failed load
// requests it after a growing wait, and a successful load resets that wait. Load and show requests
// reach the SDK only after initialisation, which sdkStarted records.
constexpr size_t kSdkKeyLength = 86;
constexpr int kLongestBackOffExponent = 6;

// The subject of the format's log lines.
std::string LogName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "Interstitial";
        case AdFormat::Rewarded:
            return "Rewarded ad";
        case AdFormat::RewardedInterstitial:
            return "Rewarded interstitial ad";
        case AdFormat::Banner:
            return "Banner ad";
        case AdFormat::MRec:
            return "MRec ad";
    }
    // Reached for a value not listed above; without it control would run off the end of a function
    // that must return a string.
    return "Ad";
}

std::string WithCode(const std::string& text, AdErrorCode code) {
    return text + std::string(AdErrorCodeName(code));
}

}  // namespace

double HomeScreen::RetryDelaySeconds(int failures) {
    // The clamp acts on the exponent, so a counter that keeps growing cannot enlarge the wait: 3
    // failures give 2^3 = 8 seconds, 9 are clamped to 6 and give 64.
    return std::pow(2.0, std::clamp(failures, 1, kLongestBackOffExponent));
}

bool HomeScreen::IsWellFormedSdkKey(const std::string& key) {
    return key.size() == kSdkKeyLength && std::all_of(key.begin(), key.end(), [](char c) {
               // The cast matters: isalnum has undefined behaviour for a negative char, which a
               // non-ASCII byte can be.
               return std::isalnum(static_cast<unsigned char>(c)) != 0;
           });
}

HomeScreen::~HomeScreen() {
    // Covers destruction without a preceding OnDestroy. After one, instance no longer points here
    // and the call returns at once.
    Unregister();
}

void HomeScreen::Unregister() {
    // A duplicate that lost the claim in Start also passes through here, and must not clear the
    // live component's instance or callbacks.
    if (instance != this) {
        return;
    }
    instance = nullptr;
    if (sdk) {
        sdk->ClearCallbacks();
    }
}

void HomeScreen::OnDestroy() {
    Unregister();
}

void HomeScreen::Start() {
    // The claim comes before any SDK call, so a duplicate leaves without replacing the first
    // component's callbacks or key.
    if (instance && instance != this) {
        Engine::Scene::Destroy(GetGameObject());
        return;
    }
    instance = this;
    if (GetGameObject()->Parent() == nullptr && GetScene()) {
        GetScene()->DontDestroyOnLoad(GetGameObject());
    }
    // On this return and the next, instance stays set. Callers still find a component, but
    // sdkStarted remains false and its shows do nothing.
    if (!sdk) {
        Engine::Log::Error("[HomeScreen] No ad SDK is set; ads stay off");
        return;
    }
    if (!IsWellFormedSdkKey(MaxSdkKey)) {
        Engine::Log::Error(
            "[HomeScreen] The ad SDK key is missing or malformed (it must be 86 letters and "
            "digits); ads stay off");
        return;
    }
    // The SDK outlives this component, so the callback holds a weak handle and does nothing once
    // the component is gone.
    Engine::Weak<HomeScreen> self(this);
    // Set before InitializeSdk so the answer cannot arrive while no handler is there to receive
    // it.
    sdk->onSdkInitialized = [self] {
        if (HomeScreen* live = self.Live()) {
            live->OnSdkInitialized();
        }
    };
    sdk->SetSdkKey(MaxSdkKey);
    sdk->InitializeSdk();
}

void HomeScreen::OnSdkInitialized() {
    // Must precede the set-ups: the Load methods test this flag, and the first loads would
    // otherwise be dropped.
    sdkStarted = true;
    Engine::Log::Info("MAX SDK Initialized");
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeRewardedInterstitialAds();
    InitializeBannerAds();
    InitializeMRecAds();
}

void HomeScreen::InitializeInterstitialAds() {
    // Subscribing comes first so that the load's result has a handler, which also keeps the retry
    // cycle going.
    SubscribeFullScreen(AdFormat::Interstitial);
    LoadInterstitial();
}

void HomeScreen::InitializeRewardedAds() {
    SubscribeFullScreen(AdFormat::Rewarded);
    LoadRewardedAd();
}

void HomeScreen::InitializeRewardedInterstitialAds() {
    SubscribeFullScreen(AdFormat::RewardedInterstitial);
    LoadRewardedInterstitialAd();
}

void HomeScreen::InitializeBannerAds() {
    SubscribeView(AdFormat::Banner);
    if (sdk) {
        // The view has to exist before its colour is set; the test network looks it up by unit id
        // and ignores an unknown one.
        sdk->CreateAdView(AdFormat::Banner, BannerAdUnitId);
        sdk->SetAdViewBackgroundColor(BannerAdUnitId, Engine::Color{0, 0, 0, 1});
    }
}

void HomeScreen::InitializeMRecAds() {
    SubscribeView(AdFormat::MRec);
    if (sdk) {
        sdk->CreateAdView(AdFormat::MRec, MRecAdUnitId);
    }
}

void HomeScreen::SubscribeFullScreen(AdFormat format) {
    if (!sdk) {
        return;
    }
    Engine::Weak<HomeScreen> self(this);
    // Turns a member function into an SDK callback bound to this format. The captures are by value
    // because the callback outlives this call, and the unit id it receives is dropped since the
    // format is enough to pick the handler.
    auto plain = [self, format](void (HomeScreen::*handler)(AdFormat)) {
        return [self, format, handler](const std::string&) {
            if (HomeScreen* live = self.Live()) {
                (live->*handler)(format);
            }
        };
    };
    auto withCode = [self, format](void (HomeScreen::*handler)(AdFormat, AdErrorCode)) {
        return [self, format, handler](const std::string&, AdErrorCode code) {
            if (HomeScreen* live = self.Live()) {
                (live->*handler)(format, code);
            }
        };
    };
    AdCallbacks& callbacks = sdk->Callbacks(format);
    callbacks.onAdLoaded = plain(&HomeScreen::OnAdLoaded);
    callbacks.onAdLoadFailed = withCode(&HomeScreen::OnAdLoadFailed);
    callbacks.onAdDisplayFailed = withCode(&HomeScreen::OnAdDisplayFailed);
    callbacks.onAdHidden = plain(&HomeScreen::OnAdHidden);
    callbacks.onAdRevenuePaid = plain(&HomeScreen::OnAdRevenuePaid);
    // Interstitials' displayed and clicked notifications are not listened to.
    if (format != AdFormat::Interstitial) {
        callbacks.onAdDisplayed = plain(&HomeScreen::OnAdDisplayed);
        callbacks.onAdClicked = plain(&HomeScreen::OnAdClicked);
        callbacks.onAdReceivedReward = plain(&HomeScreen::OnAdReceivedReward);
    }
}

void HomeScreen::SubscribeView(AdFormat format) {
    if (!sdk) {
        return;
    }
    // The callbacks below capture this text and not the component, so they need no weak handle.
    std::string name = LogName(format);
    AdCallbacks& callbacks = sdk->Callbacks(format);
    // Views only log: a failed banner or medium rectangle is not retried.
    callbacks.onAdLoaded = [name](const std::string&) { Engine::Log::Info(name + " loaded"); };
    callbacks.onAdLoadFailed = [name](const std::string&, AdErrorCode code) {
        Engine::Log::Info(WithCode(name + " failed to load with error code: ", code));
    };
    callbacks.onAdClicked = [name](const std::string&) { Engine::Log::Info(name + " clicked"); };
    callbacks.onAdRevenuePaid = [name](const std::string&) {
        Engine::Log::Info(name + " revenue paid");
    };
}

// Resetting the counter makes the next failed load start again from the 2-second wait.
void HomeScreen::OnAdLoaded(AdFormat format) {
    *RetryCounter(format) = 0;
    Engine::Log::Info(LogName(format) + " loaded");
}

void HomeScreen::OnAdLoadFailed(AdFormat format, AdErrorCode code) {
    Engine::Log::Info(WithCode(LogName(format) + " failed to load with error code: ", code));
    int& failures = *RetryCounter(format);
    // Counted before the delay is computed, through a reference to the member: the first failure
    // waits 2 seconds, the second in a row 4.
    ++failures;
    StartRoutine(LoadAfter(RetryDelaySeconds(failures), format));
}

void HomeScreen::OnAdDisplayFailed(AdFormat format, AdErrorCode code) {
    Engine::Log::Info(WithCode(LogName(format) + " failed to display with error code: ", code));
    // Requests a new ad without waiting; should that load fail, OnAdLoadFailed applies the
    // back-off.
    Load(format);
}

void HomeScreen::OnAdDisplayed(AdFormat format) {
    if (format == AdFormat::Rewarded) {
        PauseGameForVideo(true);
    }
    Engine::Log::Info(LogName(format) + " displayed");
}

void HomeScreen::OnAdClicked(AdFormat format) {
    Engine::Log::Info(LogName(format) + " clicked");
}

void HomeScreen::OnAdHidden(AdFormat format) {
    if (format == AdFormat::Rewarded) {
        PauseGameForVideo(false);
    }
    Engine::Log::Info(LogName(format) + " dismissed");
    Load(format);
}

void HomeScreen::OnAdReceivedReward(AdFormat format) {
    if (format == AdFormat::Rewarded) {
        PauseGameForVideo(false);
    }
    Engine::Log::Info(LogName(format) + " received reward");
}

void HomeScreen::OnAdRevenuePaid(AdFormat format) {
    Engine::Log::Info(LogName(format) + " revenue paid");
}

// Writes fixed values and does not toggle, so resuming twice, on the reward and again on the
// dismissal, has the same result as resuming once.
void HomeScreen::PauseGameForVideo(bool paused) {
    if (Engine::Scene* scene = GetScene()) {
        scene->Clock().SetTimeScale(paused ? 0.0f : 1.0f);
    }
    if (Engine::Audio* audio = GetServices().audio) {
        audio->SetGlobalVolume(paused ? 0.0f : 1.0f);
    }
}

Engine::Routine HomeScreen::LoadAfter(double seconds, AdFormat format) {
    // Game time stands still while a rewarded video holds the clock's scale at 0, so a pending
    // retry of another format waits longer in real time.
    co_await Engine::WaitForSeconds(seconds);
    Load(format);
}

void HomeScreen::Load(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            LoadInterstitial();
            break;
        case AdFormat::Rewarded:
            LoadRewardedAd();
            break;
        case AdFormat::RewardedInterstitial:
            LoadRewardedInterstitialAd();
            break;
        // Views get their ad through CreateAdView, so there is nothing to request here.
        case AdFormat::Banner:
        case AdFormat::MRec:
            break;
    }
}

// Returns the member's address so callers can change the counter in place. Views do not reach the
// default branch, because their failure callbacks only log.
int* HomeScreen::RetryCounter(AdFormat format) {
    switch (format) {
        case AdFormat::Rewarded:
            return &rewardedRetryAttempt;
        case AdFormat::RewardedInterstitial:
            return &rewardedInterstitialRetryAttempt;
        default:
            return &interstitialRetryAttempt;
    }
}

void HomeScreen::LoadInterstitial() {
    if (sdk && sdkStarted) {
        sdk->LoadAd(AdFormat::Interstitial, InterstitialAdUnitId);
    }
}

void HomeScreen::LoadRewardedAd() {
    if (sdk && sdkStarted) {
        sdk->LoadAd(AdFormat::Rewarded, RewardedAdUnitId);
    }
}

void HomeScreen::LoadRewardedInterstitialAd() {
    if (sdk && sdkStarted) {
        sdk->LoadAd(AdFormat::RewardedInterstitial, RewardedInterstitialAdUnitId);
    }
}

bool HomeScreen::IsRewardedAdReady() const {
    return sdk && sdkStarted && sdk->IsAdReady(AdFormat::Rewarded, RewardedAdUnitId);
}

void HomeScreen::ShowInterstitial() {
    // With no ad waiting this requests none, unlike ShowRewardedAd; the reloads after dismissals
    // and failures supply the next one.
    if (sdk && sdkStarted && sdk->IsAdReady(AdFormat::Interstitial, InterstitialAdUnitId)) {
        sdk->ShowAd(AdFormat::Interstitial, InterstitialAdUnitId);
    }
}

void HomeScreen::ShowRewardedAd() {
    // A true answer also proves sdk is set, so it is used here without a further test. A false one
    // may mean there is no SDK, which LoadRewardedAd checks for itself.
    if (IsRewardedAdReady()) {
        sdk->ShowAd(AdFormat::Rewarded, RewardedAdUnitId);
    } else {
        LoadRewardedAd();
    }
}

void HomeScreen::ShowRewardedInterstitialAd() {
    if (sdk && sdkStarted &&
        sdk->IsAdReady(AdFormat::RewardedInterstitial, RewardedInterstitialAdUnitId)) {
        sdk->ShowAd(AdFormat::RewardedInterstitial, RewardedInterstitialAdUnitId);
    }
}

void HomeScreen::ShowBanner() {
    if (sdk && sdkStarted) {
        sdk->ShowAdView(BannerAdUnitId);
    }
}

void HomeScreen::HideBanner() {
    if (sdk && sdkStarted) {
        sdk->HideAdView(BannerAdUnitId);
    }
}

void HomeScreen::ToggleBannerVisibility() {
    // From the initial false the first call takes the show branch and leaves true, so the second
    // takes the hide branch.
    if (isBannerShowing) {
        HideBanner();
    } else {
        ShowBanner();
    }
    isBannerShowing = !isBannerShowing;
}

void HomeScreen::ToggleMRecVisibility() {
    if (sdk && sdkStarted) {
        if (isMRecShowing) {
            sdk->HideAdView(MRecAdUnitId);
        } else {
            sdk->ShowAdView(MRecAdUnitId);
        }
    }
    isMRecShowing = !isMRecShowing;
}
