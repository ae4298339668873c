// Board setup and restore: layout, hit-testing, restored lines, counters and saved records that do
// not fit their level.
#include <gtest/gtest.h>

#include "common/board_harness.h"
#include "engine/game_object.h"
#include "engine/input/rect_transform_utility.h"
#include "engine/log.h"
#include "puzzle/grid_cell.h"

namespace {

using Tavik::Lintra::CellPos;
using Tavik::Lintra::GameGrid;
using Tavik::Lintra::LevelSaveData;
using Tavik::Lintra::LinePaths;
using Testing::BoardHarness;
using Testing::MakeLevelText;
using Testing::ParsePath;

// Drives a whole board through BoardHarness: a test loads level text, with or without a
// LevelSaveData, and compares what the board then shows as short text. Board() prints the cells,
// with capitals for end points and small letters for covered cells, and Lines() prints each placed
// line with two join flags and its path. The demo level used throughout is 3 by 3, with A at 0_0
// and 2_2, B at 1_0 and 2_1, and a block at 1_1. Saved state reaches the board from two places,
// the record passed to Load and the undo step kept on the level object, and the tests set them
// separately.
const std::string& kDemo = Testing::DemoLevelText();

// Builds a record with one path per entry, in the order of the level's lines, since a path's
// position is what ties it to its line. The move count is left alone, so a test that needs one
// sets it afterwards.
LevelSaveData SaveWith(const std::vector<std::string>& paths, std::vector<int32_t> hints = {}) {
    LevelSaveData save;
    // The path list is optional, so it has to exist before the first push_back. With no paths
    // given, the record then holds an empty list, which is not the same as having none.
    save.placedLineSegments.emplace();
    for (const std::string& p : paths) {
        save.placedLineSegments->push_back(ParsePath(p));
    }
    save.hintLineIndices = std::move(hints);
    return save;
}

TEST(GameGridSetup, LevelNeverPlayedShowsBareEndPointsAndZeroCounters) {
    BoardHarness h;
    h.Load(kDemo);
    EXPECT_EQ(h.Board(), "A..\nB#.\n.BA");
    EXPECT_EQ(h.Lines(), "line 0 0 0 : 0_0 2_2\nline 1 0 0 : 1_0 2_1");
    EXPECT_EQ(h.Moves(), "0");
    EXPECT_EQ(h.LinesText(), "0/2");
    EXPECT_EQ(h.FillText(), "0%");
    EXPECT_FALSE(h.UndoInteractable());
    // Nine cells less one block and four end points leave 4 blanks, the total the fill percentage
    // is measured against.
    EXPECT_EQ(h.Grid().TotalBlankCells(), 4);
    ASSERT_TRUE(h.Save().placedLineSegments);
    // Loading without a save still fills in a record: each line is stored as its two end points,
    // the form a bare line has in later saves too.
    EXPECT_EQ(*h.Save().placedLineSegments,
              (LinePaths{ParsePath("0_0 2_2"), ParsePath("1_0 2_1")}));
}

TEST(GameGridSetup, RestoresSavedLinesInEitherDirectionAndRecomputesJoins) {
    BoardHarness h;
    // The first path runs from 2_2 back to 0_0. The board keeps that direction instead of turning
    // the path round to the level's order, so the expected text starts at 2_2.
    h.Load(kDemo, SaveWith({"2_2 1_2 0_2 0_1 0_0", "1_0 2_0 2_1"}));
    EXPECT_EQ(h.Lines(), "line 0 1 1 : 2_2 1_2 0_2 0_1 0_0\nline 1 1 1 : 1_0 2_0 2_1");
    EXPECT_EQ(h.Board(), "Aaa\nB#a\nbBA");
    EXPECT_EQ(h.LinesText(), "2/2");
    // The two paths cover 0_1, 0_2, 1_2 and 2_0, which are all 4 blanks of the demo level.
    EXPECT_EQ(h.FillText(), "100%");

    // A head that does not touch its target is joined only at the start.
    h.Load(kDemo, SaveWith({"0_0 0_1 0_2 2_2", "2_1 1_0"}));
    // The flags are the join at the start and the join at the far end. 0_0 touches 0_1, giving 1,
    // while 0_2 and 2_2 are two rows apart, giving 0. Such a gap is accepted just before the
    // target, because that is how an unfinished line is stored.
    EXPECT_EQ(h.Lines(), "line 0 1 0 : 0_0 0_1 0_2 2_2\nline 1 0 0 : 2_1 1_0");
    EXPECT_EQ(h.LinesText(), "0/2");
    // Only 0_1 and 0_2 are covered, so 2 of 4 blanks give 50%, although neither line counts as
    // finished.
    EXPECT_EQ(h.FillText(), "50%");
}

TEST(GameGridSetup, RestoredBareNeighbourEndPointsStayUnjoined) {
    BoardHarness h;
    h.Load(MakeLevelText("pair", {"..", ".."}, {"0_0 0_1", "1_0 1_1"}),
           SaveWith({"0_1 0_0", "1_0 1_1"}));
    // The end points of each pair are neighbours, so a join worked out from distance alone would
    // report both lines as finished. Two bare end points must stay unjoined until the player links
    // them.
    EXPECT_EQ(h.Lines(), "line 0 0 0 : 0_1 0_0\nline 1 0 0 : 1_0 1_1");
    // Nothing to cover: a level without interior cells counts as full.
    EXPECT_EQ(h.FillText(), "100%");
}

TEST(GameGridSetup, MovesAndUndoFromTheRecordAndTheLevel) {
    BoardHarness h;
    LevelSaveData save = SaveWith({"0_0 2_2", "1_0 2_1"});
    save.numMoves = 7;
    h.Load(kDemo, save);
    EXPECT_EQ(h.Moves(), "7");
    // The record carries 7 moves but no undo step, so a move count above zero must not enable the
    // button by itself.
    EXPECT_FALSE(h.UndoInteractable());
    // An undo step kept on the level from an earlier visit enables the button again.
    h.Level().undoPlacedLineSegments = LinePaths{ParsePath("0_0 2_2"), ParsePath("1_0 2_1")};
    // The undo step was put on the level after loading, and the board takes it up when the level
    // is entered again.
    h.Reenter();
    EXPECT_TRUE(h.UndoInteractable());
}

TEST(GameGridSetup, HintMarksOnExactlyTheHintedLines) {
    BoardHarness h;
    // The hint indices are given out of order, as 2 then 0, to show that marks follow the index
    // and not its place in the list.
    h.Load(MakeLevelText("three", {"...", "...", "..."},
                         {"0_0 0_1 0_2", "1_0 1_1 1_2", "2_0 2_1 2_2"}),
           SaveWith({"0_0 0_2", "1_0 1_2", "2_0 2_2"}, {2, 0}));
    auto hinted = [&](int r, int c) {
        return h.Grid().Grid()[r][c].gridCell->hint->IsActiveAndEnabled();
    };
    EXPECT_TRUE(hinted(0, 0) && hinted(0, 2) && hinted(2, 0) && hinted(2, 2));
    EXPECT_FALSE(hinted(1, 0) || hinted(1, 2) || hinted(0, 1));
    // A later level without hints clears marks left on reused cells.
    h.Load(kDemo);
    // 0_0 and 2_2 exist in both 3 by 3 levels, so a mark that was not cleared on a reused cell
    // would show up here.
    EXPECT_FALSE(hinted(0, 0) || hinted(2, 2));
}

// The percentage is rounded up, so a little progress never reads as 0, but anything short of full
// stops at 99. For example, 3 of 1000 is 0.3 and shows 1, 982 of 1000 is 98.2 and shows 99, and
// 995 of 1000 is 99.5 and still shows 99.
TEST(GameGridSetup, FillRoundsUpExceptAboveNinetyNine) {
    struct Case {
        int64_t covered, total;
        int32_t shown;
    };
    // 11 of 20 is exactly 55, but 0.55 * 100 in doubles lands just above 55 and would round up to
    // 56, so exact cases matter here. A total of 0 counts as full, and 12 of 10 shows 120 because
    // the function does not cap its result.
    const Case cases[] = {
        {982, 1000, 99}, {995, 1000, 99}, {3, 1000, 1}, {1000, 1000, 100}, {0, 7, 0},
        {11, 20, 55},    {3, 5, 60},      {1, 3, 34},   {2, 3, 67},        {99, 100, 99},
        {199, 200, 99},  {991, 1000, 99}, {0, 0, 100},  {1, 1, 100},       {12, 10, 120},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameGrid::FillPercent(c.covered, c.total), c.shown)
            << c.covered << " of " << c.total;
    }
}

