// What the scene's builders share while they build: the settings, and the references one part of
// the scene hands another (the board to the progress manager, screens to the screen manager…).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/catalog_loader.h"
#include "app/game_config.h"
#include "engine/services.h"
#include "framework/popup_manager.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine
namespace Tavik {
class Screen;
}
namespace Tavik::Lintra {
class GameGrid;
}

namespace Orbelle {

struct SceneContext {
    const AppOptions& options;
    const GameConfig& config;
    Engine::Services& services;
    Catalog catalog;

    Tavik::Lintra::GameGrid* board = nullptr;
    Engine::Text* hintAmountText = nullptr;
    Engine::Button* lastLevelButton = nullptr;
    Engine::Button* nextLevelButton = nullptr;
    std::vector<Tavik::Screen*> screens;
    std::vector<Tavik::PopupManager::PopupInfo> popups;
};

}  // namespace Orbelle
