// The daily reward and the wheels in the scene: the daily reward's notice on the home screen's
// cooldown row, the spin-wheel screen "spin_wheel" with its popup "GetWheelGift", the practice wheel
// "demo_wheel", the policy popup "policy" and the home screen's hints panel, with the prizes from
// content/rewards.json.
#pragma once

#include "app/scene/scene_context.h"
#include "engine/game_object.h"

namespace Orbelle {

// The home screen's buttons to the wheel and to the hints panel, and the panel itself.
void BuildWheelButtons(Engine::GameObject* mainScreen, SceneContext& context);
// The two wheel screens; reads content/rewards.json into the context's prizes.
void BuildWheelScreens(Engine::GameObject* screens, SceneContext& context);
// "GetWheelGift" and "policy"; after BuildWheelScreens, so the paying wheel writes into the first.
void BuildWheelPopups(Engine::GameObject* popups, SceneContext& context);
// The daily reward on the home screen's daily-reward cooldown row; call after BuildTimers and
// BuildWheelScreens.
void BuildDailyReward(SceneContext& context);

}  // namespace Orbelle
