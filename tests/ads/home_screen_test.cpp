// The ad component against a scripted SDK: start-up order, the load back-off on game time, the
// rewarded video's pause, the show operations, the view toggles and the single instance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/home_screen.h"
#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/weak.h"

namespace Testing {
namespace {

// Checks HomeScreen without a real ad service. ScriptedSdk records what the component asks of it,
// while the tests play the SDK's part by calling the notifications and setting the ready flags
// themselves. AdWorld joins a scene, that SDK and a captured log; Started brings a component to
// the state after initialisation, from which most tests go on. Waits are measured in game time by
// running frames. The key has the 86 characters that the component accepts; one fewer is refused
// below.
const std::string kKey(86, 'k');

// Records every call; the test sends the notifications.
class ScriptedSdk : public AdSdk {
  public:
    // `at` is the game time of the call, so a wait is the difference of two times and stands still
    // with the game clock.
    struct Call {
        std::string what;
        AdFormat format;
        double at;
    };
    explicit ScriptedSdk(Engine::Scene& s) : scene(s) {}

    void SetSdkKey(const std::string& key) override { keySet = key; }
    // Initialisation has no format; Interstitial only fills the field, which is why the tests look
    // for "init interstitial".
    void InitializeSdk() override { Record("init", AdFormat::Interstitial); }
    void LoadAd(AdFormat format, const std::string&) override { Record("load", format); }
    // A readiness query is not recorded, so it never shows up in the call lists that the tests
    // compare.
    bool IsAdReady(AdFormat format, const std::string&) const override {
        return ready[static_cast<size_t>(format)];
    }
    void ShowAd(AdFormat format, const std::string&) override { Record("show", format); }
    void CreateAdView(AdFormat format, const std::string&) override { Record("view", format); }
    void SetAdViewBackgroundColor(const std::string&, Engine::Color color) override {
        background = color;
    }
    void ShowAdView(const std::string& unit) override { Record("showView " + unit, AdFormat::Banner); }
    void HideAdView(const std::string& unit) override { Record("hideView " + unit, AdFormat::Banner); }

    void Record(const std::string& what, AdFormat format) {
        calls.push_back({what, format, scene.Clock().Time()});
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Call& call : calls) {
            names.push_back(call.what + " " + std::string(AdFormatName(call.format)));
        }
        return names;
    }
    int Count(const std::string& what, AdFormat format) const {
        int n = 0;
        for (const Call& call : calls) {
            // Adds 1 where both the name and the format match, as a bool counts as 0 or 1.
            n += call.what == what && call.format == format;
        }
        return n;
    }

    Engine::Scene& scene;
    std::string keySet;
    // No format has an ad waiting until a test sets its flag.
    bool ready[kAdFormatCount] = {};
    Engine::Color background{};
    std::vector<Call> calls;
};

struct AdWorld {
    AdWorld() : sdk(world.scene()) {}
    // The components go before the SDK they subscribed to.
    ~AdWorld() { world.RestartScene(); }
    // Fills in the settings without running a frame, so a test can still replace one before the
    // component starts, as the malformed-key test does.
    HomeScreen* AddComponent(const std::string& name = "HomeScreen") {
        auto* component = world.scene().CreateObject(name)->AddComponent<HomeScreen>();
        component->sdk = &sdk;
        component->MaxSdkKey = kKey;
        component->InterstitialAdUnitId = "0123456789abcdef";
        component->RewardedAdUnitId = "fedcba9876543210";
        component->RewardedInterstitialAdUnitId = "placeholder";
        component->BannerAdUnitId = "aaaaaaaaaaaaaaaa";
        component->MRecAdUnitId = "placeholder mrec";
        return component;
    }
    // Starts one component and reports the SDK initialised.
    HomeScreen* Started() {
        HomeScreen* component = AddComponent();
        world.Frames(1);
        // The SDK's answer is sent by hand; the formats are set up in response to it.
        sdk.onSdkInitialized();
        return component;
    }

