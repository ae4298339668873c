// The rewards screens (cash-out, referral, offers) and the cash-out's popups "cashoutSuccess" and
// "cashoutNotSuccess".
#pragma once

#include "app/scene/scene_context.h"
#include "engine/game_object.h"

namespace Orbelle {

// The screen "cashout", with the cash-out cooldown's and the day window's rows.
void BuildCashOutScreen(Engine::GameObject* screens, SceneContext& context);
void BuildCashOutPopups(Engine::GameObject* popups, SceneContext& context);
// The referral screen "referral": own code, friend's code, share progress.
void BuildReferralScreen(Engine::GameObject* screens, SceneContext& context);
// The offers screen "offers": the offer wall and the news panel.
void BuildOffersScreen(Engine::GameObject* screens, SceneContext& context);
// The home screen's buttons to the cash-out, referral and offers screens.
void BuildRewardsButtons(Engine::GameObject* mainScreen);
// Hands the cash-out cooldown (built with the timers, after the screens) to the screen.
void ConnectCashOutTimer(SceneContext& context);

}  // namespace Orbelle
