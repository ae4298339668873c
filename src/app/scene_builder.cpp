// The game scene as built at start-up: managers first, then the canvas with its screens, the top
// bar and the popups, all joining the scene together so every part can find the others.
#include "app/scene_builder.h"

#include "ads/test_ad_network.h"
#include "app/scene/ads_builder.h"
#include "app/scene/cash_out_builder.h"
#include "app/scene/scene_parts.h"
#include "app/scene/timers_builder.h"
#include "app/scene/ui_factory.h"
#include "app/scene/wheel_builder.h"
#include "app/theme.h"
#include "engine/content.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/text_asset.h"
#include "engine/ui/canvas.h"
#include "framework/screen.h"
#include "framework/screen_manager.h"
#include "puzzle/game_event_manager.h"
#include "puzzle/game_manager.h"
#include "puzzle/level_data.h"

#include <filesystem>

namespace Orbelle {

namespace {

// With --level the player lands on the game screen at once: after the screen manager's first run
// (which shows home), in the same frame, before anything is drawn.
class LevelFileStarter : public Engine::Component {
  protected:
    // The catalogue here is the one SingleLevelCatalog made, so index zero at each step leads to
    // the file's level. Each [0] is reached only after its list has proved non-empty. If a
    // manager, pack or level is absent, this returns and the screen that is already showing stays.
    void Start() override {
        auto* game = Tavik::Lintra::GameManager::Instance();
        auto* screens = Tavik::ScreenManager::Instance();
        if (!game || !screens || game->BundleInfos().empty() ||
            game->BundleInfos()[0]->packInfos.empty()) {
            return;
        }
        Tavik::Lintra::PackInfo* pack = game->BundleInfos()[0]->packInfos[0].get();
        if (pack->LevelDatas().empty()) {
            return;
        }
        screens->Show("game", false, true);
        game->StartLevel(pack, pack->LevelDatas()[0].get());
    }
};

// The --level file must give a level the board can play; a clear reason otherwise.
std::string CheckLevelFile(const std::string& path) {
    // With the error_code overload a failing lookup does not throw. A missing path, a folder and
    // an unreadable parent folder all come back as false, so ec itself need not be read.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return "cannot read the level file " + path;
    }
    // This level serves only the check and is dropped on return; the catalogue is made from the
    // path again afterwards.
    Tavik::Lintra::LevelData level(std::make_shared<Engine::FileTextAsset>(path, path), "file", 0);
    // Has to come before the IdProblem check, which dereferences the id.
    if (!level.Id() || level.Id()->empty()) {
        return "the level file " + path + " has no id line";
    }
    if (std::string problem = Tavik::Lintra::LevelData::IdProblem(*level.Id()); !problem.empty()) {
        return "the level file " + path + ": " + problem;
    }
    if (!level.LinePositions()) {
        return "the level file " + path + " has no usable board: " + level.BoardError();
    }
    // An empty string means the file is usable; BuildGameScene tests for exactly that.
    return {};
}

}  // namespace

