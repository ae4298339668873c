// Puts textured polygons on an SDL renderer: rect blits where it can, one geometry call for the
// rest.
#pragma once

#include <optional>
#include <vector>

#include "engine/math_types.h"
#include "platform/sdl/sprite_geometry.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace Engine {

// Draws `polygons` (unit space of `frame`) with `texture` tinted by `color` (alpha included).
// `covered` (normalised texture coordinates) bounds the texture's non-transparent texels:
// unrotated draws skip the rest.
void DrawPolygons(SDL_Renderer* renderer, SDL_Texture* texture,
                  const std::vector<SpritePolygon>& polygons, const ScreenFrame& frame, Color color,
                  const Rect& covered = {0, 0, 1, 1});

// A rect of whole screen pixels.
struct PixelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelBox&) const = default;
};

// The screen pixels of `polygons` when the frame is unrotated and every polygon is a rect (what
// an opaque sprite then covers, drawn as solid fills); none otherwise.
std::optional<std::vector<PixelBox>> PolygonsAsBoxes(const std::vector<SpritePolygon>& polygons,
                                                     const ScreenFrame& frame);

}  // namespace Engine
