// What the cells show for the lines: pieces, tints, colours and cut cells.
#include <gtest/gtest.h>

#include "common/board_harness.h"
#include "engine/ui/image.h"
#include "puzzle/grid_cell.h"

namespace {

using Tavik::Lintra::GameGrid;
using Tavik::Lintra::LevelSaveData;
using Testing::BoardHarness;
using Testing::MakeLevelText;
using Testing::ParsePath;

// Builds a save from paths written as "row_col" cells. The emplace call must come first: the list
// is optional, and the loop appends through it. An empty argument therefore yields a present but
// empty list, not an absent one.
LevelSaveData SaveWith(const std::vector<std::string>& paths) {
    LevelSaveData save;
    save.placedLineSegments.emplace();
    for (const std::string& p : paths) {
        save.placedLineSegments->push_back(ParsePath(p));
    }
    return save;
}

// Line 0 goes down, turns right along the middle row, then down to the corner.
const std::string kTurn =
    MakeLevelText("turn", {"...", "...", "..."}, {"0_0 1_0 1_1 1_2 2_2", "0_1 0_2"});

TEST(GameGridRender, ReleasedLineShowsItsPiecesOverItsTint) {
    BoardHarness h;
    h.Load(kTurn, SaveWith({"0_0 1_0 1_1 1_2 2_2", "0_1 0_2"}));
    // Sides facing another board cell show a "Line" image and sides on the board's edge a
    // "Border"; 0_0 has two borders that meet, so it also gets topLeftCorner.
    EXPECT_EQ(
        h.CellImages(0, 0),
        "background placed endBottom bottomLine rightLine topBorder leftBorder topLeftCorner");
    // The piece is named after the sides the line leaves by: 1_0 joins 0_0 above and 1_1 to the
    // right, hence cornerTopRight. In the same way 1_2 joins 1_1 on its left and 2_2 below, hence
    // cornerBottomLeft.
    EXPECT_EQ(h.CellImages(1, 0),
              "background placed cornerTopRight topLine bottomLine rightLine leftBorder");
    EXPECT_EQ(h.CellImages(1, 1),
              "background placed straightHorizontal topLine bottomLine leftLine rightLine");
    EXPECT_EQ(h.CellImages(1, 2),
              "background placed cornerBottomLeft topLine bottomLine leftLine rightBorder");
    EXPECT_EQ(h.CellImages(2, 2),
              "background placed endTop topLine leftLine bottomBorder "
              "rightBorder bottomRightCorner");
    // Bare end points, even neighbours, show the plain end piece without tint.
    EXPECT_EQ(h.CellImages(0, 1),
              "background endUnConnected bottomLine leftLine rightLine topBorder");
    EXPECT_EQ(h.CellImages(2, 0),
              "background topLine rightLine bottomBorder leftBorder bottomLeftCorner")
        << "an empty cell shows only its frame";
}

// Reads the same three cells before and after the release, so the two sets of strings differ just
// by the "placed" tint on the cells the line has reached.
TEST(GameGridRender, LineBeingDrawnHasNoTintAndAStubAtItsOpenEnd) {
    BoardHarness h;
    h.Load(kTurn);
    h.Press(0, 0);
    h.Drag(1, 0);
    h.Drag(1, 1);
    EXPECT_EQ(h.CellImages(0, 0),
              "background endBottom bottomLine rightLine topBorder leftBorder "
              "topLeftCorner");
    // The stub is named after the side it is attached on: the line came into 1_1 from 1_0, so it
    // is unconnectedLeft.
    EXPECT_EQ(h.CellImages(1, 1),
              "background unconnectedLeft topLine bottomLine leftLine rightLine");
    EXPECT_EQ(h.CellImages(2, 2),
              "background endUnConnected topLine leftLine bottomBorder "
              "rightBorder bottomRightCorner");
    // 1_1 is diagonal to the target 2_2, two steps away, so this release does not join the line as
    // one beside the target would.
    h.Release(1, 1);
    // Released but not joined: the tint stops short of the target end point.
    EXPECT_EQ(h.CellImages(1, 1),
              "background placed unconnectedLeft topLine bottomLine leftLine rightLine");
    EXPECT_EQ(h.CellImages(0, 0),
              "background placed endBottom bottomLine rightLine topBorder "
              "leftBorder topLeftCorner");
    EXPECT_EQ(h.CellImages(2, 2),
              "background endUnConnected topLine leftLine bottomBorder "
              "rightBorder bottomRightCorner");
}

// The two end points of each line touch, so a joined line has no interior cells. Even joined, its
// ends are expected to keep endUnConnected, with the hint image in place of the tint.
TEST(GameGridRender, HintedPairOfNeighboursShowsPlainEndPieces) {
    BoardHarness h;
    h.Load(MakeLevelText("pair", {"..", ".."}, {"0_0 0_1", "1_0 1_1"}),
           SaveWith({"0_0 0_1", "1_0 1_1 "}));
    h.Grid().ShowHint();
    // The test accepts either line as the hint and reads the chosen index from the save. Line n
    // lies along row n here, so the index also serves as the row in the CellImages call below.
    int32_t line = h.Save().hintLineIndices.at(0);
    // Without a joined line the plain end pieces below would prove nothing, so the test stops here
    // if the pair is still apart.
    ASSERT_TRUE(h.Grid().PlacedLines()[line].IsConnected());
    EXPECT_EQ(h.CellImages(line, 0), line == 0 ? "background hint endUnConnected bottomLine "
                                                 "rightLine topBorder leftBorder topLeftCorner"
                                               : "background hint endUnConnected topLine rightLine "
                                                 "bottomBorder leftBorder bottomLeftCorner");
}

TEST(GameGridRender, ColoursRepeatAcrossLines) {
    Testing::BoardHarnessOptions options;
    options.lineColors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}};
    BoardHarness h(options);
    // With five colours the index wraps round: 7 gives 7 - 5 = 2 and 5 gives 0. No level is loaded
    // yet, so the lookup depends on the options alone.
    EXPECT_EQ(h.Grid().GetLineColor(7), options.lineColors[2]);
    EXPECT_EQ(h.Grid().GetLineColor(5), options.lineColors[0]);
    h.Load(kTurn, SaveWith({"0_0 1_0 1_1 1_2 2_2", "0_1 0_2"}));
    const auto& grid = h.Grid().Grid();
    EXPECT_EQ(grid[1][1].gridCell->straightHorizontal->color, options.lineColors[0]);
    EXPECT_EQ(grid[0][1].gridCell->endUnConnected->color, options.lineColors[1]);
    Engine::Color placed = grid[1][1].gridCell->placed->color;
    // The tint takes the line's red, green and blue but not its alpha, so alpha is set to 1 before
    // comparing with the opaque line colour.
    EXPECT_EQ((Engine::Color{placed.r, placed.g, placed.b, 1}), options.lineColors[0]);
    EXPECT_LT(placed.a, 1);  // The template's own strength.
}

