// The app's single ad component (not a screen despite its name): initialises the ad SDK, keeps a
// loaded ad waiting for each full-screen format, reloads after every use, retries failed loads
// with a capped back-off on game time, and offers the show, banner and medium-rectangle operations.
//
// The scene provides: `sdk` (outlives this component) and the settings below, read from the
// content before the component first runs. The key and the unit ids are secrets: never logged.
//
// Decisions:
//  - A missing or malformed SDK key (not 86 letters and digits) is logged once as an error and the
//    SDK is not initialised: no ad loads, every show does nothing, every ready check says no.
//  - While a rewarded video shows, the game clock's scale is 0 and the global volume 0; both return
//    to 1 when the ad is dismissed or its reward arrives. Rewarded interstitials leave them alone.
//  - The log texts carry the error code's name ("... with error code: NoFill").
#pragma once

#include <string>

#include "ads/ad_sdk.h"
#include "engine/component.h"
#include "engine/routine.h"

class HomeScreen : public Engine::Component {
  public:
    // The one live ad component: the first to run; a later one removes its own object.
    static inline HomeScreen* instance = nullptr;

    AdSdk* sdk = nullptr;
    std::string MaxSdkKey;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string RewardedInterstitialAdUnitId;
    std::string BannerAdUnitId;
    std::string MRecAdUnitId;

    bool isBannerShowing = false;
    bool isMRecShowing = false;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    int rewardedInterstitialRetryAttempt = 0;

    // Seconds of game time before the next load after `failures` consecutive failed loads:
    // 2^min(6, failures) (2, 4, 8, 16, 32, 64, 64, ...); failures below 1 count as 1.
    static double RetryDelaySeconds(int failures);
    // 86 letters and digits.
    static bool IsWellFormedSdkKey(const std::string& key);

    // The SDK reports a rewarded ad waiting for RewardedAdUnitId (false without an SDK).
    bool IsRewardedAdReady() const;

    void ShowInterstitial();
    // Shows the waiting rewarded ad; with none waiting, starts a load and shows nothing.
    void ShowRewardedAd();
    void ShowRewardedInterstitialAd();
    // Show or hide the banner without touching isBannerShowing.
    void ShowBanner();
    void HideBanner();
    // Hides the view when its flag is set, else shows it; then inverts the flag.
    void ToggleBannerVisibility();
    void ToggleMRecVisibility();

    void LoadInterstitial();
    void LoadRewardedAd();
    void LoadRewardedInterstitialAd();

    // Set-ups, in start-up order: subscribe the format's notifications, then load (or create the
    // view, hidden).
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeRewardedInterstitialAds();
    void InitializeBannerAds();
    void InitializeMRecAds();

    ~HomeScreen() override;

  protected:
    // Becomes `instance` (kept across scene loads when a root) or removes its own object; then
    // initialises the SDK with the key.
    void Start() override;
    void OnDestroy() override;

  private:
    void OnSdkInitialized();
    void SubscribeFullScreen(AdFormat format);
    void SubscribeView(AdFormat format);
    // The notifications of a full-screen format.
    void OnAdLoaded(AdFormat format);
    void OnAdLoadFailed(AdFormat format, AdErrorCode code);
    void OnAdDisplayFailed(AdFormat format, AdErrorCode code);
    void OnAdDisplayed(AdFormat format);
    void OnAdClicked(AdFormat format);
    void OnAdHidden(AdFormat format);
    void OnAdReceivedReward(AdFormat format);
    void OnAdRevenuePaid(AdFormat format);
    // Stops or restarts the game clock and the sound for a rewarded video.
    void PauseGameForVideo(bool paused);
    void Load(AdFormat format);
    int* RetryCounter(AdFormat format);
    Engine::Routine LoadAfter(double seconds, AdFormat format);
    void Unregister();

    bool sdkStarted = false;
};
