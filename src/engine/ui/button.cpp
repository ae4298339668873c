// Click listeners of buttons.
#include "engine/ui/button.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui/canvas_group.h"

namespace Engine {

int Button::AddClickListener(std::function<void()> listener) {
    // Ids only count up, so the id of a removed listener never matches a later one.
    int id = nextListenerId++;
    listeners.push_back({id, std::move(listener)});
    return id;
}

void Button::RemoveClickListener(int listenerId) {
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [listenerId](const Listener& l) { return l.id == listenerId; }),
                    listeners.end());
}

void Button::Click() {
    // A listener may remove listeners or destroy the button: call a copy.
    std::vector<Listener> snapshot = listeners;
    // A listener removed by an earlier one still runs in this click; one added now waits for the
    // next.
    for (const Listener& l : snapshot) {
        l.function();
    }
}

bool Button::IsInteractable() const {
    return interactable && CombineCanvasGroups(*GetGameObject()).interactable;
}

void Button::OnPointerClick(const PointerEventData& /*eventData*/) {
    // Checked here and not in Click, so a direct Click runs the listeners even when the button is
    // not interactable.
    if (IsInteractable()) {
        Click();
    }
}

}  // namespace Engine
