// The test ad network: loads by unit id and fill, the full-screen countdown on unscaled time, the
// reward only at the end, the close confirmation and the views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/test_ad_network.h"
#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"

namespace Testing {
namespace {

// Every id that loads in these tests is 16 lower-case hex digits; ids of another shape are
// answered with InvalidAdUnitId.
const std::string kRewarded = "fedcba9876543210";
const std::string kInterstitial = "0123456789abcdef";

// Owns a scene with one ad network and counts the rewards it pays. The reward callback captures
// the address of this object, so an instance must stay where it was built, neither copied nor
// moved.
struct NetworkWorld {
    explicit NetworkWorld(uint64_t seed = 0, double fillRate = 1) {
        // Settings before Awake, as the scene builder fills them.
        Engine::GameObject* object = world.scene().CreateObject("TestAdNetwork");
        object->SetActive(false);
        network = object->AddComponent<TestAdNetwork>();
        network->seed = seed;
        network->fillRate = fillRate;
        // Activation runs Awake, so the seed and fill rate must be in place by now. The latency
        // and countdown follow it, so the tests count on the network reading them later than
        // Awake.
        object->SetActive(true);
        network->loadLatencySeconds = 0.5;
        network->countdownSeconds = 5;
        network->Callbacks(AdFormat::Rewarded).onAdReceivedReward = [this](const std::string&) {
            ++rewards;
        };
    }
    // Loads `unit` and runs frames until the answer has been sent.
    void Load(AdFormat format, const std::string& unit) {
        // At 60 frames a second, 40 frames last about 0.67 s, past the 0.5 s latency. The answer
        // may be a failure, so callers check IsAdReady or the event lines.
        network->LoadAd(format, unit);
        world.Frames(40);
    }
    // Searches by object name. The tests read nullptr as "not on screen now": the buttons of the
    // close question are found only while it is open.
    Engine::Button* ButtonNamed(const std::string& name) {
        std::vector<Engine::Button*> buttons;
        network->GetGameObject()->GetComponentsInChildren(buttons);
        for (Engine::Button* button : buttons) {
            if (button->GetGameObject()->Name() == name) {
                return button;
            }
        }
        return nullptr;
    }
    // Takes the lines away as it returns them, so a call holds only what happened since the last
    // one.
    std::vector<std::string> Events() { return network->TakeEventLines(); }

    TestWorld world;
    TestAdNetwork* network = nullptr;
    int rewards = 0;
};

TEST(TestAdNetworkTest, LoadsAnswerAfterTheLatencyByUnitIdAndFill) {
    NetworkWorld w;
    w.network->LoadAd(AdFormat::Rewarded, kRewarded);
    w.world.Frames(20);
    EXPECT_FALSE(w.network->IsAdReady(AdFormat::Rewarded, kRewarded));
    w.world.Frames(20);
    EXPECT_TRUE(w.network->IsAdReady(AdFormat::Rewarded, kRewarded));
    EXPECT_FALSE(w.network->IsAdReady(AdFormat::Interstitial, kRewarded)) << "another format";
    // This id has 16 characters too, so length alone does not make an id loadable.
    w.Load(AdFormat::RewardedInterstitial, "ENTER_AD_UNIT_ID");
    w.network->SetFill(false);
    w.Load(AdFormat::Interstitial, kInterstitial);
    EXPECT_EQ(w.Events(), (std::vector<std::string>{
                              "ad rewarded loaded",
                              "ad rewarded_interstitial load_failed InvalidAdUnitId -5603",
                              "ad interstitial load_failed NoFill 204"}));
    // The order matters: SetFill(true) after FailLoads cancels the NoNetwork error, so the load
    // succeeds and leaves no failure line.
    w.network->FailLoads(AdErrorCode::NoNetwork);
    w.network->SetFill(true);
    w.Load(AdFormat::Interstitial, kInterstitial);
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"ad interstitial loaded"}))
        << "fill on ends the injected failures";
}

