// The procedural sprites: vocabulary, symmetry, anti-aliased edges, seamless strokes, sizes.
#include "platform/sdl/sprite_painter.h"

#include <gtest/gtest.h>

#include <string>

#include "puzzle/grid_cell.h"

namespace {

using Engine::PaintSprite;
using Engine::PlanSprite;
using Engine::SpriteBitmap;

SpriteBitmap Paint(const std::string& id, int size) {
    return PaintSprite(PlanSprite(id, {static_cast<float>(size), static_cast<float>(size)}, 1));
}

TEST(SpritePainterTest, EveryCellPieceAndIconIsKnownAndPaintsSomething) {
    std::vector<std::string> ids;
    for (const auto& field : Tavik::Lintra::GridCell::ImageFields()) {
        ids.push_back(std::string("cell/") + field.name);
    }
    for (const char* name :
         {"panel", "pill",       "circle",      "ring",   "star",  "lock",       "check",
          "play",  "arrow_left", "arrow_right", "back",   "undo",  "reset",      "hint",
          "gear",  "music",      "sound",       "cursor", "white", "gradient_v", "shapes"}) {
        ids.push_back(std::string("ui/") + name);
    }
    for (int glyph = 0; glyph < Tavik::Lintra::GridCell::kGlyphCount; ++glyph) {
        ids.push_back("cell/glyph" + std::to_string(glyph));
    }
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Engine::IsKnownSprite(id));
        SpriteBitmap bitmap = Paint(id, 48);
        int covered = 0;
        for (int y = 0; y < bitmap.height; ++y) {
            for (int x = 0; x < bitmap.width; ++x) {
                covered += bitmap.AlphaAt(x, y) > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(covered, 0);
    }
    EXPECT_FALSE(Engine::IsKnownSprite("cell/nothing"));
    EXPECT_FALSE(Engine::IsKnownSprite("ui/"));
    EXPECT_TRUE(Engine::IsKnownSprite(""));
}

// Mirror images must paint as exact mirrors: a line looks the same whichever way it runs.
TEST(SpritePainterTest, MirroredPiecesAreExactMirrors) {
    struct Pair {
        const char* a;
        const char* b;
        bool horizontalMirror;
    };
    const Pair pairs[] = {
        {"cell/unconnectedLeft", "cell/unconnectedRight", true},
        {"cell/unconnectedTop", "cell/unconnectedBottom", false},
        {"cell/cornerTopLeft", "cell/cornerTopRight", true},
        {"cell/endTop", "cell/endBottom", false},
        {"cell/leftBorder", "cell/rightBorder", true},
        {"cell/topLeftCorner", "cell/bottomLeftCorner", false},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.a);
        SpriteBitmap a = Paint(pair.a, 37);
        SpriteBitmap b = Paint(pair.b, 37);
        for (int y = 0; y < 37; ++y) {
            for (int x = 0; x < 37; ++x) {
                int mx = pair.horizontalMirror ? 36 - x : x;
                int my = pair.horizontalMirror ? y : 36 - y;
                ASSERT_NEAR(a.AlphaAt(x, y), b.AlphaAt(mx, my), 1) << x << "," << y;
            }
        }
    }
}

TEST(SpritePainterTest, DiscEdgeIsAntiAliasedAndCentreSolid) {
    // 99 pixels puts the disc's edge inside a pixel rather than on a pixel boundary.
    SpriteBitmap disc = Paint("cell/endUnConnected", 99);
    EXPECT_EQ(disc.AlphaAt(49, 49), 255);
    EXPECT_EQ(disc.AlphaAt(2, 2), 0);
    // Along a row through the centre the coverage climbs through partial values, not a hard step.
    int partial = 0;
    for (int x = 0; x < 49; ++x) {
        uint8_t a = disc.AlphaAt(x, 49);
        partial += (a > 10 && a < 245) ? 1 : 0;
    }
    EXPECT_GE(partial, 1);
    EXPECT_LE(partial, 2);
    // The disc is 70% of the cell across.
    int solid = 0;
    for (int x = 0; x < 99; ++x) {
        solid += disc.AlphaAt(x, 49) > 127 ? 1 : 0;
    }
    EXPECT_NEAR(solid, 0.7 * 99, 1);
}

// Strokes reach the cell's edge at full coverage with the same width as their neighbour's, so
// two cells side by side draw one unbroken line.
TEST(SpritePainterTest, StrokesMeetNeighboursSeamlessly) {
    for (int size : {24, 61, 150}) {
        SCOPED_TRACE(size);
        SpriteBitmap straight = Paint("cell/straightHorizontal", size);
        SpriteBitmap stub = Paint("cell/unconnectedLeft", size);
        SpriteBitmap corner = Paint("cell/cornerBottomLeft", size);
        for (int y = 0; y < size; ++y) {
            EXPECT_EQ(straight.AlphaAt(size - 1, y), stub.AlphaAt(0, y)) << y;
            EXPECT_EQ(straight.AlphaAt(size - 1, y), corner.AlphaAt(0, y)) << y;
        }
        int width = 0;
        for (int y = 0; y < size; ++y) {
            width += straight.AlphaAt(0, y);
        }
        EXPECT_NEAR(width / 255.0, 0.36 * size, 0.6);
    }
}

TEST(SpritePainterTest, DividersStayVisibleOnSmallCells) {
    SpriteBitmap divider = Paint("cell/topLine", 16);
    EXPECT_GT(divider.AlphaAt(8, 0), 60);
    EXPECT_EQ(divider.AlphaAt(8, 8), 0);
}

TEST(SpritePainterTest, PlansQuantiseLargeSizesAndKeepSmallOnesExact) {
    EXPECT_EQ(Engine::QuantiseSpriteSize(75), 75);
    EXPECT_EQ(Engine::QuantiseSpriteSize(74.2f), 75);
    EXPECT_EQ(Engine::QuantiseSpriteSize(0.3f), 1);
    EXPECT_EQ(Engine::QuantiseSpriteSize(1e9f), 2048);
    // A slow zoom of a large sprite reuses one texture across neighbouring sizes.
    EXPECT_EQ(Engine::QuantiseSpriteSize(640.2f), Engine::QuantiseSpriteSize(643.9f));
    EXPECT_GE(Engine::QuantiseSpriteSize(640.2f), 641);

    Engine::SpritePlan icon = PlanSprite("ui/star", {200, 80}, 1);
    EXPECT_TRUE(icon.square);
    EXPECT_EQ(icon.textureWidth, 80);
    EXPECT_EQ(icon.textureHeight, 80);
    // A panel is nine-sliced with its 24-unit radius scaled; a huge rect needs no huge texture.
    Engine::SpritePlan panel = PlanSprite("ui/panel", {1000, 1600}, 0.5f);
    EXPECT_EQ(panel.border, 12);
    EXPECT_EQ(panel.textureWidth, 26);
    Engine::SpritePlan pill = PlanSprite("ui/pill", {400, 60}, 1);
    EXPECT_EQ(pill.border, 30);
    Engine::SpritePlan unknown = PlanSprite("ui/no-such", {10, 10}, 1);
    EXPECT_FALSE(unknown.known);
    EXPECT_EQ(unknown.cacheKey, "plain");
}

}  // namespace
