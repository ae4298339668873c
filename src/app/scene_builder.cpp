// The game scene as built at start-up.
#include "app/scene_builder.h"

namespace Orbelle {

void BuildGameScene(Engine::Scene& scene, const AppOptions& /*options*/) {
    // The managers and screens join here as they are built; for now the scene holds its root.
    scene.CreateObject("Game");
}

}  // namespace Orbelle
