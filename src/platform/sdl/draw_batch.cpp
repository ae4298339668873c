// Holding an opaque fill and the draws on it until a tint of the same rect folds into them.
#include "platform/sdl/draw_batch.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

// Keeps at most one opaque single-box fill back, with a queue of the draws made inside it. A later
// fill of the same box recolours or replaces what is held, while any other visible fill, or a draw
// reaching outside the box, flushes first so the painting order holds. Flush paints the fill, then
// the queue in order. Opacity is judged on the rounded byte, so an alpha of 0.999 counts as
// opaque.
Uint8 Channel(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

Color Towards(Color color, Color tint) {
    return {SdlDrawBatch::Mix(color.r, tint.r, tint.a), SdlDrawBatch::Mix(color.g, tint.g, tint.a),
            SdlDrawBatch::Mix(color.b, tint.b, tint.a), color.a};
}

}  // namespace

void SdlDrawBatch::Fill(const std::vector<PixelBox>& boxes, Color color) {
    if (Channel(color.a) == 0 || boxes.empty()) {
        return;
    }
    bool single = boxes.size() == 1;
    // Every queued draw lies inside the held box, so a tint of that exact box covers them all.
    if (holding && single && boxes.front() == heldBox) {
        if (Channel(color.a) == 255) {
            // Covers the held fill and everything on it.
            above.clear();
            heldColor = {color.r, color.g, color.b, 1};
            return;
        }
        heldColor = Towards(heldColor, color);
        for (Held& draw : above) {
            draw.color = Towards(draw.color, color);
        }
        return;
    }
    Flush();
    // Only a lone box can be held, because Inside tests against one rect.
    if (single && Channel(color.a) == 255) {
        holding = true;
        heldBox = boxes.front();
        heldColor = {color.r, color.g, color.b, 1};
        return;
    }
    FillNow(boxes, color);
}

void SdlDrawBatch::Draw(SpritePlan plan, std::vector<SpritePolygon> polygons,
                        const ScreenFrame& frame, Color color) {
    if (holding && Inside(frame)) {
        above.push_back({std::move(plan), std::move(polygons), frame, color});
        return;
    }
    Flush();
    DrawNow(plan, polygons, frame, color);
}

// The texture is looked up only now: a tinted one must carry the colour after any folding.
void SdlDrawBatch::DrawNow(const SpritePlan& plan, const std::vector<SpritePolygon>& polygons,
                           const ScreenFrame& frame, Color color) {
    SpriteTexture sprite = textures.Sprite(plan, color);
    if (!sprite.texture) {
        return;
    }
    // A tinted texture already contains the colour; white keeps it from being applied twice, and
    // only alpha is left to apply.
    Color drawn = sprite.tinted ? Color{1, 1, 1, color.a} : color;
    DrawPolygons(renderer, sprite.texture, polygons, frame, drawn, sprite.coverage.covered);
}

void SdlDrawBatch::Flush() {
    if (!holding) {
        return;
    }
    holding = false;
    FillNow({heldBox}, heldColor);
    for (const Held& draw : above) {
        DrawNow(draw.plan, draw.polygons, draw.frame, draw.color);
    }
    above.clear();
}

// Whether the frame's whole rect (so anything drawn in it) lies in the held box.
bool SdlDrawBatch::Inside(const ScreenFrame& frame) const {
    Vector2 corners[4] = {frame.At(0, 0), frame.At(1, 0), frame.At(1, 1), frame.At(0, 1)};
    for (const Vector2& c : corners) {
        // Compares in whole pixels: with the box's left edge at 10, a corner at 9.6 rounds to 10
        // and is inside. The right and bottom limits are inclusive, so a frame that exactly fills
        // the box passes.
        float x = std::round(c.x);
        float y = std::round(c.y);
        if (x < static_cast<float>(heldBox.x) || y < static_cast<float>(heldBox.y) ||
            x > static_cast<float>(heldBox.x + heldBox.width) ||
            y > static_cast<float>(heldBox.y + heldBox.height)) {
            return false;
        }
    }
    return true;
}

void SdlDrawBatch::FillNow(const std::vector<PixelBox>& boxes, Color color) {
    std::vector<SDL_Rect> rects;
    rects.reserve(boxes.size());
    for (const PixelBox& box : boxes) {
        if (box.width > 0 && box.height > 0) {
            rects.push_back({box.x, box.y, box.width, box.height});
        }
    }
    Uint8 alpha = Channel(color.a);
    if (rects.empty() || alpha == 0) {
        return;
    }
    // The blend mode persists in the renderer, so it is set for each fill; an opaque one simply
    // overwrites.
    SDL_SetRenderDrawBlendMode(renderer, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, Channel(color.r), Channel(color.g), Channel(color.b), alpha);
    SDL_RenderFillRects(renderer, rects.data(), static_cast<int>(rects.size()));
}

}  // namespace Engine
