// Layout rectangles and point conversion through the hierarchy and the canvas scale.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"

namespace {

// Root canvas on a simulated screen of the given size. The numbers below imply a 1080 x 1920
// reference layout, so the scale factor is the smaller of width / 1080 and height / 1920. Both
// pointers refer to objects of the scene in world and are usable only while the fixture lives.
struct CanvasFixture {
    explicit CanvasFixture(Engine::Vector2 screen) : world(screen) {
        root = world.scene().CreateObject("canvas");
        canvas = root->AddComponent<Engine::Canvas>();
    }
    Testing::TestWorld world;
    Engine::GameObject* root;
    Engine::Canvas* canvas;
};

TEST(RectTransform, StretchedChildWithOffsetsTakesItsParentsRectMinusOffsets) {
    CanvasFixture f({1080, 1920});
    Engine::GameObject* panel = f.root->CreateChild("panel");
    auto& t = panel->Transform();
    t.Stretch();
    t.SetOffsetMin({40, 100});
    t.SetOffsetMax({-40, -300});
    // Offsets are measured from the parent's edges. Width is 1080 - 40 - 40 = 1000 and height 1920
    // - 100 - 300 = 1520. Vertically the panel spans -860 to 660 around the canvas centre, which
    // puts its middle at -100.
    Engine::Rect r = t.GetRect();
    EXPECT_FLOAT_EQ(r.width, 1000);
    EXPECT_FLOAT_EQ(r.height, 1520);
    EXPECT_FLOAT_EQ(t.LocalPosition().x, 0);
    EXPECT_FLOAT_EQ(t.LocalPosition().y, -100);
    EXPECT_FLOAT_EQ(t.OffsetMin().x, 40);
    EXPECT_FLOAT_EQ(t.OffsetMax().y, -300);
}

TEST(RectTransform, AnchorsAndPivotPlaceTheElement) {
    CanvasFixture f({1080, 1920});
    auto& t = f.root->CreateChild("corner")->Transform();
    t.anchorMin = t.anchorMax = {1, 1};
    t.pivot = {1, 1};
    t.sizeDelta = {200, 100};
    t.anchoredPosition = {-10, -20};
    // The anchor is the parent's top right corner, (540, 960) from its centre; adding (-10, -20)
    // gives (530, 940). The rect is relative to the pivot, so a top right pivot puts the whole
    // element at negative coordinates.
    EXPECT_EQ(t.LocalPosition(), (Engine::Vector2{530, 940}));
    EXPECT_EQ(t.GetRect(), (Engine::Rect{-200, -100, 200, 100}));
}

TEST(RectTransform, ScreenPointRoundTripsThroughAScaledCanvasAndNestedScales) {
    CanvasFixture f({540, 960});
    EXPECT_FLOAT_EQ(f.canvas->ScaleFactor(), 0.5f);
    Engine::GameObject* board = f.root->CreateChild("board");
    board->Transform().anchoredPosition = {0, -200};
    board->Transform().localScale = {2, 2, 1};
    Engine::GameObject* cell = board->CreateChild("cell");
    cell->Transform().anchoredPosition = {30, 45};
    cell->Transform().localScale = {0.75f, 0.75f, 1};

    // The centre of the cell: canvas centre (270, 480) + 0.5 * ((0, -200) + 2 * (30, 45)).
    Engine::Vector2 world = cell->Transform().LocalToWorld({0, 0});
    EXPECT_FLOAT_EQ(world.x, 270 + 0.5f * 60);
    EXPECT_FLOAT_EQ(world.y, 480 + 0.5f * (-200 + 90));
    Engine::Vector2 screen = f.canvas->WorldToScreen(world);
    // Screen y grows downwards while world y grows upwards: world 425 is screen 535.
    EXPECT_FLOAT_EQ(screen.y, 960 - world.y);

    // The cell's own 0.75 scale has no effect at its origin, so this off-centre point brings it
    // in. The scales multiply to 0.5 * 2 * 0.75 = 0.75.
    Engine::Vector2 local = cell->Transform().WorldToLocal(f.canvas->ScreenToWorld({313, 512}));
    Engine::Vector2 back = f.canvas->WorldToScreen(cell->Transform().LocalToWorld(local));
    EXPECT_NEAR(back.x, 313, 1e-3);
    EXPECT_NEAR(back.y, 512, 1e-3);
}

TEST(RectTransform, OtherAspectLetterboxesTheReferenceCanvas) {
    CanvasFixture f({1080, 1080});
    EXPECT_FLOAT_EQ(f.canvas->ScaleFactor(), 1080.0f / 1920.0f);
    Engine::Vector2 corners[4];
    f.root->Transform().GetWorldCorners(corners);
    EXPECT_NEAR(corners[0].y, 0, 1e-3);
    EXPECT_NEAR(corners[2].y, 1080, 1e-3);
    // The height limits the scale: 1080 / 1920 = 0.5625. The canvas is then 1080 * 0.5625 = 607.5
    // wide, leaving a margin of 236.25 on either side.
    EXPECT_NEAR(corners[0].x, (1080 - 607.5) / 2, 1e-3);
}

TEST(RectTransform, RotationIsInvertedExactly) {
    CanvasFixture f({1080, 1920});
    auto& t = f.root->CreateChild("spun")->Transform();
    t.localRotation = 90;
    t.anchoredPosition = {100, 0};
    Engine::Vector2 world = t.LocalToWorld({10, 0});
    // Undoing the transform must subtract the position first and then rotate the opposite way.
    // Rotating by +90 again would give -10 for x.
    Engine::Vector2 local = t.WorldToLocal(world);
    EXPECT_NEAR(local.x, 10, 1e-3);
    EXPECT_NEAR(local.y, 0, 1e-3);
}

}  // namespace