// The catalogue is settled first, and both failures return before any object is created. The
// builders then fill detached trees, which reach the scene together in the InstantiateRoots call
// at the end.
bool BuildGameScene(Engine::Scene& scene, const AppOptions& options,
                    const OnlineEndpoints& endpoints,
                    const std::function<void(Tavik::Lintra::GameEventManager&)>& busReady,
                    std::string& error) {
    Engine::Services& services = scene.GetServices();
    GameConfig config = GameConfig::Load(*services.content);
    // One context passes through all the builders, which leave results in it for later ones, so
    // the order of the calls below matters. It and config are locals: nothing built here may keep
    // a reference to either past the return.
    SceneContext context{options, config, services, endpoints, {}};
    if (options.levelFile) {
        error = CheckLevelFile(*options.levelFile);
        if (!error.empty()) {
            return false;
        }
        context.catalog = SingleLevelCatalog(*options.levelFile);
    } else {
        CatalogResult catalog = LoadCatalog(*services.content);
        if (!catalog.bundles) {
            error = catalog.fatalError;
            return false;
        }
        context.catalog = std::move(*catalog.bundles);
    }

    auto canvas = Engine::GameObject::Create("Canvas");
    canvas->AddComponent<Engine::Canvas>();
    Engine::GameObject* background = Ui::Node(canvas.get(), "background");
    Ui::Fill(background);
    Ui::AddImage(background, "ui/gradient_v", Theme::kBackground);
    Engine::GameObject* screens = Ui::Node(canvas.get(), "screens");
    Ui::Fill(screens);
    BuildMainScreen(screens, context);
    // The calls from here to BuildSatoshiBalance take screens.back() as the home screen. They must
    // stay ahead of BuildBundlesScreen, or the last entry may be another screen.
    BuildTimerPanels(context.screens.back()->GetGameObject(), context);
    BuildLoginPanel(context.screens.back()->GetGameObject(), context);
    BuildRewardsButtons(context.screens.back()->GetGameObject());
    BuildWheelButtons(context.screens.back()->GetGameObject(), context);
    BuildSatoshiBalance(context.screens.back()->GetGameObject(), context);
    BuildBundlesScreen(screens, context);
    BuildLevelListScreen(screens, context);
    BuildGameScreen(screens, context);
    // Here screens.back() is meant to be the game screen, so this call directly follows
    // BuildGameScreen.
    BuildAdHintButton(context.screens.back()->GetGameObject(), context);
    BuildCashOutScreen(screens, context);
    BuildReferralScreen(screens, context);
    BuildWheelScreens(screens, context);
    BuildOffersScreen(screens, context);
    BuildTopBar(canvas.get(), context);
    // Created after the screens and the top bar because later children of the canvas lie over
    // earlier ones, the same rule the wallet banner relies on.
    Engine::GameObject* popups = Ui::Node(canvas.get(), "popups");
    Ui::Fill(popups);
    BuildNotEnoughHintsPopup(popups, context);
    BuildSettingsPopup(popups, context);
    BuildLevelCompletePopup(popups, context);
    BuildLimitDimondPopup(popups, context);
    BuildWheelPopups(popups, context);
    BuildCashOutPopups(popups, context);
    BuildWithdrawPanel(canvas.get(), context);
    // Over every screen and popup, so an award made in the popup is seen.
    BuildWalletBanner(canvas.get(), context);

    auto managers = BuildManagers(context);
    if (options.levelFile) {
        // Added after BuildManagers has returned, so it is the last child under the managers,
        // behind the screen manager whose first run it has to follow.
        managers->CreateChild("LevelFileStarter")->AddComponent<LevelFileStarter>();
    }
    if (busReady) {
        // The lookup's result is dereferenced at once, so the tree from BuildManagers must contain
        // a GameEventManager.
        busReady(*managers->GetComponentInChildren<Tavik::Lintra::GameEventManager>(true));
    }
    // The order of the roots differs from the order of building: the managers were built after the
    // canvas but go in ahead of it, and the two ad objects go in last.
    std::vector<std::unique_ptr<Engine::GameObject>> roots;
    roots.push_back(std::move(managers));
    for (auto& timer : BuildTimers(context)) {
        roots.push_back(std::move(timer));
    }
    ConnectCashOutTimer(context);
    BuildDailyReward(context);
    roots.push_back(BuildWallet(context));
    roots.push_back(BuildSatoshiController(context));
    roots.push_back(BuildZbdLogin(context));
    roots.push_back(std::move(canvas));
    // Over the game's canvas: a full-screen ad covers everything.
    auto adNetwork = BuildAdNetwork(context);
    // The ad component needs the network's component, so the network is built first yet added
    // second. Moving the owning pointer on the next line does not move the object, so the address
    // handed over here stays valid.
    roots.push_back(BuildAdComponent(context, adNetwork->GetComponent<TestAdNetwork>()));
    roots.push_back(std::move(adNetwork));
    scene.InstantiateRoots(std::move(roots));
    return true;
}

}  // namespace Orbelle
