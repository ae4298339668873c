// The shapes behind the sprite vocabulary (sprite_painter.h), looked up by id.
#pragma once

#include <string_view>

#include "platform/sdl/sprite_shapes.h"

namespace Engine {

struct SpriteShape {
    // Signed distance in unit space; `pixel` is one texture pixel in units (for hairlines that
    // must stay at least a pixel wide). Null when `coverage` paints the shape instead.
    float (*distance)(SpriteShapes::Point p, float pixel) = nullptr;
    // Direct coverage 0..1 for soft shapes (no hard edge to anti-alias).
    float (*coverage)(SpriteShapes::Point p) = nullptr;
};

// The shape of "cell/<name>" given `name`, or null.
const SpriteShape* FindCellShape(std::string_view name);
// The shape of "ui/<name>" for the icon set (drawn in a centred square), or null.
const SpriteShape* FindIconShape(std::string_view name);

}  // namespace Engine
