// Builds the game's scene: managers, screens, popups and their settings.
#pragma once

#include <string>

#include "app/app_options.h"
#include "app/game_config.h"
#include "engine/scene.h"

namespace Orbelle {

// Builds the whole scene from the content folder's catalogue (or the --level file) and settings.
// False, with `error` set, when the game cannot start (no readable catalogue).
bool BuildGameScene(Engine::Scene& scene, const AppOptions& options, std::string& error);

}  // namespace Orbelle
