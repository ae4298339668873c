// Level completion in the progress manager: the diamond credit and its formula, the refusals,
// star, gift, status, the dropped in-progress record, the level-complete record and the actions
// of the popup's closing callback.
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "puzzle/level_completion_fixture.h"

namespace Testing {
namespace {

using Tavik::Lintra::GameManager;
using Tavik::Lintra::LevelCompleteRecord;

// Drives the progress manager from a level's start to the closing of its completion popup and
// checks what each step leaves behind. Most tests build a harness, start a level and report it
// finished with a move count; the manager then requests the credit, updates star, gift and status,
// and opens the popup with a record of the outcome. Credits are read from the backend calls sent,
// records from what the popup was opened with. A completion reported while the popup is still open
// adds no record, so tests that need one per play close it in between.
constexpr size_t kPackA = 0;  // 4 levels of 2 lines each

// The lambda copies its arguments because it is returned inside the options and runs after this
// call has ended. It sets the amounts on the first pack of the first bundle alone, so a test must
// play that pack to see them. With 4 levels the step is (maxAmount - amount) / 4: 10 for 10 and
// 50, and 0 when both are equal.
CompletionOptions WithDiamonds(int amount, int maxAmount, int levelsForGift = 25) {
    CompletionOptions options;
    options.game.configure = [=](GameManager& m) {
        m.numLevelsForGift = levelsForGift;
        auto& pack = *m.bundleInfos.front()->packInfos.front();
        pack.AmountDimond = amount;
        pack.MaxAmountDimond = maxAmount;
    };
    return options;
}

TEST(LevelCompletionTest, TheCreditGrowsByATruncatedStepPerLevel) {
    struct Case {
        int amount, maxAmount, levels, index, expected;
    };
    // The step is (maxAmount - amount) / levels in whole numbers, and the credit is amount + index
    // * step. For 10, 50 and 30 levels the step is 40 / 30 = 1, so index 29 pays 39, not 50. With
    // 50 levels it is 40 / 50 = 0 and the credit stays 10. A falling range truncates toward zero:
    // -40 / 30 = -1 gives 50 - 29 = 21. A pack without levels has nothing to divide by and pays
    // the plain amount.
    for (Case c : {Case{10, 50, 30, 0, 10}, Case{10, 50, 30, 29, 39}, Case{10, 50, 50, 49, 10},
                   Case{5, 85, 80, 79, 84}, Case{50, 10, 30, 29, 21}, Case{7, 9, 0, 0, 7}}) {
        SCOPED_TRACE(std::to_string(c.levels) + " levels, index " + std::to_string(c.index));
        GameManagerHarness world;
        Tavik::Lintra::PackInfo& pack = world.Pack(kPackA);
        pack.AmountDimond = c.amount;
        pack.MaxAmountDimond = c.maxAmount;
        // Copied out first, because assign must not be given a reference to an element of the
        // container it refills.
        std::shared_ptr<Engine::TextAsset> file = pack.levelFiles.front();
        pack.levelFiles.assign(static_cast<size_t>(c.levels), file);
        // No asset is needed: the credit depends only on the pack id and the index, so no level
        // file has to be readable here.
        Tavik::Lintra::LevelData level(nullptr, "pack_a", c.index);
        EXPECT_EQ(world.Manager().DimondAmountFor(level), c.expected);
    }
}

// Both packs are called "pack_a", and the later one has equal amounts, so its step is 0 and it
// pays 30 at every index. Getting 30 rather than a sum starting at 10 shows that the search does
// not stop at the first match.
TEST(LevelCompletionTest, TheCreditComesFromTheLastPackWithTheIdOrIsZero) {
    GameManagerHarness world;
    GameManager& manager = world.Manager();
    world.Pack(kPackA).AmountDimond = 10;
    auto twin = MakePack("pack_a", 4);
    twin->AmountDimond = 30;
    twin->MaxAmountDimond = 30;
    manager.bundleInfos.push_back(std::make_unique<Tavik::Lintra::BundleInfo>());
    manager.bundleInfos.back()->packInfos.push_back(std::move(twin));
    EXPECT_EQ(manager.DimondAmountFor(world.Level(kPackA, 2)), 30);
    Tavik::Lintra::LevelData stray(nullptr, "no_such_pack", 3);
    EXPECT_EQ(manager.DimondAmountFor(stray), 0);
}

TEST(LevelCompletionTest, AFirstCompletionCreditsStarsAndRecordsIt) {
    CompletionHarness h(WithDiamonds(10, 50));
    ASSERT_TRUE(h.game.Start(kPackA, 1));
    EXPECT_NE(h.game.Manager().FindLevelSaveData("pack_a_1"), nullptr);
    int tillAd = h.game.Manager().NumLevelsTillAd();
    h.Complete(2);
    // The step is (50 - 10) / 4 = 10, so index 1 pays 10 + 1 * 10 = 20.
    EXPECT_EQ(h.Awards(), std::vector<int>{20});
    EXPECT_EQ(h.game.Manager().StarAmount(), 1);
    EXPECT_TRUE(h.game.Manager().HasEarnedStar(h.game.Level(kPackA, 1)));
    EXPECT_EQ(h.game.Manager().FindLevelSaveData("pack_a_1"), nullptr);
    EXPECT_EQ(h.game.Manager().NumLevelsTillAd(), tillAd - 1);
    // The next level opens.
    EXPECT_FALSE(h.game.Manager().IsLevelLocked(h.game.Level(kPackA, 2)));

    LevelCompleteRecord r = h.LastRecord();
    EXPECT_FALSE(r.isLastLevelInPack);
    EXPECT_EQ(r.numMoves, 2);
    // The star threshold equals the level's line count, 2 here, and finishing in exactly that many
    // moves still earns it.
    EXPECT_EQ(r.numMovesForStar, 2);
    EXPECT_TRUE(r.earnedStar);
    EXPECT_FALSE(r.alreadyEarnedStar);
    EXPECT_TRUE(r.movedFrontier);
    EXPECT_FALSE(r.giftAwarded);
    EXPECT_EQ(r.numCompletedBefore, 0);
    // Level numbers count from 1, so index 1 is number 2. Gifts go by this number, and 2 is no
    // multiple of 25.
    EXPECT_EQ(r.levelNumber, 2);
    EXPECT_EQ(r.numLevelsForGift, 25);
    EXPECT_FALSE(r.alreadyCompleted);
}

TEST(LevelCompletionTest, StarAndStatusFollowTheMovesAndNeverDrop) {
    struct Play {
        int32_t moves;
        int stars;     // after this play
        bool starred;  // status 1 after it
        bool earned;   // record item 3
        bool hadStar;  // record item 4
    };
    // n + 1 moves, then a replay within n, then a replay of the starred level with too many.
    CompletionHarness h(WithDiamonds(10, 10));
    // Each row builds on the saves the previous one left, so their order matters. Three moves
    // finish the level without a star, two then raise the total to 1, and five leave total and
    // status alone. The record's earnedStar speaks of the current play only, hence false in the
    // last row, while alreadyEarnedStar holds the state before that play.
    for (Play p : {Play{3, 0, false, false, false}, Play{2, 1, true, true, false},
                   Play{5, 1, true, false, true}}) {
        SCOPED_TRACE(p.moves);
        ASSERT_TRUE(h.game.Start(kPackA, 0));
        h.Complete(p.moves);
        EXPECT_EQ(h.game.Manager().StarAmount(), p.stars);
        EXPECT_EQ(h.game.Manager().HasEarnedStar(h.game.Level(kPackA, 0)), p.starred);
        EXPECT_EQ(h.LastRecord().earnedStar, p.earned);
        EXPECT_EQ(h.LastRecord().alreadyEarnedStar, p.hadStar);
        // Without this the next completion would find the popup open, and LastRecord would return
        // the previous play's record.
        h.ClosePopup();
    }
    // Only the first completion pays; replays say why.
    EXPECT_EQ(h.Awards(), std::vector<int>{10});
    EXPECT_EQ(h.message->text, "You already got your diamonds");
    EXPECT_TRUE(h.LastRecord().alreadyCompleted);
    EXPECT_FALSE(h.LastRecord().movedFrontier);
}

TEST(LevelCompletionTest, TheDailyLimitRefusesOnlyWhenInForceAndUsedUp) {
    struct Case {
        bool limitation;
        int doneToday;
        bool credited;
    };
    // The maximum is the default 10. A count of 10 is already used up, while 9 leaves room for one
    // more credit. The third case has the same full count with the switch off, so the count alone
    // must not refuse.
    for (Case c : {Case{true, 10, false}, Case{true, 9, true}, Case{false, 10, true}}) {
        SCOPED_TRACE(std::to_string(c.limitation) + " " + std::to_string(c.doneToday));
        CompletionOptions options = WithDiamonds(10, 10, 1);
        // The harness answers the title data with "on" for true and "true" for false, so the last
        // case also shows that "true" does not put the limit in force.
        options.limitation = c.limitation;
        options.levelsCompletedToday = c.doneToday;
        CompletionHarness h(options);
        ASSERT_TRUE(h.game.Start(kPackA, 0));
        h.Complete(2);
        EXPECT_EQ(h.Awards().size(), c.credited ? 1u : 0u);
        EXPECT_EQ(h.message->text, c.credited ? "" : "You cant earn more today");
        // Star, gift and status are recorded either way.
        EXPECT_EQ(h.game.Manager().StarAmount(), 1);
        // One level per gift was asked for above, so level number 1 already brings a gift.
        EXPECT_TRUE(h.LastRecord().giftAwarded);
        EXPECT_TRUE(h.game.Manager().HasEarnedStar(h.game.Level(kPackA, 0)));
    }
}

TEST(LevelCompletionTest, AnEarningCompletionThePopupCannotShowIsCountedHere) {
    struct Case {
        bool limitation;
        bool popupClosedBetween;
        int counted;  // by the progress manager (the recording popup counts nothing)
    };
    // The second completion decides the result. With the popup still open it cannot be shown, so
    // the manager raises the daily counter itself, but only while the limit is in force. If the
    // popup was closed in between, both completions reach it and the manager must leave the count
    // alone, or a credit would be counted twice.
    for (Case c : {Case{true, false, 1}, Case{false, false, 0}, Case{true, true, 0}}) {
        SCOPED_TRACE(std::to_string(c.limitation) + " " + std::to_string(c.popupClosedBetween));
        CompletionOptions options = WithDiamonds(10, 10);
        options.limitation = c.limitation;
        CompletionHarness h(options);
        ASSERT_TRUE(h.game.Start(kPackA, 0));
        h.Complete(2);
        if (c.popupClosedBetween) {
            h.ClosePopup();
        }
        ASSERT_TRUE(h.game.Start(kPackA, 1));
        h.Complete(2);
        EXPECT_EQ(h.Awards().size(), 2u);
        EXPECT_EQ(h.counter->levelComplete, c.counted);
    }
}

TEST(LevelCompletionTest, AGiftComesEveryFewLevelsOnlyPastTheFrontier) {
    CompletionHarness h(WithDiamonds(0, 0, 2));
    int hints = h.game.Manager().HintAmount();
    // With 2 levels per gift, the indexes stand for level numbers 1, 2, 2, 3 and 4. The second 2
    // does not move the frontier, so a player cannot collect hints by replaying a gift level.
    for (int index : {0, 1, 1, 2, 3}) {
        ASSERT_TRUE(h.game.Start(kPackA, static_cast<size_t>(index)));
        h.Complete(2);
        h.ClosePopup();
    }
    // Level numbers 2 and 4 give gifts; the replay of number 2 does not.
    EXPECT_EQ(h.game.Manager().HintAmount(), hints + 2);
    EXPECT_TRUE(h.LastRecord().giftAwarded);
    EXPECT_TRUE(h.LastRecord().isLastLevelInPack);
    EXPECT_EQ(h.LastRecord().numCompletedBefore, 3);
}

TEST(LevelCompletionTest, BelowOneLevelPerGiftNoGiftIsGiven) {
    // The log has to exist before the harness, because the warning is written while the harness is
    // being set up, before a level starts.
    Engine::CapturingLog log;
    CompletionHarness h(WithDiamonds(0, 0, 0));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning,
                             "[GameManager] numLevelsForGift is 0; no gifts are given"));
    int hints = h.game.Manager().HintAmount();
    ASSERT_TRUE(h.game.Start(kPackA, 0));
    h.Complete(2);
    EXPECT_EQ(h.game.Manager().HintAmount(), hints);
    EXPECT_FALSE(h.LastRecord().giftAwarded);
    EXPECT_EQ(h.LastRecord().numLevelsForGift, 0);
}

