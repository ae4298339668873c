// Plans and paints the procedural sprites (vocabulary in sprite_painter.h).
#include "platform/sdl/sprite_painter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/sdl/sprite_catalog.h"

namespace Engine {
namespace {

using SpriteShapes::Point;

// Turns a sprite id and an on-screen size into a plan, then paints that plan as a white bitmap
// whose alpha holds the shape. Planning and painting both resolve the id through the same
// function, so they agree on its kind. Planning picks the texture size, border and cache key;
// painting reads just the id, size and border from the plan. Whatever else painting comes to
// depend on must also go into the cache key, or different bitmaps would share one key.
constexpr std::string_view kCellPrefix = "cell/";
constexpr std::string_view kUiPrefix = "ui/";
constexpr float kPanelRadius = 24;
constexpr int kMaxTexture = 2048;
constexpr int kGradientSteps = 256;

enum class SpriteKind { Plain, Gradient, Panel, Pill, Cell, Icon };

// The shape is set for cells and icons and null for the other kinds; painting dereferences it on
// that basis.
struct Resolved {
    SpriteKind kind = SpriteKind::Plain;
    const SpriteShape* shape = nullptr;
    bool known = true;
};

Resolved Resolve(std::string_view id) {
    if (id.empty() || id == "ui/white") {
        return {};
    }
    if (id == "ui/gradient_v") {
        return {SpriteKind::Gradient};
    }
    if (id == "ui/panel") {
        return {SpriteKind::Panel};
    }
    if (id == "ui/pill") {
        return {SpriteKind::Pill};
    }
    if (id.starts_with(kCellPrefix)) {
        if (const SpriteShape* shape = FindCellShape(id.substr(kCellPrefix.size()))) {
            return {SpriteKind::Cell, shape};
        }
    } else if (id.starts_with(kUiPrefix)) {
        if (const SpriteShape* shape = FindIconShape(id.substr(kUiPrefix.size()))) {
            return {SpriteKind::Icon, shape};
        }
    }
    // An unmatched name under either prefix also lands here: it draws as a plain rect but is
    // marked unknown.
    return {SpriteKind::Plain, nullptr, false};
}

uint8_t ToByte(float coverage) {
    return static_cast<uint8_t>(std::lround(std::clamp(coverage, 0.0f, 1.0f) * 255));
}

SpriteBitmap Blank(int width, int height) {
    SpriteBitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    // Every byte starts at 255, so painters write only alpha and a plain sprite is finished as it
    // is. The cast makes the size product run in size_t rather than int.
    bitmap.rgba.assign(static_cast<size_t>(width) * height * 4, 255);
    return bitmap;
}

void SetAlpha(SpriteBitmap& bitmap, int x, int y, float coverage) {
    bitmap.rgba[(static_cast<size_t>(y) * bitmap.width + x) * 4 + 3] = ToByte(coverage);
}

// Samples a shape at pixel centres. Distances are in units of the shorter side, so the
// coverage ramp is one pixel wide: an analytic anti-aliased edge.
void PaintShape(SpriteBitmap& bitmap, const SpriteShape& shape) {
    float pixelsPerUnit = static_cast<float>(std::min(bitmap.width, bitmap.height));
    float pixel = 1 / pixelsPerUnit;
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            Point p{(x + 0.5f) / bitmap.width, (y + 0.5f) / bitmap.height};
            // Distance is negative inside the shape, so coverage is 0.5 on the edge and reaches 1
            // half a pixel inside and 0 half a pixel outside. At 100 pixels per unit, a distance
            // of 0.0025 gives 0.5 - 0.25 = 0.25, stored as 64. Values beyond 0..1 are clamped when
            // converted to a byte.
            float coverage = shape.coverage ? shape.coverage(p)
                                            : 0.5f - shape.distance(p, pixel) * pixelsPerUnit;
            SetAlpha(bitmap, x, y, coverage);
        }
    }
}

void PaintRoundedSquare(SpriteBitmap& bitmap, float radius) {
    auto size = static_cast<float>(bitmap.width);
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            // This works in pixels rather than unit space, so the distance needs no scaling for a
            // one-pixel ramp.
            Point p{x + 0.5f, y + 0.5f};
            SetAlpha(bitmap, x, y,
                     0.5f - SpriteShapes::RoundedBox(p, {0, 0}, {size, size}, radius));
        }
    }
}

// A nine-slice texture: corners of `border` pixels around a 2-pixel stretchable middle.
SpritePlan NineSlicePlan(SpritePlan plan, std::string_view name, float radiusPixels) {
    // The cap leaves room for two borders and the middle: 1023 * 2 + 2 = 2048. A radius of 30
    // gives a 62-pixel texture with the key "panel/30", whatever the size of the rect it is
    // stretched over.
    plan.border = std::min(QuantiseSpriteSize(radiusPixels), kMaxTexture / 2 - 1);
    plan.textureWidth = plan.textureHeight = plan.border * 2 + 2;
    plan.cacheKey = std::string(name) + '/' + std::to_string(plan.border);
    return plan;
}