TEST(GameGridRender, BlankCellsShowNothing) {
    BoardHarness h;
    h.Load(MakeLevelText("blank", {"_..", "...", "..."}, {"0_1 0_2 1_2", "1_0 2_0 2_1"}));
    EXPECT_EQ(h.CellImages(0, 0), "");
    // 0_1 is in the second column, yet it gets leftBorder and topLeftCorner because its left
    // neighbour is the blank cell.
    EXPECT_EQ(h.CellImages(0, 1),
              "background endUnConnected bottomLine rightLine topBorder "
              "leftBorder topLeftCorner");
    // Next to the blank cell the outline closes as at the board's edge.
    EXPECT_EQ(h.CellImages(1, 0),
              "background endUnConnected bottomLine rightLine topBorder "
              "leftBorder topLeftCorner");
    // The drag aims straight at the blank cell above the pressed end point. The cell is read both
    // with the finger down and after the release, since lines are drawn differently in those two
    // states.
    h.Press(1, 0);
    h.Drag(0, 0);
    EXPECT_EQ(h.CellImages(0, 0), "");
    h.Release(0, 0);
    EXPECT_EQ(h.CellImages(0, 0), "");
}

// A cut cell gives up its pieces and the board cell; its tint stays under the line crossing it.
TEST(GameGridRender, CutCellsKeepOnlyTheirTint) {
    BoardHarness h;
    h.Load(MakeLevelText("cross", {".....", ".....", ".....", ".....", "....."},
                         {"0_2 0_3 0_4 1_4 2_4 3_4 4_4 4_3 4_2", "1_0 2_0 2_1 2_2 2_3"}),
           SaveWith({"0_2 1_2 2_2 3_2 4_2", "1_0 2_3"}));
    h.Press(1, 0);
    for (const char* cell : {"2_0", "2_1", "2_2", "2_3"}) {
        auto p = ParsePath(cell).front();
        h.Drag(p.row, p.col);
    }
    const auto& grid = h.Grid().Grid();
    EXPECT_EQ(h.CellImages(2, 2),
              "background placed straightHorizontal topLine bottomLine leftLine rightLine");
    EXPECT_EQ(grid[2][2].lineCell->lineIndex, 1);
    // The finger did not cross 3_2. It is cut because a joined line cut in its middle at 2_2 keeps
    // the start side, 0_2 and 1_2, and gives up the rest as far as the target end point.
    EXPECT_EQ(h.CellImages(3, 2), "background placed topLine bottomLine leftLine rightLine");
    EXPECT_EQ(grid[3][2].lineCell, nullptr);
    // The uncut part runs up to the cut and ends there.
    EXPECT_EQ(h.CellImages(1, 2),
              "background placed unconnectedTop topLine bottomLine leftLine rightLine");
    EXPECT_EQ(h.CellImages(4, 2),
              "background placed endUnConnected topLine leftLine rightLine "
              "bottomBorder");
    // Until the release the cut can still be undone by backing off, so the tint stays; the release
    // commits it and 3_2 and 4_2 lose theirs.
    h.Release(2, 3);
    EXPECT_EQ(h.CellImages(3, 2), "background topLine bottomLine leftLine rightLine");
    EXPECT_EQ(h.CellImages(4, 2),
              "background endUnConnected topLine leftLine rightLine bottomBorder");
}

