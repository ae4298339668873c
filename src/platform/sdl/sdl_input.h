// SDL events to the engine's input events: the mouse is pointer 0, touch fingers 1 and up;
// positions in drawable pixels (window coordinates scaled on high-DPI screens).
#pragma once

#include <vector>

#include "engine/input/input_event.h"
#include "platform/sdl/touch_ids.h"

union SDL_Event;

namespace Engine {

class SdlInput {
  public:
    // Drawable pixels per window coordinate, and the drawable size (for touch positions, which
    // SDL gives as fractions of the window).
    void SetScale(Vector2 pixelsPerPoint, Vector2 drawableSize);
    // The engine events for one SDL event (none for events that are not input).
    std::vector<InputEvent> Translate(const SDL_Event& event);

  private:
    Vector2 scale{1, 1};
    Vector2 drawable{540, 960};
    Vector2 mousePosition;
    bool mouseDown = false;
    TouchIds touches;
};

}  // namespace Engine
