// The base of the framework's interface components (screens, popups, list rows, switches): quick
// access to the element's layout rectangle and its opacity group.
#pragma once

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/rect_transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/weak.h"

namespace Tavik {

class UIComponent : public Engine::Component {
public:
    // The object's layout rectangle (every object here has one).
    Engine::RectTransform* RectT() const { return &Transform(); }
    // The object's opacity group, added when it has none; never null. Cached after the first call.
    Engine::CanvasGroup* CG() {
        if (!canvasGroup.Live()) {
            Engine::CanvasGroup* found = GetGameObject()->GetComponent<Engine::CanvasGroup>();
            canvasGroup = found ? found : GetGameObject()->AddComponent<Engine::CanvasGroup>();
        }
        return canvasGroup.Get();
    }

private:
    Engine::Weak<Engine::CanvasGroup> canvasGroup;
};

}  // namespace Tavik
