// Nine-slice quads, square fitting and fill clipping for sprites.
#include "platform/sdl/sprite_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace Engine {
namespace {

SpriteVertex Mix(const SpriteVertex& a, const SpriteVertex& b, float k) {
    return {Lerp(a.u, b.u, k), Lerp(a.v, b.v, k), Lerp(a.s, b.s, k), Lerp(a.t, b.t, k)};
}

SpritePolygon Quad(float u0, float v0, float u1, float v1, float s0, float t0, float s1, float t1) {
    return {{u0, v0, s0, t0}, {u1, v0, s1, t0}, {u1, v1, s1, t1}, {u0, v1, s0, t1}};
}

// Quads in the sprite's own unit square; corners keep their on-screen size, shrunk together
// when the rect is too small to hold two of them.
std::vector<SpritePolygon> NineSlice(const SpritePlan& plan, Vector2 pixelSize) {
    if (plan.border <= 0) {
        return {Quad(0, 0, 1, 1, 0, 0, 1, 1)};
    }
    auto border = static_cast<float>(plan.border);
    float shrink = std::min({1.0f, pixelSize.x / (2 * border), pixelSize.y / (2 * border)});
    float bu = pixelSize.x > 0 ? border * shrink / pixelSize.x : 0.5f;
    float bv = pixelSize.y > 0 ? border * shrink / pixelSize.y : 0.5f;
    std::array<float, 4> us{0, bu, 1 - bu, 1};
    std::array<float, 4> vs{0, bv, 1 - bv, 1};
    float size = static_cast<float>(plan.textureWidth);
    std::array<float, 4> st{0, border / size, (border + 2) / size, 1};
    std::vector<SpritePolygon> quads;
    for (size_t row = 0; row < 3; ++row) {
        for (size_t column = 0; column < 3; ++column) {
            if (us[column + 1] <= us[column] || vs[row + 1] <= vs[row]) {
                continue;
            }
            quads.push_back(Quad(us[column], vs[row], us[column + 1], vs[row + 1], st[column],
                                 st[row], st[column + 1], st[row + 1]));
        }
    }
    return quads;
}

Vector2 Rotated(Vector2 d, float radians) {
    return {d.x * std::cos(radians) - d.y * std::sin(radians),
            d.x * std::sin(radians) + d.y * std::cos(radians)};
}

// The radial fill of one whole quad: a fan of triangles from the centre through the points where
// the sweep meets the square's edge and the corners it passes. The triangles share exact
// vertices, so the rasteriser leaves no seam between them.
std::vector<SpritePolygon> RadialFan(const SpritePolygon& quad, Vector2 origin, float sign,
                                     float total) {
    const SpriteVertex& topLeft = quad[0];
    const SpriteVertex& bottomRight = quad[2];
    auto vertexAt = [&](Vector2 direction) {
        // Scale the direction onto the square's edge (the square is -0.5..0.5 around the centre).
        float reach = 0.5f / std::max(std::fabs(direction.x), std::fabs(direction.y));
        float u = 0.5f + direction.x * reach;
        float v = 0.5f + direction.y * reach;
        return SpriteVertex{u, v, Lerp(topLeft.s, bottomRight.s, u),
                            Lerp(topLeft.t, bottomRight.t, v)};
    };
    SpriteVertex centre{0.5f, 0.5f, Lerp(topLeft.s, bottomRight.s, 0.5f),
                        Lerp(topLeft.t, bottomRight.t, 0.5f)};
    constexpr float kEighth = std::numbers::pi_v<float> / 4;
    // Boundary points at the start, every corner (odd eighths from an edge's middle) and the end.
    std::vector<SpriteVertex> boundary{vertexAt(origin)};
    for (float corner = kEighth; corner < total; corner += 2 * kEighth) {
        boundary.push_back(vertexAt(Rotated(origin, sign * corner)));
    }
    boundary.push_back(vertexAt(Rotated(origin, sign * total)));
    std::vector<SpritePolygon> fan;
    for (size_t i = 0; i + 1 < boundary.size(); ++i) {
        fan.push_back({centre, boundary[i], boundary[i + 1]});
    }
    return fan;
}

// The radial fill as wedges of at most 90 degrees around the centre (each convex) clipped from
// every polygon: for nine-sliced sprites, whose texture mapping differs from part to part.
std::vector<SpritePolygon> RadialWedges(const std::vector<SpritePolygon>& polygons, Vector2 origin,
                                        float sign, float total) {
    constexpr float kQuarter = std::numbers::pi_v<float> / 2;
    std::vector<SpritePolygon> result;
    for (float start = 0; start < total; start += kQuarter) {
        float end = std::min(total, start + kQuarter);
        Vector2 d0 = Rotated(origin, sign * start);
        Vector2 d1 = Rotated(origin, sign * end);
        // Inside the wedge: past d0 and not yet past d1 in the sweep direction.
        Vector2 n0{-d0.y * sign, d0.x * sign};
        Vector2 n1{d1.y * sign, -d1.x * sign};
        for (const SpritePolygon& polygon : polygons) {
            SpritePolygon piece = ClipPolygon(polygon, n0, -(n0.x * 0.5f + n0.y * 0.5f));
            piece = ClipPolygon(piece, n1, -(n1.x * 0.5f + n1.y * 0.5f));
            if (piece.size() >= 3) {
                result.push_back(std::move(piece));
            }
        }
    }
    return result;
}

// Angles grow clockwise on screen (v points down) when `clockwise`.
std::vector<SpritePolygon> RadialFill(const std::vector<SpritePolygon>& polygons,
                                      const SpriteFill& fill) {
    static constexpr std::array<Vector2, 4> kOrigins{{{0, 1}, {1, 0}, {0, -1}, {-1, 0}}};
    Vector2 origin = kOrigins[static_cast<size_t>(((fill.origin % 4) + 4) % 4)];
    float sign = fill.clockwise ? 1.0f : -1.0f;
    float total = fill.amount * 2 * std::numbers::pi_v<float>;
    if (polygons.size() == 1) {
        return RadialFan(polygons.front(), origin, sign, total);
    }
    return RadialWedges(polygons, origin, sign, total);
}

std::vector<SpritePolygon> ApplyFill(std::vector<SpritePolygon> polygons, const SpriteFill& fill) {
    float amount = std::clamp(fill.amount, 0.0f, 1.0f);
    if (amount >= 1) {
        return polygons;
    }
    if (amount <= 0) {
        return {};
    }
    if (fill.method == Image::FillMethod::Radial360) {
        SpriteFill clamped = fill;
        clamped.amount = amount;
        return RadialFill(polygons, clamped);
    }
    bool horizontal = fill.method == Image::FillMethod::Horizontal;
    // Horizontal origin 0 is the left edge; vertical origin 0 is the bottom (v grows down).
    bool fromLowU = horizontal ? fill.origin == 0 : fill.origin != 0;
    Vector2 normal =
        horizontal ? Vector2{fromLowU ? -1.0f : 1.0f, 0} : Vector2{0, fromLowU ? -1.0f : 1.0f};
    float offset = fromLowU ? amount : amount - 1;
    std::vector<SpritePolygon> result;
    for (const SpritePolygon& polygon : polygons) {
        SpritePolygon piece = ClipPolygon(polygon, normal, offset);
        if (piece.size() >= 3) {
            result.push_back(std::move(piece));
        }
    }
    return result;
}

}  // namespace

