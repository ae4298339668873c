// Golden images of the renderer on the software surface: the interface sample and a board of cell
// pieces, compared pixel by pixel with tests/platform/golden/.
//
// To regenerate after an intended change of the look, run the suite with ORBELLE_UPDATE_GOLDEN=1
//   ORBELLE_UPDATE_GOLDEN=1 ./build/<dir>/tests/platform_tests --gtest_filter='GoldenImage*'
// then look at the new PNGs before committing them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/theme.h"
#include "common/test_world.h"
#include "platform/headless/temporary_folder.h"
#include "platform/sdl/offscreen_renderer.h"
#include "platform/sdl/screenshot.h"
#include "puzzle/grid_cell.h"
#include "sample_scenes.h"

namespace {

// A channel may drift this much (font hinting, rounding); more marks the pixel as different.
constexpr int kChannelTolerance = 12;
// A missing stroke stub on the board covers about a thousand pixels; a few stray pixels are
// allowed so the tolerance only absorbs edge noise.
constexpr int kMaxDifferentPixels = 40;
constexpr Engine::Vector2 kScreen{540, 960};

std::filesystem::path GoldenPath(const std::string& name) {
    return std::filesystem::path(ORBELLE_SOURCE_DIR) / "tests/platform/golden" / name;
}

struct Comparison {
    bool sameSize = false;
    int differentPixels = 0;
};

Comparison Compare(const std::filesystem::path& actualPath,
                   const std::filesystem::path& expectedPath) {
    Comparison result;
    std::optional<Engine::Pixels> actual = Engine::ReadPng(actualPath.string(), nullptr);
    std::optional<Engine::Pixels> expected = Engine::ReadPng(expectedPath.string(), nullptr);
    if (!actual || !expected || actual->width != expected->width ||
        actual->height != expected->height) {
        return result;
    }
    result.sameSize = true;
    for (size_t at = 0; at < actual->rgba.size(); at += 4) {
        for (size_t channel = 0; channel < 4; ++channel) {
            if (std::abs(actual->rgba[at + channel] - expected->rgba[at + channel]) >
                kChannelTolerance) {
                ++result.differentPixels;
                break;
            }
        }
    }
    return result;
}

class GoldenImageTest : public ::testing::Test {
  protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 1); }

    // Renders the world's scene and compares it with the golden `name` (or rewrites the golden).
    Comparison RenderAndCompare(const std::string& name) {
        std::filesystem::path actual = folder.Path() / name;
        std::string error;
        EXPECT_TRUE(Engine::SaveScreenshot(world.scene(), kScreen, actual.string(), &error,
                                           Orbelle::Theme::kBackground))
            << error;
        const char* update = std::getenv("ORBELLE_UPDATE_GOLDEN");
        if (update && std::string(update) == "1") {
            std::filesystem::copy_file(actual, GoldenPath(name),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return Compare(actual, GoldenPath(name));
    }

    Testing::TestWorld world;
    Engine::TemporaryFolder folder;
};

TEST_F(GoldenImageTest, InterfaceSampleMatchesGolden) {
    Testing::BuildSampleUi(world.scene());
    Comparison result = RenderAndCompare("sample_ui.png");
    ASSERT_TRUE(result.sameSize) << "missing or resized golden sample_ui.png";
    EXPECT_LE(result.differentPixels, kMaxDifferentPixels);
}

TEST_F(GoldenImageTest, BoardMatchesGolden) {
    Testing::BuildSampleBoard(world.scene(), Testing::GoldenBoard(), 150);
    Comparison result = RenderAndCompare("sample_board.png");
    ASSERT_TRUE(result.sameSize) << "missing or resized golden sample_board.png";
    EXPECT_LE(result.differentPixels, kMaxDifferentPixels);
}

// The tolerance must not hide real faults: one missing stub, or one line in a neighbouring
// palette colour, has to fail the comparison.
TEST_F(GoldenImageTest, ComparisonCatchesMissingPieceAndWrongColour) {
    Engine::GameObject* board =
        Testing::BuildSampleBoard(world.scene(), Testing::GoldenBoard(), 150);
    auto cellAt = [&](int row, int column) {
        return board->GetChild(static_cast<size_t>(row * 6 + column))
            ->GetComponent<Tavik::Lintra::GridCell>();
    };
    std::filesystem::path golden = GoldenPath("sample_board.png");
    std::string error;

    // (5, 2) is the tip of the line being drawn: a stub from its left edge.
    cellAt(5, 2)->unconnectedLeft->SetEnabled(false);
    std::filesystem::path missing = folder.Path() / "missing.png";
    ASSERT_TRUE(Engine::SaveScreenshot(world.scene(), kScreen, missing.string(), &error,
                                       Orbelle::Theme::kBackground));
    EXPECT_GT(Compare(missing, golden).differentPixels, kMaxDifferentPixels);
    cellAt(5, 2)->unconnectedLeft->SetEnabled(true);

    cellAt(1, 2)->SetColor(Orbelle::Theme::kLineColors[5]);
    std::filesystem::path recoloured = folder.Path() / "recoloured.png";
    ASSERT_TRUE(Engine::SaveScreenshot(world.scene(), kScreen, recoloured.string(), &error,
                                       Orbelle::Theme::kBackground));
    EXPECT_GT(Compare(recoloured, golden).differentPixels, kMaxDifferentPixels);
}

TEST_F(GoldenImageTest, ScreenshotsRepeatExactly) {
    Testing::BuildSampleUi(world.scene());
    std::string error;
    std::filesystem::path first = folder.Path() / "first.png";
    std::filesystem::path second = folder.Path() / "second.png";
    ASSERT_TRUE(Engine::SaveScreenshot(world.scene(), kScreen, first.string(), &error));
    ASSERT_TRUE(Engine::SaveScreenshot(world.scene(), kScreen, second.string(), &error));
    Comparison result = Compare(first, second);
    ASSERT_TRUE(result.sameSize);
    EXPECT_EQ(result.differentPixels, 0);
}

TEST_F(GoldenImageTest, UnwritablePathReportsError) {
    Testing::BuildSampleUi(world.scene());
    std::string error;
    EXPECT_FALSE(Engine::SaveScreenshot(world.scene(), kScreen,
                                        (folder.Path() / "no/such/dir/x.png").string(), &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_FALSE(
        Engine::SaveScreenshot(world.scene(), {0, 10}, (folder.Path() / "x.png").string(), &error));
}

}  // namespace
