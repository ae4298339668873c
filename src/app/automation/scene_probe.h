// What a script can observe of the running game: screens, popups, labels, visibility, whether a
// press would act, the board, and a one-line summary of the state.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/math_types.h"
#include "engine/scene.h"

namespace Tavik::Lintra {
class GameGrid;
}

namespace Orbelle::Automation {

// The current screen id, "-" for none.
std::string CurrentScreenId();
// Open popups bottom to top (empty for none).
std::vector<std::string> OpenPopupIds();
// The string of the element's label (its own Text, else the first Text below it); none when it
// has no label.
std::optional<std::string> LabelText(Engine::GameObject& element);
// Active in the hierarchy, not fully transparent (groups above, and its own graphic when it has
// one: enabled, with alpha above 0).
bool IsVisible(Engine::GameObject& element);
// A press at its centre would reach it and act: active, its button or switch interactable, every
// canvas group above interactable, and the topmost hit at its centre is the element or below it.
bool IsInteractable(Engine::Scene& scene, Engine::GameObject& element);
// The element's centre in screen pixels (origin top left, y down); none outside any canvas.
std::optional<Engine::Vector2> ElementCenterOnScreen(Engine::GameObject& element);
// The board of the game screen, or null when the scene has none.
Tavik::Lintra::GameGrid* Board();
// {"screen":…,"popups":[…],"level":…,"moves":…,"lines":…,"fill":…,"hints":…,"stars":…,
//  "timeScale":…,"volume":…}
std::string StateJson();

}  // namespace Orbelle::Automation
