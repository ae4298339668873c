// A stable name for an element a player can see or press ("game/undoButton"), so scripts and tests
// address widgets without knowing the tree.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"

namespace Engine {

class GameObject;
class Scene;

class AutomationId : public Component {
  public:
    explicit AutomationId(std::string automationId = {}) : id(std::move(automationId)) {}
    std::string id;
};

// Gives `object` the automation id `id` (adds or updates its AutomationId component).
void SetAutomationId(GameObject& object, const std::string& id);
// The object carrying `id`, searched in hierarchy order; inactive objects are included. Null when
// no object has it.
GameObject* FindByAutomationId(const Scene& scene, const std::string& id);
// Every id in the scene, in hierarchy order.
std::vector<std::string> AllAutomationIds(const Scene& scene);

}  // namespace Engine
