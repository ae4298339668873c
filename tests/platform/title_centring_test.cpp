// A title between a bar's buttons, rendered: on the screen's centre line when it fits there,
// else in the middle of its own room; a plain centred label stays in the middle of its rect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "platform/headless/temporary_folder.h"
#include "platform/sdl/offscreen_renderer.h"
#include "platform/sdl/screenshot.h"

namespace {

constexpr Engine::Vector2 kScreen{540, 960};
// The title's rect in canvas units: 180 from the bar's left, 290 from its right, as in the
// header; half scale on screen, so its middle is at (180 + 790) / 4 = 242.5 px.
constexpr float kLeft = 180;
constexpr float kRight = 290;
constexpr float kRectMiddlePixels = (kLeft + 1080 - kRight) / 4;

// The middle, in pixels, of the columns holding bright (text) pixels; nothing without any.
std::optional<float> InkMiddle(const Engine::Pixels& pixels) {
    int first = -1;
    int last = -1;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            size_t at = (static_cast<size_t>(y) * pixels.width + x) * 4;
            if (pixels.rgba[at] + pixels.rgba[at + 1] + pixels.rgba[at + 2] > 450) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    if (first < 0) {
        return std::nullopt;
    }
    return (static_cast<float>(first) + static_cast<float>(last) + 1) / 2;
}

TEST(TitleCentringTest, OnTheScreenCentreWhenItFitsElseInTheMiddleOfItsRoom) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    struct Case {
        const char* text;
        bool centreOnParent;
        float expectedMiddle;
    };
    for (const Case& c : {
             Case{"LEVEL 12", true, 270},
             Case{"A TITLE FAR TOO LONG", true, kRectMiddlePixels},
             Case{"LEVEL 12", false, kRectMiddlePixels},
         }) {
        SCOPED_TRACE(c.text);
        Testing::TestWorld world;
        Engine::GameObject* canvas = world.scene().CreateObject("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        Engine::GameObject* bar = canvas->CreateChild("bar");
        bar->Transform().anchorMin = {0, 1};
        bar->Transform().anchorMax = {1, 1};
        bar->Transform().pivot = {0.5f, 1};
        bar->Transform().sizeDelta = {0, 170};
        Engine::GameObject* header = bar->CreateChild("header");
        header->Transform().Stretch();
        header->Transform().SetOffsetMin({kLeft, 0});
        header->Transform().SetOffsetMax({-kRight, 0});
        auto* title = header->AddComponent<Engine::Text>();
        title->text = c.text;
        title->fontSize = 60;
        title->bold = true;
        title->color = Engine::Color::White();
        title->centreOnParent = c.centreOnParent;
        title->minFontSize = 52;
        world.Frames(1);

        Engine::TemporaryFolder folder;
        std::string path = (folder.Path() / "title.png").string();
        std::string error;
        ASSERT_TRUE(
            Engine::SaveScreenshot(world.scene(), kScreen, path, &error, Engine::Color{0, 0, 0, 1}))
            << error;
        std::optional<Engine::Pixels> pixels = Engine::ReadPng(path, nullptr);
        ASSERT_TRUE(pixels.has_value());
        std::optional<float> middle = InkMiddle(*pixels);
        ASSERT_TRUE(middle.has_value()) << "no title drawn";
        EXPECT_NEAR(*middle, c.expectedMiddle, 2);
    }
}

}  // namespace
