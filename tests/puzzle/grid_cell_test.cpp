// The cell's image tables: frame pieces, line pieces, tints and the hint mark.
#include "puzzle/grid_cell.h"

#include <gtest/gtest.h>

#include "common/test_world.h"
#include "engine/game_object.h"

namespace {

using Tavik::Lintra::GridCell;

// Joins the names with single spaces in the order ShownImageNames gives them. The expected strings
// below depend on that order, and a cell showing nothing gives an empty string.
std::string Shown(const GridCell& cell) {
    std::string text;
    for (const std::string& name : cell.ShownImageNames()) {
        text += (text.empty() ? "" : " ") + name;
    }
    return text;
}

class GridCellTest : public testing::Test {
  protected:
    GridCell& Cell() { return *cell; }
    // The world must stay declared above the cell: members are initialized in declaration order,
    // and the cell's initializer already uses the world's scene.
    Testing::TestWorld world;
    // The 0.4 is the alpha of the placed image, which the tint test expects to find again after
    // SetPlaced.
    GridCell* cell =
        world.scene().Instantiate(GridCell::MakeTemplate(100, 0.4f))->GetComponent<GridCell>();
};

TEST_F(GridCellTest, TemplateCarriesEveryImageHiddenUnderItsName) {
    EXPECT_EQ(Shown(Cell()), "");
    for (const GridCell::ImageField& f : GridCell::ImageFields()) {
        // The table holds pointers to members, so this reads whichever image field the entry
        // names. An image added to the table is checked here without a change to the test.
        Engine::Image* image = Cell().*f.field;
        ASSERT_NE(image, nullptr) << f.name;
        EXPECT_EQ(image->GetGameObject()->Name(), f.name);
    }
    std::vector<std::string> pieces;
    for (Engine::Image* image : Cell().AllLineSegements()) {
        pieces.push_back(image->GetGameObject()->Name());
    }
    // The full list pins both the order of the pieces and their number, fifteen; the line tests
    // below go through the same list to switch on or tint the pieces.
    EXPECT_EQ(pieces,
              (std::vector<std::string>{"endUnConnected", "endTop", "endBottom", "endLeft",
                                        "endRight", "straightVertical", "straightHorizontal",
                                        "unconnectedTop", "unconnectedBottom", "unconnectedLeft",
                                        "unconnectedRight", "cornerTopLeft", "cornerTopRight",
                                        "cornerBottomLeft", "cornerBottomRight"}));
}

TEST_F(GridCellTest, SetupShowsTheFrameForEachCombinationOfBlankSides) {
    struct Case {
        bool blank, block, top, bottom, left, right;
        const char* shown;
    };
    // A side that is true shows a border, a side that is false a plain line. A corner needs two
    // borders that meet: top and left give topLeftCorner, while top and bottom together give none.
    // A blank cell shows nothing, whatever its sides are.
    const Case cases[] = {
        {false, false, false, false, false, false,
         "background topLine bottomLine leftLine rightLine"},
        {false, false, true, false, true, false,
         "background bottomLine rightLine topBorder leftBorder topLeftCorner"},
        {false, false, true, false, false, true,
         "background bottomLine leftLine topBorder rightBorder topRightCorner"},
        {false, false, false, true, true, false,
         "background topLine rightLine bottomBorder leftBorder bottomLeftCorner"},
        {false, false, false, true, false, true,
         "background topLine leftLine bottomBorder rightBorder bottomRightCorner"},
        {false, false, true, true, false, false,
         "background leftLine rightLine topBorder bottomBorder"},
        {false, true, true, true, true, true,
         "background block topBorder bottomBorder leftBorder rightBorder topLeftCorner "
         "topRightCorner bottomLeftCorner bottomRightCorner"},
        {true, false, true, true, true, true, ""},
        {true, false, false, false, false, false, ""},
    };
    for (const Case& c : cases) {
        // No expected string contains "hint", so switching it on first proves that Setup hides it.
        // The cell is also reused from row to row, so Setup must undo the frame of the row before.
        Cell().SetHint(true);
        Cell().Setup(c.blank, c.block, c.top, c.bottom, c.left, c.right);
        EXPECT_EQ(Shown(Cell()), c.shown)
            << c.blank << c.block << c.top << c.bottom << c.left << c.right;
    }
}

TEST_F(GridCellTest, SetLineSegmentShowsThePiecesOfEachCombination) {
    struct Case {
        bool end, top, bottom, left, right;
        const char* shown;
    };
    // End cells show one end piece per connected side, so top and left give two. Other cells show
    // an unconnected piece for a single side, a straight for two opposite sides and a corner for
    // each pair that meets: top, bottom and left give the vertical straight and two corners. With
    // no side at all, an end cell still shows endUnConnected and any other cell stays empty.
    const Case cases[] = {
        {true, false, false, false, false, "endUnConnected"},
        {true, true, false, false, false, "endTop"},
        {true, false, true, false, false, "endBottom"},
        {true, false, false, true, false, "endLeft"},
        {true, false, false, false, true, "endRight"},
        {true, true, false, true, false, "endTop endLeft"},
        {false, true, true, false, false, "straightVertical"},
        {false, false, false, true, true, "straightHorizontal"},
        {false, true, false, false, false, "unconnectedTop"},
        {false, false, true, false, false, "unconnectedBottom"},
        {false, false, false, true, false, "unconnectedLeft"},
        {false, false, false, false, true, "unconnectedRight"},
        {false, true, false, true, false, "cornerTopLeft"},
        {false, true, false, false, true, "cornerTopRight"},
        {false, false, true, true, false, "cornerBottomLeft"},
        {false, false, true, false, true, "cornerBottomRight"},
        {false, true, true, true, false, "straightVertical cornerTopLeft cornerBottomLeft"},
        {false, false, false, false, false, ""},
    };
    for (const Case& c : cases) {
        // Every call sets all fifteen pieces: start from a cell showing every piece.
        for (Engine::Image* image : Cell().AllLineSegements()) {
            image->SetEnabled(true);
        }
        Cell().SetLineSegment(c.end, c.top, c.bottom, c.left, c.right);
        EXPECT_EQ(Shown(Cell()), c.shown) << c.end << c.top << c.bottom << c.left << c.right;
    }
}

TEST_F(GridCellTest, TintsKeepThePlacedAlphaAndLeaveTheFrame) {
    Cell().Setup(false, false, false, false, false, false);
    Engine::Color red{1, 0, 0, 1};
    // The colour goes to all fifteen pieces, including the hidden ones, so a piece that is shown
    // later already has the right tint. The background is outside that list and stays white.
    Cell().SetColor(red);
    EXPECT_EQ(Cell().activeColor, red);
    for (Engine::Image* image : Cell().AllLineSegements()) {
        EXPECT_EQ(image->color, red);
    }
    EXPECT_EQ(Cell().background->color, Engine::Color::White());
    // SetPlaced takes red, green and blue from its argument but keeps the image's own alpha.
    // Passing alpha 1 here and 0 below both leave 0.4.
    Cell().SetPlaced({0, 1, 0, 1});
    EXPECT_EQ(Cell().placed->color, (Engine::Color{0, 1, 0, 0.4f}));
    Cell().SetPlaced({0, 0, 1, 0});
    EXPECT_EQ(Cell().placed->color, (Engine::Color{0, 0, 1, 0.4f}));
    // SetPlaced has also made its image visible, while tinting the line pieces has shown none of
    // them.
    EXPECT_EQ(Shown(Cell()), "background placed topLine bottomLine leftLine rightLine");
}

TEST_F(GridCellTest, ClearLineSegmentKeepsTheHintAndTheFrame) {
    // A block with borders at the top and left, so the frame to be preserved holds a block, lines,
    // borders and a corner.
    Cell().Setup(false, true, true, false, true, false);
    Cell().SetHint(true);
    Cell().SetLineSegment(true, false, true, false, false);
    Cell().SetPlaced({1, 0, 0, 1});
    Cell().ClearLineSegment();
    // The end piece and the placed image are gone, but the hint stays until SetHint(false) removes
    // it. Clearing a line must therefore not be relied on to clear a hint.
    EXPECT_EQ(Shown(Cell()),
              "background block hint bottomLine rightLine topBorder leftBorder topLeftCorner");
    Cell().SetHint(false);
    EXPECT_EQ(Shown(Cell()),
              "background block bottomLine rightLine topBorder leftBorder topLeftCorner");
}

// A draw pass starts from the flags as they are, so pieces toggled behind the cell's back are put
// right however the pass ends.
TEST_F(GridCellTest, DrawPassCorrectsPiecesToggledElsewhere) {
    Cell().SetLineSegment(true, true, false, false, false);
    // These three changes bypass the cell: one piece is wrongly on, one wrongly off, and the
    // placed image is on without SetPlaced.
    Cell().straightVertical->SetEnabled(true);
    Cell().endTop->SetEnabled(false);
    Cell().placed->SetEnabled(true);
    // Between Begin and End the cell is cleared and drawn just as before. If the pass compared
    // with what the cell itself set last, endTop would look unchanged and stay hidden; comparing
    // with the real flags switches it back on.
    Cell().BeginDrawPass();
    Cell().ClearLineSegment();
    Cell().SetLineSegment(true, true, false, false, false);
    Cell().EndDrawPass();
    EXPECT_EQ(Shown(Cell()), "endTop");
    // And a pass that draws nothing hides what was shown from outside.
    Cell().cornerTopLeft->SetEnabled(true);
    Cell().BeginDrawPass();
    Cell().ClearLineSegment();
    Cell().EndDrawPass();
    EXPECT_EQ(Shown(Cell()), "");
}

TEST(GridCell, BindsImagesOfAHandBuiltCellByName) {
    Testing::TestWorld world;
    // The children are complete before the cell component is added and the tree is instantiated,
    // so the images are there to be found by name.
    auto tree = Engine::GameObject::Create("cell");
    tree->CreateChild("background")->AddComponent<Engine::Image>();
    tree->CreateChild("endTop")->AddComponent<Engine::Image>();
    // An image whose name matches no field is ignored: it never turns up among the shown names
    // below.
    tree->CreateChild("unrelated")->AddComponent<Engine::Image>();
    tree->AddComponent<GridCell>();
    GridCell* cell = world.scene().Instantiate(std::move(tree))->GetComponent<GridCell>();
    ASSERT_NE(cell->background, nullptr);
    ASSERT_NE(cell->endTop, nullptr);
    // Fields without a matching child stay null, which is what the calls below have to cope with.
    EXPECT_EQ(cell->placed, nullptr);
    // Missing images are skipped, not dereferenced.
    cell->Setup(false, true, true, true, true, true);
    cell->SetLineSegment(true, true, false, false, false);
    cell->SetPlaced({1, 0, 0, 1});
    cell->SetHint(true);
    // Setup asks for a block, four borders and four corners, but just the two images that exist
    // can show.
    EXPECT_EQ(Shown(*cell), "background endTop");
    cell->ClearLineSegment();
    EXPECT_EQ(Shown(*cell), "background");
}

}  // namespace