template <typename Side>
SpritePolygon ClipBy(const SpritePolygon& polygon, Side side) {
    SpritePolygon kept;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const SpriteVertex& a = polygon[i];
        const SpriteVertex& b = polygon[(i + 1) % polygon.size()];
        float da = side(a);
        float db = side(b);
        if (da >= 0) {
            kept.push_back(a);
        }
        if ((da >= 0) != (db >= 0)) {
            kept.push_back(Mix(a, b, da / (da - db)));
        }
    }
    return kept;
}

SpritePolygon ClipPolygon(const SpritePolygon& polygon, Vector2 normal, float offset) {
    return ClipBy(polygon,
                  [&](const SpriteVertex& p) { return normal.x * p.u + normal.y * p.v + offset; });
}

std::vector<SpritePolygon> CropToTexture(const std::vector<SpritePolygon>& polygons,
                                         const Rect& covered) {
    float s0 = covered.x;
    float t0 = covered.y;
    float s1 = covered.x + covered.width;
    float t1 = covered.y + covered.height;
    std::vector<SpritePolygon> result;
    for (const SpritePolygon& polygon : polygons) {
        SpritePolygon piece = ClipBy(polygon, [&](const SpriteVertex& p) { return p.s - s0; });
        piece = ClipBy(piece, [&](const SpriteVertex& p) { return s1 - p.s; });
        piece = ClipBy(piece, [&](const SpriteVertex& p) { return p.t - t0; });
        piece = ClipBy(piece, [&](const SpriteVertex& p) { return t1 - p.t; });
        if (piece.size() >= 3) {
            result.push_back(std::move(piece));
        }
    }
    return result;
}

std::vector<SpritePolygon> SpritePolygons(const SpritePlan& plan, Vector2 pixelSize,
                                          const SpriteFill& fill) {
    Vector2 drawn = pixelSize;
    float u0 = 0;
    float v0 = 0;
    if (plan.square && pixelSize.x > 0 && pixelSize.y > 0) {
        float side = std::min(pixelSize.x, pixelSize.y);
        drawn = {side, side};
        u0 = (1 - side / pixelSize.x) / 2;
        v0 = (1 - side / pixelSize.y) / 2;
    }
    std::vector<SpritePolygon> polygons = ApplyFill(NineSlice(plan, drawn), fill);
    // From the sprite's own square into the rect.
    for (SpritePolygon& polygon : polygons) {
        for (SpriteVertex& vertex : polygon) {
            vertex.u = u0 + vertex.u * (1 - 2 * u0);
            vertex.v = v0 + vertex.v * (1 - 2 * v0);
        }
    }
    return polygons;
}

}  // namespace Engine
