// The sliding switch: taps and drags, the knob's slide, tint and labels.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "common/ui_test_scene.h"
#include "engine/ui/text.h"
#include "framework/toggle_slider.h"

namespace Tavik::Testing {
namespace {

constexpr float kTrackWidth = 200;
const Engine::Color kOn{0, 1, 0, 1};
const Engine::Color kOff{0.5f, 0.5f, 0.5f, 1};

// Builds a switch by hand and records what it reports in `changes`. Tests press and release
// through `ui`; a negative x falls on the off half of the track and a positive x on the on half,
// so the knob's centre runs from -100 to 100.
class ToggleSliderTest : public ::testing::Test {
  protected:
    ToggleSliderTest() : ui(world.scene()) {
        auto tree = Engine::GameObject::Create("switch");
        tree->Transform().sizeDelta = {kTrackWidth, 80};
        tree->AddComponent<Engine::Image>();
        Engine::GameObject* knob = tree->CreateChild("knob");
        knob->Transform().sizeDelta = {80, 80};
        auto* knobImage = knob->AddComponent<Engine::Image>();
        auto* on = tree->CreateChild("on")->AddComponent<Engine::Text>();
        auto* off = tree->CreateChild("off")->AddComponent<Engine::Text>();
        toggle = tree->AddComponent<ToggleSlider>();
        toggle->handle = &knob->Transform();
        toggle->handleSlideArea = &tree->Transform();
        toggle->handleColorGraphic = knobImage;
        toggle->handleOnColor = kOn;
        toggle->handleOffColor = kOff;
        toggle->onText = on;
        toggle->offText = off;
        toggle->handleAnimSpeed = 0.2f;
        // The references are wired before the tree moves into the scene. The scene takes over the
        // same objects, so `toggle` and the other raw pointers stay usable after the move.
        world.scene().Instantiate(std::move(tree), ui.canvasObject);
        toggle->OnValueChanged.Add([this](bool isOn) { changes.push_back(isOn); });
        // The first frame settles the default state. Anything reported on the way is dropped, so a
        // test sees only its own changes.
        world.Frames(1);
        changes.clear();
    }
    float KnobX() const { return toggle->handle->anchoredPosition.x; }

    ::Testing::TestWorld world;
    ::Testing::UiScene ui;
    ToggleSlider* toggle = nullptr;
    std::vector<bool> changes;
};

TEST_F(ToggleSliderTest, StartsInItsDefaultStateWithTintAndLabels) {
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(KnobX(), kTrackWidth / 2);
    EXPECT_EQ(toggle->handleColorGraphic->color, kOn);
    EXPECT_EQ(toggle->onText->color.a, 1);
    EXPECT_EQ(toggle->offText->color.a, 0);
}

TEST_F(ToggleSliderTest, TapOnTheOtherHalfSwitchesAtPressAndTheReleaseAddsNothing) {
    ui.Down({-40, 0});
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(changes, std::vector<bool>{false});
    // This release is still on the off half, so nothing is left to switch. In the next test the
    // release at 60 lies on the other half and turns the switch back on.
    ui.Up({-30, 0});
    EXPECT_EQ(changes, std::vector<bool>{false});
    world.Frames(20);
    EXPECT_FLOAT_EQ(KnobX(), -kTrackWidth / 2);
    EXPECT_EQ(toggle->handleColorGraphic->color, kOff);
    EXPECT_EQ(toggle->offText->color.a, 1);
    EXPECT_FALSE(toggle->IsHandleAnimating());
}

TEST_F(ToggleSliderTest, ADestroyedKnobIsSkippedWhileTheFingerIsDown) {
    ui.Down({-40, 0});
    Engine::Scene::Destroy(toggle->handle->GetGameObject());  // its tint goes with it
    world.Frames(5);
    ui.Up({60, 0});
    world.Frames(5);
    EXPECT_TRUE(toggle->IsOn());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    EXPECT_EQ(toggle->onText->color.a, 1);
    EXPECT_EQ(toggle->offText->color.a, 0);
}

TEST_F(ToggleSliderTest, TapOnTheCurrentSideDoesNothing) {
    ui.Tap({60, 0});
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(toggle->IsOn());
}

TEST_F(ToggleSliderTest, FollowingKnobReleasedOnItsOwnSideStaysWhereItWasLetGo) {
    toggle->handleFollowsMouse = true;
    ui.Down({80, 0});
    ui.Move({30, 0});
    // The knob centres on the finger and does not keep the grip offset: it starts at 100, and a
    // drag from 80 to 30 would otherwise leave it at 50.
    EXPECT_FLOAT_EQ(KnobX(), 30);
    world.Frames(1);
    // Tint follows the knob while the finger is on it: 30 is at 65 % of the track.
    EXPECT_NEAR(toggle->onText->color.a, 0.65f, 1e-3);
    ui.Up({30, 0});
    world.Frames(20);
    EXPECT_TRUE(changes.empty());
    EXPECT_FLOAT_EQ(KnobX(), 30);
}

TEST_F(ToggleSliderTest, FollowingKnobDraggedAcrossSwitchesAtRelease) {
    toggle->handleFollowsMouse = true;
    ui.Down({80, 0});
    ui.Move({-500, 0});  // clamped to the track, and still owned by the switch off its rectangle
    EXPECT_FLOAT_EQ(KnobX(), -kTrackWidth / 2);
    // In follow mode the value waits for the release, even with the knob already at the far end.
    EXPECT_TRUE(toggle->IsOn());
    ui.Up({-500, 0});
    EXPECT_EQ(changes, std::vector<bool>{false});
}

TEST_F(ToggleSliderTest, SetToggleAlwaysReportsAndJumpsWithoutAnimation) {
    // The switch is already on, yet this call still adds a `true` to `changes`.
    toggle->SetToggle(true, false);
    toggle->Toggle();
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_TRUE(toggle->IsHandleAnimating());
    toggle->SetToggle(true, false);
    // Read with no frame in between: the jump to 100 overrides the slide Toggle() had just begun.
    EXPECT_EQ(KnobX(), kTrackWidth / 2);
}

}  // namespace
}  // namespace Tavik::Testing