    // The order matters: `sdk` is built from the world's scene, and it is destroyed before
    // `world`. That is why the destructor restarts the scene first, while the SDK is still there.
    TestWorld world;
    ScriptedSdk sdk;
    Engine::CapturingLog log;
};

// From the second failure on, the delay is 2 to the power of the count, up to 64 at six; none and
// one both give 2. The count of 40 checks that the limit also holds where the plain power would no
// longer fit an int.
TEST(HomeScreenTest, RetryDelayDoublesFromTwoSecondsAndStopsAtSixtyFour) {
    const std::vector<std::pair<int, double>> table = {
        {0, 2}, {1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 32}, {6, 64}, {7, 64}, {40, 64}};
    for (auto [failures, seconds] : table) {
        EXPECT_EQ(HomeScreen::RetryDelaySeconds(failures), seconds) << failures << " failures";
    }
}

TEST(HomeScreenTest, StartsTheSdkWithTheKeyThenSetsUpTheFormatsInOrder) {
    AdWorld w;
    w.Started();
    EXPECT_EQ(w.sdk.keySet, kKey);
    EXPECT_EQ(w.sdk.Names(),
              (std::vector<std::string>{"init interstitial", "load interstitial", "load rewarded",
                                        "load rewarded_interstitial", "view banner", "view mrec"}));
    // Together with the zero red below, this checks an opaque background; green and blue are not
    // looked at.
    EXPECT_EQ(w.sdk.background.a, 1);
    EXPECT_EQ(w.sdk.background.r, 0);
    EXPECT_TRUE(w.log.Contains(Engine::LogLevel::Info, "MAX SDK Initialized"));
}

TEST(HomeScreenTest, AMalformedKeyKeepsTheAdsOffWithOneClearError) {
    // An empty key, a key one character short, and one of the right length with a character that
    // is not accepted.
    for (const std::string& key : {std::string(), std::string(85, 'k'), std::string(85, 'k') + "-"}) {
        AdWorld w;
        HomeScreen* component = w.AddComponent();
        component->MaxSdkKey = key;
        w.world.Frames(2);
        EXPECT_TRUE(w.sdk.calls.empty()) << "key of " << key.size();
        EXPECT_EQ(w.log.Count(Engine::LogLevel::Error), 1);
        // Even a direct request to show an ad must not reach an SDK that was never started.
        component->ShowRewardedAd();
        EXPECT_FALSE(component->IsRewardedAdReady());
        EXPECT_TRUE(w.sdk.calls.empty());
    }
}

// The game time from each failed interstitial load to the next load.
TEST(HomeScreenTest, FailedLoadsWaitTwoFourEightThenASuccessResetsTheWait) {
    AdWorld w;
    w.Started();
    AdCallbacks& interstitial = w.sdk.Callbacks(AdFormat::Interstitial);
    // Reports one failure and runs frames until the next load, then returns the game time between
    // them. At 60 frames a second the loop allows 100 s, enough for the longest wait of 64 s. If
    // no load came, the last recorded call would be an older one and the result would not be
    // positive, so the caller's check would fail.
    auto waitAfterFailure = [&] {
        int loads = w.sdk.Count("load", AdFormat::Interstitial);
        double failedAt = w.world.scene().Clock().Time();
        interstitial.onAdLoadFailed("0123456789abcdef", AdErrorCode::NoFill);
        for (int frame = 0; frame < 100 * 60 && w.sdk.Count("load", AdFormat::Interstitial) == loads;
             ++frame) {
            w.world.Frames(1);
        }
        return w.sdk.calls.back().at - failedAt;
    };
    // The tolerance of 0.02 s is a little over one frame, since a load can only start on a frame.
    EXPECT_NEAR(waitAfterFailure(), 2, 0.02);
    EXPECT_NEAR(waitAfterFailure(), 4, 0.02);
    EXPECT_NEAR(waitAfterFailure(), 8, 0.02);
    interstitial.onAdLoaded("0123456789abcdef");
    EXPECT_NEAR(waitAfterFailure(), 2, 0.02);
    // The failure above was the first since the success. These five wait 4, 8, 16, 32 and 64 s and
    // bring the count to 6; the seventh failure below stays at 64 s.
    for (int i = 0; i < 5; ++i) {
        waitAfterFailure();
    }
    EXPECT_EQ(HomeScreen::instance->interstitialRetryAttempt, 6);
    EXPECT_NEAR(waitAfterFailure(), 64, 0.02);
    EXPECT_TRUE(w.log.Contains(Engine::LogLevel::Info, "Interstitial failed to load with error code: NoFill"));
}

TEST(HomeScreenTest, TheBackOffStandsStillWhileTheGameClockIsStopped) {
    AdWorld w;
    w.Started();
    w.sdk.Callbacks(AdFormat::Rewarded).onAdLoadFailed("", AdErrorCode::NetworkError);
    w.world.scene().Clock().SetTimeScale(0);
    // Ten seconds pass in this frame, far more than the 2 s wait, but none of it is game time. The
    // one load counted is the one from start-up.
    w.world.Frame(10);
    EXPECT_EQ(w.sdk.Count("load", AdFormat::Rewarded), 1);
    w.world.scene().Clock().SetTimeScale(1);
    // Two seconds of frames, and one more so that rounding cannot leave the wait just short.
    w.world.Frames(2 * 60 + 1);
    EXPECT_EQ(w.sdk.Count("load", AdFormat::Rewarded), 2);
}

// Runs both endings: with a reward the clock must already run again before the ad closes, and
// without one the dismissal alone must restart it.
TEST(HomeScreenTest, ARewardedVideoStopsTheClockUntilItsRewardOrItsDismissal) {
    for (bool rewardFirst : {true, false}) {
        AdWorld w;
        w.Started();
        AdCallbacks& rewarded = w.sdk.Callbacks(AdFormat::Rewarded);
        rewarded.onAdDisplayed("");
        EXPECT_EQ(w.world.scene().Clock().TimeScale(), 0);
        if (rewardFirst) {
            rewarded.onAdReceivedReward("");
            EXPECT_EQ(w.world.scene().Clock().TimeScale(), 1);
        }
        // Counted after the reward, so the one further load belongs to the dismissal.
        int loads = w.sdk.Count("load", AdFormat::Rewarded);
        rewarded.onAdHidden("");
        EXPECT_EQ(w.world.scene().Clock().TimeScale(), 1);
        EXPECT_EQ(w.sdk.Count("load", AdFormat::Rewarded), loads + 1) << "reloads at once";
    }
}

TEST(HomeScreenTest, ADisplayFailureReloadsAtOnce) {
    AdWorld w;
    w.Started();
    w.sdk.Callbacks(AdFormat::Rewarded).onAdDisplayFailed("", AdErrorCode::AdDisplayFailed);
    // One load from start-up and one from the failure. No frame runs in between, so the reload
    // cannot have gone through the back-off wait.
    EXPECT_EQ(w.sdk.Count("load", AdFormat::Rewarded), 2);
    EXPECT_TRUE(w.log.Contains(Engine::LogLevel::Info, "Rewarded ad failed to display with error code: AdDisplayFailed"));
}

// The ready flags start false, so the first request only adds a load to the one from start-up.
// Once the flag is set, the same call shows the ad.
TEST(HomeScreenTest, ShowingARewardedAdWithNoneWaitingStartsALoadAndShowsNothing) {
    AdWorld w;
    HomeScreen* component = w.Started();
    component->ShowRewardedAd();
    EXPECT_EQ(w.sdk.Count("show", AdFormat::Rewarded), 0);
    EXPECT_EQ(w.sdk.Count("load", AdFormat::Rewarded), 2);
    component->ShowInterstitial();
    EXPECT_EQ(w.sdk.Count("load", AdFormat::Interstitial), 1) << "an interstitial does not load";
    w.sdk.ready[static_cast<size_t>(AdFormat::Rewarded)] = true;
    component->ShowRewardedAd();
    EXPECT_EQ(w.sdk.Count("show", AdFormat::Rewarded), 1);
}

TEST(HomeScreenTest, ToggleBannerVisibilityTwiceShowsThenHidesAndShowBannerLeavesTheFlag) {
    AdWorld w;
    HomeScreen* component = w.Started();
    // Drops the set-up calls, so the list below holds only what the toggles and the direct calls
    // sent.
    w.sdk.calls.clear();
    component->ToggleBannerVisibility();
    EXPECT_TRUE(component->isBannerShowing);
    component->ShowBanner();
    EXPECT_TRUE(component->isBannerShowing);
    component->HideBanner();
    EXPECT_TRUE(component->isBannerShowing);
    // The flag is still true although HideBanner ran, so this toggle hides again. That gives the
    // second of the two hide calls in the list.
    component->ToggleBannerVisibility();
    EXPECT_FALSE(component->isBannerShowing);
    EXPECT_EQ(w.sdk.Names(),
              (std::vector<std::string>{"showView aaaaaaaaaaaaaaaa banner",
                                        "showView aaaaaaaaaaaaaaaa banner",
                                        "hideView aaaaaaaaaaaaaaaa banner",
                                        "hideView aaaaaaaaaaaaaaaa banner"}));
    // The MREC view has a flag of its own, so its first toggle shows it whatever the banner did.
    component->ToggleMRecVisibility();
    EXPECT_TRUE(component->isMRecShowing);
    EXPECT_EQ(w.sdk.calls.back().what, "showView placeholder mrec");
}

TEST(HomeScreenTest, ASecondComponentRemovesItselfAndTheFirstKeepsServing) {
    AdWorld w;
    HomeScreen* first = w.Started();
    HomeScreen* second = w.AddComponent("LaterScene");
    // A weak handle can be asked after the object is destroyed, where the raw pointer `second`
    // would dangle.
    Engine::Weak<Engine::GameObject> secondObject(second->GetGameObject());
    w.world.Frames(2);
    EXPECT_FALSE(secondObject.Get());
    EXPECT_EQ(HomeScreen::instance, first);
    // The second component must leave before it starts the SDK again.
    EXPECT_EQ(w.sdk.Count("init", AdFormat::Interstitial), 1);
    w.sdk.ready[static_cast<size_t>(AdFormat::Rewarded)] = true;
    first->ShowRewardedAd();
    EXPECT_EQ(w.sdk.Count("show", AdFormat::Rewarded), 1);
    // The notification still has to reach the first component: the second one's removal must not
    // take the first one's subscriptions with it.
    w.sdk.Callbacks(AdFormat::Rewarded).onAdLoaded("");
    EXPECT_TRUE(w.log.Contains(Engine::LogLevel::Info, "Rewarded ad loaded"));
}

TEST(HomeScreenTest, TheInstanceEndsWithItsComponent) {
    AdWorld w;
    HomeScreen* component = w.Started();
    ASSERT_EQ(HomeScreen::instance, component);
    // The frame that follows lets the destruction complete before the checks.
    Engine::Scene::Destroy(component->GetGameObject());
    w.world.Frames(1);
    EXPECT_EQ(HomeScreen::instance, nullptr);
    // A callback left set would call into the destroyed component at the next notification.
    EXPECT_FALSE(w.sdk.Callbacks(AdFormat::Rewarded).onAdLoaded) << "no dangling subscription";
}

}  // namespace
}  // namespace Testing