TEST(LevelCompletionTest, ARepeatedReportOnTheSameBoardIsHandledAgainWithoutPaying) {
    CompletionHarness h(WithDiamonds(10, 10));
    ASSERT_TRUE(h.game.Start(kPackA, 0));
    int tillAd = h.game.Manager().NumLevelsTillAd();
    h.Complete(2);
    // A different move count makes the two reports distinguishable; the credit still depends on
    // the level having been completed, not on the moves.
    h.Complete(3);
    EXPECT_EQ(h.Awards(), std::vector<int>{10});
    EXPECT_EQ(h.message->text, "You already got your diamonds");
    // The ad countdown falls with every handled report, repeated ones included.
    EXPECT_EQ(h.game.Manager().NumLevelsTillAd(), tillAd - 2);
    // The popup was still open, so it kept the first record.
    EXPECT_EQ(h.popup->shown.size(), 1u);
}

TEST(LevelCompletionTest, AReportWithoutAnActiveLevelOrItsMovesChangesNothing) {
    Engine::CapturingLog log;
    CompletionHarness h;
    h.Complete(2);
    ASSERT_TRUE(h.game.Start(kPackA, 0));
    // The moves arrive as a string instead of an int32_t, so the report is refused even though a
    // level is active. The earlier report had the opposite defect: proper moves but no active
    // level.
    h.game.Manager().OnActiveLevelComplete("ActiveLevelCompleted", {std::string("2")});
    int refused = 0;
    for (const Engine::LogEntry& entry : log.entries) {
        refused += entry.text.starts_with("[GameManager] A level completion without");
    }
    EXPECT_EQ(refused, 2);
    EXPECT_FALSE(h.game.Manager().IsLevelCompleted(h.game.Level(kPackA, 0)));
    EXPECT_TRUE(h.popup->shown.empty());
}

