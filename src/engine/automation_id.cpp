// Lookup of elements by automation id.
#include "engine/automation_id.h"

#include "engine/game_object.h"
#include "engine/scene.h"

namespace Engine {
namespace {

// Tags objects with ids and finds them again by walking the scene tree. Walk visits a parent
// before its children and stops as soon as the visitor returns true, which the lookup uses to end
// early and the listing avoids.
template <typename Visit>
bool Walk(GameObject& object, const Visit& visit) {
    // A removed object hides its whole subtree from both searches.
    if (object.IsRemoved()) {
        return false;
    }
    if (visit(object)) {
        return true;
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        if (Walk(*object.GetChild(i), visit)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void SetAutomationId(GameObject& object, const std::string& id) {
    // Updating in place keeps a repeated call from adding a second tag.
    if (auto* existing = object.GetComponent<AutomationId>()) {
        existing->id = id;
        return;
    }
    object.AddComponent<AutomationId>(id);
}

GameObject* FindByAutomationId(const Scene& scene, const std::string& id) {
    GameObject* found = nullptr;
    // Walk's early stop ends one root's tree; `!found` ends the loop over roots.
    for (size_t r = 0; r < scene.RootCount() && !found; ++r) {
        Walk(*scene.GetRoot(r), [&](GameObject& o) {
            auto* tag = o.GetComponent<AutomationId>();
            if (tag && tag->id == id) {
                found = &o;
                return true;
            }
            return false;
        });
    }
    return found;
}

std::vector<std::string> AllAutomationIds(const Scene& scene) {
    std::vector<std::string> ids;
    for (size_t r = 0; r < scene.RootCount(); ++r) {
        Walk(*scene.GetRoot(r), [&](GameObject& o) {
            if (auto* tag = o.GetComponent<AutomationId>()) {
                ids.push_back(tag->id);
            }
            // Returning false keeps the walk going; duplicate ids are all listed.
            return false;
        });
    }
    return ids;
}

}  // namespace Engine
