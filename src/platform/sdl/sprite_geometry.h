// The polygons that put a planned sprite on an element's rect: the nine-slice layout, the square
// fit, and the partial fill, all in the rect's unit space (u to the right, v down, 0..1) with
// texture coordinates, ready to map onto the element's on-screen corners.
#pragma once

#include <cmath>
#include <vector>

#include "engine/math_types.h"
#include "engine/ui/image.h"
#include "platform/sdl/sprite_painter.h"

namespace Engine {

struct SpriteVertex {
    float u = 0;
    float v = 0;
    // Normalised texture coordinates.
    float s = 0;
    float t = 0;
};

// Convex, in order around its edge.
using SpritePolygon = std::vector<SpriteVertex>;

struct SpriteFill {
    float amount = 1;
    Image::FillMethod method = Image::FillMethod::Horizontal;
    int origin = 0;
    bool clockwise = true;
};

// The element's rect on screen: the point at (u, v) is topLeft + right * u + down * v (screen
// pixels); rotation, scale and mirroring are all in the two axes.
struct ScreenFrame {
    Vector2 topLeft;
    Vector2 right;
    Vector2 down;

    Vector2 At(float u, float v) const { return topLeft + right * u + down * v; }
    float Width() const { return std::hypot(right.x, right.y); }
    float Height() const { return std::hypot(down.x, down.y); }
};

// Polygons covering the drawn part of a sprite planned with `plan` over a rect of `pixelSize`
// screen pixels, after `fill`. Nothing when the fill is empty.
std::vector<SpritePolygon> SpritePolygons(const SpritePlan& plan, Vector2 pixelSize,
                                          const SpriteFill& fill);

// Keeps the parts of `polygons` whose texture coordinates lie inside `covered` (normalised
// texture coordinates): the texture has no coverage elsewhere, so the output is unchanged while
// far fewer pixels are blended (a stroke or a divider is a thin band of its cell).
std::vector<SpritePolygon> CropToTexture(const std::vector<SpritePolygon>& polygons,
                                         const Rect& covered);

// Keeps the part of `polygon` where normal·(u, v) + offset >= 0.
SpritePolygon ClipPolygon(const SpritePolygon& polygon, Vector2 normal, float offset);

}  // namespace Engine
