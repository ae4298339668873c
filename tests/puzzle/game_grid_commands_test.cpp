// Undo, reset, hints, the completion test and report, and the diagnostics.
#include <gtest/gtest.h>

#include <set>

#include "common/board_harness.h"
#include "engine/input/pointer_handlers.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/ui/image.h"
#include "puzzle/grid_cell.h"

namespace {

using Tavik::Lintra::LevelSaveData;
using Tavik::Lintra::LinePaths;
using Testing::BoardHarness;
using Testing::MakeLevelText;
using Testing::ParsePath;

const std::string& kDemo = Testing::DemoLevelText();
// Each line's solution fills one row, so joining all three lines also covers every open cell.
const std::string kRows =
    MakeLevelText("rows_3x3", {"...", "...", "..."}, {"0_0 0_1 0_2", "1_0 1_1 1_2", "2_0 2_1 2_2"});

// Builds a save from paths written as row_column cells. A path of just the two end cells, such as
// "0_0 0_2", is a line not yet joined. The list is created even when there are no paths, so it is
// present but empty, and hints holds the indices of lines already hinted.
LevelSaveData SaveWith(const std::vector<std::string>& paths, std::vector<int32_t> hints = {}) {
    LevelSaveData save;
    save.placedLineSegments.emplace();
    for (const std::string& p : paths) {
        save.placedLineSegments->push_back(ParsePath(p));
    }
    save.hintLineIndices = std::move(hints);
    return save;
}

bool HintShown(BoardHarness& h, int row, int col) {
    return h.Grid().Grid()[row][col].gridCell->hint->IsActiveAndEnabled();
}

TEST(GameGridCommands, HintThenUndoRestoresTheBoardButKeepsTheHint) {
    BoardHarness h;
    h.Load(kDemo);
    h.Path("0_0 0_1 0_2 1_2 2_2");
    h.Grid().ShowHint();  // Line 1 is the only one not joined.
    EXPECT_EQ(h.Lines(), "line 0 1 1 : 0_0 0_1 0_2 1_2 2_2\nline 1 1 1 : 1_0 2_0 2_1");
    EXPECT_EQ(h.Moves(), "2");
    // The number the event carries is the move count: one for the drawn path and one for the hint.
    // Taking the events also empties the list, so the later check sees only what the undo raised.
    EXPECT_EQ(h.TakeCompletedEvents(), std::vector<int32_t>{2});
    EXPECT_TRUE(HintShown(h, 1, 0) && HintShown(h, 2, 1));

    h.Grid().UndoLastMove();
    EXPECT_EQ(h.Lines(), "line 0 1 1 : 0_0 0_1 0_2 1_2 2_2\nline 1 0 0 : 1_0 2_1");
    EXPECT_EQ(h.Moves(), "1");
    EXPECT_EQ(h.LinesText(), "1/2");
    EXPECT_EQ(h.FillText(), "75%");
    EXPECT_EQ(h.Save().hintLineIndices, std::vector<int32_t>{1});
    EXPECT_TRUE(HintShown(h, 1, 0) && HintShown(h, 2, 1));
    EXPECT_FALSE(h.UndoInteractable());
    EXPECT_TRUE(h.TakeCompletedEvents().empty());
    // One step only.
    h.Grid().UndoLastMove();
    EXPECT_EQ(h.Lines(), "line 0 1 1 : 0_0 0_1 0_2 1_2 2_2\nline 1 0 0 : 1_0 2_1");
    EXPECT_EQ(h.Moves(), "1");
}

TEST(GameGridCommands, UndoRestoresTheLastChangedLineToo) {
    BoardHarness h;
    h.Load(kDemo);
    h.Path("0_0 0_1");
    h.Path("1_0 2_0");
    // Two different lines were changed, so two moves are counted; changing the same line again
    // straight away would have stayed within its move.
    ASSERT_EQ(h.Moves(), "2");
    ASSERT_TRUE(h.UndoInteractable());
    h.Grid().UndoLastMove();
    EXPECT_EQ(h.Lines(), "line 0 1 0 : 0_0 0_1 2_2\nline 1 0 0 : 1_0 2_1");
    EXPECT_EQ(h.Moves(), "1");
    // An unjoined line is saved with its far end point last, even though 0_1 and 2_2 do not touch.
    EXPECT_EQ(*h.Save().placedLineSegments,
              (LinePaths{ParsePath("0_0 0_1 2_2"), ParsePath("1_0 2_1")}));
    // Line 0 was the last change again, so editing it costs no move.
    h.Path("0_1 0_2");
    EXPECT_EQ(h.Moves(), "1");
}

TEST(GameGridCommands, ResetLaysTheHintedLinesAgainAndChargesThem) {
    BoardHarness h;
    h.Load(kRows);
    h.Grid().ShowHint();
    h.Grid().ShowHint();
    std::vector<int32_t> hinted = h.Save().hintLineIndices;
    ASSERT_EQ(hinted.size(), 2u);
    ASSERT_NE(hinted[0], hinted[1]);
    // The indices 0, 1 and 2 add up to 3, so taking away the two hinted ones leaves the third:
    // hints 2 and 0 leave 1. This needs the two hints to differ, which is asserted above.
    int32_t other = 3 - hinted[0] - hinted[1];
    h.Path(std::to_string(other) + "_0 " + std::to_string(other) + "_1");
    // Drawing to column 1 is enough to join the line, as its end in column 2 is next to it. That
    // completes the board, and the event has to be dropped here or the check after the reset would
    // find it.
    h.TakeCompletedEvents();

    h.Grid().ResetBoard();
    for (int32_t line = 0; line < 3; ++line) {
        bool wasHinted = line != other;
        EXPECT_EQ(h.Grid().PlacedLines()[line].IsConnected(), wasHinted) << line;
        // A hinted line has its three cells again, while the other one is back to its two end
        // points.
        EXPECT_EQ(h.Grid().PlacedLines()[line].Count(), wasHinted ? 3 : 2) << line;
    }
    // One move for each hinted line that was laid again; the player's own line costs nothing any
    // more.
    EXPECT_EQ(h.Moves(), "2");
    EXPECT_FALSE(h.UndoInteractable());
    EXPECT_FALSE(h.Level().undoPlacedLineSegments);
    EXPECT_EQ(h.LinesText(), "2/3");
    EXPECT_EQ(*h.Save().placedLineSegments, h.Grid().GetPlacedLineSegmentCellPositions());
    EXPECT_TRUE(h.TakeCompletedEvents().empty());
    // The next change counts, whatever line it edits.
    h.Path(std::to_string(other) + "_0 " + std::to_string(other) + "_1");
    EXPECT_EQ(h.Moves(), "3");
    EXPECT_EQ(h.TakeCompletedEvents(), std::vector<int32_t>{3});
}

TEST(GameGridCommands, ResetNeverReportsCompletion) {
    BoardHarness h;
    h.Load(kRows, SaveWith({"0_0 0_1 0_2", "1_0 1_1 1_2", "2_0 2_2"}, {0, 1, 2}));
    h.Grid().ResetBoard();
    EXPECT_EQ(h.LinesText(), "3/3");
    EXPECT_TRUE(h.TakeCompletedEvents().empty());
}

TEST(GameGridCommands, HintWithEveryLineJoinedStillLaysOneAndCountsIt) {
    BoardHarness h;
    h.Load(kRows, SaveWith({"0_0 0_1 0_2", "1_0 1_1 1_2", "2_0 2_1 2_2"}, {1}));
    std::string lines = h.Lines();
    h.Grid().ShowHint();
    EXPECT_EQ(h.Lines(), lines);
    EXPECT_EQ(h.Moves(), "1");
    // With every line joined the choice is random, so only the number of hints is checked, not
    // which line was added.
    ASSERT_EQ(h.Save().hintLineIndices.size(), 2u);
    EXPECT_EQ(h.TakeCompletedEvents(), std::vector<int32_t>{1});
    EXPECT_TRUE(h.UndoInteractable());
}

// The pick is uniform over the lines not joined, from the scene's seeded random source.
TEST(GameGridCommands, HintPicksAmongTheUnjoinedLinesWithTheSeededSource) {
    std::set<int32_t> seen;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        BoardHarness h;
        h.Load(kRows, SaveWith({"0_0 0_2", "1_0 1_1 1_2", "2_0 2_2"}));
        // Seeded after loading, so nothing drawn during the load can shift the sequence. The
        // second source with the same seed then foretells the hint's first draw; Range leaves out
        // its upper bound, so (0, 2) gives an index into the two candidates.
        h.World().random.Seed(seed);
        Engine::RandomSource expected(seed);
        int32_t candidates[] = {0, 2};
        h.Grid().ShowHint();
        ASSERT_EQ(h.Save().hintLineIndices.size(), 1u);
        EXPECT_EQ(h.Save().hintLineIndices[0], candidates[expected.Range(0, 2)]) << seed;
        seen.insert(h.Save().hintLineIndices[0]);
        EXPECT_EQ(h.Grid().LastChangedLineIndex(), h.Save().hintLineIndices[0]);
    }
    // Twelve fixed seeds are enough to reach both lines, so a hint that kept taking the first
    // candidate would fail here.
    EXPECT_EQ(seen, (std::set<int32_t>{0, 2}));
}

