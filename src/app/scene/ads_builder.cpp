// The test ad network, the ad component and the ad buttons, with their settings from
// content/config.json ("HomeScreen": the key and unit ids; "TestAdNetwork": fill, latency,
// failures and the countdown).
#include "app/scene/ads_builder.h"

#include "ads/ad_hits.h"
#include "ads/ads.h"
#include "ads/home_screen.h"
#include "ads/test_ad_network.h"
#include "app/scene/ui_factory.h"
#include "app/theme.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/services.h"
#include "framework/toggle_slider.h"
#include "puzzle/game_manager.h"

namespace Orbelle {
namespace {

using Engine::GameObject;

// Reads an error code from its text form. The fallback's own name is the default text, so an
// absent key goes through the same parse as a written one. Text that does not parse is logged and
// the fallback returned, so a typing error in the config never stops the scene from being built.
AdErrorCode CodeSetting(const GameConfig& config, const std::string& key, AdErrorCode fallback) {
    std::string text = config.GetString("TestAdNetwork", key, std::string(AdErrorCodeName(fallback)));
    if (std::optional<AdErrorCode> code = ParseAdErrorCode(text)) {
        return *code;
    }
    Engine::Log::Error("config.json: TestAdNetwork." + key + " \"" + text +
                       "\" is not an ad error code name or value; " +
                       std::string(AdErrorCodeName(fallback)) + " holds");
    return fallback;
}

// A rate outside 0..1 is clamped, with the reason logged.
double RateSetting(const GameConfig& config, const std::string& key, float fallback) {
    float rate = config.GetFloat("TestAdNetwork", key, fallback);
    if (rate >= 0 && rate <= 1) {
        return rate;
    }
    Engine::Log::Error("config.json: TestAdNetwork." + key + " must lie from 0 to 1");
    // Only a rate outside the range gets here, so one test picks the nearer end: -0.2 gives 0 and
    // 1.5 gives 1.
    return rate < 0 ? 0 : 1;
}

}  // namespace

// Reads the config first and applies the run's options on top. The returned root owns the network
// component; a caller that needs the component itself, as BuildAdComponent does, gets it from that
// object.
std::unique_ptr<GameObject> BuildAdNetwork(SceneContext& context) {
    const GameConfig& config = context.config;
    auto root = GameObject::Create("TestAdNetwork");
    auto* network = root->AddComponent<TestAdNetwork>();
    // A negative time is raised to 0 without a log line, unlike the rates below; an absent key
    // gives 5 seconds.
    network->countdownSeconds =
        std::max(0.0f, config.GetFloat("TestAdNetwork", "countdownSeconds", 5));
    network->loadLatencySeconds =
        std::max(0.0f, config.GetFloat("TestAdNetwork", "loadLatencySeconds", 0.5f));
    network->fillRate = RateSetting(config, "fillRate", 1);
    network->loadFailureRate = RateSetting(config, "loadFailureRate", 0);
    network->loadFailureCode = CodeSetting(config, "loadFailureCode", AdErrorCode::NetworkError);
    network->displayFailureRate = RateSetting(config, "displayFailureRate", 0);
    network->displayFailureCode =
        CodeSetting(config, "displayFailureCode", AdErrorCode::AdDisplayFailed);
    // Its own stream, so ad rolls never shift the game's other random draws.
    network->seed = context.options.seed ? *context.options.seed ^ 0xAD5EEDull
                                         : context.services.random->NextUInt64();
    // This must follow the config reads, as it overrides their outcome; any other value of the
    // option leaves the configured rates in force.
    if (context.options.ads == "nofill") {
        network->SetFill(false);
    } else if (context.options.ads == "fail") {
        network->FailLoads(AdErrorCode::AdLoadFailed);
    }
    return root;
}

// Needs the network built first, since the component is handed a pointer to it. An id absent from
// the config becomes an empty string and nothing is logged here.
std::unique_ptr<GameObject> BuildAdComponent(SceneContext& context, TestAdNetwork* network) {
    const GameConfig& config = context.config;
    auto root = GameObject::Create("HomeScreen");
    auto* component = root->AddComponent<HomeScreen>();
    component->sdk = network;
    component->MaxSdkKey = config.GetString("HomeScreen", "MaxSdkKey", "");
    component->InterstitialAdUnitId = config.GetString("HomeScreen", "InterstitialAdUnitId", "");
    component->RewardedAdUnitId = config.GetString("HomeScreen", "RewardedAdUnitId", "");
    component->RewardedInterstitialAdUnitId =
        config.GetString("HomeScreen", "RewardedInterstitialAdUnitId", "");
    component->BannerAdUnitId = config.GetString("HomeScreen", "BannerAdUnitId", "");
    component->MRecAdUnitId = config.GetString("HomeScreen", "MRecAdUnitId", "");
    return root;
}

void BuildAdHintButton(GameObject* gameScreen, SceneContext& /*context*/) {
    auto button = Ui::MakeButton(gameScreen, "adHitsButton", {620, 120}, "ui/pill",
                                 Theme::kPanelRaised, "Watch an ad: +1 hint", 42, Theme::kText,
                                 "ui/play", 52);
    // Placed from the top centre: the row of round buttons in BuildGameScreen ends at 1420 + 180 =
    // 1600, so this one starts 25 below it.
    Ui::Place(button.object, {0.5f, 1}, {0, -1625}, {620, 120});
    Ui::Tag(button.object, "game/adHitsButton");
    auto* handler = button.object->AddComponent<AdHits>();
    // The listener holds a weak handle, so a press that comes after the handler is gone does
    // nothing.
    Engine::Weak<AdHits> weak(handler);
    button.button->AddClickListener([weak] {
        if (AdHits* live = weak.Live()) {
            // Looked up at the first press and then kept, so the screen can be built before the
            // game manager exists.
            if (!live->gameManager) {
                live->gameManager = Tavik::Lintra::GameManager::Instance();
            }
            live->ApplovinRewarded();
        }
    });
}

namespace {

// Shows its object while the level countdown between ads has run out.
class AdBreakVisibility : public Engine::Component {
  public:
    Engine::GameObject* target = nullptr;