TEST(LevelCompletionTest, ThePopupsActionMovesOnAndNoActionStays) {
    struct Case {
        std::vector<std::any> outData;
        int32_t activeIndex;  // afterwards
        int starts;           // level starts caused by the action
        const char* screen;   // afterwards
    };
    // Only an exact, case-sensitive string selects an action. An empty list, an empty string, a
    // number and "Next_Level" all leave the finished board on screen. The ways back change the
    // screen but keep level 0 as the active one.
    for (const Case& c :
         {Case{{std::string("next_level")}, 1, 1, "game"},
          Case{{std::string("replay")}, 0, 1, "game"},
          Case{{std::string("back_to_level_list")}, 0, 0, "pack_levels"},
          Case{{std::string("back_to_bundle_list")}, 0, 0, "bundles"},
          Case{{std::string("back_to_home")}, 0, 0, "bundles"}, Case{{}, 0, 0, "game"},
          Case{{std::string("")}, 0, 0, "game"}, Case{{7}, 0, 0, "game"},
          Case{{std::string("Next_Level")}, 0, 0, "game"}}) {
        CompletionHarness h;
        // Reached through the menus, as a player does.
        h.game.screens->Show("bundles");
        h.game.screens->Show("pack_levels");
        h.game.world.Frames(1);
        ASSERT_TRUE(h.game.Start(kPackA, 0));
        h.Complete(2);
        // Taken after the completion and before the close, so the test's own Start is not counted
        // among the action's starts.
        int started = h.game.levelStarted;
        h.ClosePopup(c.outData);
        EXPECT_EQ(h.game.Manager().ActiveLevelData()->LevelIndex(), c.activeIndex);
        EXPECT_EQ(h.game.levelStarted - started, c.starts);
        EXPECT_EQ(h.game.screens->CurrentScreenId(), c.screen);
    }
}

// Closing by the back key has the same outcome as a close without an action: same screen, same
// active level. Index 3 is the last of the pack's 4 levels, which lets the test also try NextLevel
// where there is nothing to move to.
TEST(LevelCompletionTest, TheBackKeyLeavesThePlayerOnTheFinishedBoard) {
    CompletionHarness h;
    ASSERT_TRUE(h.game.Start(kPackA, 3));
    h.Complete(2);
    h.popup->canAndroidBackClosePopup = true;
    EXPECT_TRUE(h.game.popups->CloseActivePopup());
    h.game.world.Frames(1);
    EXPECT_EQ(h.game.screens->CurrentScreenId(), "game");
    EXPECT_EQ(h.game.Manager().ActiveLevelData()->LevelIndex(), 3);
    // The last level has no next one.
    h.game.Manager().NextLevel();
    EXPECT_EQ(h.game.Manager().ActiveLevelData()->LevelIndex(), 3);
}

}  // namespace
}  // namespace Testing
