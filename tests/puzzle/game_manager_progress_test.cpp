// The progress manager in play: starting levels, next and previous, hints, locks, progress and
// the progress updates.
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "puzzle/game_manager_fixture.h"

namespace Testing {
namespace {

using Tavik::Lintra::CellPos;
using Tavik::Lintra::GameManager;
using Tavik::Lintra::LinePaths;

// Plays the progress manager against a real board, event bus and screen manager, all built by
// GameManagerHarness. A test gives the harness a save file or settings, starts a level by pack and
// level index, and then checks the manager, the board's record, the labels and the event counters
// together. The manager files a record for a started level and the board works on that same
// record, so a change made through one side can be seen on the other. Settings for startup have to
// go in through configure, while flags such as unlockAllLevels are also switched in the middle of
// a test.
constexpr size_t kPackA = 0;
// These indices follow the order in which the harness adds its packs, and must change with it.
constexpr size_t kPackStars = 1;
constexpr size_t kPackEmpty = 2;

// Wraps the record text in a whole save file. An empty record leaves an empty list, so
// SaveWithRecord("", 1) gives {"game":{"level_save_datas":[],"hint_amount":1}}, which sets the
// hint count and nothing else.
std::string SaveWithRecord(const std::string& record, int hints = 5) {
    return R"({"game":{"level_save_datas":[)" + record + R"(],"hint_amount":)" +
           std::to_string(hints) + "}}";
}

TEST(GameManagerProgressTest, LevelLocksFollowTheFrontier) {
    GameManagerHarness world;
    GameManager& manager = world.Manager();
    EXPECT_FALSE(manager.IsLevelLocked(world.Level(kPackA, 0)));
    EXPECT_TRUE(manager.IsLevelLocked(world.Level(kPackA, 1)));
    // Completing level 0 moves the pack's frontier one step: level 1 opens, and level 2 stays
    // locked.
    manager.SetLevelComplete(world.Level(kPackA, 0), GameManager::kStatusCompleted);
    EXPECT_FALSE(manager.IsLevelLocked(world.Level(kPackA, 1)));
    EXPECT_TRUE(manager.IsLevelLocked(world.Level(kPackA, 2)));
    // Another pack's frontier is its own.
    EXPECT_TRUE(manager.IsLevelLocked(world.Level(kPackStars, 1)));
    // The flag is looked at when the question is asked, so it works on a running manager without a
    // restart.
    manager.unlockAllLevels = true;
    EXPECT_FALSE(manager.IsLevelLocked(world.Level(kPackA, 3)));
}

TEST(GameManagerProgressTest, StarPackOpensAtExactlyTheRequiredCount) {
    struct Case {
        int stars;
        bool unlockAllPacks;
        bool locked;
    };
    // 9, 10 and 11 sit around the price of 10, so a comparison that is off by one fails. The last
    // case has no stars at all and opens through the flag alone.
    for (Case c : {Case{0, false, true}, Case{9, false, true}, Case{10, false, false},
                   Case{11, false, false}, Case{0, true, false}}) {
        SCOPED_TRACE(c.stars);
        GameManagerHarness world({.configure = [c](GameManager& m) {
            m.startingStars = c.stars;
            m.unlockAllPacks = c.unlockAllPacks;
        }});
        EXPECT_EQ(world.Manager().IsPackLocked(world.Pack(kPackStars)), c.locked);
        // A pack without a star price stays open for all of these counts, including 0.
        EXPECT_FALSE(world.Manager().IsPackLocked(world.Pack(kPackA)));
    }
}

TEST(GameManagerProgressTest, StartingStarsOverridesTheSavedCount) {
    const std::string save = R"({"game":{"star_amount":7}})";
    {
        // The inner block ends this harness before the next one is built, because their managers
        // are singletons and may not overlap.
        GameManagerHarness forced(
            {.configure = [](GameManager& m) { m.startingStars = 3; }, .saveFile = save});
        EXPECT_EQ(forced.Manager().StarAmount(), 3);
    }
    // The same file without the override gives 7, which shows that the 3 above came from the
    // setting and not from a failed read.
    GameManagerHarness saved({.saveFile = save});
    EXPECT_EQ(saved.Manager().StarAmount(), 7);
}

TEST(GameManagerProgressTest, SetLevelCompleteNeverLowersAStatusOrTheFrontier) {
    GameManagerHarness world;
    GameManager& manager = world.Manager();
    // Level 3 is finished first, with levels 0 to 2 untouched, and is then reported again with the
    // lower status. Neither that nor finishing the earlier level 1 may take anything back.
    manager.SetLevelComplete(world.Level(kPackA, 3), GameManager::kStatusStarred);
    manager.SetLevelComplete(world.Level(kPackA, 3), GameManager::kStatusCompleted);
    manager.SetLevelComplete(world.Level(kPackA, 1), GameManager::kStatusCompleted);
    EXPECT_TRUE(manager.HasEarnedStar(world.Level(kPackA, 3)));
    // The count comes from the frontier, not from adding up finished levels: the highest finished
    // index is 3, so it is 3 + 1 = 4.
    EXPECT_EQ(manager.GetNumCompletedLevels(world.Pack(kPackA)), 4);
    EXPECT_TRUE(manager.IsLevelCompleted(world.Level(kPackA, 1)));
    EXPECT_FALSE(manager.HasEarnedStar(world.Level(kPackA, 1)));
    // Level 2 lies behind the frontier and is therefore part of the count of 4, yet it has no
    // completed status of its own.
    EXPECT_FALSE(manager.IsLevelCompleted(world.Level(kPackA, 2)));
    // A status rises.
    manager.SetLevelComplete(world.Level(kPackA, 1), GameManager::kStatusStarred);
    EXPECT_TRUE(manager.HasEarnedStar(world.Level(kPackA, 1)));
}

TEST(GameManagerProgressTest, PackProgressIsAFractionAndZeroWithoutLevels) {
    GameManagerHarness world;
    GameManager& manager = world.Manager();
    // With no level files the division would be 0 / 0, so the result is set to 0.
    EXPECT_EQ(manager.GetPackProgress(world.Pack(kPackEmpty)), 0.0f);
    EXPECT_EQ(manager.GetPackProgress(world.Pack(kPackA)), 0.0f);
    manager.SetLevelComplete(world.Level(kPackA, 1), GameManager::kStatusCompleted);
    EXPECT_EQ(manager.GetNumCompletedLevels(world.Pack(kPackA)), 2);
    // Finishing index 1 gives a count of 2, and 2 of 4 levels is 0.5.
    EXPECT_FLOAT_EQ(manager.GetPackProgress(world.Pack(kPackA)), 0.5f);
    // A pack that shrank since it was played never shows more than full.
    world.Pack(kPackA).levelFiles.resize(1);
    // The count is still 2 but only one file is left. 2 / 1 would be 2.0, so the result is held at
    // 1.
    EXPECT_FLOAT_EQ(manager.GetPackProgress(world.Pack(kPackA)), 1.0f);
}

TEST(GameManagerProgressTest, IncreaseStarAmountAddsAndAnnounces) {
    GameManagerHarness world;
    world.Manager().IncreaseStarAmount(2);
    EXPECT_EQ(world.Manager().StarAmount(), 2);
    // One call raises one event, however many stars it adds.
    EXPECT_EQ(world.starsIncreased, 1);
}

TEST(GameManagerProgressTest, StartingANewLevelFilesAnEmptyRecordAndShowsTheGame) {
    GameManagerHarness world;
    GameManager& manager = world.Manager();
    EXPECT_EQ(world.screens->CurrentScreenId(), "main");
    ASSERT_TRUE(world.Start(kPackA, 0));
    EXPECT_EQ(manager.ActivePackInfo(), &world.Pack(kPackA));
    EXPECT_EQ(manager.ActiveLevelData(), &world.Level(kPackA, 0));
    Tavik::Lintra::LevelSaveData* record = manager.FindLevelSaveData("pack_a_0");
    ASSERT_NE(record, nullptr);
    // The board holds the manager's own record and not a copy, which is how moves made on the
    // board end up in the save.
    EXPECT_EQ(world.grid->CurrentLevelSaveData(), record);
    EXPECT_EQ(record->numMoves, 0);
    // A fresh record has one path per line, made of just the two end points, here 0_0 with 0_2 and
    // 1_0 with 1_2.
    EXPECT_EQ(record->placedLineSegments, (LinePaths{{{0, 0}, {0, 2}}, {{1, 0}, {1, 2}}}));
    EXPECT_EQ(world.levelStarted, 1);
    EXPECT_EQ(world.screens->CurrentScreenId(), "game");
}

TEST(GameManagerProgressTest, StartingAHalfPlayedLevelRestoresIt) {
    // A saved path is a flat list of row and column pairs, so [0,0,0,1,0,2] reads as 0_0 0_1 0_2.
    // The second path is stored from right to left.
    GameManagerHarness world(
        {.saveFile = SaveWithRecord(R"({"placed_line_segments":[[0,0,0,1,0,2],[1,2,1,1,1,0]],)"
                                    R"("num_moves":2,"hints":[0],"id":"pack_a_1"})")});
    // Level 1 is still locked in this save, but StartLevel does not check locks, so the test can
    // enter it directly.
    ASSERT_TRUE(world.Start(kPackA, 1));
    const auto& lines = world.grid->PlacedLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Count(), 3);
    EXPECT_TRUE(lines[0].IsConnected());
    EXPECT_EQ(lines[1].Count(), 3);
    // The first end cell is the path's first cell, 1_2, so the saved direction has survived the
    // restore.
    EXPECT_EQ(lines[1].EndCell1().cellPos, CellPos(1, 2));
    EXPECT_EQ(world.movesText->text, "2");
    EXPECT_EQ(world.grid->CurrentLevelSaveData()->hintLineIndices, std::vector<int32_t>{0});
}

// A record that cannot belong to its level starts from the end points; its moves stay. (An empty
// list is simply a record with no paths yet, so it gives no warning.)
TEST(GameManagerProgressTest, RecordWithoutOnePathPerLineStartsFromTheEndPoints) {
    // The level has two lines, so one path is too few and three are too many.
    for (const char* paths : {"[[0,0,0,1,0,2]]", "[[0,0,0,1,0,2],[1,0,1,2],[1,1,1,2]]"}) {
        SCOPED_TRACE(paths);
        Engine::CapturingLog log;
        GameManagerHarness world(
            {.saveFile = SaveWithRecord(std::string(R"({"placed_line_segments":)") + paths +
                                        R"(,"num_moves":4,"hints":[],"id":"pack_a_0"})")});
        ASSERT_TRUE(world.Start(kPackA, 0));
        for (const auto& line : world.grid->PlacedLines()) {
            EXPECT_EQ(line.Count(), 2);
        }
        // The move count survives here. That differs from a record the board itself rejects over
        // its paths, where the moves go back to 0.
        EXPECT_EQ(world.movesText->text, "4");
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Level pack_a_0: the saved record"));
    }
}

TEST(GameManagerProgressTest, FreshRecordDropsTheUndoStepOfAnEarlierPlay) {
    GameManagerHarness world;
    Tavik::Lintra::LevelData& level = world.Level(kPackA, 0);
    // The undo step sits on the level object and not in the record, so it can outlast the record
    // it belonged to. Undoing into it would bring back lines of an earlier play.
    level.undoPlacedLineSegments = LinePaths{{{0, 0}, {0, 1}, {0, 2}}, {{1, 0}, {1, 2}}};
    level.undoNumMoves = 3;
    ASSERT_TRUE(world.Start(kPackA, 0));
    EXPECT_FALSE(level.undoPlacedLineSegments.has_value());
    EXPECT_FALSE(world.undoButton->interactable);
    // A half-played level keeps its undo step when it is entered again.
    world.grid->ShowHint();
    ASSERT_TRUE(level.undoPlacedLineSegments.has_value());
    ASSERT_TRUE(world.Start(kPackA, 0));
    EXPECT_TRUE(level.undoPlacedLineSegments.has_value());
    EXPECT_TRUE(world.undoButton->interactable);
}

TEST(GameManagerProgressTest, LevelWithoutIdIsRefused) {
    Engine::CapturingLog log;
    GameManagerHarness world;
    Tavik::Lintra::PackInfo& pack = world.Pack(kPackA);
    // The level text for "x" starts with "x" and a line break. Cutting those two characters and
    // putting one line break back leaves an empty id line above a good board, so only the id is at
    // fault.
    Tavik::Lintra::LevelData noId(std::make_shared<Engine::InMemoryTextAsset>(
                                      "levels/no_id.txt", "\n" + TwoLineLevel("x").substr(2)),
                                  pack.packId, 0);
    EXPECT_FALSE(world.Manager().StartLevel(&pack, &noId));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "levels/no_id.txt of pack pack_a has no id"));
    // The refusal comes before anything has changed: no active level, no record, no event and no
    // switch of screen.
    EXPECT_EQ(world.Manager().ActiveLevelData(), nullptr);
    EXPECT_TRUE(world.Manager().GetLevelSaveDatas().Empty());
    EXPECT_EQ(world.levelStarted, 0);
    EXPECT_EQ(world.screens->CurrentScreenId(), "main");
}

