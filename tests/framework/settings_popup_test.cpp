// The settings dialog mirrors the sound manager's switches without echoing into them.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "common/ui_test_scene.h"
#include "framework/popup_manager.h"
#include "framework/settings_popup.h"
#include "framework/sound_manager.h"
#include "framework/toggle_slider.h"

namespace Tavik::Testing {
namespace {

using Glimmet::SettingsPopup;
using SoundType = SoundManager::SoundType;

// Builds one 200 by 80 switch at height y with a square knob as its child. The object's own
// rectangle is the slide area, and both references are set before the tree enters the scene.
ToggleSlider* AddToggle(Engine::GameObject* parent, const std::string& name, float y) {
    Engine::GameObject* object = parent->CreateChild(name);
    object->Transform().anchoredPosition = {0, y};
    object->Transform().sizeDelta = {200, 80};
    object->AddComponent<Engine::Image>();
    Engine::GameObject* knob = object->CreateChild("knob");
    knob->Transform().sizeDelta = {80, 80};
    auto* toggle = object->AddComponent<ToggleSlider>();
    toggle->handle = &knob->Transform();
    toggle->handleSlideArea = &object->Transform();
    return toggle;
}

// Builds the dialog with its component before or after the toggles', so either may start first.
class SettingsPopupTest : public ::testing::TestWithParam<bool> {
  protected:
    SettingsPopupTest() : ui(world.scene()) {
        // The managers enter the scene first, so they are already there when the dialog is
        // instantiated.
        auto managers = Engine::GameObject::Create("managers");
        sounds = managers->AddComponent<SoundManager>();
        popups = managers->AddComponent<PopupManager>();
        world.scene().Instantiate(std::move(managers));

        auto tree = Engine::GameObject::Create("settings");
        if (GetParam()) {
            popup = tree->AddComponent<SettingsPopup>();
        }
        ToggleSlider* music = AddToggle(tree.get(), "music", 100);
        ToggleSlider* effects = AddToggle(tree.get(), "effects", -100);
        if (!GetParam()) {
            popup = tree->AddComponent<SettingsPopup>();
        }
        // Assigned after both branches because with the popup component added first the toggles do
        // not exist yet, but still before Instantiate, so the dialog never enters the scene
        // without them.
        popup->musicToggle = music;
        popup->soundToggle = effects;
        world.scene().Instantiate(std::move(tree), ui.canvasObject);
        popups->RegisterPopup("settings", popup);
    }

    ::Testing::TestWorld world;
    ::Testing::UiScene ui;
    SoundManager* sounds = nullptr;
    PopupManager* popups = nullptr;
    SettingsPopup* popup = nullptr;
};

TEST_P(SettingsPopupTest, FirstOpeningTakesTheSwitchesWithoutChangingThem) {
    world.Frames(1);
    // Music goes off while the dialog is still hidden, so the toggles have to pick up a state that
    // changed before they were first shown.
    sounds->SetSoundTypeOnOff(SoundType::Music, false);
    EXPECT_EQ(popup->GetState(), Popup::State::Hidden);
    popups->Show("settings");
    // Enough frames for the dialog and its toggles to start, in whichever order they do.
    world.Frames(3);
    // If setting the toggles echoed back, or a toggle's starting state were written out, music
    // would be on again here.
    EXPECT_FALSE(sounds->IsMusicOn());
    EXPECT_TRUE(sounds->IsSoundEffectsOn());
    EXPECT_FALSE(popup->musicToggle->IsOn());
    EXPECT_TRUE(popup->soundToggle->IsOn());
}

TEST_P(SettingsPopupTest, TogglesSwitchTheSoundManager) {
    world.Frames(1);
    popups->Show("settings");
    world.Frames(2);
    // The effects switch is centred at y = -100 and spans x from -100 to 100.
    ui.Tap({-50, -100});  // the left half of the effects switch
    EXPECT_FALSE(sounds->IsSoundEffectsOn());
    EXPECT_TRUE(sounds->IsMusicOn());
    // A toggle flipped from code must reach the sound manager just as a tapped one does.
    popup->musicToggle->Toggle();
    EXPECT_FALSE(sounds->IsMusicOn());
}

INSTANTIATE_TEST_SUITE_P(JoinOrders, SettingsPopupTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             // Replaces the default numeric suffixes, so a failure tells which
                             // component order broke.
                             return param.param ? "PopupFirst" : "TogglesFirst";
                         });

}  // namespace
}  // namespace Tavik::Testing
