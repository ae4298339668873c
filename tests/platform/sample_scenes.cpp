// The renderer's fixed test trees.
#include "sample_scenes.h"

#include <algorithm>
#include <string>

#include "app/theme.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "puzzle/grid_cell.h"

namespace Testing {
namespace {

using Engine::GameObject;
using Engine::Vector2;
using Orbelle::Theme;
using Tavik::Lintra::CellPos;
using Tavik::Lintra::GridCell;

GameObject* NewCanvas(Engine::Scene& scene, const std::string& name) {
    GameObject* root = scene.CreateObject(name);
    root->AddComponent<Engine::Canvas>();
    return root;
}

// The position is relative to the parent, so moving a panel such as the card carries its contents
// along. Anchors and pivot stay as CreateChild leaves them.
GameObject* Element(GameObject* parent, const std::string& name, Vector2 position, Vector2 size) {
    GameObject* object = parent->CreateChild(name);
    object->Transform().anchoredPosition = position;
    object->Transform().sizeDelta = size;
    return object;
}

Engine::Image* AddImage(GameObject* object, const std::string& sprite, Engine::Color color) {
    auto* image = object->AddComponent<Engine::Image>();
    image->spriteId = sprite;
    image->color = color;
    return image;
}

Engine::Text* AddText(GameObject* object, const std::string& text, float size, Engine::Color color,
                      bool bold = false,
                      Engine::TextAlignment alignment = Engine::TextAlignment::MiddleCenter) {
    auto* label = object->AddComponent<Engine::Text>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    label->bold = bold;
    label->alignment = alignment;
    return label;
}

void BuildHeader(GameObject* canvas) {
    GameObject* glow = Element(canvas, "Glow", {0, 760}, {1080, 400});
    AddImage(glow, "ui/gradient_v", Orbelle::Hex(0x7AA2F7, 0.18f));
    AddImage(Element(canvas, "Back", {-440, 840}, {110, 110}), "ui/back", Theme::kText);
    AddImage(Element(canvas, "Settings", {440, 840}, {110, 110}), "ui/gear", Theme::kTextMuted);
    AddText(Element(canvas, "Title", {0, 840}, {700, 140}), "Orbelle", 96, Theme::kText, true);
}

void BuildCard(GameObject* canvas) {
    GameObject* card = Element(canvas, "Card", {0, 470}, {940, 460});
    AddImage(card, "ui/panel", Theme::kPanel);
    GameObject* body = Element(card, "Body", {0, 40}, {860, 320});
    // The inline colour tag and the line break are part of the sample: together with the wrapped
    // prose they give the text code a mixed-colour, multi-line, upper-left block to lay out.
    AddText(body,
            "Draw one line between each <color=#F2C46D>pair of dots</color> until every cell is "
            "covered. "
            "Lines never cross.\nTap a line to cut it.",
            44, Theme::kTextMuted, false, Engine::TextAlignment::UpperLeft);
    GameObject* play = Element(card, "Play", {0, -160}, {420, 110});
    AddImage(play, "ui/pill", Theme::kAccent);
    AddText(Element(play, "Label", {20, 0}, {300, 110}), "Play", 52, Theme::kBackground, true);
    AddImage(Element(play, "Icon", {-120, 0}, {64, 64}), "ui/play", Theme::kBackground);
}

void BuildIcons(GameObject* canvas) {
    const char* icons[] = {"ui/star",       "ui/lock",        "ui/check", "ui/play",
                           "ui/arrow_left", "ui/arrow_right", "ui/undo",  "ui/reset",
                           "ui/hint",       "ui/music",       "ui/sound", "ui/ring"};
    // The bound has to match the length of the icons array; a new icon needs a new bound and, past
    // twelve, a third row.
    for (int i = 0; i < 12; ++i) {
        // Six chips to a row: the remainder picks the column and the integer quotient the row.
        // Chip 7 is column 1 of row 1, at x = -405 + 162 = -243 and y = 120 - 170 = -50. The
        // columns run from -405 to 405, so the grid is centred.
        float x = -405.0f + 162.0f * static_cast<float>(i % 6);
        float y = 120.0f - 170.0f * static_cast<float>(i / 6);
        GameObject* chip =
            Element(canvas, std::string("Chip") + std::to_string(i), {x, y}, {130, 130});
        AddImage(chip, "ui/circle", Theme::kPanelRaised);
        // Every third icon, starting with the first, takes the warm accent: star, play, undo and
        // music.
        AddImage(Element(chip, "Icon", {0, 0}, {84, 84}), icons[i],
                 i % 3 == 0 ? Theme::kAccentWarm : Theme::kText);
    }
}

void BuildProgress(GameObject* canvas) {
    GameObject* track = Element(canvas, "Track", {-120, -250}, {660, 44});
    AddImage(track, "ui/pill", Theme::kPanelRaised);
    // The bar is as large as its track and the fill amount alone cuts it short: 0.62 of 660 units
    // leaves about 409 showing. Its fill method stays at the Image default.
    GameObject* bar = Element(track, "Bar", {0, 0}, {660, 44});
    Engine::Image* fill = AddImage(bar, "ui/pill", Theme::kAccent);
    fill->fillAmount = 0.62f;
    GameObject* dial = Element(canvas, "Dial", {380, -250}, {150, 150});
    AddImage(dial, "ui/ring", Theme::kPanelRaised);
    Engine::Image* radial =
        AddImage(Element(dial, "Fill", {0, 0}, {150, 150}), "ui/ring", Theme::kAccentWarm);
    radial->fillMethod = Engine::Image::FillMethod::Radial360;
    // For a radial fill, origin 2 is the top, so the arc starts at twelve o'clock.
    radial->fillOrigin = 2;
    radial->fillAmount = 0.7f;
    // This label is plain text and does not follow the fill amount; change the two together.
    AddText(Element(dial, "Percent", {0, 0}, {150, 150}), "70%", 36, Theme::kText, true);
}

void BuildMaskedList(GameObject* canvas) {
    GameObject* viewport = Element(canvas, "Viewport", {-200, -600}, {560, 420});
    AddImage(viewport, "ui/panel", Theme::kPanel);
    viewport->AddComponent<Engine::RectMask>();
    // The rows overrun the viewport on purpose so that the mask has something to cut. The viewport
    // reaches 210 units either side of its centre, while the rows sit at 250, 100, -50 and -200
    // and are 130 tall. Row 0 spans 185 to 315 and is cut at the top; row 3 spans -265 to -135 and
    // is cut at the bottom.
    for (int i = 0; i < 4; ++i) {
        GameObject* row = Element(viewport, std::string("Row") + std::to_string(i),
                                  {0, 250.0f - 150.0f * static_cast<float>(i)}, {500, 130});
        AddImage(row, "ui/panel", Theme::kPanelRaised);
        AddText(Element(row, "Label", {40, 0}, {380, 130}),
                std::string("Pack ") + std::to_string(i + 1), 44, Theme::kText, false,
                Engine::TextAlignment::MiddleLeft);
        AddImage(Element(row, "Dot", {-200, 0}, {56, 56}), "cell/endUnConnected",
                 Theme::kLineColors[i]);
    }
}

void BuildEffects(GameObject* canvas) {
    GameObject* faded = Element(canvas, "Faded", {330, -560}, {300, 150});
    // The alpha is set on the group and not in the colours of the panel or its label, so both fade
    // only if the renderer applies group alpha down the tree.
    faded->AddComponent<Engine::CanvasGroup>()->alpha = 0.45f;
    AddImage(faded, "ui/panel", Theme::kAccent);
    AddText(Element(faded, "Label", {0, 0}, {300, 150}), "45%", 48, Theme::kText, true);
    GameObject* tilted = Element(canvas, "Tilted", {330, -760}, {150, 150});
    // Rotation and scale are combined on one object so that a mistake in how the two are composed
    // shows up in the picture.
    tilted->Transform().localRotation = 20;
    tilted->Transform().localScale = {1.2f, 1.2f, 1};
    AddImage(tilted, "ui/star", Theme::kAccentWarm);
    AddImage(Element(canvas, "Unknown", {-440, -880}, {60, 60}), "ui/unknown-sprite",
             Theme::kLocked);
    AddImage(Element(canvas, "Cursor", {0, -880}, {120, 120}), "ui/cursor",
             Orbelle::Hex(0xFFFFFF, 0.6f));
}

bool Contains(const std::vector<CellPos>& cells, int row, int column) {
    return std::find(cells.begin(), cells.end(), CellPos(row, column)) != cells.end();
}

// Which sides of `cell` connect to `other` (a neighbour in the line).
void Connect(const CellPos& cell, const CellPos& other, bool& top, bool& bottom, bool& left,
             bool& right) {
    // Rows grow downwards, so a neighbour with the smaller row is above. Each flag is or-ed with
    // its old value, which lets a second call add the side of the other neighbour without clearing
    // the first. For cell (0, 0) between (1, 0) and (0, 1), the first call sets bottom and the
    // second adds right.
    top = top || other.row == cell.row - 1;
    bottom = bottom || other.row == cell.row + 1;
    left = left || other.col == cell.col - 1;
    right = right || other.col == cell.col + 1;
}

// Expects `cells` to hold the whole board row by row, and each position of the line to lie on that
// board, because the lookup does no range check.
void DrawSampleLine(const SampleLine& line, const std::vector<GridCell*>& cells, int columns) {
    // The palette index wraps at 16, so colour index 17 gives the same colour as 1.
    Engine::Color color = Theme::kLineColors[static_cast<size_t>(line.colorIndex) % 16];
    for (size_t i = 0; i < line.cells.size(); ++i) {
        const CellPos& at = line.cells[i];
        // The first cell is an end point in any case; the last one only when the line says so. A
        // line of a single cell is therefore an end point whatever lastIsEnd holds, and with no
        // neighbours it gets no connected sides: a lone dot.
        bool isEnd = i == 0 || (i + 1 == line.cells.size() && line.lastIsEnd);
        bool top = false, bottom = false, left = false, right = false;
        // The index is unsigned, so the first cell must skip this step: i - 1 would wrap round to
        // a huge value.
        if (i > 0) {
            Connect(at, line.cells[i - 1], top, bottom, left, right);
        }
        if (i + 1 < line.cells.size()) {
            Connect(at, line.cells[i + 1], top, bottom, left, right);
        }
        // Row-major lookup: on six columns, cell (2, 3) is entry 2 * 6 + 3 = 15.
        GridCell* cell = cells[static_cast<size_t>(at.row * columns + at.col)];
        cell->SetLineSegment(isEnd, top, bottom, left, right);
        cell->SetColor(color);
        if (line.finished) {
            cell->SetPlaced(color);
        }
    }
}

// Sets the colours of the fixed pieces of a cell and leaves the line segment alone. The symbol is
// the one piece that may be null; the others are dereferenced unchecked and must exist.
void PaintFrame(GridCell& cell) {
    cell.background->color = Theme::kBoardCell;
    cell.block->color = Theme::kBoardBlock;
    cell.hint->color = Theme::kHint;
    for (Engine::Image* divider : {cell.topLine, cell.bottomLine, cell.leftLine, cell.rightLine}) {
        divider->color = Theme::kBoardDivider;
    }
    for (Engine::Image* border :
         {cell.topBorder, cell.bottomBorder, cell.leftBorder, cell.rightBorder, cell.topLeftCorner,
          cell.topRightCorner, cell.bottomLeftCorner, cell.bottomRightCorner}) {
        border->color = Theme::kBoardBorder;
    }
    if (cell.symbol) {
        cell.symbol->color = Theme::kSymbol;
    }
}

}  // namespace

// The order of these calls is the order of the sections among the canvas's children, so swapping
// them changes the tree that the tests draw.
GameObject* BuildSampleUi(Engine::Scene& scene) {
    GameObject* canvas = NewCanvas(scene, "SampleUi");
    BuildHeader(canvas);
    BuildCard(canvas);
    BuildIcons(canvas);
    BuildProgress(canvas);
    BuildMaskedList(canvas);
    BuildEffects(canvas);
    return canvas;
}

Engine::Template ThemedCellTemplate(float cellSize) {
    Engine::Template plain = GridCell::MakeTemplate(cellSize);
    // The plain template is captured by value because the returned function outlives this call.
    // Each use builds a fresh cell and paints it before handing it over.
    return [plain] {
        auto cell = plain();
        PaintFrame(*cell->GetComponent<GridCell>());
        return cell;
    };
}

SampleBoard GoldenBoard() {
    SampleBoard board;
    // These three cells form the notch in the top right corner.
    board.blanks = {{0, 5}, {0, 4}, {1, 5}};
    board.blocks = {{3, 3}};
    board.hints = {{5, 5}};
    // The values after the cells are colour index, finished and lastIsEnd, in the order of
    // SampleLine's fields; those left out keep their default of true. The line in colour 3 stops
    // at (4, 2) without a second end point. Colour 6 appears twice: an unfinished line that stops
    // at (5, 2), and its lone dot at (5, 5), which is also the hinted cell.
    board.lines = {
        {{{1, 0}, {0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}}, 0},
        {{{1, 1}, {2, 1}, {2, 2}, {3, 2}}, 1},
        {{{1, 4}, {2, 4}, {2, 5}, {3, 5}, {4, 5}}, 2},
        {{{2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}}, 3, false, false},
        {{{1, 2}}, 4, false},
        {{{2, 3}}, 5, false},
        {{{5, 0}, {5, 1}, {5, 2}}, 6, false, false},
        {{{5, 5}}, 6, false},
        {{{3, 4}, {4, 4}, {4, 3}}, 7},
    };
    return board;
}

// Works in two passes: all cells are created and set up first, then the lines are drawn, since a
// line looks its cells up by index in the finished list.
GameObject* BuildSampleBoard(Engine::Scene& scene, const SampleBoard& board, float cellSize) {
    GameObject* canvas = NewCanvas(scene, "SampleBoard");
    GameObject* boardObject = Element(
        canvas, "Board", {0, 0},
        {cellSize * static_cast<float>(board.columns), cellSize * static_cast<float>(board.rows)});
    Engine::Template cellTemplate = GridCell::MakeTemplate(cellSize);
    std::vector<GridCell*> cells;
    // Positions off the board count as blank, which gives cells at the rim the same treatment as
    // cells beside a notch. The range tests come first and settle the matter before the list is
    // searched.
    auto blank = [&](int row, int column) {
        return row < 0 || column < 0 || row >= board.rows || column >= board.columns ||
               Contains(board.blanks, row, column);
    };
    for (int row = 0; row < board.rows; ++row) {
        for (int column = 0; column < board.columns; ++column) {
            GameObject* object = scene.Instantiate(cellTemplate, boardObject);
            // Places the centre of each cell relative to the centre of the board, with y growing
            // upwards while rows grow downwards. With six columns and rows of size 100, cell (0,
            // 0) lands at (-250, 250) and cell (5, 5) at (250, -250).
            object->Transform().anchoredPosition = {
                (static_cast<float>(column) + 0.5f - static_cast<float>(board.columns) / 2) *
                    cellSize,
                (static_cast<float>(board.rows) / 2 - static_cast<float>(row) - 0.5f) * cellSize};
            auto* cell = object->GetComponent<GridCell>();
            PaintFrame(*cell);
            // After the cell's own blank and blocked state come its neighbours' blank states, in
            // the order top, bottom, left, right.
            cell->Setup(blank(row, column), Contains(board.blocks, row, column),
                        blank(row - 1, column), blank(row + 1, column), blank(row, column - 1),
                        blank(row, column + 1));
            cell->SetHint(Contains(board.hints, row, column));
            // Must run once for every cell, blanks included, or the row-major lookup for the lines
            // would shift.
            cells.push_back(cell);
        }
    }
    for (const SampleLine& line : board.lines) {
        DrawSampleLine(line, cells, board.columns);
    }
    return boardObject;
}

}  // namespace Testing