TEST(GameManagerProgressTest, LevelWithAnUnreadableBoardIsRefusedAndThePlayedOneStays) {
    Engine::CapturingLog log;
    GameManagerHarness world;
    ASSERT_TRUE(world.Start(kPackA, 0));
    Tavik::Lintra::PackInfo& pack = world.Pack(kPackA);
    // The first line gives a usable id, so this level gets past the id check and fails on its
    // board, whose JSON breaks off.
    Tavik::Lintra::LevelData broken(
        std::make_shared<Engine::InMemoryTextAsset>("levels/broken.txt", "broken\n{\"rows\":"),
        pack.packId, 1);
    EXPECT_FALSE(world.Manager().StartLevel(&pack, &broken));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                             "levels/broken.txt of pack pack_a has no readable board"));
    // The check must come before the switch. Otherwise the manager would name the broken level
    // while the board still played the old one, and moves would go to the wrong record.
    EXPECT_EQ(world.Manager().ActiveLevelData(), &world.Level(kPackA, 0));
    EXPECT_EQ(world.Manager().FindLevelSaveData("broken"), nullptr);
    // The one record belongs to pack_a_0, which was started above.
    EXPECT_EQ(world.Manager().GetLevelSaveDatas().Size(), 1u);
    EXPECT_EQ(world.levelStarted, 1);
    EXPECT_EQ(world.grid->CurrentLevelData(), &world.Level(kPackA, 0));
}

