// Rect blits where the polygons allow them, triangle fans for the rest in one SDL_RenderGeometry
// call.
#include "platform/sdl/sdl_draw.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Engine {
namespace {

Uint8 Channel(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

bool IsAxisAligned(const ScreenFrame& frame) {
    return std::fabs(frame.right.y) < 1e-4f && std::fabs(frame.down.x) < 1e-4f;
}

// The pixels of a polygon whose corners are those of an unrotated rect; none for any other shape.
std::optional<SDL_Rect> PixelRect(const SpritePolygon& polygon, const ScreenFrame& frame) {
    if (polygon.size() != 4) {
        return std::nullopt;
    }
    float xs[4];
    float ys[4];
    for (size_t i = 0; i < 4; ++i) {
        Vector2 at = frame.At(polygon[i].u, polygon[i].v);
        xs[i] = std::round(at.x);
        ys[i] = std::round(at.y);
    }
    auto [minX, maxX] = std::minmax_element(xs, xs + 4);
    auto [minY, maxY] = std::minmax_element(ys, ys + 4);
    for (size_t i = 0; i < 4; ++i) {
        if ((xs[i] != *minX && xs[i] != *maxX) || (ys[i] != *minY && ys[i] != *maxY)) {
            return std::nullopt;
        }
    }
    return SDL_Rect{static_cast<int>(*minX), static_cast<int>(*minY),
                    static_cast<int>(*maxX - *minX), static_cast<int>(*maxY - *minY)};
}

bool Near(float a, float b) {
    return std::fabs(a - b) < 1e-4f;
}

// Copies an unrotated, unmirrored rect polygon with one blit (the software renderer's fastest
// path, exact when the texture is painted at the rect's size). False when the polygon is not
// such a rect; then nothing is drawn.
bool CopyAsRect(SDL_Renderer* renderer, SDL_Texture* texture, const SpritePolygon& polygon,
                const ScreenFrame& frame, SDL_Color tint, int textureWidth, int textureHeight) {
    std::optional<SDL_Rect> target = PixelRect(polygon, frame);
    if (!target) {
        return false;
    }
    float minS = polygon[0].s;
    float maxS = polygon[0].s;
    float minT = polygon[0].t;
    float maxT = polygon[0].t;
    for (const SpriteVertex& v : polygon) {
        minS = std::min(minS, v.s);
        maxS = std::max(maxS, v.s);
        minT = std::min(minT, v.t);
        maxT = std::max(maxT, v.t);
    }
    for (const SpriteVertex& v : polygon) {
        Vector2 at = frame.At(v.u, v.v);
        bool left = std::round(at.x) == static_cast<float>(target->x);
        bool top = std::round(at.y) == static_cast<float>(target->y);
        if (!Near(v.s, left ? minS : maxS) || !Near(v.t, top ? minT : maxT)) {
            return false;
        }
    }
    if (target->w <= 0 || target->h <= 0) {
        return true;
    }
    auto x0 = static_cast<int>(std::lround(minS * textureWidth));
    auto y0 = static_cast<int>(std::lround(minT * textureHeight));
    SDL_Rect source{x0, y0, static_cast<int>(std::lround(maxS * textureWidth)) - x0,
                    static_cast<int>(std::lround(maxT * textureHeight)) - y0};
    if (source.w != target->w || source.h != target->h) {
        // Scaled copies stay with the geometry path, whose filtering the golden images hold.
        return false;
    }
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    SDL_RenderCopy(renderer, texture, &source, &*target);
    return true;
}

}  // namespace

std::optional<std::vector<PixelBox>> PolygonsAsBoxes(const std::vector<SpritePolygon>& polygons,
                                                     const ScreenFrame& frame) {
    if (!IsAxisAligned(frame)) {
        return std::nullopt;
    }
    std::vector<PixelBox> boxes;
    for (const SpritePolygon& polygon : polygons) {
        std::optional<SDL_Rect> rect = PixelRect(polygon, frame);
        if (!rect) {
            return std::nullopt;
        }
        boxes.push_back({rect->x, rect->y, rect->w, rect->h});
    }
    return boxes;
}

void DrawPolygons(SDL_Renderer* renderer, SDL_Texture* texture,
                  const std::vector<SpritePolygon>& drawn, const ScreenFrame& frame, Color color,
                  const Rect& covered) {
    SDL_Color tint{Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
    if (tint.a == 0) {
        return;
    }
    // An unrotated rect lands on whole pixels: neighbouring quads (nine-slice parts, board
    // cells) then share exact edges with no gap or overlap, and a texture painted at the rect's
    // size is copied pixel for pixel.
    bool axisAligned = IsAxisAligned(frame);
    int textureWidth = 0;
    int textureHeight = 0;
    std::vector<SpritePolygon> cropped;
    if (axisAligned) {
        SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight);
        cropped = CropToTexture(drawn, covered);
    }
    const std::vector<SpritePolygon>& polygons = axisAligned ? cropped : drawn;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    for (const SpritePolygon& polygon : polygons) {
        if (axisAligned &&
            CopyAsRect(renderer, texture, polygon, frame, tint, textureWidth, textureHeight)) {
            continue;
        }
        int first = static_cast<int>(vertices.size());
        for (const SpriteVertex& v : polygon) {
            Vector2 at = frame.At(v.u, v.v);
            if (axisAligned) {
                at = {std::round(at.x), std::round(at.y)};
            }
            vertices.push_back({{at.x, at.y}, tint, {v.s, v.t}});
        }
        for (int k = 1; k + 1 < static_cast<int>(polygon.size()); ++k) {
            indices.insert(indices.end(), {first, first + k, first + k + 1});
        }
    }
    if (!indices.empty()) {
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
    }
}

}  // namespace Engine
