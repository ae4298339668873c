// Fitting screens into the device's safe area (screen pixels, y measured down from the top).
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "common/ui_test_scene.h"
#include "framework/screen.h"

namespace Tavik::Testing {
namespace {

struct SafeAreaCase {
    const char* name;
    Engine::Vector2 screen;
    Engine::Rect safeArea;
    // Expected offsets in canvas units: top edge (offsetMax.y), bottom edge (offsetMin.y).
    float top;
    float bottom;
};

class SafeAreaTest : public ::testing::TestWithParam<SafeAreaCase> {};

TEST_P(SafeAreaTest, TopInsetAtTheTopBottomInsetAtTheBottom) {
    const SafeAreaCase& c = GetParam();
    ::Testing::TestWorld world(c.screen);
    world.device.SetScreen(c.screen, c.safeArea);
    ::Testing::UiScene ui(world.scene());
    Engine::GameObject* object = ui.canvasObject->CreateChild("main");
    object->Transform().Stretch();
    object->Transform().SetOffsetMin({12, 0});
    object->AddComponent<Screen>();
    world.Frames(1);
    EXPECT_NEAR(object->Transform().OffsetMax().y, c.top, 1e-3);
    EXPECT_NEAR(object->Transform().OffsetMin().y, c.bottom, 1e-3);
    EXPECT_NEAR(object->Transform().OffsetMin().x, 12, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SafeAreaTest,
    ::testing::Values(
        SafeAreaCase{"NoInsets", {1080, 1920}, {0, 0, 1080, 1920}, 0, 0},
        // A 90 px notch at the top and a 40 px gesture bar at the bottom.
        SafeAreaCase{"Notch", {1080, 1920}, {0, 90, 1080, 1790}, -90, 40},
        // The same phone at twice the density: the insets in canvas units do not change.
        SafeAreaCase{"NotchScaled", {2160, 3840}, {0, 180, 2160, 3580}, -90, 40},
        // A taller phone: the canvas is letterboxed by 210 px bars; a notch inside the bar needs
        // no room, a deeper one only what reaches into the canvas.
        SafeAreaCase{"NotchInTheBar", {1080, 2340}, {0, 100, 1080, 2240}, 0, 0},
        SafeAreaCase{"NotchPastTheBar", {1080, 2340}, {0, 300, 1080, 1690}, -90, 140},
        // A wider phone: the canvas fills the height between side bars; the insets count whole.
        SafeAreaCase{"SideBars", {1440, 1920}, {0, 90, 1440, 1790}, -90, 40},
        SafeAreaCase{"SideBarsScaled", {2880, 3840}, {0, 180, 2880, 3580}, -90, 40}),
    [](const ::testing::TestParamInfo<SafeAreaCase>& param) { return param.param.name; });

TEST(SafeAreaNestedCanvasTest, MeasuresAgainstTheRootCanvas) {
    // 240 px bars above and below the root canvas; the notch reaches 60 px into it, the gesture
    // bar 20 px. A nested canvas is not fitted to the screen, so it cannot be the reference.
    ::Testing::TestWorld world({1080, 2400});
    world.device.SetScreen({1080, 2400}, {0, 300, 1080, 1840});
    ::Testing::UiScene ui(world.scene());
    Engine::GameObject* inner = ui.canvasObject->CreateChild("inner");
    inner->Transform().Stretch();
    inner->AddComponent<Engine::Canvas>();
    Engine::GameObject* object = inner->CreateChild("main");
    object->Transform().Stretch();
    object->AddComponent<Screen>();
    world.Frames(1);
    EXPECT_NEAR(object->Transform().OffsetMax().y, -60, 1e-3);
    EXPECT_NEAR(object->Transform().OffsetMin().y, 20, 1e-3);
}

}  // namespace
}  // namespace Tavik::Testing