TEST(GameManagerProgressTest, NextAndPreviousWalkThePackWithoutStackingTheGameScreen) {
    GameManagerHarness world;
    GameManager& manager = world.Manager();
    // Finishing index 2 puts the frontier at index 3, so the whole pack can be walked.
    manager.SetLevelComplete(world.Level(kPackA, 2), GameManager::kStatusCompleted);
    ASSERT_TRUE(world.Start(kPackA, 0));
    EXPECT_FALSE(world.lastButton->interactable);
    EXPECT_TRUE(world.nextButton->interactable);
    manager.NextLevel();
    manager.NextLevel();
    manager.NextLevel();
    EXPECT_EQ(manager.ActiveLevelData()->LevelIndex(), 3);
    EXPECT_TRUE(world.lastButton->interactable);
    EXPECT_FALSE(world.nextButton->interactable);
    manager.NextLevel();  // The last level: nothing.
    EXPECT_EQ(manager.ActiveLevelData()->LevelIndex(), 3);
    manager.LastLevel();
    EXPECT_EQ(manager.ActiveLevelData()->LevelIndex(), 2);
    // One start, three steps forward and one step back make 5. The step past the last level
    // started nothing and is not counted.
    EXPECT_EQ(world.levelStarted, 5);
    // Five starts showed the game screen, but it went on top of "main" only once, so a single step
    // back leaves the game.
    EXPECT_EQ(world.screens->BackStack(), std::vector<std::string>{"main"});
}

