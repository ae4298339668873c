// The bundle screen: page buttons, the page-turn slide and its click guard, pooled rows across
// turns, the pack rows' texts, bar and locks, and opening a pack.
#include <gtest/gtest.h>

#include "puzzle/menu_harness.h"

namespace Tavik::Lintra::Testing {
namespace {

using ::Testing::MenuHarness;
using ::Testing::MenuHarnessOptions;

// Drives the bundle screen by taps and simulated time, then reads the rows and transforms it
// leaves behind. The fixture shows "bundles" and runs a frame, so a test starts on bundle 0 with
// its rows built. A tap on a page button switches the index and the active container at once,
// while the slide needs time, so tests call FinishSlide before the next turn. Two containers take
// turns as the active page, which is why the tests hold on to container pointers across turns.
class BundleScreenTest : public ::testing::Test {
  protected:
    // MenuHarnessOptions{bundleCount} sets the number of bundles and leaves the managers ahead of
    // the canvas.
    explicit BundleScreenTest(int bundleCount = 3) : menus(MenuHarnessOptions{bundleCount}) {
        menus.screens->Show("bundles");
        menus.world.Frames(1);
    }
    // Runs past a page turn's slide and header swap.
    void FinishSlide() { menus.world.Frame(BundleScreen::kPageTurnDuration + 0.1); }
    // Names come in the order of the container's children, so comparing with a list also checks
    // the catalogue order.
    std::vector<std::string> ShownPackNames() {
        std::vector<std::string> names;
        for (PackListItem* row : menus.ShownPackRows()) {
            names.push_back(row->nameText->text);
        }
        return names;
    }

