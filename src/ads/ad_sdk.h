// What the ad component needs from an ad mediation SDK: initialise with a key, load, ask and show
// the three full-screen formats, the banner and medium-rectangle views, and the notifications with
// their error codes. Every call and every notification is on the main thread and names its ad
// unit; notifications arrive during the frame loop, never inside the call that caused them.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math_types.h"

enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, Banner, MRec };

inline constexpr size_t kAdFormatCount = 5;

// "interstitial", "rewarded", "rewarded_interstitial", "banner", "mrec".
std::string_view AdFormatName(AdFormat format);
bool IsFullScreenFormat(AdFormat format);

// The mediation SDK's error codes with their values.
enum class AdErrorCode : int {
    Unspecified = -1,
    NoFill = 204,
    AdLoadFailed = -5001,
    AdDisplayFailed = -4205,
    NetworkError = -1000,
    NetworkTimeout = -1001,
    NoNetwork = -1009,
    FullscreenAdAlreadyShowing = -23,
    FullscreenAdNotReady = -24,
    FullscreenAdInvalidViewController = -25,
    FullscreenAdAlreadyLoading = -26,
    FullscreenAdLoadWhileShowing = -27,
    DontKeepActivitiesEnabled = -5602,
    InvalidAdUnitId = -5603,
};

// The code's name as the SDK spells it ("NoFill"); "Unspecified" for a value not listed.
std::string_view AdErrorCodeName(AdErrorCode code);
// A code from its name ("NoFill") or its value ("204"); none for anything else.
std::optional<AdErrorCode> ParseAdErrorCode(std::string_view text);

// The notifications of one format; an empty slot is not sent. Banners and medium rectangles send
// only loaded, load failed, clicked and revenue paid.
struct AdCallbacks {
    std::function<void(const std::string& adUnitId)> onAdLoaded;
    std::function<void(const std::string& adUnitId, AdErrorCode code)> onAdLoadFailed;
    std::function<void(const std::string& adUnitId)> onAdDisplayed;
    std::function<void(const std::string& adUnitId, AdErrorCode code)> onAdDisplayFailed;
    std::function<void(const std::string& adUnitId)> onAdClicked;
    std::function<void(const std::string& adUnitId)> onAdHidden;
    // Rewarded formats only: the ad was watched to its end.
    std::function<void(const std::string& adUnitId)> onAdReceivedReward;
    std::function<void(const std::string& adUnitId)> onAdRevenuePaid;
};

class AdSdk {
  public:
    virtual ~AdSdk() = default;

    // Sent once, after InitializeSdk.
    std::function<void()> onSdkInitialized;
    AdCallbacks& Callbacks(AdFormat format) { return callbacks[static_cast<size_t>(format)]; }
    // Empties every subscription (the subscriber is going away).
    void ClearCallbacks();

    // The key is a secret: implementations never log it.
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void InitializeSdk() = 0;

    // Full-screen formats. A load while one is under way or an ad is waiting changes nothing.
    virtual void LoadAd(AdFormat format, const std::string& adUnitId) = 0;
    // A loaded ad is waiting for this unit (synchronous).
    virtual bool IsAdReady(AdFormat format, const std::string& adUnitId) const = 0;
    // Shows the waiting ad full screen; with none waiting, only a warning is logged.
    virtual void ShowAd(AdFormat format, const std::string& adUnitId) = 0;

    // Banner and medium rectangle: the view sits at the bottom centre of the screen, hidden, and
    // starts loading.
    virtual void CreateAdView(AdFormat format, const std::string& adUnitId) = 0;
    virtual void SetAdViewBackgroundColor(const std::string& adUnitId, Engine::Color color) = 0;
    virtual void ShowAdView(const std::string& adUnitId) = 0;
    virtual void HideAdView(const std::string& adUnitId) = 0;

  private:
    std::array<AdCallbacks, kAdFormatCount> callbacks;
};