// A hint cuts a joined line it crosses at the crossing, dropping its shorter side (a tie drops
// the side towards the line's target).
TEST(GameGridCommands, HintCutsTheLinesInItsWay) {
    struct Case {
        const char* hintRow;
        std::string expected;
    };
    // Line 0's solution goes round the right; the player drew it straight down, across the short
    // line 1 that the hint then lays.
    const Case cases[] = {
        {"2", "line 0 1 0 : 0_1 1_1 4_1\nline 1 1 1 : 2_0 2_1 2_2"},
        {"1", "line 0 1 0 : 4_1 3_1 2_1 0_1\nline 1 1 1 : 1_0 1_1 1_2"},
    };
    for (const Case& c : cases) {
        std::string r = c.hintRow;
        BoardHarness h;
        h.Load(MakeLevelText("cross", {".....", ".....", ".....", ".....", "....."},
                             {"0_1 0_2 0_3 1_3 2_3 3_3 4_3 4_2 4_1", r + "_0 " + r + "_1 " + r + "_2"}),
               SaveWith({"0_1 1_1 2_1 3_1 4_1", r + "_0 " + r + "_2"}));
        h.Grid().ShowHint();
        EXPECT_EQ(h.Lines(), c.expected) << r;
        EXPECT_EQ(h.LinesText(), "1/2") << r;
        EXPECT_TRUE(h.TakeCompletedEvents().empty());
        EXPECT_EQ(*h.Save().placedLineSegments, h.Grid().GetPlacedLineSegmentCellPositions());
        std::string problems = h.CheckLines();
        EXPECT_EQ(problems, "");
    }
}