    MenuHarness menus;
    BundleScreen* screen() { return menus.bundles; }
};

class OneBundleTest : public BundleScreenTest {
  protected:
    // With a single bundle, index 0 is both the first and the last page, so neither direction has
    // a neighbour.
    OneBundleTest() : BundleScreenTest(1) {}
};

TEST_F(OneBundleTest, BothPageButtonsAreOffAndTapsDoNothing) {
    EXPECT_FALSE(screen()->leftBundleButton->IsInteractable());
    EXPECT_FALSE(screen()->rightBundleButton->IsInteractable());
    menus.Tap(screen()->rightBundleButton);
    menus.Tap(screen()->leftBundleButton);
    EXPECT_EQ(screen()->CurrentBundleIndex(), 0);
    EXPECT_FALSE(screen()->IsAnimatingContainers());
    EXPECT_EQ(screen()->bundleText->text, "Starter");
}

TEST_F(BundleScreenTest, PageButtonsFollowTheBundleIndex) {
    struct Case {
        int index;
        bool left;
        bool right;
    };
    // The cases form one walk, 0 to 1 to 2 to 1 to 0. Each index is one step from the one before,
    // so a single tap reaches it and the order of the cases matters.
    for (Case c :
         {Case{1, true, true}, Case{2, true, false}, Case{1, true, true}, Case{0, false, true}}) {
        menus.Tap(c.index > screen()->CurrentBundleIndex() ? screen()->rightBundleButton
                                                           : screen()->leftBundleButton);
        // Without this the next tap would fall within the slide and be ignored, leaving the walk a
        // step behind.
        FinishSlide();
        ASSERT_EQ(screen()->CurrentBundleIndex(), c.index);
        EXPECT_EQ(screen()->leftBundleButton->interactable, c.left) << "bundle " << c.index;
        EXPECT_EQ(screen()->rightBundleButton->interactable, c.right) << "bundle " << c.index;
    }
}

TEST_F(BundleScreenTest, PageTurnSlidesTheContainersAndIgnoresClicksMeanwhile) {
    // Taken before the tap, because the active container changes as soon as the turn starts.
    Engine::RectTransform* first = screen()->ActivePackListContainer();
    float w = screen()->RectT()->GetRect().width;
    // With a width of 0 the check for a position strictly between -w and 0 could not hold, and the
    // start and end positions would coincide.
    ASSERT_GT(w, 0);
    menus.Tap(screen()->rightBundleButton);
    Engine::RectTransform* second = screen()->ActivePackListContainer();
    ASSERT_NE(second, first);
    EXPECT_EQ(second, screen()->PackListContainerClone());
    EXPECT_TRUE(screen()->IsAnimatingContainers());
    EXPECT_FALSE(screen()->packListScrollRect->Enabled());
    EXPECT_EQ(screen()->packListScrollRect->content, second);
    // No frame has run since the tap, so this is the starting position of the slide.
    EXPECT_FLOAT_EQ(second->anchoredPosition.x, w) << "the new bundle enters from the right";

    // Stops partway through the slide: the old page must have left 0 without yet reaching -w.
    menus.world.Frame(0.25);
    EXPECT_LT(first->anchoredPosition.x, 0);
    EXPECT_GT(first->anchoredPosition.x, -w);
    menus.Tap(screen()->rightBundleButton);
    menus.Tap(screen()->leftBundleButton);
    EXPECT_EQ(screen()->CurrentBundleIndex(), 1) << "clicks during the slide are ignored";
    // The index alone would not show that both taps were dropped: right then left would go 1 to 2
    // to 1 and end on the same index. The previous index would then be 2 instead of 0.
    EXPECT_EQ(screen()->PreviousBundleIndex(), 0);

    FinishSlide();
    EXPECT_FALSE(screen()->IsAnimatingContainers());
    EXPECT_TRUE(screen()->packListScrollRect->Enabled());
    EXPECT_FLOAT_EQ(second->anchoredPosition.x, 0);
    EXPECT_FLOAT_EQ(first->anchoredPosition.x, -w);
    EXPECT_EQ(screen()->bundleText->text, "Second");
    // The top bar is compared by address, so it must hold the manager's own bundle object.
    EXPECT_EQ(menus.topBar->SelectedBundleInfo(), &menus.Bundle(1));
    EXPECT_EQ(ShownPackNames(), std::vector<std::string>{"pack_1"});

    menus.Tap(screen()->leftBundleButton);
    // The earlier turn left this page at -w, which is already the starting place for entering from
    // the left.
    EXPECT_FLOAT_EQ(first->anchoredPosition.x, -w)
        << "turning left, the old page enters from the left";
    FinishSlide();
    EXPECT_FLOAT_EQ(second->anchoredPosition.x, w);
    EXPECT_FLOAT_EQ(first->anchoredPosition.x, 0);
    EXPECT_EQ(ShownPackNames(), (std::vector<std::string>{"pack_ten", "pack_stars", "pack_long"}));
}

TEST_F(BundleScreenTest, RowsOfABundleTwoTurnsAgoGoBackToTheirPool) {
    Engine::RectTransform* first = screen()->ActivePackListContainer();
    menus.Tap(screen()->rightBundleButton);
    FinishSlide();
    menus.Tap(screen()->rightBundleButton);
    FinishSlide();
    // The pages alternate, so bundle 2 uses the container that bundle 0 filled. Bundle 0's rows
    // must leave it first, or they would appear beside "pack_2".
    ASSERT_EQ(screen()->ActivePackListContainer(), first);
    EXPECT_EQ(ShownPackNames(), std::vector<std::string>{"pack_2"});
    // Pool 0 serves bundle 0, and its three rows should all be back and inactive.
    for (PoolObject* row : screen()->PackListPools()[0]->PoolObjects()) {
        EXPECT_TRUE(row->isInPool);
        EXPECT_FALSE(row->GetGameObject()->ActiveSelf());
    }
    // The neighbour's rows stay on their page, off screen, for the way back.
    EXPECT_EQ(menus.PackRows(screen()->NonActivePackListContainer()).size(), 1u);

    menus.Tap(screen()->leftBundleButton);
    FinishSlide();
    menus.Tap(screen()->leftBundleButton);
    FinishSlide();
    EXPECT_EQ(ShownPackNames(), (std::vector<std::string>{"pack_ten", "pack_stars", "pack_long"}));
    // One row for each of the three packs; building new rows on the way back would have grown the
    // pool.
    EXPECT_EQ(screen()->PackListPools()[0]->PoolObjects().size(), 3u) << "rows are reused";
}

TEST_F(BundleScreenTest, PackRowsShowProgressOrWhatOpensThem) {
    PackListItem* open = menus.PackRow("pack_ten");
    PackListItem* locked = menus.PackRow("pack_stars");
    // Stops the test if a row is missing, since both pointers are used below.
    ASSERT_TRUE(open && locked);
    EXPECT_EQ(open->progressText->text, "0 / 10");
    EXPECT_EQ(locked->starAmountText->text, "Collect 40 ");
    EXPECT_TRUE(locked->lockedContainer->ActiveSelf());
    EXPECT_TRUE(locked->starsLockedContainer->ActiveSelf());
    EXPECT_FALSE(locked->progressBarContainer->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(open->lockedContainer->ActiveSelf());
    EXPECT_FALSE(open->starsLockedContainer->ActiveSelf());
    EXPECT_TRUE(open->progressBarContainer->GetGameObject()->ActiveSelf());

    // Every show rebuilds the rows from the current progress.
    menus.Complete(0, 0, 3);
    // Leaving and returning makes the screen show again; recording completions alone is not what
    // the test relies on to update the rows.
    menus.screens->Show("main");
    menus.screens->Show("bundles");
    menus.world.Frames(1);
    // Looked up again by name, because after a rebuild a pooled row may stand for another pack.
    open = menus.PackRow("pack_ten");
    EXPECT_EQ(open->progressText->text, "3 / 10");
    float track = ::Testing::kProgressTrackWidth;
    // With 3 of 10 done and a track of 400, the width is 60 + 340 × 0.3 = 162. An empty pack,
    // checked below, gets 0 rather than 60.
    EXPECT_FLOAT_EQ(open->progressBarContainer->bar->sizeDelta.x, 60 + (track - 60) * 0.3f);
    EXPECT_EQ(menus.PackRow("pack_long")->progressText->text, "0 / 30");
    EXPECT_FLOAT_EQ(menus.PackRow("pack_long")->progressBarContainer->bar->sizeDelta.x, 0)
        << "an empty pack shows no fill";

    // Rows are laid out top down in catalogue order.
    auto rows = menus.ShownPackRows();
    ASSERT_EQ(rows.size(), 3u);
    // y grows upwards, so a row higher on the screen has the larger value.
    EXPECT_GT(rows[0]->RectT()->anchoredPosition.y, rows[1]->RectT()->anchoredPosition.y);
    EXPECT_GT(rows[1]->RectT()->anchoredPosition.y, rows[2]->RectT()->anchoredPosition.y);
}

// A row reused for a locked pack must not keep the count of the open pack it showed before.
TEST_F(BundleScreenTest, ARowReusedForALockedPackClearsItsCount) {
    menus.Complete(0, 0, 3);
    PackListItem* row = menus.PackRow("pack_ten");
    ASSERT_NE(row, nullptr);
    row->Setup(&menus.Pack(0, 0));
    // Confirms that the row really holds a count before it is reused, so the empty text below is
    // the result of clearing it.
    EXPECT_EQ(row->progressText->text, "3 / 10");
    row->Setup(&menus.Pack(0, 1));
    EXPECT_EQ(row->progressText->text, "");
    EXPECT_EQ(row->starAmountText->text, "Collect 40 ");
    EXPECT_FALSE(row->progressBarContainer->GetGameObject()->ActiveSelf());
}

// Completions recorded before the pack lost levels never show more than full, text or bar.
TEST_F(BundleScreenTest, ACountPastThePackSizeShowsAFullPack) {
    // The pack has ten levels, at indices 0 to 9. This level is built by hand because Complete
    // goes through Level, whose at() throws for an index outside the pack.
    LevelData beyond(nullptr, "pack_ten", 11);
    menus.manager->SetLevelComplete(beyond, GameManager::kStatusCompleted);
    menus.screens->Show("main");
    menus.screens->Show("bundles");
    menus.world.Frames(1);
    PackListItem* row = menus.PackRow("pack_ten");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->progressText->text, "10 / 10");
    // A full pack fills the whole track: 60 + 340 × 1 = 400.
    EXPECT_FLOAT_EQ(row->progressBarContainer->bar->sizeDelta.x, ::Testing::kProgressTrackWidth);
}

TEST_F(BundleScreenTest, ALockedPackIgnoresTapsAnOpenOneOpensItsLevels) {
    // Counting the event as well as checking the screen catches a locked row that announces a
    // selection without opening anything.
    int packSelected = 0;
    menus.bus->RegisterEventHandler(
        GameEventManager::EventId_PackSelected,
        EventHandler::FromFunction(&packSelected,
                                   [&](const std::string&, const EventData&) { ++packSelected; }));
    menus.Tap(menus.PackRow("pack_stars"));
    // Gives a delayed reaction the chance to happen before the test says there was none.
    menus.world.Frames(1);
    EXPECT_EQ(packSelected, 0);
    EXPECT_EQ(menus.screens->CurrentScreenId(), "bundles");

    menus.Tap(menus.PackRow("pack_ten"));
    // No frame runs between the tap and these checks, so the event and the screen change must both
    // happen within the tap.
    EXPECT_EQ(packSelected, 1);
    EXPECT_EQ(menus.screens->CurrentScreenId(), "pack_levels");
    EXPECT_EQ(menus.levels->CurrentPackInfo(), &menus.Pack(0, 0));
    EXPECT_EQ(menus.levels->packNameText->text, "pack_ten");
}

TEST_F(BundleScreenTest, EnoughStarsOpenTheStarPack) {
    // Exactly the amount pack_stars asks for, so this checks that reaching the number is enough
    // and it need not be exceeded.
    menus.manager->SetStarAmount(40);
    menus.screens->Show("main");
    menus.screens->Show("bundles");
    menus.world.Frames(1);
    PackListItem* row = menus.PackRow("pack_stars");
    EXPECT_FALSE(row->lockedContainer->ActiveSelf());
    EXPECT_FALSE(row->starsLockedContainer->ActiveSelf());
    EXPECT_EQ(row->progressText->text, "0 / 2");
    menus.Tap(row);
    EXPECT_EQ(menus.screens->CurrentScreenId(), "pack_levels");
}

}  // namespace
}  // namespace Tavik::Lintra::Testing
