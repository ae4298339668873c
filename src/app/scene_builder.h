// Builds the game's scene: managers, screens, popups and their settings.
#pragma once

#include "app/app_options.h"
#include "engine/scene.h"

namespace Orbelle {

void BuildGameScene(Engine::Scene& scene, const AppOptions& options);

}  // namespace Orbelle