  protected:
    void Update() override {
        auto* manager = Tavik::Lintra::GameManager::Instance();
        if (target) {
            // Evaluated on each update, so the button follows the countdown without being told: at
            // 1 level left it is hidden, at 0 it appears. With no manager it stays hidden.
            target->SetActive(manager && manager->NumLevelsTillAd() < 1);
        }
    }
};

}  // namespace

// `panel` carries both the button and the watcher that switches it, so the watcher's target is its
// own child. The watcher updates only while `panel` is active.
void BuildAdBreakButton(GameObject* panel, float fromBottom) {
    auto button = Ui::MakeButton(panel, "showFullAdsButton", {560, 110}, "ui/pill",
                                 Theme::kPanelRaised, "Watch a short ad", 40, Theme::kText);
    Ui::Place(button.object, {0.5f, 0}, {0, fromBottom}, {560, 110});
    Ui::Tag(button.object, "level_complete/showFullAdsButton");
    auto* handler = button.object->AddComponent<ads>();
    Engine::Weak<ads> weak(handler);
    button.button->AddClickListener([weak] {
        if (ads* live = weak.Live()) {
            live->showfullads();
        }
    });
    // The watcher sits on the panel: an inactive object runs no Update of its own.
    panel->AddComponent<AdBreakVisibility>()->target = button.object;
}

void BindAdViewToggle(Tavik::ToggleSlider* toggle, bool banner) {
    toggle->defaultIsOn = false;
    toggle->OnValueChanged.Add([banner](bool isOn) {
        // Looked up at each change rather than captured, so the switch can be bound before the ad
        // component exists. Until then a change has no effect on the view.
        HomeScreen* component = HomeScreen::instance;
        if (!component) {
            return;
        }
        bool showing = banner ? component->isBannerShowing : component->isMRecShowing;
        // The component offers a toggle, not a set, so the states are compared first. Switch on
        // and view hidden toggles; switch on and view already showing must not, or the view would
        // be hidden.
        if (showing == isOn) {
            return;
        }
        if (banner) {
            component->ToggleBannerVisibility();
        } else {
            component->ToggleMRecVisibility();
        }
    });
}

}  // namespace Orbelle
