// Events waiting for the next frame's input phase. The platform (or a test or script driver) pushes
// at any time on the main thread; the event system takes them all, in order, once per frame.
#pragma once

#include <vector>

#include "engine/input/input_event.h"

namespace Engine {

class InputQueue {
  public:
    void Push(InputEvent event) { pending.push_back(std::move(event)); }
    bool Empty() const { return pending.empty(); }
    size_t Size() const { return pending.size(); }
    // Hands over every pending event and leaves the queue empty.
    std::vector<InputEvent> TakeAll() {
        std::vector<InputEvent> taken;
        taken.swap(pending);
        return taken;
    }

  private:
    std::vector<InputEvent> pending;
};

}  // namespace Engine
