// The level list: one icon per row by priority, starting open levels only, keeping or resetting
// the scroll when a pack is chosen, and refreshing rows when the player comes back.
#include <gtest/gtest.h>

#include "puzzle/menu_harness.h"

namespace Tavik::Lintra::Testing {
namespace {

using ::Testing::MenuHarness;

// Checks the level list by reducing each row to a single icon value and comparing it with the
// progress recorded in the manager. Tests record completions, open a pack through the harness and
// query rows by zero-based index. The timing of those steps matters: progress set before the pack
// opens is in the rows at once, while progress set later shows after the list is opened again or
// returned to.
enum class Icon { Star, Complete, Locked, Play, None };

class LevelListTest : public ::testing::Test {
  protected:
    // The one icon a row shows; None when it shows none or more than one.
    Icon ShownIcon(int index) {
        LevelListItem* row = menus.LevelRow(index);
        // A missing row also reads as None, so an expected icon fails the check instead of
        // crashing it.
        if (!row) {
            return Icon::None;
        }
        std::vector<Icon> shown;
        for (auto [image, icon] :
             {std::pair{row->starIcon, Icon::Star}, std::pair{row->completeIcon, Icon::Complete},
              std::pair{row->lockedIcon, Icon::Locked}, std::pair{row->playIcon, Icon::Play}}) {
            if (image->Enabled()) {
                shown.push_back(icon);
            }
        }
        return shown.size() == 1 ? shown[0] : Icon::None;
    }
    // 0 at the top of the list, larger the further down it is scrolled.
    float ScrollY() { return menus.levels->levelListContainer->anchoredPosition.y; }

    MenuHarness menus;
};

TEST_F(LevelListTest, EachRowShowsOneIconStarFirstThenCompletedThenLockedElsePlay) {
    menus.manager->SetLevelComplete(menus.Level(0, 0, 0), GameManager::kStatusStarred);
    menus.manager->SetLevelComplete(menus.Level(0, 0, 1), GameManager::kStatusCompleted);
    menus.OpenPack("pack_ten");
    struct Case {
        int index;
        Icon icon;
    };
    // With indices 0 and 1 done, index 2 is the next open level and the rest are locked.
    for (Case c : {Case{0, Icon::Star}, Case{1, Icon::Complete}, Case{2, Icon::Play},
                   Case{3, Icon::Locked}, Case{9, Icon::Locked}}) {
        EXPECT_EQ(ShownIcon(c.index), c.icon) << "level index " << c.index;
        EXPECT_EQ(menus.LevelRow(c.index)->levelNumberText->text, std::to_string(c.index + 1));
    }
}

TEST_F(LevelListTest, OnlyAnOpenLevelStarts) {
    menus.OpenPack("pack_ten");
    // Nothing is completed yet, so index 0 is the one open level.
    menus.Tap(menus.LevelRow(3));
    EXPECT_EQ(menus.screens->CurrentScreenId(), "pack_levels");
    EXPECT_EQ(menus.manager->ActiveLevelData(), nullptr);

    menus.Tap(menus.LevelRow(0));
    EXPECT_EQ(menus.screens->CurrentScreenId(), "game");
    EXPECT_EQ(menus.manager->ActivePackInfo(), &menus.Pack(0, 0));
    EXPECT_EQ(menus.manager->ActiveLevelData(), &menus.Level(0, 0, 0));
}

TEST_F(LevelListTest, TheSamePackAgainKeepsTheScrollAndRefreshesTheRows) {
    menus.OpenPack("pack_long");
    // Four and a half rows of 100, an offset that neither the top nor a row boundary would give by
    // chance. Row 6 stays in view for the icon checks.
    menus.levels->levelListScrollRect->ScrollBy({0, 450});
    float scrolled = ScrollY();
    ASSERT_GT(scrolled, 0);
    ASSERT_EQ(ShownIcon(6), Icon::Locked);

    menus.screens->Back();
    menus.Complete(0, 2, 6);  // levels 1 … 6 done: 7 opens
    menus.OpenPack("pack_long");
    EXPECT_FLOAT_EQ(ScrollY(), scrolled);
    EXPECT_EQ(ShownIcon(5), Icon::Complete);
    EXPECT_EQ(ShownIcon(6), Icon::Play);
    EXPECT_EQ(ShownIcon(7), Icon::Locked);

    menus.screens->Back();
    menus.OpenPack("pack_ten");
    EXPECT_FLOAT_EQ(ScrollY(), 0) << "another pack starts at the top";
    EXPECT_EQ(menus.levels->packNameText->text, "pack_ten");
    EXPECT_EQ(ShownIcon(0), Icon::Play);
    // The list's data must be replaced, not added to: 10 entries rather than 30 or 40.
    EXPECT_EQ(menus.levels->LevelListHandler()->DataObjects().size(), 10u);
}

TEST_F(LevelListTest, ComingBackFromALevelRefreshesTheRowsShowingItForwardsDoesNot) {
    menus.OpenPack("pack_ten");
    menus.Tap(menus.LevelRow(0));
    ASSERT_EQ(menus.screens->CurrentScreenId(), "game");
    // Recorded while the list is off screen, so its rows still show the old state.
    menus.manager->SetLevelComplete(menus.Level(0, 0, 0), GameManager::kStatusCompleted);

    menus.screens->Show("pack_levels", false, false);
    // Showing the list forwards leaves the rows stale: index 0 is complete by now but still shows
    // Play.
    EXPECT_EQ(ShownIcon(0), Icon::Play);
    EXPECT_EQ(ShownIcon(1), Icon::Locked);

    // Goes forward once more so that Back has the list to return to; that return is what refreshes
    // the rows.
    menus.screens->Show("game", false, false);
    menus.screens->Back();
    ASSERT_EQ(menus.screens->CurrentScreenId(), "pack_levels");
    EXPECT_EQ(ShownIcon(0), Icon::Complete);
    EXPECT_EQ(ShownIcon(1), Icon::Play);
}

}  // namespace
}  // namespace Tavik::Lintra::Testing
