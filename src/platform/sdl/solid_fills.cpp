// Folding a translucent fill into the opaque fill of the same rect before either is drawn.
#include "platform/sdl/solid_fills.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

// Draws solid rects, delaying a single opaque one so that later fills of exactly the same box are
// blended into its colour on the CPU. Any other visible fill flushes the held one first, which
// keeps the drawing order.
uint8_t Channel(float value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

}  // namespace

uint8_t SdlSolidFills::Blend(uint8_t under, uint8_t over, uint8_t alpha) {
    // Adding 127 rounds the division to nearest: 200 over 100 at alpha 128 gives 38427 / 255 =
    // 150. At alpha 255 the result is exactly the upper colour.
    return static_cast<uint8_t>((over * alpha + under * (255 - alpha) + 127) / 255);
}

void SdlSolidFills::Fill(const std::vector<PixelBox>& boxes, Color color) {
    uint8_t rgb[3] = {Channel(color.r), Channel(color.g), Channel(color.b)};
    uint8_t alpha = Channel(color.a);
    if (alpha == 0 || boxes.empty()) {
        return;
    }
    bool single = boxes.size() == 1;
    // The box stays held after folding, so several tints in a row can collapse into one fill.
    if (held && single && boxes.front() == heldBox) {
        for (size_t i = 0; i < 3; ++i) {
            heldColor[i] = Blend(heldColor[i], rgb[i], alpha);
        }
        return;
    }
    Flush();
    if (single && alpha == 255) {
        held = true;
        heldBox = boxes.front();
        std::copy(rgb, rgb + 3, heldColor);
        return;
    }
    Draw(boxes, rgb[0], rgb[1], rgb[2], alpha);
}

void SdlSolidFills::Flush() {
    if (held) {
        held = false;
        Draw({heldBox}, heldColor[0], heldColor[1], heldColor[2], 255);
    }
}

void SdlSolidFills::Draw(const std::vector<PixelBox>& boxes, uint8_t r, uint8_t g, uint8_t b,
                         uint8_t a) {
    std::vector<SDL_Rect> rects;
    rects.reserve(boxes.size());
    for (const PixelBox& box : boxes) {
        if (box.width > 0 && box.height > 0) {
            rects.push_back({box.x, box.y, box.width, box.height});
        }
    }
    if (rects.empty()) {
        return;
    }
    // An opaque fill needs no blending, so the destination pixels aren't read.
    SDL_SetRenderDrawBlendMode(renderer, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
    SDL_RenderFillRects(renderer, rects.data(), static_cast<int>(rects.size()));
}

}  // namespace Engine
