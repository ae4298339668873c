// Solid rect fills (opaque sprites) with the last opaque one held back, so a translucent fill of
// the same rect drawn right after folds into it: the board's placed tint over its cell floor
// becomes one opaque fill instead of an opaque and a blended one.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math_types.h"
#include "platform/sdl/sdl_draw.h"

struct SDL_Renderer;

namespace Engine {

class SdlSolidFills {
  public:
    // `renderer` outlives this object.
    explicit SdlSolidFills(SDL_Renderer* output) : renderer(output) {}

    // Fills `boxes` with `color` (alpha blends); the fill may be held until Flush.
    void Fill(const std::vector<PixelBox>& boxes, Color color);
    // Draws a held fill. Call before anything else reaches the output: another draw, a clip
    // change, the end of the frame.
    void Flush();

    // The 8-bit colour of `over` (alpha `alpha`) blended onto opaque `under`.
    static uint8_t Blend(uint8_t under, uint8_t over, uint8_t alpha);

  private:
    void Draw(const std::vector<PixelBox>& boxes, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    SDL_Renderer* renderer;
    bool held = false;
    PixelBox heldBox;
    uint8_t heldColor[3] = {0, 0, 0};
};

}  // namespace Engine