// The level reader refuses a solution that runs over another line's end point; forced into a
// loaded level, a hint along it must still leave that line whole, and later presses and drags on
// it must work. Pointer events go to the board directly: the harness would rightly flag line 0.
TEST(GameGridCommands, HintThroughAnotherLinesEndPointLeavesThatLineWhole) {
    BoardHarness h;
    h.Load(kRows, SaveWith({"0_0 0_2", "1_0 1_2", "2_0 2_1 2_2"}));
    auto& solution = const_cast<LinePaths&>(*h.Level().LinePositions());
    solution[0] = ParsePath("0_0 1_0 1_1 0_1 0_2");
    uint64_t seed = 1;
    // Each try starts a fresh source, so the loop stops at a seed whose first draw is 0, the draw
    // the hint will make after seeding.
    while (Engine::RandomSource(seed).Range(0, 2) != 0) {
        ++seed;  // Lines 0 and 1 are the candidates: pick line 0.
    }
    h.World().random.Seed(seed);
    h.Grid().ShowHint();
    ASSERT_EQ(h.Save().hintLineIndices, std::vector<int32_t>{0});
    const auto& line1 = h.Grid().PlacedLines()[1];
    ASSERT_EQ(line1.Count(), 2);
    EXPECT_TRUE(line1.EndCell1().isEnd && line1.EndCell2().isEnd);
    auto event = [&](Tavik::Lintra::CellPos cell) {
        Engine::PointerEventData data;
        data.position = h.Grid().CellCenterOnScreen(cell);
        return data;
    };
    for (auto [from, to] : {std::pair{1, 2}, {1, 0}}) {
        h.Grid().OnPointerDown(event({1, from}));
        h.Grid().OnDrag(event({2, from}));
        h.Grid().OnDrag(event({1, to}));
        h.Grid().OnPointerUp(event({1, to}));
        ASSERT_GE(line1.Count(), 2);
        EXPECT_TRUE(line1.EndCell1().isEnd && line1.EndCell2().isEnd);
    }
}

