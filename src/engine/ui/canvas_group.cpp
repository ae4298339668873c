// Combining the opacity groups on the way from an element to the root.
#include "engine/ui/canvas_group.h"

#include "engine/game_object.h"

namespace Engine {

CombinedCanvasGroup CombineCanvasGroups(const GameObject& object) {
    // Starts at alpha 1 with both flags true, which is also the result when no group is found.
    CombinedCanvasGroup combined;
    for (const GameObject* o = &object; o; o = o->Parent()) {
        bool stop = false;
        for (const auto& component : o->Components()) {
            auto* group = dynamic_cast<const CanvasGroup*>(component.get());
            if (!group || !group->Enabled() || group->IsRemoved()) {
                continue;
            }
            // Two nested groups of alpha 0.5 give 0.25.
            combined.alpha *= group->alpha;
            combined.interactable = combined.interactable && group->interactable;
            combined.blocksRaycasts = combined.blocksRaycasts && group->blocksRaycasts;
            // Acted on only after this object's component loop, so its other groups count whatever
            // their order.
            stop = stop || group->ignoreParentGroups;
        }
        if (stop) {
            break;
        }
    }
    return combined;
}

}  // namespace Engine
