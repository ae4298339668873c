// A pressable element: a click is a press and a release on the same button while it is
// interactable. Listeners run in the order they were added.
#pragma once

#include <functional>
#include <vector>

#include "engine/component.h"

namespace Engine {

class Button : public Component {
public:
    bool interactable = true;

    // Returns an id for RemoveClickListener.
    int AddClickListener(std::function<void()> listener);
    void RemoveClickListener(int listenerId);
    void RemoveAllClickListeners() { listeners.clear(); }
    // Runs every listener (the input routing calls it on a click; tests may call it directly).
    void Click();

private:
    struct Listener {
        int id;
        std::function<void()> function;
    };
    std::vector<Listener> listeners;
    int nextListenerId = 1;
};

}  // namespace Engine
