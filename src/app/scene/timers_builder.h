// The timers of the scene: the two network clocks, the cooldowns, the daily allowance and the
// once-a-day window, with their settings from content/config.json, and the labels, buttons and
// fills they drive.
#pragma once

#include <memory>
#include <vector>

#include "app/scene/scene_context.h"
#include "engine/game_object.h"

namespace Orbelle {

// The elements the timers drive, built on the home screen until the screens that own them
// exist; BuildTimers hands them to the timers.
void BuildTimerPanels(Engine::GameObject* mainScreen, SceneContext& context);
// The cash-out cooldown's row (its button is the cash-out button: the screen binds it) and the
// day window's row, over the whole of `parent`, bottom up.
void BuildCashOutTimerRows(Engine::GameObject* parent, SceneContext& context);

// The withdrawal cooldown's row (its button is the withdraw button: the withdraw panel binds it),
// over the whole of `parent`.
void BuildWithdrawalTimerRow(Engine::GameObject* parent, SceneContext& context);

// The timer components, as scene roots: the maker's clock and the allowance each on a root of
// their own (they are kept across scene loads), the rest together. Call after BuildTimerPanels;
// records the timers in `context`.
std::vector<std::unique_ptr<Engine::GameObject>> BuildTimers(SceneContext& context);

}  // namespace Orbelle
