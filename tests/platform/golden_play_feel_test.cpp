// Golden images of what tells the player what is what: a button that is not interactable drawn
// dimmed beside one that is, and a 16-line board in the theme's palette with the line symbols
// off and on, its first line hinted with a ring on edge cells. Same comparison and update rule
// as golden_image_test.cpp (ORBELLE_UPDATE_GOLDEN=1 rewrites the PNGs; look at them first).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/theme.h"
#include "common/board_harness.h"
#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "platform/headless/temporary_folder.h"
#include "platform/sdl/offscreen_renderer.h"
#include "platform/sdl/screenshot.h"
#include "puzzle/grid_cell.h"
#include "sample_scenes.h"

namespace {

using Orbelle::Theme;

constexpr int kChannelTolerance = 12;
constexpr int kMaxDifferentPixels = 40;
constexpr Engine::Vector2 kScreen{540, 960};

std::filesystem::path GoldenPath(const std::string& name) {
    return std::filesystem::path(ORBELLE_SOURCE_DIR) / "tests/platform/golden" / name;
}

struct Rgba {
    int r = 0, g = 0, b = 0;
};

class GoldenPlayFeelTest : public ::testing::Test {
  protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 1); }

    // Renders `scene` to `name` in the temporary folder (and, for a golden, over it when
    // updating); returns the rendered pixels.
    Engine::Pixels Render(Engine::Scene& scene, const std::string& name, bool golden = true,
                          Engine::Vector2 screen = kScreen) {
        std::filesystem::path actual = folder.Path() / name;
        std::string error;
        EXPECT_TRUE(
            Engine::SaveScreenshot(scene, screen, actual.string(), &error, Theme::kBackground))
            << error;
        const char* update = std::getenv("ORBELLE_UPDATE_GOLDEN");
        if (golden && update && std::string(update) == "1") {
            std::filesystem::copy_file(actual, GoldenPath(name),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        std::optional<Engine::Pixels> pixels = Engine::ReadPng(actual.string(), nullptr);
        EXPECT_TRUE(pixels.has_value());
        return pixels.value_or(Engine::Pixels{});
    }

    // Pixels beyond the tolerance against the golden `name`; -1 when missing or resized.
    static int DifferentPixels(const Engine::Pixels& actual, const std::string& name) {
        std::optional<Engine::Pixels> expected =
            Engine::ReadPng(GoldenPath(name).string(), nullptr);
        if (!expected || expected->width != actual.width || expected->height != actual.height) {
            return -1;
        }
        int different = 0;
        for (size_t at = 0; at < actual.rgba.size(); at += 4) {
            for (size_t channel = 0; channel < 4; ++channel) {
                if (std::abs(actual.rgba[at + channel] - expected->rgba[at + channel]) >
                    kChannelTolerance) {
                    ++different;
                    break;
                }
            }
        }
        return different;
    }

    static Rgba At(const Engine::Pixels& pixels, int x, int y) {
        size_t at = (static_cast<size_t>(y) * pixels.width + x) * 4;
        return {pixels.rgba[at], pixels.rgba[at + 1], pixels.rgba[at + 2]};
    }

    Engine::TemporaryFolder folder;
};

// A round button with an icon on it, as the game screen's buttons are.
Engine::Button* AddRoundButton(Engine::GameObject* canvas, const std::string& name, float x) {
    Engine::GameObject* object = canvas->CreateChild(name);
    object->Transform().anchoredPosition = {x, 0};
    object->Transform().sizeDelta = {340, 340};
    auto* background = object->AddComponent<Engine::Image>();
    background->spriteId = "ui/circle";
    background->color = Theme::kPanelRaised;
    auto* button = object->AddComponent<Engine::Button>();
    button->disabledTint = Theme::kDisabledTint;
    Engine::GameObject* icon = object->CreateChild("icon");
    icon->Transform().sizeDelta = {160, 160};
    auto* iconImage = icon->AddComponent<Engine::Image>();
    iconImage->spriteId = "ui/undo";
    iconImage->color = Theme::kText;
    return button;
}

TEST_F(GoldenPlayFeelTest, ButtonThatIsNotInteractableIsDrawnDimmed) {
    Testing::TestWorld world;
    Engine::GameObject* canvas = world.scene().CreateObject("Canvas");
    canvas->AddComponent<Engine::Canvas>();
    AddRoundButton(canvas, "enabled", -240);
    AddRoundButton(canvas, "disabled", 240)->interactable = false;
    Engine::Pixels pixels = Render(world.scene(), "disabled_button.png");
    EXPECT_LE(DifferentPixels(pixels, "disabled_button.png"), kMaxDifferentPixels)
        << "golden disabled_button.png differs";
    // The brightest pixel of each button (its icon): the disabled one is far closer to the
    // background.
    auto brightness = [](Rgba c) { return c.r + c.g + c.b; };
    int enabledTrack = 0;
    int disabledTrack = 0;
    for (int y = 380; y < 580; ++y) {
        for (int x = 0; x < 270; ++x) {
            enabledTrack = std::max(enabledTrack, brightness(At(pixels, x, y)));
            disabledTrack = std::max(disabledTrack, brightness(At(pixels, 270 + x, y)));
        }
    }
    EXPECT_GT(enabledTrack, 600);
    EXPECT_LT(disabledTrack, enabledTrack / 2);
}

// 16 lines of six cells: columns 0..7 of the top half, then of the bottom half, so every line
// stands beside the next colour of the palette.
std::string SixteenLineLevel() {
    std::vector<std::string> rows(12, std::string(8, '.'));
    std::vector<std::string> paths;
    for (int line = 0; line < 16; ++line) {
        int column = line % 8;
        int top = line / 8 * 6;
        std::string path;
        for (int r = top; r < top + 6; ++r) {
            path += (path.empty() ? "" : " ") + std::to_string(r) + "_" + std::to_string(column);
        }
        paths.push_back(path);
    }
    return Testing::MakeLevelText("sixteen", rows, paths);
}

Testing::BoardHarnessOptions SixteenLineBoard() {
    Testing::BoardHarnessOptions options;
    options.containerSize = {760, 1140};
    options.lineColors.assign(Theme::kLineColors.begin(), Theme::kLineColors.end());
    options.cellTemplate = Testing::ThemedCellTemplate(100);
    return options;
}

// Every line drawn, lines 0 and 8 still being drawn (no placed tint on them), line 0 hinted:
// its end points are edge cells, where the ring meets the board's frame.
Tavik::Lintra::LevelSaveData SixteenLineSave() {
    Tavik::Lintra::LevelSaveData save;
    save.placedLineSegments.emplace();
    for (int line = 0; line < 16; ++line) {
        int column = line % 8;
        int top = line / 8 * 6;
        std::vector<Tavik::Lintra::CellPos> path;
        int length = line == 0 || line == 8 ? 4 : 6;
        for (int r = top; r < top + length; ++r) {
            path.emplace_back(r, column);
        }
        if (length < 6) {
            path.emplace_back(top + 5, column);
        }
        save.placedLineSegments->push_back(path);
    }
    save.hintLineIndices = {0};
    return save;
}

// The board alone: the harness's counter labels would put font rendering into the picture.
void HideCounters(Testing::BoardHarness& h) {
    Engine::GameObject* canvas = h.Grid().GetGameObject()->Parent();
    for (const char* name : {"moveAmountText", "lineAmountText", "fillAmountText"}) {
        if (Engine::GameObject* label = canvas->FindChild(name)) {
            label->SetActive(false);
        }
    }
}

TEST_F(GoldenPlayFeelTest, SixteenLineBoardWithAndWithoutSymbols) {
    for (bool symbols : {false, true}) {
        SCOPED_TRACE(symbols ? "symbols on" : "symbols off");
        Testing::BoardHarness h(SixteenLineBoard());
        h.Load(SixteenLineLevel(), SixteenLineSave());
        HideCounters(h);
        h.Grid().SetShowSymbols(symbols);
        std::string name = symbols ? "board_symbols_on.png" : "board_symbols_off.png";
        Engine::Pixels pixels = Render(h.World().scene(), name);
        EXPECT_LE(DifferentPixels(pixels, name), kMaxDifferentPixels) << "golden " << name;
    }
}

// The hint ring on an edge cell is whole: the frame lies outside the cell, so the ring's outer
// edge next to the frame is drawn as on an inner cell.
TEST_F(GoldenPlayFeelTest, HintRingOnAnEdgeCellIsNotCoveredByTheFrame) {
    Testing::BoardHarness h(SixteenLineBoard());
    h.Load(SixteenLineLevel(), SixteenLineSave());
    Engine::Pixels hinted = Render(h.World().scene(), "hinted.png", false);
    const auto& cell = *h.Grid().Grid()[0][0].gridCell;
    ASSERT_TRUE(cell.hint->Enabled());
    cell.hint->SetEnabled(false);
    Engine::Pixels plain = Render(h.World().scene(), "plain.png", false);
    // Row of the ring's top edge in the top-left cell: 540 px show 1080 canvas units, the board
    // (8 x 95 units a cell) is centred.
    float unitsToPixels = 0.5f;
    float cellUnits = 1140.0f / 12;
    float boardLeft = 540 - 4 * cellUnits;
    float boardTop = 960 - 6 * cellUnits;
    int x = static_cast<int>((boardLeft + cellUnits / 2) * unitsToPixels);
    int ringChanged = 0;
    // From the cell's top edge down to the end point's disc: the ring must show here.
    for (int y = static_cast<int>(boardTop * unitsToPixels);
         y < static_cast<int>((boardTop + cellUnits * 0.12f) * unitsToPixels); ++y) {
        Rgba a = At(hinted, x, y);
        Rgba b = At(plain, x, y);
        ringChanged += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
    }
    EXPECT_GE(ringChanged, 2);
}

// At 1080 px a line along a row of 196 px cells keeps both edges on the same pixel rows from
// the turn at one end to the turn at the other: no step where it crosses into the next cell.
TEST_F(GoldenPlayFeelTest, StrokeEdgesStayOnOneRowAcrossCells) {
    Testing::BoardHarnessOptions options;
    options.containerSize = {980, 980};
    options.lineColors = {Theme::kLineColors[0], Theme::kLineColors[1]};
    options.cellTemplate = Testing::ThemedCellTemplate(100);
    Testing::BoardHarness h(options);
    std::vector<std::string> rows(5, ".....");
    h.Load(Testing::MakeLevelText("row", rows,
                                  {"1_0 0_0 0_1 0_2 0_3 0_4 1_4",
                                   "2_0 3_0 4_0 4_1 4_2 4_3 4_4 3_4 2_4 2_3 2_2 2_1 3_1 3_2 3_3"}));
    h.Path("1_0 0_0 0_1 0_2 0_3 0_4 1_4");
    HideCounters(h);
    Engine::Pixels pixels = Render(h.World().scene(), "row.png", false, {1080, 1920});
    // Board cells span x 50..1030; row 0 spans y 470..666 (the board is centred on 1920 px).
    auto isLine = [&](int x, int y) {
        Rgba c = At(pixels, x, y);
        return c.b > 200 && c.r < 140;
    };
    std::vector<int> tops;
    std::vector<int> bottoms;
    for (int x = 200; x <= 880; x += 8) {
        int top = -1;
        int bottom = -1;
        for (int y = 470; y < 666; ++y) {
            if (isLine(x, y)) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        tops.push_back(top);
        bottoms.push_back(bottom);
    }
    ASSERT_GT(tops.front(), 0) << "no stroke found along row 0";
    EXPECT_EQ(*std::min_element(tops.begin(), tops.end()),
              *std::max_element(tops.begin(), tops.end()));
    EXPECT_EQ(*std::min_element(bottoms.begin(), bottoms.end()),
              *std::max_element(bottoms.begin(), bottoms.end()));
}

}  // namespace
