// The top bar: the header per screen, the back button's fades, the star count, "LEVEL n" and the
// first bundle announcement whatever order the scene's components first run in.
#include <gtest/gtest.h>

#include "puzzle/menu_harness.h"

namespace Tavik::Lintra::Testing {
namespace {

using ::Testing::MenuHarness;
using ::Testing::MenuHarnessOptions;

// Drives a complete menu harness frame by frame and reads the bar's texts and alphas back from it.
// Each fixture test owns a fresh MenuHarness, so screen, stars and selected bundle start over.
// Header swaps and button fades run over frames, which is why checks of a finished state come
// after Settle, while checks of an immediate or half-way state must not. The parameterized test
// builds its harness itself, since the component order is an option of the harness's constructor.
class TopBarTest : public ::testing::Test {
  protected:
    // Runs past a header swap (both halves) and a back-button fade.
    void Settle() { menus.world.Frames(45); }
    const std::string& Header() { return menus.topBar->headerText->text; }
    float BackAlpha() { return menus.topBar->backButton->alpha; }

    MenuHarness menus;
};

TEST_F(TopBarTest, HeaderFollowsTheScreen) {
    struct Step {
        const char* screen;
        const char* header;
    };
    // A text that none of the screens sets, so the first check proves that showing the screen
    // wrote the header.
    menus.topBar->headerText->text = "before";
    menus.screens->Show("bundles");
    Settle();
    EXPECT_EQ(Header(), "BUNDLES");
    menus.OpenPack("pack_ten");
    Settle();
    EXPECT_EQ(Header(), "Starter");
    menus.Tap(menus.LevelRow(0));
    Settle();
    EXPECT_EQ(menus.screens->CurrentScreenId(), "game");
    EXPECT_EQ(Header(), "LEVEL 1") << "the game screen keeps the level's header";
    // Back unwinds game, pack_levels, bundles and main in turn. On main the text is empty but its
    // alpha must still be 1, so the next header is not swapped into a transparent text.
    for (Step s : {Step{"pack_levels", "Starter"}, Step{"bundles", "BUNDLES"}, Step{"main", ""}}) {
        menus.screens->Back();
        Settle();
        ASSERT_EQ(menus.screens->CurrentScreenId(), s.screen);
        EXPECT_EQ(Header(), s.header) << "on " << s.screen;
        EXPECT_FLOAT_EQ(menus.topBar->headerText->color.a, 1);
    }
}

TEST_F(TopBarTest, BackButtonFadesInLeavingHomeAndOutReturning) {
    EXPECT_FLOAT_EQ(BackAlpha(), 0);
    menus.Tap(menus.backButton);
    EXPECT_EQ(menus.screens->CurrentScreenId(), "main") << "the hidden button takes no press";

    menus.screens->Show("bundles");
    // One frame of half the fade's length lands in the middle, where alpha is strictly between 0
    // and 1. Taking it from the constant keeps the check valid when the duration changes.
    menus.world.Frame(TopBar::kBackButtonFadeDuration / 2);
    EXPECT_GT(BackAlpha(), 0);
    EXPECT_LT(BackAlpha(), 1);
    Settle();
    EXPECT_FLOAT_EQ(BackAlpha(), 1);
    menus.screens->Show("pack_levels");
    Settle();
    EXPECT_FLOAT_EQ(BackAlpha(), 1) << "between two other screens it stays";

    // The first press goes to bundles and the second to main with no Settle between, so only the
    // second one starts the fade-out.
    menus.Tap(menus.backButton);
    menus.Tap(menus.backButton);
    EXPECT_EQ(menus.screens->CurrentScreenId(), "main");
    menus.world.Frame(TopBar::kBackButtonFadeDuration / 2);
    EXPECT_GT(BackAlpha(), 0);
    EXPECT_LT(BackAlpha(), 1);
    Settle();
    EXPECT_FLOAT_EQ(BackAlpha(), 0);
}

TEST_F(TopBarTest, StarCountFollowsTheProgressManager) {
    EXPECT_EQ(menus.topBar->starAmountText->text, "0");
    // No frame runs before the check, so the text has to change within the call.
    menus.manager->IncreaseStarAmount(3);
    EXPECT_EQ(menus.topBar->starAmountText->text, "3");
}

TEST_F(TopBarTest, AFastNextEndsWithTheNewestLevelNumber) {
    menus.OpenPack("pack_ten");
    menus.Complete(0, 0, 3);
    // From the list the number is swapped in; on the game screen the next one is set at once.
    menus.Tap(menus.LevelRow(0));
    // The swap to "LEVEL 1" that the tap began is still running here. Setting the next number must
    // also end that swap, or its second half would write "LEVEL 1" over it; the check after Settle
    // would catch that.
    menus.manager->NextLevel();
    EXPECT_EQ(Header(), "LEVEL 2");
    Settle();
    EXPECT_EQ(Header(), "LEVEL 2");
    EXPECT_FLOAT_EQ(menus.topBar->headerText->color.a, 1);
    menus.manager->NextLevel();
    EXPECT_EQ(Header(), "LEVEL 3");
}

TEST_F(TopBarTest, WithoutABundlePackLevelsKeepsTheHeader) {
    // The harness has already announced a bundle, so a null one is sent to take it back. The cast
    // gives the event a BundleInfo pointer rather than a bare nullptr.
    menus.bus->SendEvent(GameEventManager::EventId_BundleSelected,
                         EventData{static_cast<BundleInfo*>(nullptr)});
    EXPECT_EQ(menus.topBar->SelectedBundleInfo(), nullptr);
    menus.screens->Show("bundles");
    Settle();
    menus.screens->Show("pack_levels");
    Settle();
    EXPECT_EQ(Header(), "BUNDLES");
}

class TopBarOrderTest : public ::testing::TestWithParam<bool> {};

TEST_P(TopBarOrderTest, TheFirstBundleAnnouncementReachesTheBar) {
    MenuHarness menus(MenuHarnessOptions{.canvasFirst = GetParam()});
    EXPECT_EQ(menus.topBar->SelectedBundleInfo(), &menus.Bundle(0));
    // Two screens are shown without a frame between them, so the later header has to win over a
    // swap that has hardly begun.
    menus.screens->Show("bundles");
    menus.screens->Show("pack_levels");
    // A single frame longer than the whole swap must carry out both halves in one step.
    menus.world.Frame(TopBar::kHeaderSwapDuration + 0.1);
    EXPECT_EQ(menus.topBar->headerText->text, "Starter");
}

INSTANTIATE_TEST_SUITE_P(CanvasBeforeOrAfterManagers, TopBarOrderTest, ::testing::Bool());

}  // namespace
}  // namespace Tavik::Lintra::Testing
