// Draws sprites in order while folding a translucent solid fill into the opaque fill of the same
// rect beneath it: the board's placed tint over its cell floor (and the dividers between them)
// becomes one opaque fill instead of an opaque and a blended one, the costliest draw on the
// software renderer. The result matches drawing in order, since blending is linear: a draw
// inside the rect under a tint of colour p and alpha a looks as that draw recoloured towards p
// by a over the tinted floor.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math_types.h"
#include "platform/sdl/sdl_draw.h"
#include "platform/sdl/sprite_geometry.h"
#include "platform/sdl/sprite_painter.h"
#include "platform/sdl/texture_cache.h"

struct SDL_Renderer;

namespace Engine {

class SdlDrawBatch {
  public:
    // Both outlive this object.
    SdlDrawBatch(SDL_Renderer* output, SdlTextureCache& cache)
        : renderer(output), textures(cache) {}

    // Fills `boxes` with `color` (its alpha blends), as an opaque white sprite tinted by it.
    void Fill(const std::vector<PixelBox>& boxes, Color color);
    // Draws the planned sprite's `polygons` tinted by `color` (possibly later, but before
    // anything drawn after it).
    void Draw(SpritePlan plan, std::vector<SpritePolygon> polygons, const ScreenFrame& frame,
              Color color);
    // Draws whatever is held. Call before anything else reaches the output: a draw not made
    // through the batch, a clip change, the end of the frame.
    void Flush();

    // `over` blended onto `under` by `alpha` (all 0..1).
    static float Mix(float under, float over, float alpha) {
        return under + (over - under) * alpha;
    }

  private:
    struct Held {
        SpritePlan plan;
        std::vector<SpritePolygon> polygons;
        ScreenFrame frame;
        Color color;
    };

    bool Inside(const ScreenFrame& frame) const;
    void FillNow(const std::vector<PixelBox>& boxes, Color color);
    void DrawNow(const SpritePlan& plan, const std::vector<SpritePolygon>& polygons,
                 const ScreenFrame& frame, Color color);

    SDL_Renderer* renderer;
    SdlTextureCache& textures;
    // The opaque fill held back, and the draws above it that lie inside its box.
    bool holding = false;
    PixelBox heldBox;
    Color heldColor;
    std::vector<Held> above;
};

}  // namespace Engine
