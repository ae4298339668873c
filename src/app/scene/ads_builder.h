// The ad side of the scene: the test ad network (its own canvas over the game), the ad component
// with its key and unit ids from content/config.json, and the buttons that ask for ads.
#pragma once

#include <memory>

#include "app/scene/scene_context.h"
#include "engine/game_object.h"

class TestAdNetwork;
namespace Tavik {
class ToggleSlider;
}

namespace Orbelle {

// The network as a scene root, to be joined after the game's canvas so it draws over it; its fill
// follows --ads and its rolls --seed.
std::unique_ptr<Engine::GameObject> BuildAdNetwork(SceneContext& context);
// The ad component as a scene root (kept across scene loads), served by `network`.
std::unique_ptr<Engine::GameObject> BuildAdComponent(SceneContext& context,
                                                     TestAdNetwork* network);

// The game screen's hint-for-ad button, always shown.
void BuildAdHintButton(Engine::GameObject* gameScreen, SceneContext& context);
// A button showing an interstitial, shown in the level-complete panel when the level countdown
// between ads has run out.
void BuildAdBreakButton(Engine::GameObject* panel, float fromBottom);
// Binds a settings switch to the banner's (or the medium rectangle's) toggle: the switch starts
// off, as the view does, and each change it makes toggles the view when they disagree.
void BindAdViewToggle(Tavik::ToggleSlider* toggle, bool banner);

}  // namespace Orbelle