TEST(GameGridSetup, CellSizeAndPlacementCentreTheBoard) {
    Testing::BoardHarnessOptions options;
    options.containerSize = {400, 600};
    options.templateSize = 120;
    BoardHarness h(options);
    std::vector<std::string> rows(10, ".....");
    h.Load(MakeLevelText("tall", rows, {"0_0 0_1", "9_3 9_4"}));
    // The width allows 400 / 5 = 80 and the height 600 / 10 = 60. The smaller one wins, so that
    // square cells fit both ways.
    EXPECT_FLOAT_EQ(h.Grid().CurrentCellSize(), 60);
    for (auto [r, c] : {std::pair{0, 0}, {0, 4}, {9, 0}, {4, 2}}) {
        Engine::RectTransform& t = h.Grid().Grid()[r][c].gridCell->RectT();
        // Taking the rectangle's centre through LocalToParent gives the cell's middle in container
        // units, whatever pivot the cell has.
        Engine::Vector2 centre = t.LocalToParent(t.GetRect().center());
        // Five columns of 60 put the first centre at -(5 - 1) / 2 * 60 = -120. Ten rows put the
        // top one at (10 - 1) / 2 * 60 = 270, and y falls as the row number grows.
        EXPECT_FLOAT_EQ(centre.x, -120 + 60.0f * c) << r << "_" << c;
        EXPECT_FLOAT_EQ(centre.y, 270 - 60.0f * r) << r << "_" << c;
        // The template is 120 units wide and the cell should be 60, so the cell is scaled by 60 /
        // 120 = 0.5 and its own rectangle keeps its size.
        EXPECT_FLOAT_EQ(t.localScale.x, 0.5f);
    }
    // 50 units free on each side: the left edge of column 0 is at -150 of a 400-wide container.
    Engine::RectTransform& left = h.Grid().Grid()[0][0].gridCell->RectT();
    EXPECT_FLOAT_EQ(left.LocalToParent(left.GetRect().center()).x - 30, -150);
}

