// Fill clipping and nine-slice layout of sprites.
#include "platform/sdl/sprite_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Engine::Image;
using Engine::SpriteFill;
using Engine::SpritePolygon;

double Area(const std::vector<SpritePolygon>& polygons) {
    double total = 0;
    for (const SpritePolygon& p : polygons) {
        for (size_t i = 0; i < p.size(); ++i) {
            const auto& a = p[i];
            const auto& b = p[(i + 1) % p.size()];
            total += a.u * b.v - b.u * a.v;
        }
    }
    return std::fabs(total) / 2;
}

Engine::SpritePlan Plain() {
    return Engine::PlanSprite("ui/white", {100, 100}, 1);
}

// Radial fills go by angle: in a square the covered area equals the amount at multiples of an
// eighth turn, and follows the tangent in between.
TEST(SpriteGeometryTest, FillsCoverTheirShareFromTheOrigin) {
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        double area;
    };
    const double tenthTurn = 0.5 * 0.5 * std::tan(0.2 * M_PI) / 2;
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.3f, 0.3},
        {Image::FillMethod::Horizontal, 1, 0.3f, 0.3},
        {Image::FillMethod::Vertical, 0, 0.75f, 0.75},
        {Image::FillMethod::Radial360, 2, 0.625f, 0.625},
        {Image::FillMethod::Radial360, 1, 0.125f, 0.125},
        {Image::FillMethod::Radial360, 0, 0.1f, tenthTurn},
        {Image::FillMethod::Radial360, 3, 1.0f, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method) * 10 + c.origin);
        std::vector<SpritePolygon> polygons =
            Engine::SpritePolygons(Plain(), {100, 100}, {c.amount, c.method, c.origin, true});
        EXPECT_NEAR(Area(polygons), c.area, 1e-4);
    }
    EXPECT_TRUE(
        Engine::SpritePolygons(Plain(), {100, 100}, {0, Image::FillMethod::Radial360, 0, true})
            .empty());
}

TEST(SpriteGeometryTest, FillStartsAtTheNamedEdge) {
    auto maxU = [](const std::vector<SpritePolygon>& polygons) {
        float m = 0;
        for (const auto& p : polygons) {
            for (const auto& v : p) {
                m = std::max(m, v.u);
            }
        }
        return m;
    };
    auto minV = [](const std::vector<SpritePolygon>& polygons) {
        float m = 1;
        for (const auto& p : polygons) {
            for (const auto& v : p) {
                m = std::min(m, v.v);
            }
        }
        return m;
    };
    EXPECT_FLOAT_EQ(maxU(Engine::SpritePolygons(Plain(), {100, 100},
                                                {0.4f, Image::FillMethod::Horizontal, 0, true})),
                    0.4f);
    // Vertical from the bottom: v grows downwards, so the top of the fill sits at 1 - amount.
    EXPECT_FLOAT_EQ(minV(Engine::SpritePolygons(Plain(), {100, 100},
                                                {0.25f, Image::FillMethod::Vertical, 0, true})),
                    0.75f);
    // A quarter clockwise from the top covers the top-right quadrant only.
    auto quarter =
        Engine::SpritePolygons(Plain(), {100, 100}, {0.25f, Image::FillMethod::Radial360, 2, true});
    for (const auto& p : quarter) {
        for (const auto& v : p) {
            EXPECT_GE(v.u, 0.5f - 1e-5f);
            EXPECT_LE(v.v, 0.5f + 1e-5f);
        }
    }
}

TEST(SpriteGeometryTest, NineSliceKeepsCornersAtTheirPixelSize) {
    Engine::SpritePlan panel = Engine::PlanSprite("ui/panel", {400, 200}, 1);
    std::vector<SpritePolygon> quads = Engine::SpritePolygons(panel, {400, 200}, {});
    ASSERT_EQ(quads.size(), 9u);
    // The top-left corner is 24 pixels of a 400 x 200 rect.
    EXPECT_NEAR(quads[0][2].u, 24.0 / 400, 1e-6);
    EXPECT_NEAR(quads[0][2].v, 24.0 / 200, 1e-6);
    EXPECT_NEAR(Area(quads), 1, 1e-5);
    // Too small for two corners: they shrink together and still meet.
    std::vector<SpritePolygon> small = Engine::SpritePolygons(panel, {30, 30}, {});
    EXPECT_NEAR(Area(small), 1, 1e-5);
    // Radial fill over nine slices still covers its share.
    std::vector<SpritePolygon> radial =
        Engine::SpritePolygons(panel, {400, 200}, {0.5f, Image::FillMethod::Radial360, 0, false});
    EXPECT_NEAR(Area(radial), 0.5, 1e-4);
}

// Cropping to the covered texels keeps the texture mapping: the kept part sits where those texels
// are drawn. A fill that leaves only uncovered texels leaves nothing.
TEST(SpriteGeometryTest, CropKeepsOnlyTheCoveredTexels) {
    std::vector<SpritePolygon> whole = Engine::SpritePolygons(Plain(), {100, 100}, {});
    std::vector<SpritePolygon> band = Engine::CropToTexture(whole, {0, 0.4f, 1, 0.2f});
    ASSERT_EQ(band.size(), 1u);
    EXPECT_NEAR(Area(band), 0.2, 1e-6);
    for (const auto& v : band.front()) {
        EXPECT_NEAR(v.v, v.t, 1e-6);
        EXPECT_GE(v.v, 0.4f - 1e-6f);
        EXPECT_LE(v.v, 0.6f + 1e-6f);
    }
    std::vector<SpritePolygon> leftPart =
        Engine::SpritePolygons(Plain(), {100, 100}, {0.3f, Image::FillMethod::Horizontal, 0, true});
    EXPECT_TRUE(Engine::CropToTexture(leftPart, {0.5f, 0, 0.5f, 1}).empty());
}

}  // namespace