TEST(GameGridCommands, JoinedLinesAreNotEnoughWhileAnOpenCellIsEmpty) {
    BoardHarness h;
    h.Load(MakeLevelText("spare", {"...", "...", "..."}, {"0_0 0_1 1_1 1_0 2_0 2_1 2_2 1_2 0_2"}));
    // The release at 0_1 is next to the end 0_2, so the line is joined with three of the nine
    // cells covered and six left empty.
    h.Path("0_0 0_1");
    EXPECT_EQ(h.LinesText(), "1/1");
    EXPECT_FALSE(h.Grid().CheckLevelComplete());
    EXPECT_TRUE(h.TakeCompletedEvents().empty());
    h.Path("0_1 1_1 1_0 2_0 2_1 2_2 1_2");
    EXPECT_TRUE(h.Grid().CheckLevelComplete());
    // Both paths edit the same line one after the other, so they count as a single move.
    EXPECT_EQ(h.TakeCompletedEvents(), std::vector<int32_t>{1});
}

TEST(GameGridCommands, BlocksAndBlanksNeverNeedCovering) {
    BoardHarness h;
    h.Load(MakeLevelText("holes", {".#_", "...", "_#."}, {"0_0 1_0 1_1 1_2 2_2"}));
    // Five cells are open. The path covers four, and the release at 1_2 joins the neighbouring end
    // 2_2, which is the fifth.
    h.Path("0_0 1_0 1_1 1_2");
    EXPECT_EQ(h.TakeCompletedEvents(), std::vector<int32_t>{1});
}

TEST(GameGridCommands, CommandsWaitForTheGestureToEnd) {
    BoardHarness h;
    h.Load(kDemo);
    h.Path("0_0 0_1");
    h.Press(1, 0);
    h.Drag(2, 0);
    h.Grid().UndoLastMove();
    h.Grid().ResetBoard();
    h.Grid().ShowHint();
    EXPECT_EQ(h.Lines(), "line 0 1 0 : 0_0 0_1 2_2\nline 1 1 0 : 1_0 2_0 2_1");
    EXPECT_TRUE(h.Save().hintLineIndices.empty());
    EXPECT_EQ(h.Moves(), "1");
    h.Release(2, 0);
    EXPECT_EQ(h.Moves(), "2");
}

TEST(GameGridCommands, PrintsPathsAsOneLogEntry) {
    BoardHarness h;
    h.Load(kDemo);
    h.Path("0_0 0_1");
    Engine::CapturingLog log;
    h.Grid().PrintPlacedLines();
    LinePaths paths{ParsePath("0_0 0_1"), {}};
    h.Grid().PrintLines(&paths);
    h.Grid().PrintLines(nullptr);
    // Three calls give two entries, because a null list prints nothing. An empty path still gets
    // its numbered line, so the numbers keep matching the line indices.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].text, "placed Lines\n0 : 0_0, 0_1, 2_2\n1 : 1_0, 2_1");
    EXPECT_EQ(log.entries[1].text, "Cell positions\n0 : 0_0, 0_1\n1 : ");
}

}  // namespace