TEST(GameManagerProgressTest, NextButtonIsOffWhileTheNextLevelIsLocked) {
    GameManagerHarness world;
    ASSERT_TRUE(world.Start(kPackA, 1));
    // Nothing has been finished, so level 2, the next one, is locked, even though level 1 itself
    // could be started directly.
    EXPECT_FALSE(world.nextButton->interactable);
    world.Manager().unlockAllLevels = true;
    // The button is brought up to date when a level starts, so the level is entered again after
    // the flag is set.
    ASSERT_TRUE(world.Start(kPackA, 1));
    EXPECT_TRUE(world.nextButton->interactable);
}

TEST(GameManagerProgressTest, LevelStartRestartsAnExpiredAdCountdown) {
    GameManagerHarness world({.configure = [](GameManager& m) { m.numLevelsBetweenAds = 4; }});
    // At 0 the countdown has run out, and the next start sets it back to the configured 4.
    world.Manager().SetNumLevelsTillAd(0);
    ASSERT_TRUE(world.Start(kPackA, 0));
    EXPECT_EQ(world.Manager().NumLevelsTillAd(), 4);
    world.Manager().SetNumLevelsTillAd(2);
    ASSERT_TRUE(world.Start(kPackA, 0));
    // A countdown that is still running is left as it is. Starting a level neither resets it nor
    // counts it down.
    EXPECT_EQ(world.Manager().NumLevelsTillAd(), 2);
}

