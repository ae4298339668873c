// Clips an element's subtree to its rectangle: the renderer draws nothing of it outside, and
// presses outside the rectangle cannot hit anything below it (a scroll view's viewport).
#pragma once

#include "engine/component.h"

namespace Engine {

class RectMask : public Component {};

}  // namespace Engine
