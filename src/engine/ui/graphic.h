// The base of drawable UI elements (images, texts): a colour tint and whether presses can hit it.
#pragma once

#include "engine/component.h"
#include "engine/math_types.h"

namespace Engine {

class Graphic : public Component {
  public:
    Color color = Color::White();
    // Whether a press on this element can hit it (the event system skips it otherwise).
    bool raycastTarget = true;
};

}  // namespace Engine
