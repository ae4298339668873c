// The builders of the game's scene, one per screen, popup or group of managers. Each builds onto
// a detached parent and records in the context what other parts need.
#pragma once

#include <memory>

#include "app/scene/scene_context.h"
#include "engine/game_object.h"

namespace Orbelle {

// The managers: save file, event bus, screens, popups, sound, progress (settings from config).
std::unique_ptr<Engine::GameObject> BuildManagers(SceneContext& context);

// Screens, in the order the screen manager lists them.
void BuildMainScreen(Engine::GameObject* screens, SceneContext& context);
void BuildBundlesScreen(Engine::GameObject* screens, SceneContext& context);
void BuildLevelListScreen(Engine::GameObject* screens, SceneContext& context);
void BuildGameScreen(Engine::GameObject* screens, SceneContext& context);

// The header bar over every screen.
void BuildTopBar(Engine::GameObject* canvas, SceneContext& context);

// The wallet: the diamond balance in the header bar, the login panel on the home screen, the
// award banner over everything, and the wallet component (a root of its own).
void BuildWalletBalance(Engine::GameObject* bar, SceneContext& context);
void BuildLoginPanel(Engine::GameObject* mainScreen, SceneContext& context);
void BuildWalletBanner(Engine::GameObject* canvas, SceneContext& context);
std::unique_ptr<Engine::GameObject> BuildWallet(SceneContext& context);

// Satoshi points and the ZBD login: the balance on the home screen (with the loading overlay),
// the withdraw panel and the notice panel over everything, the satoshi controller and the ZBD
// login controller (roots of their own).
void BuildSatoshiBalance(Engine::GameObject* mainScreen, SceneContext& context);
void BuildWithdrawPanel(Engine::GameObject* canvas, SceneContext& context);
std::unique_ptr<Engine::GameObject> BuildSatoshiController(SceneContext& context);
std::unique_ptr<Engine::GameObject> BuildZbdLogin(SceneContext& context);

// Dialogs, registered with the popup manager.
void BuildNotEnoughHintsPopup(Engine::GameObject* popups, SceneContext& context);
void BuildSettingsPopup(Engine::GameObject* popups, SceneContext& context);
void BuildLevelCompletePopup(Engine::GameObject* popups, SceneContext& context);
void BuildLimitDimondPopup(Engine::GameObject* popups, SceneContext& context);

}  // namespace Orbelle
