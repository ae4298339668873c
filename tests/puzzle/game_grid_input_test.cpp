// Drawing by touch: picking lines up, extending, retracing, cutting, committing and counting
// moves. The harness checks every line's shape after each pointer event.
#include <gtest/gtest.h>

#include "common/board_harness.h"
#include "engine/game_object.h"
#include "engine/input/event_system.h"
#include "engine/input/rect_transform_utility.h"
#include "engine/ui/image.h"

namespace {

using Tavik::Lintra::CellPos;
using Tavik::Lintra::GameGrid;
using Tavik::Lintra::LevelSaveData;
using Tavik::Lintra::LinePaths;
using Testing::BoardHarness;
using Testing::MakeLevelText;
using Testing::ParsePath;

const std::string& kDemo = Testing::DemoLevelText();
// Three lines, one per row.
const std::string kRows =
    MakeLevelText("rows_3x5", {".....", ".....", "....."},
                  {"0_0 0_1 0_2 0_3 0_4", "1_0 1_1 1_2 1_3 1_4", "2_0 2_1 2_2 2_3 2_4"});
// Line 0's end points are at the top and bottom of column 2, line 1's along row 1; the players'
// lines below draw line 0 straight down across line 1. Its solution goes round by the sixth
// column (two stored lines through one cell are refused), so the fill counts its nine middle
// cells and line 1's three, and a board drawn over more of them shows a fill above 100%.
const std::string kCross =
    MakeLevelText("cross_5x6", {"......", "......", "......", "......", "......"},
                  {"0_2 0_3 0_4 0_5 1_5 2_5 3_5 4_5 4_4 4_3 4_2", "1_0 1_1 1_2 1_3 1_4"});

LevelSaveData SaveWith(const std::vector<std::string>& paths) {
    LevelSaveData save;
    save.placedLineSegments.emplace();
    for (const std::string& p : paths) {
        save.placedLineSegments->push_back(ParsePath(p));
    }
    return save;
}

TEST(GameGridInput, JumpOffTheTargetThroughTheLineKeepsItWhole) {
    BoardHarness h;
    h.Load(kRows);
    h.Path("1_4 1_3 2_3 2_2 2_1 1_1 1_0 0_3");
    EXPECT_EQ(h.Lines(),
              "line 0 0 0 : 0_0 0_4\n"
              "line 1 1 0 : 1_4 1_3 0_3 1_0\n"
              "line 2 0 0 : 2_0 2_4");
    EXPECT_EQ(h.Board(), "A..bA\nB..bB\nC...C");
}

// One line from corner to corner over an open 3x3 board.
const std::string kOpen =
    MakeLevelText("open_3x3", {"...", "...", "..."}, {"0_0 0_1 0_2 1_2 1_1 1_0 2_0 2_1 2_2"});
// A block between the two end points of the only line.
const std::string kWall = MakeLevelText("wall_3x3", {"...", "#..", "..."}, {"0_0 0_1 1_1 2_1 2_0"});

// Each case starts from its saved lines (none: a new record), runs one gesture, and reads the
// lines before and after the release; the board and the counters after it; and the events of the
// gesture: the moves of each "ActiveLevelCompleted" and how many "tile-placed" sounds played.
struct GestureCase {
    const char* name;
    const std::string* level;
    std::vector<std::string> saved;
    std::string gesture;
    std::string linesBeforeRelease;
    std::string linesAfter;
    std::string boardAfter;
    int moves;
    std::string linesText;
    std::string fillText;
    std::vector<int32_t> completed;
    int tilePlaced;
    // The fill shown before the release; cells the gesture cuts count for the line drawn only.
    std::string fillBeforeRelease{};
};

class GameGridGestures : public testing::TestWithParam<GestureCase> {};

TEST_P(GameGridGestures, LeaveTheExpectedLines) {
    const GestureCase& c = GetParam();
    BoardHarness h;
    h.Load(*c.level, c.saved.empty() ? LevelSaveData{} : SaveWith(c.saved));
    h.TakeTilePlacedCount();
    auto cells = ParsePath(c.gesture);
    h.Press(cells.front().row, cells.front().col);
    for (size_t i = 1; i < cells.size(); ++i) {
        h.Drag(cells[i].row, cells[i].col);
    }
    EXPECT_EQ(h.Lines(), c.linesBeforeRelease);
    if (!c.fillBeforeRelease.empty()) {
        EXPECT_EQ(h.FillText(), c.fillBeforeRelease);
    }
    h.Release(cells.back().row, cells.back().col);
    EXPECT_EQ(h.Lines(), c.linesAfter);
    EXPECT_EQ(h.Board(), c.boardAfter);
    EXPECT_EQ(h.Moves(), std::to_string(c.moves));
    EXPECT_EQ(h.LinesText(), c.linesText);
    EXPECT_EQ(h.FillText(), c.fillText);
    EXPECT_EQ(h.TakeCompletedEvents(), c.completed);
    EXPECT_EQ(h.TakeTilePlacedCount(), c.tilePlaced);
}

const std::vector<std::string> kDemoLine0Complete{"0_0 0_1 0_2 1_2 2_2", "1_0 2_1"};
const std::vector<std::string> kCrossLine0Complete{"0_2 1_2 2_2 3_2 4_2", "1_0 1_4"};

// A hand-edited record at the largest count: the next move keeps it there instead of wrapping.
TEST(GameGridMoves, TheMoveCountStopsAtTheLargestValue) {
    BoardHarness h;
    LevelSaveData save;
    save.numMoves = INT32_MAX;
    h.Load(kDemo, save);
    h.Gesture(ParsePath("0_0 0_1 0_2"));
    EXPECT_EQ(h.Moves(), "2147483647");
    h.Gesture(ParsePath("1_0 2_0"));
    EXPECT_EQ(h.Moves(), "2147483647");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameGridGestures,
    testing::Values(
        GestureCase{"DiagonalJumpTakesTheColumnStepFirst",
                    &kOpen,
                    {},
                    "0_0 1_1",
                    "line 0 1 0 : 0_0 0_1 1_1 2_2",
                    "line 0 1 0 : 0_0 0_1 1_1 2_2",
                    "Aa.\n.a.\n..A",
                    1,
                    "0/1",
                    "29%",
                    {},
                    1},
        GestureCase{"DrawingTheWholePathCompletesTheLevel",
                    &kOpen,
                    {},
                    "0_0 0_1 0_2 1_2 1_1 1_0 2_0 2_1 2_2",
                    "line 0 1 1 : 0_0 0_1 0_2 1_2 1_1 1_0 2_0 2_1 2_2",
                    "line 0 1 1 : 0_0 0_1 0_2 1_2 1_1 1_0 2_0 2_1 2_2",
                    "Aaa\naaa\naaA",
                    1,
                    "1/1",
                    "100%",
                    {1},
                    7},
        GestureCase{"BlockedAxisYieldsToTheOther",
                    &kDemo,
                    {},
                    "0_0 2_2",
                    "line 0 1 1 : 0_0 0_1 0_2 1_2 2_2\nline 1 0 0 : 1_0 2_1",
                    "line 0 1 1 : 0_0 0_1 0_2 1_2 2_2\nline 1 0 0 : 1_0 2_1",
                    "Aaa\nB#a\n.BA",
                    1,
                    "1/2",
                    "75%",
                    {},
                    1},
        GestureCase{"UnreachableTargetStopsTheExtension",
                    &kWall,
                    {},
                    "0_0 2_0",
                    "line 0 1 0 : 0_0 2_0",
                    "line 0 1 0 : 0_0 2_0",
                    "A..\n#..\nA..",
                    0,
                    "0/1",
                    "0%",
                    {},
                    0},
        GestureCase{"LeavingTheTargetUnjoinsReleasingNextToItJoins",
                    &kDemo,
                    {},
                    "0_0 0_1 0_2 1_2 2_2 1_2",
                    "line 0 1 0 : 0_0 0_1 0_2 1_2 2_2\nline 1 0 0 : 1_0 2_1",
                    "line 0 1 1 : 0_0 0_1 0_2 1_2 2_2\nline 1 0 0 : 1_0 2_1",
                    "Aaa\nB#a\n.BA",
                    1,
                    "1/2",
                    "75%",
                    {},
                    3},
        GestureCase{"RetracingOntoTheStartRemovesEveryInteriorCell",
                    &kDemo,
                    {},
                    "0_0 0_1 0_2 0_1 0_0",
                    "line 0 1 0 : 0_0 2_2\nline 1 0 0 : 1_0 2_1",
                    "line 0 1 0 : 0_0 2_2\nline 1 0 0 : 1_0 2_1",
                    "A..\nB#.\n.BA",
                    0,
                    "0/2",
                    "0%",
                    {},
                    4},
        GestureCase{"PressOnAnEndPointRestartsTheLineFromIt",
                    &kDemo,
                    kDemoLine0Complete,
                    "2_2",
                    "line 0 1 0 : 2_2 0_0\nline 1 0 0 : 1_0 2_1",
                    "line 0 1 0 : 2_2 0_0\nline 1 0 0 : 1_0 2_1",
                    "A..\nB#.\n.BA",
                    1,
                    "0/2",
                    "0%",
                    {},
                    1},
        GestureCase{"PressOnAnIncompleteLineContinuesFromThatCell",
                    &kRows,
                    {"0_0 0_1 0_2 0_4", "1_0 1_4", "2_0 2_4"},
                    "0_1 1_1 1_2",
                    "line 0 1 0 : 0_0 0_1 1_1 1_2 0_4\nline 1 0 0 : 1_0 1_4\nline 2 0 0 : 2_0 2_4",
                    "line 0 1 0 : 0_0 0_1 1_1 1_2 0_4\nline 1 0 0 : 1_0 1_4\nline 2 0 0 : 2_0 2_4",
                    "Aa..A\nBaa.B\nC...C",
                    1,
                    "0/3",
                    "34%",
                    {},
                    3},
        GestureCase{"PressNearTheStartOfACompleteLineKeepsTheFarSide",
                    &kDemo,
                    kDemoLine0Complete,
                    "0_1",
                    "line 0 1 0 : 2_2 1_2 0_2 0_1 0_0\nline 1 0 0 : 1_0 2_1",
                    "line 0 1 1 : 2_2 1_2 0_2 0_1 0_0\nline 1 0 0 : 1_0 2_1",
                    "Aaa\nB#a\n.BA",
                    0,
                    "1/2",
                    "75%",
                    {},
                    1},
        GestureCase{"PressOnTheMiddleOfACompleteLineKeepsTheStartSide",
                    &kDemo,
                    kDemoLine0Complete,
                    "0_2",
                    "line 0 1 0 : 0_0 0_1 0_2 2_2\nline 1 0 0 : 1_0 2_1",
                    "line 0 1 0 : 0_0 0_1 0_2 2_2\nline 1 0 0 : 1_0 2_1",
                    "Aaa\nB#.\n.BA",
                    1,
                    "0/2",
                    "50%",
                    {},
                    1},
        GestureCase{"PressNearTheTargetOfACompleteLineKeepsTheStartSide",
                    &kDemo,
                    kDemoLine0Complete,
                    "1_2",
                    "line 0 1 0 : 0_0 0_1 0_2 1_2 2_2\nline 1 0 0 : 1_0 2_1",
                    "line 0 1 1 : 0_0 0_1 0_2 1_2 2_2\nline 1 0 0 : 1_0 2_1",
                    "Aaa\nB#a\n.BA",
                    0,
                    "1/2",
                    "75%",
                    {},
                    1},
        GestureCase{"CutNearTheStartOfACompleteLineReorientsIt",
                    &kCross,
                    kCrossLine0Complete,
                    "1_0 1_1 1_2 1_3",
                    "line 0 1 1 : 0_2 1_2 2_2 3_2 4_2\nline 1 1 0 : 1_0 1_1 1_2 1_3 1_4",
                    "line 0 1 0 : 4_2 3_2 2_2 0_2\nline 1 1 1 : 1_0 1_1 1_2 1_3 1_4",
                    "..A...\nBbbbB.\n..a...\n..a...\n..A...",
                    1,
                    "1/2",
                    "42%",
                    {},
                    3,
                    "42%"},
        GestureCase{"CutThroughTheMiddleOfACompleteLineTakesTheTargetSide",
                    &kCross,
                    kCrossLine0Complete,
                    "1_0 2_0 2_1 2_2 2_3 1_3",
                    "line 0 1 1 : 0_2 1_2 2_2 3_2 4_2\nline 1 1 0 : 1_0 2_0 2_1 2_2 2_3 1_3 1_4",
                    "line 0 1 0 : 0_2 1_2 4_2\nline 1 1 1 : 1_0 2_0 2_1 2_2 2_3 1_3 1_4",
                    "..A...\nB.abB.\nbbbb..\n......\n..A...",
                    1,
                    "1/2",
                    "50%",
                    {},
                    5,
                    "50%"},
        GestureCase{"BackingOffRestoresTheCut",
                    &kCross,
                    kCrossLine0Complete,
                    "1_0 1_1 1_2 1_1",
                    "line 0 1 1 : 0_2 1_2 2_2 3_2 4_2\nline 1 1 0 : 1_0 1_1 1_4",
                    "line 0 1 1 : 0_2 1_2 2_2 3_2 4_2\nline 1 1 0 : 1_0 1_1 1_4",
                    "..A...\nBba.B.\n..a...\n..a...\n..A...",
                    1,
                    "1/2",
                    "34%",
                    {},
                    3,
                    "34%"},
        GestureCase{"CutOfAnIncompleteLineRunsToItsHead",
                    &kCross,
                    {"0_2 1_2 2_2 4_2", "1_0 1_4"},
                    "1_0 1_1 1_2 1_3",
                    "line 0 1 0 : 0_2 1_2 2_2 4_2\nline 1 1 0 : 1_0 1_1 1_2 1_3 1_4",
                    "line 0 0 0 : 0_2 4_2\nline 1 1 1 : 1_0 1_1 1_2 1_3 1_4",
                    "..A...\nBbbbB.\n......\n......\n..A...",
                    1,
                    "1/2",
                    "25%",
                    {},
                    3,
                    "25%"},
        GestureCase{"CutAlongSeveralCellsKeepsTheLongerEnd",
                    &kCross,
                    kCrossLine0Complete,
                    "1_0 1_1 1_2 2_2 2_3",
                    "line 0 1 1 : 0_2 1_2 2_2 3_2 4_2\nline 1 1 0 : 1_0 1_1 1_2 2_2 2_3 1_4",
                    "line 0 1 0 : 4_2 3_2 0_2\nline 1 1 0 : 1_0 1_1 1_2 2_2 2_3 1_4",
                    "..A...\nBbb.B.\n..bb..\n..a...\n..A...",
                    1,
                    "0/2",
                    "42%",
                    {},
                    4,
                    "42%"}),
    [](const testing::TestParamInfo<GestureCase>& param) { return std::string(param.param.name); });

// A cut at an end point leaves the line as it was; only retracing onto the start (keeping the
// start cell) clears the interior.
TEST(GameGridInput, CutsAtAnEndPointNeverRemoveIt) {
    const std::vector<std::string> saved{"0_0 0_1 0_2 0_3 0_4", "1_0 1_1 1_2 1_4", "2_0 2_4"};
    for (size_t line = 0; line < saved.size(); ++line) {
        for (bool front : {true, false}) {
            for (bool clearAlso : {true, false}) {
                BoardHarness h;
                h.Load(kRows, SaveWith(saved));
                std::string before = h.Lines();
                const auto& placed = h.Grid().PlacedLines()[line];
                GameGrid::LineCellRef end =
                    front ? placed.lineSegments.front() : placed.lineSegments.back();
                h.Grid().ClearUnconnectedOrShortestPath(end, clearAlso);
                std::string what = std::to_string(line) + (front ? " front" : " back") +
                                   (clearAlso ? " clear" : " keep");
                ASSERT_GE(placed.Count(), 2) << what;
                EXPECT_TRUE(placed.lineSegments.front()->isEnd && placed.lineSegments.back()->isEnd)
                    << what;
                if (front && !clearAlso) {
                    // The joined line keeps its longer side: all of it, turned round.
                    EXPECT_EQ(GameGrid::PrintPlacedLine(placed), line == 0
                                                                     ? "0_4, 0_3, 0_2, 0_1, 0_0"
                                                                 : line == 1 ? "1_0, 1_4"
                                                                             : "2_0, 2_4")
                        << what;
                } else {
                    EXPECT_EQ(h.Lines(), before) << what;
                }
                EXPECT_EQ(h.CheckLines(), "") << what;
            }
        }
    }
}

TEST(GameGridInput, MovesCountCommittedChangesOfAnotherLine) {
    BoardHarness h;
    h.Load(kDemo);
    h.Path("0_0 0_1");
    EXPECT_EQ(h.Moves(), "1");
    h.Path("0_1 0_2");  // Line 0 again: the same move.
    EXPECT_EQ(h.Moves(), "1");
    h.Path("1_0 2_0");
    EXPECT_EQ(h.Moves(), "2");
    h.Path("0_2 1_2");
    EXPECT_EQ(h.Moves(), "3");
    EXPECT_EQ(h.Save().numMoves, 3);
    EXPECT_EQ(*h.Save().placedLineSegments,
              (LinePaths{ParsePath("0_0 0_1 0_2 1_2 2_2"), ParsePath("1_0 2_0 2_1")}));
    // Leaving and coming back forgets the last changed line: editing it counts again.
    h.Reenter();
    h.Path("1_0 2_0 2_1");
    EXPECT_EQ(h.Moves(), "3");  // Unchanged path: nothing committed.
    h.Path("2_1");              // Clears line 1 back to its end points.
    EXPECT_EQ(h.Moves(), "4");
}

TEST(GameGridInput, RedrawingThePreviousPathInEitherDirectionCommitsNothing) {
    BoardHarness h;
    h.Load(kDemo);
    h.Path("0_0 0_1 0_2 1_2 2_2");
    ASSERT_EQ(h.Moves(), "1");
    LinePaths saved = *h.Save().placedLineSegments;
    LinePaths undo = *h.Level().undoPlacedLineSegments;
    h.Path("1_0 2_0 2_1");
    h.Grid().UndoLastMove();  // Back to line 0 alone, with no undo step left.
    ASSERT_FALSE(h.UndoInteractable());
    for (const char* path : {"0_0 0_1 0_2 1_2 2_2", "2_2 1_2 0_2 0_1 0_0"}) {
        h.Path(path);
        EXPECT_EQ(h.Moves(), "1") << path;
        EXPECT_FALSE(h.UndoInteractable()) << path;
        EXPECT_FALSE(h.Level().undoPlacedLineSegments) << path;
        EXPECT_EQ(*h.Save().placedLineSegments, saved) << path;
        EXPECT_EQ(h.LinesText(), "1/2") << path;
    }
    EXPECT_EQ(undo, (LinePaths{ParsePath("0_0 2_2"), ParsePath("1_0 2_1")}));
}

// A gesture that starts on a cell without a line draws nothing, whatever the finger crosses.
TEST(GameGridInput, PressWithoutALineDrawsNothingForTheWholeGesture) {
    const std::string level =
        MakeLevelText("mixed", {"..._", ".#..", "...."}, {"0_0 0_1 0_2", "2_0 2_1 2_2 2_3"});
    for (const char* start : {"0_3", "1_1", "1_0"}) {
        BoardHarness h;
        h.Load(level, SaveWith({"0_0 0_1 0_2", "2_0 2_3"}));
        std::string board = h.Board();
        std::string lines = h.Lines();
        h.TakeTilePlacedCount();
        auto p = ParsePath(start).front();
        h.Press(p.row, p.col);
        EXPECT_EQ(h.Grid().GetDrawState(), GameGrid::DrawState::Disabled) << start;
        for (const char* cell : {"0_0", "0_1", "2_0", "2_1", "1_2"}) {
            auto q = ParsePath(cell).front();
            h.Drag(q.row, q.col);
        }
        h.Release(1, 2);
        EXPECT_EQ(h.Board(), board) << start;
        EXPECT_EQ(h.Lines(), lines) << start;
        EXPECT_EQ(h.Moves(), "0") << start;
        EXPECT_EQ(h.TakeTilePlacedCount(), 0) << start;
        EXPECT_FALSE(h.CursorShown()) << start;
        EXPECT_FALSE(h.Grid().IsPointerActive()) << start;
    }
}

TEST(GameGridInput, PressOffTheBoardThenDragOntoAnEndPointPicksThatLineUp) {
    BoardHarness h;
    h.Load(kDemo);
    Engine::Vector2 corner = h.Grid().CellCenterOnScreen({0, 0});
    float cell = h.Grid().CurrentCellSize();
    h.PressAt({corner.x - cell, corner.y - cell});
    EXPECT_TRUE(h.Grid().IsPointerActive());
    EXPECT_EQ(h.Grid().GetDrawState(), GameGrid::DrawState::None);
    h.Drag(1, 0);
    EXPECT_EQ(h.Grid().ActiveLineIndex(), 1);
    h.Drag(2, 0);
    EXPECT_FALSE(h.CursorShown());  // The marker only appears at a press on a line.
    h.Release(2, 0);
    EXPECT_EQ(h.Lines(), "line 0 0 0 : 0_0 2_2\nline 1 1 1 : 1_0 2_0 2_1");
    EXPECT_EQ(h.Moves(), "1");
}

// The marker lands under the finger whether it is a child of the container or, as on the game
// screen, its sibling under a board area that is moved and scaled on its own.
TEST(GameGridInput, CursorFollowsTheFingerInTheLineColour) {
    for (bool beside : {false, true}) {
        Testing::BoardHarnessOptions options;
        options.lineColors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
        options.cursorBesideContainer = beside;
        options.containerPivot = {0.3f, 0.6f};
        options.containerPosition = {-40, 25};
        options.containerScale = 0.8f;
        BoardHarness h(options);
        h.Load(kDemo);
        h.Press(1, 0);
        ASSERT_TRUE(h.CursorShown()) << beside;
        EXPECT_EQ(h.Cursor().color, (Engine::Color{0, 0, 1, 0.5f})) << beside;
        for (CellPos cell : {CellPos(1, 0), CellPos(2, 0)}) {
            Engine::Vector2 target = h.Grid().CellCenterOnScreen(cell);
            h.Drag(cell.row, cell.col);
            // The marker's pivot, the origin of its local space.
            Engine::Vector2 shown =
                Engine::RectTransformUtility::LocalPointToScreenPoint(h.Cursor().Transform(), {});
            EXPECT_NEAR(shown.x, target.x, 0.01) << beside << " " << cell.ToString();
            EXPECT_NEAR(shown.y, target.y, 0.01) << beside << " " << cell.ToString();
        }
        h.Release(2, 0);
        EXPECT_FALSE(h.CursorShown()) << beside;
    }
}

TEST(GameGridInput, TilePlacedPlaysWhenTheActiveLineChanges) {
    BoardHarness h;
    h.Load(kDemo, SaveWith({"0_0 0_1 0_2 1_2 2_2", "1_0 2_1"}));
    h.TakeTilePlacedCount();
    h.Press(2, 2);  // Clears the drawn line.
    EXPECT_EQ(h.TakeTilePlacedCount(), 1);
    h.Drag(1, 2);
    EXPECT_EQ(h.TakeTilePlacedCount(), 1);
    Engine::Vector2 inside = h.Grid().CellCenterOnScreen({1, 2});
    h.DragAt({inside.x + 3, inside.y + 3});  // Same cell: nothing handled.
    EXPECT_EQ(h.TakeTilePlacedCount(), 0);
    h.Release(1, 2);
    // A bare line that was never changed is picked up silently.
    h.Press(1, 0);
    EXPECT_EQ(h.TakeTilePlacedCount(), 0);
    h.Release(1, 0);
}

TEST(GameGridInput, TapOnABareLineWithNeighbourEndPointsLeavesItUnjoined) {
    BoardHarness h;
    h.Load(MakeLevelText("pair", {"...", "..."}, {"0_0 0_1", "1_0 1_1 1_2 0_2"}));
    h.Path("0_1");
    EXPECT_EQ(h.Lines(), "line 0 1 0 : 0_1 0_0\nline 1 0 0 : 1_0 0_2");
    EXPECT_EQ(h.LinesText(), "0/2");
    EXPECT_EQ(h.Moves(), "0");
    EXPECT_FALSE(h.UndoInteractable());
}

// Only the pointer that pressed first draws; another finger's press, drags and release change
// nothing.
TEST(GameGridInput, OtherPointersAreIgnoredWhileAGestureIsOwned) {
    BoardHarness h;
    h.Load(kDemo);
    h.Press(0, 0, 3);
    h.Drag(0, 1, 3);
    h.Press(1, 0, 4);
    h.Drag(2, 0, 4);
    h.Release(2, 0, 4);
    EXPECT_TRUE(h.Grid().IsPointerActive());
    EXPECT_EQ(h.Lines(), "line 0 1 0 : 0_0 0_1 2_2\nline 1 0 0 : 1_0 2_1");
    EXPECT_EQ(h.Moves(), "0");
    h.Drag(0, 2, 3);
    h.Release(0, 2, 3);
    EXPECT_FALSE(h.Grid().IsPointerActive());
    EXPECT_EQ(h.Lines(), "line 0 1 0 : 0_0 0_1 0_2 2_2\nline 1 0 0 : 1_0 2_1");
    EXPECT_EQ(h.Moves(), "1");
    // A stray release while idle changes nothing.
    h.Release(1, 0, 9);
    EXPECT_EQ(h.Moves(), "1");
}

TEST(GameGridInput, FillFollowsEveryDrag) {
    BoardHarness h;
    h.Load(kDemo);
    h.Press(0, 0);
    h.Drag(0, 1);
    EXPECT_EQ(h.FillText(), "25%");
    h.Drag(0, 2);
    EXPECT_EQ(h.FillText(), "50%");
    h.Drag(0, 1);
    EXPECT_EQ(h.FillText(), "25%");
    h.Release(0, 1);
    EXPECT_EQ(h.FillText(), "25%");
}

// Three columns, one line each, covering the whole board.
const std::string kColumns =
    MakeLevelText("columns_5x3", {"...", "...", "...", "...", "..."},
                  {"0_0 1_0 2_0 3_0 4_0", "0_1 1_1 2_1 3_1 4_1", "0_2 1_2 2_2 3_2 4_2"});

// The middle line snakes through both joined neighbours: each cell the gesture crosses counts for
// it alone, so the counter stays at or below 100% at every step (counting a crossed cell for both
// lines would read 144% on the last steps).
TEST(GameGridInput, FillCountsEachCellOnceWhileAGestureCutsTwoLines) {
    BoardHarness h;
    h.Load(kColumns, SaveWith({"0_0 1_0 2_0 3_0 4_0", "0_1 4_1", "0_2 1_2 2_2 3_2 4_2"}));
    h.Press(0, 1);
    EXPECT_EQ(h.FillText(), "67%");
    const std::vector<std::pair<std::string, std::string>> steps{
        {"1_1", "78%"}, {"1_0", "78%"}, {"2_0", "78%"},  {"2_1", "89%"},
        {"2_2", "78%"}, {"3_2", "89%"}, {"3_1", "100%"}, {"4_1", "100%"}};
    for (const auto& [cell, fill] : steps) {
        CellPos p = ParsePath(cell).front();
        h.Drag(p.row, p.col);
        EXPECT_EQ(h.FillText(), fill) << "after the drag to " << cell;
        EXPECT_LE(std::stoi(h.FillText()), 100) << "after the drag to " << cell;
    }
    h.Release(4, 1);
    EXPECT_EQ(h.Board(), "ABC\nbbc\nbbb\nabb\nABC");
    EXPECT_EQ(h.FillText(), "100%");
}

TEST(GameGridInput, CompletingReleaseReportsOnceAfterTheRedrawAndAgainLater) {
    BoardHarness h;
    h.Load(kOpen);
    h.Path("0_0 0_1 0_2 1_2 1_1 1_0 2_0");
    EXPECT_TRUE(h.TakeCompletedEvents().empty());
    h.Press(2, 0);
    h.Drag(2, 1);
    h.Drag(2, 2);
    EXPECT_TRUE(h.TakeCompletedEvents().empty());  // Nothing while the finger is down.
    h.Release(2, 2);
    EXPECT_EQ(h.TakeCompletedEvents(), std::vector<int32_t>{1});
    EXPECT_EQ(h.LinesText(), "1/1");
    EXPECT_EQ(h.FillText(), "100%");
    // Another route that still covers the board reports again.
    h.Path("0_0 1_0 2_0 2_1 1_1 0_1 0_2 1_2 2_2");
    EXPECT_EQ(h.TakeCompletedEvents(), std::vector<int32_t>{1});
    // A change that uncovers a cell does not.
    h.Path("0_0 1_0 2_0 2_1 2_2");
    EXPECT_TRUE(h.TakeCompletedEvents().empty());
}

TEST(GameGridInput, PointerEventsReachTheBoardThroughTheEventSystem) {
    BoardHarness h;
    h.Load(kDemo);
    // The board's area takes the presses; the cells' images let them through.
    h.Grid().GetGameObject()->AddComponent<Engine::Image>();
    auto* events =
        h.World().scene().CreateObject("EventSystem")->AddComponent<Engine::EventSystem>();
    events->ProcessEvent(Engine::InputEvent::Down(2, h.Grid().CellCenterOnScreen({1, 0})));
    events->ProcessEvent(Engine::InputEvent::Move(2, h.Grid().CellCenterOnScreen({2, 0})));
    events->ProcessEvent(Engine::InputEvent::Up(2, h.Grid().CellCenterOnScreen({2, 0})));
    EXPECT_EQ(h.Lines(), "line 0 0 0 : 0_0 2_2\nline 1 1 1 : 1_0 2_0 2_1");
    EXPECT_EQ(h.Moves(), "1");
    EXPECT_EQ(h.CheckLines(), "");
}

}  // namespace