int ExactSpriteSize(float pixels) {
    // Written as a negation so that NaN also ends up as 1.
    if (!(pixels >= 1)) {
        return 1;
    }
    // The small subtraction absorbs float error: 64.0005 stays 64 instead of growing to 65.
    return std::min(static_cast<int>(std::ceil(pixels - 1e-3f)), kMaxTexture);
}

}  // namespace

int QuantiseSpriteSize(float pixels) {
    if (!(pixels >= 1)) {
        return 1;
    }
    int whole = static_cast<int>(std::ceil(pixels - 1e-3f));
    if (whole >= 128) {
        // The step grows with the size: for 301 it is 301 / 64 = 4, and 301 to 304 all round up to
        // 304 and share a texture.
        int step = whole / 64;
        whole = (whole + step - 1) / step * step;
    }
    return std::min(whole, kMaxTexture);
}

bool IsKnownSprite(std::string_view id) {
    return Resolve(id).known;
}

Rect CoveredArea(const SpriteBitmap& bitmap) {
    int minX = bitmap.width;
    int minY = bitmap.height;
    // Maxima below zero mark that no covered pixel has been found yet.
    int maxX = -1;
    int maxY = -1;
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            if (bitmap.AlphaAt(x, y) != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) {
        return {};
    }
    auto w = static_cast<float>(bitmap.width);
    auto h = static_cast<float>(bitmap.height);
    // The maxima are inclusive, hence the + 1: columns 10 to 19 of a 100-pixel bitmap give x 0.1
    // and width 0.1.
    return {minX / w, minY / h, (maxX + 1 - minX) / w, (maxY + 1 - minY) / h};
}

SpritePlan PlanSprite(std::string_view id, Vector2 pixelSize, float pixelsPerCanvasUnit,
                      bool preserveAspect) {
    Resolved resolved = Resolve(id);
    SpritePlan plan;
    plan.id = std::string(id);
    plan.known = resolved.known;
    float shorter = std::max(0.0f, std::min(pixelSize.x, pixelSize.y));
    switch (resolved.kind) {
        case SpriteKind::Plain:
            plan.textureWidth = plan.textureHeight = 4;
            // One key serves every plain rect, unknown ids included, since they all paint the same
            // white texture.
            plan.cacheKey = "plain";
            return plan;
        case SpriteKind::Gradient:
            plan.textureWidth = 4;
            plan.textureHeight = kGradientSteps;
            plan.cacheKey = "gradient_v";
            return plan;
        case SpriteKind::Panel:
            // The radius is limited to half the shorter side so opposite corners don't overlap: 48
            // pixels on a rect 60 high becomes 30.
            return NineSlicePlan(plan, "panel",
                                 std::min(kPanelRadius * pixelsPerCanvasUnit, shorter / 2));
        case SpriteKind::Pill:
            return NineSlicePlan(plan, "pill", shorter / 2);
        case SpriteKind::Cell:
            plan.square = preserveAspect;
            break;
        case SpriteKind::Icon:
            plan.square = true;
            break;
    }
    // Board cells are painted at their exact size: a stretched texture would move the strokes'
    // edges by a pixel between pieces whose covered areas differ (a straight piece beside a
    // turn), showing a step where the line crosses from one cell to the next. Cells keep their
    // size while a level is played, so nothing is repainted frame after frame.
    auto size = [&resolved](float pixels) {
        return resolved.kind == SpriteKind::Cell ? ExactSpriteSize(pixels)
                                                 : QuantiseSpriteSize(pixels);
    };
    // A square sprite takes both sides from the shorter one: an icon on a 200 by 80 rect gets an
    // 80 by 80 texture, while a cell that may stretch gets 200 by 80.
    plan.textureWidth = size(plan.square ? shorter : pixelSize.x);
    plan.textureHeight = size(plan.square ? shorter : pixelSize.y);
    // Planned for every drawn image every frame: plain concatenation, no formatting streams.
    plan.cacheKey = plan.id + '/' + std::to_string(plan.textureWidth) + 'x' +
                    std::to_string(plan.textureHeight);
    return plan;
}

SpriteBitmap PaintSprite(const SpritePlan& plan) {
    SpriteBitmap bitmap = Blank(plan.textureWidth, plan.textureHeight);
    Resolved resolved = Resolve(plan.id);
    switch (resolved.kind) {
        case SpriteKind::Plain:
            break;
        case SpriteKind::Gradient:
            for (int y = 0; y < bitmap.height; ++y) {
                // Sampling at row centres runs from 255 in the top row of 256 down to 0 in the
                // last.
                float coverage = 1 - (y + 0.5f) / bitmap.height;
                for (int x = 0; x < bitmap.width; ++x) {
                    SetAlpha(bitmap, x, y, coverage);
                }
            }
            break;
        case SpriteKind::Panel:
        case SpriteKind::Pill:
            // The border doubles as the corner radius, so each curve stays within its corner slice
            // and the stretched middle holds straight edges.
            PaintRoundedSquare(bitmap, static_cast<float>(plan.border));
            break;
        case SpriteKind::Cell:
        case SpriteKind::Icon:
            PaintShape(bitmap, *resolved.shape);
            break;
    }
    return bitmap;
}

}  // namespace Engine
