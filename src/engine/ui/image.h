// A picture on a UI element: a sprite id drawn with a colour tint, optionally partly filled.
#pragma once

#include <memory>
#include <string>

#include "engine/picture.h"
#include "engine/ui/graphic.h"

namespace Engine {

class Image : public Graphic {
  public:
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    // The renderer draws this sprite (a generated or procedural shape) over the element's rect.
    std::string spriteId;
    // When set, the renderer draws these pixels (tinted by the colour) over the rect instead of
    // the sprite; the fill settings do not apply to it.
    std::shared_ptr<const Picture> picture;
    // 1 draws the whole sprite; less draws that fraction along `fillMethod` from `fillOrigin`.
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::Horizontal;
    // For Horizontal: 0 left, 1 right; for Vertical: 0 bottom, 1 top; for Radial360: 0 bottom,
    // 1 right, 2 top, 3 left (clockwise).
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
};

}  // namespace Engine