// Every point of a cell maps back to it, however the container is pivoted, scaled and placed.
TEST(GameGridSetup, GetCellPosInvertsThePlacement) {
    struct Layout {
        Engine::Vector2 screen, size, pivot, position;
        float scale;
    };
    // The first layout is the plain case. The others move the pivot off centre, shift the
    // container and scale it down or up, so a lookup that ignored one of these would land in the
    // wrong cell.
    const Layout layouts[] = {
        {{1080, 1920}, {1000, 1000}, {0.5f, 0.5f}, {0, 0}, 1},
        {{540, 960}, {700, 900}, {0, 1}, {-300, 400}, 0.8f},
        {{1440, 2000}, {999, 523}, {0.25f, 0.75f}, {33, -71}, 1.3f},
    };
    for (const Layout& l : layouts) {
        Testing::BoardHarnessOptions options;
        options.screen = l.screen;
        options.containerSize = l.size;
        options.containerPivot = l.pivot;
        options.containerPosition = l.position;
        options.containerScale = l.scale;
        BoardHarness h(options);
        h.Load(MakeLevelText("wide", {".......", ".......", "......."},
                             {"0_0 0_1 0_2 0_3 0_4 0_5 0_6", "2_0 2_1 2_2 2_3 2_4 2_5 2_6"}));
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 7; ++c) {
                Engine::RectTransform& t = h.Grid().Grid()[r][c].gridCell->RectT();
                Engine::Rect rect = t.GetRect();
                // The corner points are taken 1% inside the cell, because a point exactly on a
                // shared edge could fall to either neighbour after rounding.
                float inset = 0.01f * rect.width;
                for (Engine::Vector2 p :
                     {rect.center(), Engine::Vector2{rect.x + inset, rect.y + inset},
                      Engine::Vector2{rect.xMax() - inset, rect.yMax() - inset}}) {
                    Engine::Vector2 screen =
                        Engine::RectTransformUtility::LocalPointToScreenPoint(t, p);
                    auto found = h.Grid().GetCellPos(screen);
                    // This has to be an ASSERT, since the next line dereferences the optional.
                    ASSERT_TRUE(found) << r << "_" << c;
                    EXPECT_EQ(*found, CellPos(r, c));
                }
            }
        }
        // Just outside the board's corners there is no cell.
        Engine::RectTransform& first = h.Grid().Grid()[0][0].gridCell->RectT();
        Engine::RectTransform& last = h.Grid().Grid()[2][6].gridCell->RectT();
        Engine::Rect a = first.GetRect();
        Engine::Rect b = last.GetRect();
        // Each point below leaves the board on one axis by 2% of a cell and stays within it on the
        // other. A lookup that clamped either axis, or cut -0.02 towards zero, would wrongly
        // return a corner cell.
        float out = 0.02f * a.width;
        EXPECT_FALSE(h.Grid().GetCellPos(Engine::RectTransformUtility::LocalPointToScreenPoint(
            first, {a.x - out, a.yMax() - out})));
        EXPECT_FALSE(h.Grid().GetCellPos(Engine::RectTransformUtility::LocalPointToScreenPoint(
            first, {a.x + out, a.yMax() + out})));
        EXPECT_FALSE(h.Grid().GetCellPos(Engine::RectTransformUtility::LocalPointToScreenPoint(
            last, {b.xMax() + out, b.y + out})));
        EXPECT_FALSE(h.Grid().GetCellPos(Engine::RectTransformUtility::LocalPointToScreenPoint(
            last, {b.xMax() - out, b.y - out})));
    }
}