TEST(TestAdNetworkTest, TheSameSeedGivesTheSameFills) {
    auto outcomes = [](uint64_t seed) {
        NetworkWorld w(seed, 0.5);
        std::string fills;
        // One character per load, '1' for a fill. With a rate of 0.5 and a fixed seed, the 24
        // draws give a repeatable string that must hold both outcomes.
        for (int i = 0; i < 24; ++i) {
            w.network->LoadAd(AdFormat::Interstitial, kInterstitial);
            w.world.Frames(40);
            fills += w.network->IsAdReady(AdFormat::Interstitial, kInterstitial) ? '1' : '0';
            if (w.network->IsAdReady(AdFormat::Interstitial, kInterstitial)) {
                // Showing uses the ad up, so the next IsAdReady reports the next draw. It must be
                // closed as well, because a second full-screen ad is refused while one is showing.
                w.network->ShowAd(AdFormat::Interstitial, kInterstitial);
                w.network->CloseShownAd();
            }
        }
        return fills;
    };
    std::string first = outcomes(7);
    EXPECT_EQ(first, outcomes(7));
    EXPECT_NE(first.find('0'), std::string::npos);
    EXPECT_NE(first.find('1'), std::string::npos);
}

TEST(TestAdNetworkTest, TheCountdownRunsOnUnscaledTimeAndPaysOnlyAtItsEnd) {
    NetworkWorld w;
    w.Load(AdFormat::Rewarded, kRewarded);
    w.Events();
    w.network->ShowAd(AdFormat::Rewarded, kRewarded);
    // The ad component stops the game clock while a rewarded video shows.
    w.world.scene().Clock().SetTimeScale(0);
    // 240 frames are 4 s of the 5 s countdown. With the time scale at 0, a countdown on scaled
    // time would stand still and the reward expected below would never come.
    w.world.Frames(60 * 4);
    EXPECT_EQ(w.rewards, 0);
    EXPECT_EQ(w.network->ShownFormat(), AdFormat::Rewarded);
    // 62 more frames make 302, about 5.03 s, just past the end.
    w.world.Frames(60 + 2);
    EXPECT_EQ(w.rewards, 1);
    EXPECT_EQ(w.network->ShownFormat(), AdFormat::Rewarded) << "stays until closed";
    w.ButtonNamed("closeButton")->Click();
    w.world.Frames(1);
    EXPECT_FALSE(w.network->ShownFormat());
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"ad rewarded displayed",
                                                     "ad rewarded revenue_paid",
                                                     "ad rewarded reward", "ad rewarded hidden"}));
    EXPECT_FALSE(w.network->IsAdReady(AdFormat::Rewarded, kRewarded)) << "used up";
}

TEST(TestAdNetworkTest, ClosingARewardedAdEarlyAsksAndThenPaysNothing) {
    NetworkWorld w;
    w.Load(AdFormat::Rewarded, kRewarded);
    w.network->ShowAd(AdFormat::Rewarded, kRewarded);
    // 1 s of the 5 s, so the reward is still unearned and the close button has to ask.
    w.world.Frames(60);
    w.ButtonNamed("closeButton")->Click();
    w.world.Frames(1);
    EXPECT_EQ(w.network->ShownFormat(), AdFormat::Rewarded) << "asks first";
    w.ButtonNamed("keepWatchingButton")->Click();
    w.ButtonNamed("closeButton")->Click();
    w.ButtonNamed("confirmCloseButton")->Click();
    // 6 s outlast the whole countdown, so one still running after the close would have paid by
    // now.
    w.world.Frames(60 * 6);
    EXPECT_FALSE(w.network->ShownFormat());
    EXPECT_EQ(w.rewards, 0);

    // The next ad opens on its card, not on the question left from this one.
    w.Load(AdFormat::Rewarded, kRewarded);
    w.network->ShowAd(AdFormat::Rewarded, kRewarded);
    w.world.Frames(1);
    EXPECT_EQ(w.ButtonNamed("keepWatchingButton"), nullptr) << "asked before any press";
    ASSERT_NE(w.ButtonNamed("closeButton"), nullptr);
    w.ButtonNamed("closeButton")->Click();
    EXPECT_NE(w.ButtonNamed("keepWatchingButton"), nullptr) << "asks again";
    // Closes from code while the question is open. This path has to put the question away just as
    // the confirm button does, or the next ad would open on it.
    w.network->CloseShownAd();
    w.Load(AdFormat::Rewarded, kRewarded);
    w.network->ShowAd(AdFormat::Rewarded, kRewarded);
    w.world.Frames(1);
    EXPECT_EQ(w.ButtonNamed("keepWatchingButton"), nullptr) << "after a close from the driver";
}

