// The "Show symbols on dots" choice: off by default, kept through the save file beside the sound
// switches, announced on change only, and switched from the settings dialog.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "common/ui_test_scene.h"
#include "engine/files.h"
#include "framework/display_settings.h"
#include "framework/popup_manager.h"
#include "framework/save_manager.h"
#include "framework/settings_popup.h"
#include "framework/toggle_slider.h"

namespace Tavik::Testing {
namespace {

// Checks that a display choice starts off, comes back from save.json and is announced only when it
// really changes. StartScene builds one managers object holding a SaveManager and a
// DisplaySettings, while the test world and its files live on across RestartScene. A test
// therefore either plants save text before starting a scene or reads back what the restart wrote.
// The last case puts the same setting behind a toggle in a registered popup and changes it by a
// tap.
class DisplaySettingsTest : public ::testing::Test {
  protected:
    // Both components are added while the tree is still detached, so they enter the scene
    // together. The scene owns the tree after the move; the returned pointer is borrowed, and a
    // test fetches a new one after RestartScene.
    DisplaySettings* StartScene() {
        auto tree = Engine::GameObject::Create("managers");
        tree->AddComponent<SaveManager>();
        auto* display = tree->AddComponent<DisplaySettings>();
        world.scene().Instantiate(std::move(tree));
        return display;
    }
    // A failed ASSERT leaves this helper alone, not the calling test, and it compiles here because
    // the function returns void.
    void WriteSave(const std::string& text) {
        ASSERT_TRUE(Engine::WriteWholeFileAtomic(world.files.DataPath("save.json"), text));
    }

    ::Testing::TestWorld world;
};

TEST_F(DisplaySettingsTest, SymbolsAreOffUntilTurnedOnAndTheChoiceSurvivesARestart) {
    DisplaySettings* display = StartScene();
    EXPECT_FALSE(display->ShowSymbolsOnDots());
    display->SetShowSymbolsOnDots(true);
    world.RestartScene();
    // The whole file is compared, so an extra section, another key name or a number in place of
    // true would fail.
    EXPECT_EQ(Engine::ReadWholeFile(world.files.DataPath("save.json")),
              R"({"display_settings":{"show_symbols_on_dots":true}})");
    EXPECT_TRUE(StartScene()->ShowSymbolsOnDots());
}

TEST_F(DisplaySettingsTest, AnUnreadableValueLeavesTheDefault) {
    // In turn: a number where a boolean belongs, a list where the section's map belongs, and no
    // section at all.
    for (const char* text : {R"({"display_settings":{"show_symbols_on_dots":1}})",
                             R"({"display_settings":[]})", R"({"sound_manager":{}})"}) {
        SCOPED_TRACE(text);
        world.RestartScene();  // Saves the previous scene's choice; the write below replaces it.
        WriteSave(text);
        EXPECT_FALSE(StartScene()->ShowSymbolsOnDots());
    }
}

TEST_F(DisplaySettingsTest, ListenersHearChangesOnly) {
    DisplaySettings* display = StartScene();
    std::vector<bool> heard;
    display->OnShowSymbolsChanged.Add([&heard](bool shown) { heard.push_back(shown); });
    // The choice is already off, so this call must stay silent. Of the four calls, the first and
    // third repeat the current value, which leaves true and then false.
    display->SetShowSymbolsOnDots(false);
    display->SetShowSymbolsOnDots(true);
    display->SetShowSymbolsOnDots(true);
    display->SetShowSymbolsOnDots(false);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(DisplaySettingsTest, TheSettingsSwitchStartsFromTheStoredChoiceAndChangesIt) {
    // The text has to be on disk before StartScene, because the choice is loaded as the managers
    // start.
    WriteSave(R"({"display_settings":{"show_symbols_on_dots":true}})");
    ::Testing::UiScene ui(world.scene());
    DisplaySettings* display = StartScene();
    auto managers = Engine::GameObject::Create("popups");
    auto* popups = managers->AddComponent<PopupManager>();
    world.scene().Instantiate(std::move(managers));
    auto tree = Engine::GameObject::Create("settings");
    Engine::GameObject* track = tree->CreateChild("symbols");
    track->Transform().sizeDelta = {200, 80};
    track->AddComponent<Engine::Image>();
    Engine::GameObject* knob = track->CreateChild("knob");
    knob->Transform().sizeDelta = {80, 80};
    auto* toggle = track->AddComponent<ToggleSlider>();
    toggle->handle = &knob->Transform();
    toggle->handleSlideArea = &track->Transform();
    // The opposite of the stored choice, so finding the toggle on later proves that it took the
    // value from DisplaySettings.
    toggle->defaultIsOn = false;
    auto* popup = tree->AddComponent<Glimmet::SettingsPopup>();
    popup->symbolsToggle = toggle;
    world.scene().Instantiate(std::move(tree), ui.canvasObject);
    popups->RegisterPopup("settings", popup);
    int changes = 0;
    // Subscribed before the dialog opens, so a toggle that wrote its starting value back as a
    // change would be counted.
    display->OnShowSymbolsChanged.Add([&changes](bool) { ++changes; });

    world.Frames(1);
    popups->Show("settings");
    world.Frames(3);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(display->ShowSymbolsOnDots());
    EXPECT_EQ(changes, 0) << "opening the dialog changes nothing";
    ui.Tap({-50, 0});  // the left half of the switch
    EXPECT_FALSE(display->ShowSymbolsOnDots());
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace Tavik::Testing