TEST(GameGridSetup, ReusesPooledCellsAcrossLevels) {
    BoardHarness h;
    h.Load(kDemo);
    Engine::GameObject* container = h.Grid().gridContainer;
    // The demo level needs 9 cells and the small one 4. An unchanged child count after going back
    // means that the cells put aside were taken up again, not destroyed or added to.
    size_t children = container->ChildCount();
    h.Load(MakeLevelText("small", {"..", ".."}, {"0_0 0_1", "1_0 1_1"}));
    h.Load(kDemo);
    EXPECT_EQ(container->ChildCount(), children);
    int shown = 0;
    for (size_t i = 0; i < container->ChildCount(); ++i) {
        Engine::GameObject* child = container->GetChild(i);
        // The container may hold children that are not cells, and unused cells stay in it switched
        // off, so only active objects with a GridCell count. The block has a cell as well, which
        // makes 9.
        shown += child->GetComponent<Tavik::Lintra::GridCell>() && child->ActiveSelf() ? 1 : 0;
    }
    EXPECT_EQ(shown, 9);
}

// Records that do not fit the level are dropped with an error; the level starts fresh: bare end
// points, no hints or hint marks, no moves, no undo step.
TEST(GameGridSetup, SavedPathsThatDoNotFitTheLevelAreDiscarded) {
    struct Case {
        const char* what;
        std::vector<std::string> paths;
    };
    // Paths are judged against the demo level. The "cell twice" path, for instance, moves only
    // between neighbours and ends correctly, so it is the repeat of 0_1 and 0_2 that rules it out.
    const Case cases[] = {
        {"too few lines", {"0_0 0_1 0_2 1_2 2_2"}},
        {"too many lines", {"0_0 2_2", "1_0 2_1", "1_0 2_1"}},
        {"one cell", {"0_0", "1_0 2_1"}},
        {"not from an end point", {"0_1 0_2 1_2 2_2", "1_0 2_1"}},
        {"not to the other end point", {"0_0 0_1 0_2 1_2", "1_0 2_1"}},
        {"outside the grid", {"0_0 0_1 0_2 0_3 1_2 2_2", "1_0 2_1"}},
        {"negative cell", {"0_0 -1_0 2_2", "1_0 2_1"}},
        {"through a block", {"0_0 0_1 1_1 1_2 2_2", "1_0 2_1"}},
        {"through an end point", {"0_0 1_0 2_0 2_1 2_2", "1_0 2_1"}},
        {"jump", {"0_0 0_2 1_2 2_2", "1_0 2_1"}},
        {"cell twice", {"0_0 0_1 0_2 0_1 0_2 1_2 2_2", "1_0 2_1"}},
        {"shared by two lines", {"0_0 0_1 0_2 1_2 2_2", "1_0 2_0 1_2 2_1"}},
    };
    for (const Case& c : cases) {
        Engine::CapturingLog log;
        BoardHarness h;
        // Hint index 1 and a move count of 3 would be fine by themselves. They are here to show
        // that bad paths take the rest of the record down with them.
        LevelSaveData save = SaveWith(c.paths, {1});
        save.numMoves = 3;
        // The first load puts the demo level in place so that an undo step can be stored on it.
        // The second load then brings in the record that does not fit.
        h.Load(kDemo);
        h.Level().undoPlacedLineSegments = LinePaths{ParsePath("0_0 2_2"), ParsePath("1_0 2_1")};
        h.Load(kDemo, save);
        // The log has been open since before the harness was built, so a count of 1 also means
        // that the clean first load logged no error.
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1) << c.what;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "the saved lines do not fit")) << c.what;
        EXPECT_EQ(h.Lines(), "line 0 0 0 : 0_0 2_2\nline 1 0 0 : 1_0 2_1") << c.what;
        EXPECT_EQ(*h.Save().placedLineSegments,
                  (LinePaths{ParsePath("0_0 2_2"), ParsePath("1_0 2_1")}))
            << c.what;
        EXPECT_TRUE(h.Save().hintLineIndices.empty()) << c.what;
        EXPECT_EQ(h.Moves(), "0") << c.what;
        EXPECT_EQ(h.Save().numMoves, 0) << c.what;
        EXPECT_FALSE(h.UndoInteractable()) << c.what;
        EXPECT_FALSE(h.Level().undoPlacedLineSegments) << c.what;
        EXPECT_EQ(h.CellImages(1, 0).find("hint"), std::string::npos) << c.what;
        // A reset afterwards lays no hint line and charges nothing.
        h.Grid().ResetBoard();
        EXPECT_EQ(h.Lines(), "line 0 0 0 : 0_0 2_2\nline 1 0 0 : 1_0 2_1") << c.what;
        EXPECT_EQ(h.Moves(), "0") << c.what;
    }
}