TEST(TestAdNetworkTest, ShowFailuresAndShowingTwice) {
    NetworkWorld w;
    w.Load(AdFormat::Rewarded, kRewarded);
    w.Load(AdFormat::Interstitial, kInterstitial);
    w.Events();
    w.network->ShowAd(AdFormat::Interstitial, kInterstitial);
    // Refused because the interstitial is still up. The failure is reported while that ad stays on
    // screen, so its line comes before the interstitial's hidden line.
    w.network->ShowAd(AdFormat::Rewarded, kRewarded);
    w.world.Frames(1);
    w.network->WatchShownAd();
    w.network->FailDisplays(AdErrorCode::AdDisplayFailed);
    w.network->ShowAd(AdFormat::Rewarded, kRewarded);
    w.world.Frames(1);
    EXPECT_EQ(w.Events(),
              (std::vector<std::string>{
                  "ad interstitial displayed", "ad interstitial revenue_paid",
                  "ad rewarded display_failed FullscreenAdAlreadyShowing -23",
                  "ad interstitial hidden", "ad rewarded display_failed AdDisplayFailed -4205"}));
    EXPECT_EQ(w.rewards, 0);
}

TEST(TestAdNetworkTest, ViewsStartHiddenAndFollowShowAndHide) {
    NetworkWorld w;
    w.network->CreateAdView(AdFormat::Banner, "aaaaaaaaaaaaaaaa");
    w.network->CreateAdView(AdFormat::MRec, "placeholder");
    w.world.Frames(40);
    Engine::GameObject* banner = w.network->GetGameObject()->FindChild("banner");
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->ActiveSelf());
    w.network->ShowAdView("aaaaaaaaaaaaaaaa");
    EXPECT_TRUE(banner->ActiveSelf());
    w.network->HideAdView("aaaaaaaaaaaaaaaa");
    EXPECT_FALSE(banner->ActiveSelf());
    w.world.Frames(1);
    // Revenue is reported for the show, not for the load: its line comes after both load answers.
    // Hiding writes no line.
    EXPECT_EQ(w.Events(), (std::vector<std::string>{
                              "ad banner loaded", "ad mrec load_failed InvalidAdUnitId -5603",
                              "ad banner revenue_paid"}));
    // A medium rectangle that never loaded shows nothing when asked to show.
    Engine::GameObject* mrec = w.network->GetGameObject()->FindChild("mrec");
    ASSERT_NE(mrec, nullptr);
    w.network->ShowAdView("placeholder");
    EXPECT_FALSE(mrec->ActiveSelf());
}

TEST(TestAdNetworkTest, AViewShownBeforeItsAdLoadsShowsTheCreativeOnceLoaded) {
    NetworkWorld w;
    w.network->CreateAdView(AdFormat::Banner, "aaaaaaaaaaaaaaaa");
    w.network->CreateAdView(AdFormat::MRec, "bbbbbbbbbbbbbbbb");
    w.network->ShowAdView("aaaaaaaaaaaaaaaa");
    w.network->ShowAdView("bbbbbbbbbbbbbbbb");
    Engine::GameObject* banner = w.network->GetGameObject()->FindChild("banner");
    Engine::GameObject* mrec = w.network->GetGameObject()->FindChild("mrec");
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(mrec, nullptr);
    // The two formats differ while they wait: the banner shows its strip with the label off, the
    // medium rectangle stays inactive altogether.
    EXPECT_TRUE(banner->ActiveSelf()) << "the bare background strip";
    EXPECT_FALSE(banner->FindChild("label")->ActiveSelf());
    EXPECT_FALSE(mrec->ActiveSelf());
    // The earlier show requests are remembered: once the latency has passed, both views appear
    // without another ShowAdView call.
    w.world.Frames(40);
    EXPECT_TRUE(banner->FindChild("label")->ActiveSelf());
    EXPECT_TRUE(mrec->ActiveSelf());
    w.network->HideAdView("bbbbbbbbbbbbbbbb");
    EXPECT_FALSE(mrec->ActiveSelf());
}

}  // namespace
}  // namespace Testing