// With symbols on, each line's end points carry its glyph and its stroke a small one on every
// third cell; a line being drawn carries them as it grows, a cut cell loses its mark, and
// switching off clears them all.
TEST(GameGridRender, SymbolsMarkEndPointsAndEveryThirdStrokeCell) {
    BoardHarness h;
    h.Load(MakeLevelText("rows", {"......", "......"},
                         {"0_0 0_1 0_2 0_3 0_4 0_5", "1_0 1_1 1_2 1_3 1_4 1_5"}),
           SaveWith({"0_0 0_1 0_2 0_3 0_4 0_5", "1_0 1_5"}));
    // Looks the cell up afresh on each call, so it can be used again after every gesture. Enabled
    // is tested first: a switched-off symbol reads "-" whatever sprite it holds.
    auto symbolAt = [&h](int row, int col) -> std::string {
        const Engine::Image* symbol = h.Grid().Grid()[row][col].gridCell->symbol;
        return symbol->Enabled() ? symbol->spriteId : "-";
    };
    auto rowSymbols = [&](int row) {
        std::string out;
        for (int col = 0; col < 6; ++col) {
            out += (col ? " " : "") + symbolAt(row, col);
        }
        return out;
    };
    EXPECT_EQ(rowSymbols(0), "- - - - - -") << "off by default";
    h.Grid().SetShowSymbols(true);
    EXPECT_EQ(rowSymbols(0), "cell/glyph0 - - cell/glyph0 - cell/glyph0");
    EXPECT_EQ(rowSymbols(1), "cell/glyph1 - - - - cell/glyph1");
    const Engine::RectTransform& endMark =
        h.Grid().Grid()[0][0].gridCell->symbol->GetGameObject()->Transform();
    const Engine::RectTransform& strokeMark =
        h.Grid().Grid()[0][3].gridCell->symbol->GetGameObject()->Transform();
    EXPECT_GT(endMark.anchorMax.x - endMark.anchorMin.x,
              strokeMark.anchorMax.x - strokeMark.anchorMin.x);

    // Line 1 grows across row 1 and cuts line 0 at 0_3 on the way up.
    h.Press(1, 0);
    for (const char* cell : {"1_1", "1_2", "1_3", "0_3"}) {
        auto p = ParsePath(cell).front();
        h.Drag(p.row, p.col);
    }
    EXPECT_EQ(rowSymbols(1), "cell/glyph1 - - cell/glyph1 - cell/glyph1");
    EXPECT_EQ(symbolAt(0, 3), "-") << "0_3 is line 1's fourth interior cell now";
    h.Release(0, 3);
    // Switching off comes after the cut and the release, so it must clear marks on lines whose
    // cells have changed since the symbols were turned on.
    h.Grid().SetShowSymbols(false);
    EXPECT_EQ(rowSymbols(0), "- - - - - -");
    EXPECT_EQ(rowSymbols(1), "- - - - - -");
}

}  // namespace
