// The base of the framework's interface components (screens, popups, list rows, switches): quick
// access to the element's layout rectangle and its opacity group.
#pragma once

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/rect_transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/weak.h"

namespace Tavik {

// Checks a plain-pointer setting (an element of the same scene) before use: Resolve returns the
// setting while its target lives, null once it has been destroyed or its removal requested. The
// target is noted when Resolve first sees the setting, so resolve it early (at start-up).
template <typename T>
class GuardedSetting {
  public:
    T* Resolve(T* setting) const {
        if (setting != tracked) {
            tracked = setting;
            target = Target(setting);
        }
        return target.Live() ? tracked : nullptr;
    }

  private:
    // A rectangle lives and dies with its object.
    static Engine::Weak<Engine::GameObject> Target(Engine::RectTransform* rect) {
        return rect ? rect->GetGameObject() : nullptr;
    }
    template <typename C>
    static Engine::Weak<C> Target(C* component) {
        return component;
    }
    using Handle = decltype(Target(static_cast<T*>(nullptr)));

    mutable T* tracked = nullptr;
    mutable Handle target;
};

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
