// Builds the game's scene: managers, screens, popups and their settings.
#pragma once

#include <functional>
#include <string>

#include "app/app_options.h"
#include "app/game_config.h"
#include "app/online/online_services.h"
#include "engine/scene.h"

namespace Tavik::Lintra {
class GameEventManager;
}

namespace Orbelle {

// Builds the whole scene from the content folder's catalogue (or the --level file) and settings;
// the time components ask `endpoints`' hosts. `busReady` (may be empty) is called with the event
// bus before any component awakes. False, with `error` set, when the game cannot start (no
// readable catalogue, an unusable --level file).
bool BuildGameScene(Engine::Scene& scene, const AppOptions& options,
                    const OnlineEndpoints& endpoints,
                    const std::function<void(Tavik::Lintra::GameEventManager&)>& busReady,
                    std::string& error);

}  // namespace Orbelle
