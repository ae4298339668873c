// A pressable element: a click is a press and a release on the same button while it is
// interactable (its own flag and every CanvasGroup above it). Listeners run in the order they were
// added.
#pragma once

#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/input/pointer_handlers.h"
#include "engine/math_types.h"

namespace Engine {

class Button : public Component, public IPointerClickHandler {
  public:
    bool interactable = true;
    // Multiplied into the colours of the button and everything on it while `interactable` is
    // off, so a press that would do nothing looks it (white: no change).
    Color disabledTint = Color::White();

    // Returns an id for RemoveClickListener.
    int AddClickListener(std::function<void()> listener);
    void RemoveClickListener(int listenerId);
    void RemoveAllClickListeners() { listeners.clear(); }
    // Runs every listener (the input routing calls it on a click; tests may call it directly).
    void Click();
    // Its own flag and the combined CanvasGroups allow clicks.
    bool IsInteractable() const;

    // Clicks when interactable.
    void OnPointerClick(const PointerEventData& eventData) override;

  private:
    struct Listener {
        int id;
        std::function<void()> function;
    };
    std::vector<Listener> listeners;
    int nextListenerId = 1;
};

}  // namespace Engine
