// Read-only views of the running game for scripts.
#include "app/automation/scene_probe.h"

#include "engine/audio.h"
#include "engine/scene.h"
#include "engine/services.h"

#include <nlohmann/json.hpp>

#include "engine/game_object.h"
#include "engine/input/event_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "framework/popup_manager.h"
#include "framework/screen_manager.h"
#include "framework/toggle_slider.h"
#include "puzzle/game_grid.h"
#include "puzzle/game_manager.h"

namespace Orbelle::Automation {

using Tavik::Lintra::GameGrid;
using Tavik::Lintra::GameManager;

// Answers questions about the running game by looking up its managers, scene and components afresh
// on each call; nothing is cached, so an answer holds for the present frame. Functions that take
// an element expect a live object and report on it, and IsInteractable builds on
// ElementCenterOnScreen to ask the event system what a press would hit. Manager singletons are
// asked whether they exist before they are used, and absence gives "-", an empty list or null.
// StateJson joins these answers in one line and has a fallback for each part that may be missing.
std::string CurrentScreenId() {
    if (!Tavik::ScreenManager::Exists()) {
        return "-";
    }
    std::string id = Tavik::ScreenManager::Instance()->CurrentScreenId();
    return id.empty() ? "-" : id;
}

std::vector<std::string> OpenPopupIds() {
    std::vector<std::string> ids;
    if (!Tavik::PopupManager::Exists()) {
        return ids;
    }
    Tavik::PopupManager* manager = Tavik::PopupManager::Instance();
    for (Tavik::Popup* popup : manager->ActivePopups()) {
        // Active popups carry no id here, so each is matched by pointer against the manager's
        // entries. The first match wins, and a popup without an entry is left out.
        for (const auto& info : manager->popupInfos) {
            if (info.popup == popup) {
                ids.push_back(info.popupId);
                break;
            }
        }
    }
    return ids;
}

std::optional<std::string> LabelText(Engine::GameObject& element) {
    Engine::Text* text = element.GetComponent<Engine::Text>();
    if (!text) {
        text = element.GetComponentInChildren<Engine::Text>(true);
    }
    if (!text) {
        return std::nullopt;
    }
    // An empty label gives an empty string, which differs from nullopt for no label at all.
    return text->text;
}

bool IsVisible(Engine::GameObject& element) {
    if (!element.ActiveInHierarchy() || Engine::CombineCanvasGroups(element).alpha <= 0) {
        return false;
    }
    // An element without a graphic of its own, such as a plain container, counts as visible once
    // the checks above pass. Being covered or off the screen plays no part here.
    if (auto* graphic = element.GetComponent<Engine::Graphic>()) {
        return graphic->Enabled() && graphic->color.a > 0;
    }
    return true;
}

std::optional<Engine::Vector2> ElementCenterOnScreen(Engine::GameObject& element) {
    Engine::Canvas* canvas = nullptr;
    // The walk starts at the element itself and stops at the nearest canvas above it, whose
    // mapping is then used.
    for (Engine::GameObject* o = &element; o && !canvas; o = o->Parent()) {
        canvas = o->GetComponent<Engine::Canvas>();
    }
    if (!canvas) {
        return std::nullopt;
    }
    // The rectangle is in the element's own space, so its centre goes from local to world and then
    // to screen pixels.
    Engine::Rect rect = element.Transform().GetRect();
    return canvas->WorldToScreen(element.Transform().LocalToWorld(rect.center()));
}

bool IsInteractable(Engine::Scene& scene, Engine::GameObject& element) {
    if (!element.ActiveInHierarchy() || !Engine::CombineCanvasGroups(element).interactable) {
        return false;
    }
    if (auto* button = element.GetComponent<Engine::Button>(); button && !button->interactable) {
        return false;
    }
    if (auto* toggle = element.GetComponent<Tavik::ToggleSlider>(); toggle && !toggle->Enabled()) {
        return false;
    }
    auto* events = scene.FindObjectOfType<Engine::EventSystem>();
    auto center = ElementCenterOnScreen(element);
    if (!events || !center) {
        return false;
    }
    Engine::GameObject* hit = events->Raycast(*center);
    // A hit on a child counts, since a button's label or icon may lie on top of it. A hit on
    // anything else means the element is covered at its centre.
    return hit && (hit == &element || hit->IsDescendantOf(&element));
}

GameGrid* Board() {
    if (!GameManager::Exists()) {
        return nullptr;
    }
    // May be null even when the manager exists, so callers must check the result.
    return GameManager::Instance()->gameGrid;
}

std::string StateJson() {
    nlohmann::ordered_json state;
    state["screen"] = CurrentScreenId();
    state["popups"] = OpenPopupIds();
    GameManager* game = GameManager::Exists() ? GameManager::Instance() : nullptr;
    GameGrid* board = Board();
    auto* level = game ? game->ActiveLevelData() : nullptr;
    // Null when no level is active or when the active one has no id.
    state["level"] =
        level && level->Id() ? nlohmann::ordered_json(*level->Id()) : nlohmann::ordered_json();
    state["moves"] =
        board && board->CurrentLevelSaveData() ? board->CurrentLevelSaveData()->numMoves : 0;
    // Lines and fill are the label strings as the player reads them, not numbers; they are empty
    // when there is no board or label.
    state["lines"] = board && board->lineAmountText ? board->lineAmountText->text : "";
    state["fill"] = board && board->fillAmountText ? board->fillAmountText->text : "";
    state["hints"] = game ? game->HintAmount() : 0;
    state["stars"] = game ? game->StarAmount() : 0;
    // A rewarded video stops the game clock and silences the app.
    Engine::Scene* scene = Engine::Scene::Current();
    state["timeScale"] = scene ? scene->Clock().TimeScale() : 1.0f;
    Engine::Audio* audio = scene ? scene->GetServices().audio : nullptr;
    state["volume"] = audio ? audio->GlobalVolume() : 1.0f;
    return state.dump();
}

}  // namespace Orbelle::Automation