TEST(GameGridSetup, HintIndicesOutsideTheLevelAreLoggedAndDropped) {
    Engine::CapturingLog log;
    BoardHarness h;
    h.Load(kDemo, SaveWith({"0_0 2_2", "1_0 2_1"}, {5, -1, 1}));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "the saved hint line 5"));
    EXPECT_EQ(h.Save().hintLineIndices, std::vector<int32_t>{1});
    h.Grid().ResetBoard();
    EXPECT_EQ(h.Lines(), "line 0 0 0 : 0_0 2_2\nline 1 1 1 : 1_0 2_0 2_1");
    EXPECT_EQ(h.Moves(), "1");
}

// A cell template the board cannot use stops the setup with an error and leaves an empty board
// that ignores input.
TEST(GameGridSetup, UnusableCellTemplateLeavesAnEmptyBoard) {
    struct Case {
        const char* what;
        Engine::Template cellTemplate;
        const char* error;
    };
    const Case cases[] = {
        {"no object", [] { return std::unique_ptr<Engine::GameObject>(); }, "builds no object"},
        {"no size", Tavik::Lintra::GridCell::MakeTemplate(0), "has no size"},
    };
    for (const Case& c : cases) {
        Engine::CapturingLog log;
        BoardHarness h;
        // The template is swapped before the first Load, because that is when cells are built from
        // it.
        h.Grid().gridCellTemplate = c.cellTemplate;
        h.Load(kDemo);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.error)) << c.what;
        EXPECT_TRUE(h.Grid().Grid().empty()) << c.what;
        EXPECT_TRUE(h.Grid().PlacedLines().empty()) << c.what;
        // With no cells there is nothing to hit, so a press must not start a gesture, and the hint
        // request must cope with an empty line list.
        h.PressAt({540, 960});
        h.ReleaseAt({540, 960});
        h.Grid().ShowHint();
        EXPECT_EQ(h.Save().numMoves, 0) << c.what;
        EXPECT_FALSE(h.Grid().IsPointerActive()) << c.what;
    }
}

TEST(GameGridSetup, UnreadableLevelLeavesAnEmptyBoardThatIgnoresInput) {
    Engine::CapturingLog log;
    BoardHarness h;
    // A good level is loaded first, so that the failed load has cells and lines to clear away.
    h.Load(kDemo);
    h.Load("broken\n{\"rows\":3");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "the board could not be read"));
    EXPECT_TRUE(h.Grid().PlacedLines().empty());
    EXPECT_EQ(h.Board(), "");
    // A full gesture and then each board action run against the empty board. None of them may
    // crash, leave a pointer active or report a completed level.
    h.PressAt({540, 960});
    h.DragAt({560, 980});
    h.ReleaseAt({560, 980});
    h.Grid().ShowHint();
    h.Grid().ResetBoard();
    h.Grid().UndoLastMove();
    EXPECT_FALSE(h.Grid().IsPointerActive());
    EXPECT_TRUE(h.TakeCompletedEvents().empty());
    // The board comes back with the next good level.
    h.Load(kDemo);
    EXPECT_EQ(h.Board(), "A..\nB#.\n.BA");
}

}  // namespace
