// The game scene as built at start-up: managers first, then the canvas with its screens, the top
// bar and the popups, all joining the scene together so every part can find the others.
#include "app/scene_builder.h"

#include "app/scene/scene_parts.h"
#include "app/scene/ui_factory.h"
#include "app/theme.h"
#include "engine/content.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/ui/canvas.h"

namespace Orbelle {

bool BuildGameScene(Engine::Scene& scene, const AppOptions& options, std::string& error) {
    Engine::Services& services = scene.GetServices();
    GameConfig config = GameConfig::Load(*services.content);
    SceneContext context{options, config, services, {}};
    if (options.levelFile) {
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
    BuildBundlesScreen(screens, context);
    BuildLevelListScreen(screens, context);
    BuildGameScreen(screens, context);
    BuildTopBar(canvas.get(), context);
    Engine::GameObject* popups = Ui::Node(canvas.get(), "popups");
    Ui::Fill(popups);
    BuildNotEnoughHintsPopup(popups, context);
    BuildSettingsPopup(popups, context);

    std::vector<std::unique_ptr<Engine::GameObject>> roots;
    roots.push_back(BuildManagers(context));
    roots.push_back(std::move(canvas));
    scene.InstantiateRoots(std::move(roots));
    return true;
}

}  // namespace Orbelle
