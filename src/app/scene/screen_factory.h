// Shared pieces of the screens: the full-canvas screen object with its transitions, and click
// listeners that reach the progress manager at click time.
#pragma once

#include <functional>
#include <string>

#include "app/scene/scene_context.h"
#include "engine/automation_id.h"
#include "engine/game_object.h"
#include "framework/screen.h"
#include "puzzle/game_manager.h"

namespace Orbelle {

// Adds a full-canvas child `id` carrying a screen of type S (default: a plain screen) with the
// game's fade transitions, lists it with the screen manager, and returns the object.
template <typename S = Tavik::Screen>
Engine::GameObject* MakeScreen(Engine::GameObject* screens, const std::string& id,
                               SceneContext& context, S** screenOut = nullptr);

// Applies the game's transitions (a short fade in and out) to a screen.
void ConfigureScreenTransitions(Tavik::Screen& screen);

// A listener calling `method` on the progress manager, looked up when clicked.
std::function<void()> CallGameManager(void (Tavik::Lintra::GameManager::*method)());

template <typename S>
Engine::GameObject* MakeScreen(Engine::GameObject* screens, const std::string& id,
                               SceneContext& context, S** screenOut) {
    Engine::GameObject* object = screens->CreateChild(id);
    object->Transform().Stretch();
    S* screen = object->AddComponent<S>();
    screen->id = id;
    Engine::SetAutomationId(*object, id);
    ConfigureScreenTransitions(*screen);
    context.screens.push_back(screen);
    if (screenOut) {
        *screenOut = screen;
    }
    return object;
}

}  // namespace Orbelle