TEST(GameManagerProgressTest, HintSpendsOneAndRevealsALine) {
    GameManagerHarness world({.saveFile = SaveWithRecord("", 1)});
    ASSERT_TRUE(world.Start(kPackA, 0));
    EXPECT_EQ(world.hintText->text, "1");
    world.Manager().ShowHint();
    EXPECT_EQ(world.Manager().HintAmount(), 0);
    // With no hints left the label shows a plus sign in place of a 0.
    EXPECT_EQ(world.hintText->text, "+");
    EXPECT_EQ(world.grid->CurrentLevelSaveData()->hintLineIndices.size(), 1u);
    EXPECT_FALSE(world.HintPopupOpen());
}

TEST(GameManagerProgressTest, NoHintsLeftOpensThePopupInstead) {
    GameManagerHarness world({.saveFile = SaveWithRecord("", 0)});
    ASSERT_TRUE(world.Start(kPackA, 0));
    world.Manager().ShowHint();
    EXPECT_TRUE(world.HintPopupOpen());
    EXPECT_EQ(world.Manager().HintAmount(), 0);
    // The popup takes the place of the hint: no line is revealed, and the count does not fall
    // below 0.
    EXPECT_TRUE(world.grid->CurrentLevelSaveData()->hintLineIndices.empty());
}

TEST(GameManagerProgressTest, FreeHintsRevealAtZeroAndKeepTheCount) {
    GameManagerHarness world({.configure = [](GameManager& m) { m.freeHints = true; },
                              .saveFile = SaveWithRecord("", 0)});
    ASSERT_TRUE(world.Start(kPackA, 0));
    world.Manager().ShowHint();
    EXPECT_FALSE(world.HintPopupOpen());
    // The free hint is not charged, so a count of 0 stays 0 where a plain subtraction would give
    // -1.
    EXPECT_EQ(world.Manager().HintAmount(), 0);
    EXPECT_EQ(world.hintText->text, "+");
    EXPECT_EQ(world.grid->CurrentLevelSaveData()->hintLineIndices.size(), 1u);
}

TEST(GameManagerProgressTest, AFreeHintAtTheLowestCountDoesNotWrap) {
    // No save: the starting count applies, as a hand-edited settings file could give it.
    GameManagerHarness world({.configure =
                                  [](GameManager& m) {
                                      m.freeHints = true;
                                      // Taking one from INT32_MIN overflows a 32-bit integer,
                                      // which is undefined in C++. The count is expected to end at
                                      // 0 instead.
                                      m.startingHints = INT32_MIN;
                                  }});
    ASSERT_TRUE(world.Start(kPackA, 0));
    world.Manager().ShowHint();
    EXPECT_EQ(world.Manager().HintAmount(), 0);
    EXPECT_EQ(world.hintText->text, "+");
}

TEST(GameManagerProgressTest, HintDuringAGestureCostsNothing) {
    GameManagerHarness world({.saveFile = SaveWithRecord("", 2)});
    ASSERT_TRUE(world.Start(kPackA, 0));
    Engine::PointerEventData press;
    press.pointerId = 0;
    // 0_0 is an end point, so pressing its centre starts drawing a line.
    press.position = world.grid->CellCenterOnScreen({0, 0});
    world.grid->OnPointerDown(press);
    // Without an active gesture the checks below would prove nothing, so the test stops here if
    // the press did not take.
    ASSERT_TRUE(world.grid->IsPointerActive());
    world.Manager().ShowHint();
    // The board reveals nothing while a line is being drawn, and the manager may charge only for a
    // hint that was really shown.
    EXPECT_EQ(world.Manager().HintAmount(), 2);
    EXPECT_TRUE(world.grid->CurrentLevelSaveData()->hintLineIndices.empty());
}

TEST(GameManagerProgressTest, GiveHintsRefreshesTheLabel) {
    GameManagerHarness world({.saveFile = SaveWithRecord("", 0)});
    ASSERT_TRUE(world.Start(kPackA, 0));
    EXPECT_EQ(world.hintText->text, "+");
    world.Manager().GiveHints(3);
    // The label changes at once from the plus sign to the new count, without the level being
    // started again.
    EXPECT_EQ(world.hintText->text, "3");
}

// The completion step drops the record of the level the board is still playing.
TEST(GameManagerProgressTest, RemovingTheActiveRecordKeepsTheBoardsRecordAlive) {
    GameManagerHarness world;
    ASSERT_TRUE(world.Start(kPackA, 0));
    EXPECT_TRUE(world.Manager().RemoveLevelSaveData("pack_a_0"));
    EXPECT_EQ(world.Manager().FindLevelSaveData("pack_a_0"), nullptr);
    // The board needs its own hold on the record. If the manager's list were the only owner, this
    // write would go to freed memory.
    world.grid->ShowHint();  // Changes the record the board holds.
    EXPECT_EQ(world.grid->CurrentLevelSaveData()->hintLineIndices.size(), 1u);
    // The removed record stays out of the saved section even after the board has changed it, so a
    // finished level is not stored as half played.
    EXPECT_EQ(world.SectionText().find("pack_a_0"), std::string::npos);
    // A replay files a fresh record.
    ASSERT_TRUE(world.Start(kPackA, 0));
    // The hint revealed above went to the removed record, so an empty list shows that a new record
    // was made and the old one was not filed again.
    EXPECT_TRUE(world.Manager().FindLevelSaveData("pack_a_0")->hintLineIndices.empty());
}

}  // namespace
}  // namespace Testing
