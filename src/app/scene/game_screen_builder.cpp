// The game screen: the board with its three counters and the undo, reset, hint, previous and next
// buttons.
#include "app/scene/scene_parts.h"
#include "app/scene/screen_factory.h"
#include "app/scene/ui_factory.h"
#include "app/theme.h"
#include "engine/ui/canvas_group.h"
#include "puzzle/game_grid.h"
#include "puzzle/grid_cell.h"

namespace Orbelle {
namespace {

using Engine::GameObject;
using Engine::TextAlignment;

// The default cell, recoloured for the theme: the floor, dividers, outline and blocks.
Engine::Template ThemedCellTemplate() {
    // Wraps the plain template in a second one: each call makes a fresh cell and recolours it
    // before handing it over. Children are matched by name, so a part renamed in GridCell keeps
    // its default colour until the name is changed here too. Only direct children are visited.
    Engine::Template plain = Tavik::Lintra::GridCell::MakeTemplate(100, 0.22f);
    return [plain] {
        auto cell = plain();
        for (size_t i = 0; i < cell->ChildCount(); ++i) {
            GameObject* child = cell->GetChild(i);
            auto* image = child->GetComponent<Engine::Image>();
            const std::string& name = child->Name();
            // A child without an image has nothing to recolour; skipping it here lets the branches
            // below use the pointer unchecked.
            if (!image) {
                continue;
            }
            if (name == "background") {
                image->color = Theme::kBoardCell;
            } else if (name == "block") {
                image->color = Theme::kBoardBlock;
            } else if (name == "hint") {
                image->color = Theme::kHint;
            } else if (name == "symbol") {
                image->color = Theme::kSymbol;
            } else if (name.ends_with("Line")) {
                image->color = Theme::kBoardDivider;
            } else if (name.ends_with("Border") || (name.ends_with("Corner") && name.size() > 12)) {
                // The length test splits the corners in two: a name of 13 or more characters
                // ending in "Corner" takes the border colour, while one of 12 or fewer matches no
                // branch and keeps the colour the plain template gave it.
                image->color = Theme::kBoardBorder;
            }
        }
        return cell;
    };
}

// One counter: a small caption over its value.
Engine::Text* MakeCounter(GameObject* row, const std::string& name, const std::string& caption,
                          float x, const std::string& automationId) {
    // The caption takes the top 44 of the box's 120 and the value is inset by the same 44, which
    // leaves it 76. Change the two together or the texts overlap. The value starts empty and is
    // returned for its owner to fill.
    GameObject* box = Ui::Node(row, name, {300, 120});
    Ui::Place(box, {0.5f, 0.5f}, {x, 0}, {300, 120});
    GameObject* captionObject = Ui::Node(box, "caption");
    Ui::TopBand(captionObject, 0, 44);
    Ui::AddLabel(captionObject, caption, 34, Theme::kTextMuted);
    Ui::Tag(captionObject, "game/" + name + "CaptionText");
    GameObject* valueObject = Ui::Node(box, "value");
    Ui::Fill(valueObject, 0, 0, 0, 44);
    Engine::Text* value =
        Ui::AddLabel(valueObject, "", 60, Theme::kText, TextAlignment::MiddleCenter, true);
    Ui::Tag(valueObject, automationId);
    return value;
}

}  // namespace

// Builds from top to bottom, then wires the buttons once the grid exists. What other builders need
// goes into the context: the board, the hint count's label and the previous and next buttons.
void BuildGameScreen(GameObject* screens, SceneContext& context) {
    GameObject* screenObject = MakeScreen(screens, "game", context);

    GameObject* counters = Ui::Node(screenObject, "counters");
    Ui::TopBand(counters, 200, 130);
    // Boxes 300 wide at steps of 330 leave gaps of 30.
    auto* moves = MakeCounter(counters, "moves", "MOVES", -330, "game/moveAmountText");
    auto* lines = MakeCounter(counters, "lines", "LINES", 0, "game/lineAmountText");
    auto* fill = MakeCounter(counters, "fill", "FILL", 330, "game/fillAmountText");

    GameObject* boardArea = Ui::Node(screenObject, "board");
    // The bands are placed by hand from the screen's top: counters 200 to 330, board 360 to 360 +
    // 1020 = 1380, buttons from 1420. Making one taller means moving those below it, including the
    // ad button in BuildAdHintButton.
    Ui::Place(boardArea, {0.5f, 1}, {0, -360}, {1020, 1020});
    Ui::AddImage(boardArea, "ui/panel", Theme::kPanel);
    GameObject* gridContainer = Ui::Node(boardArea, "gridContainer");
    // The margin of 20 on each side leaves the grid 980 by 980 of the 1020 board.
    Ui::Fill(gridContainer, 20, 20, 20, 20);
    // The board takes presses over its whole area, including between cells and off the grid.
    Ui::AddImage(gridContainer, "ui/white", Engine::Color::Clear(), true);
    Ui::Tag(gridContainer, "game/board");

    GameObject* cursorObject = Ui::Node(boardArea, "cursor", {150, 150});
    auto* cursor = Ui::AddImage(cursorObject, "ui/cursor", Engine::Color{1, 1, 1, 0.35f});
    // Starts hidden; the grid receives its image as cursorImage below and has charge of it from
    // then on.
    cursorObject->SetActive(false);

    auto* grid = gridContainer->AddComponent<Tavik::Lintra::GameGrid>();
    grid->gridContainer = gridContainer;
    // The grid gets a recipe for cells, not cells, so it can make as many as a level needs, each
    // already in the theme's colours.
    grid->gridCellTemplate = ThemedCellTemplate();
    grid->lineColors.assign(Theme::kLineColors.begin(), Theme::kLineColors.end());
    grid->cursorImage = cursor;
    grid->moveAmountText = moves;
    grid->lineAmountText = lines;
    grid->fillAmountText = fill;
    context.board = grid;

    GameObject* buttons = Ui::Node(screenObject, "buttons");
    Ui::TopBand(buttons, 1420, 180, 40);
    // Buttons 170 wide at steps of 200 leave gaps of 30. The five centres run from -400 to 400, so
    // the row spans 970 in all.
    const float step = 200;
    auto last = Ui::MakeButton(buttons, "lastLevel", {170, 170}, "ui/circle", Theme::kPanelRaised,
                               "", 0, Theme::kText, "ui/arrow_left", 80);
    Ui::Place(last.object, {0.5f, 0.5f}, {-2 * step, 0}, {170, 170});
    Ui::Tag(last.object, "game/lastLevelButton");
    auto undo = Ui::MakeButton(buttons, "undo", {170, 170}, "ui/circle", Theme::kPanelRaised, "", 0,
                               Theme::kText, "ui/undo", 80);
    Ui::Place(undo.object, {0.5f, 0.5f}, {-step, 0}, {170, 170});
    Ui::Tag(undo.object, "game/undoButton");
    auto hint = Ui::MakeButton(buttons, "hint", {170, 170}, "ui/circle", Theme::kAccent, "", 0,
                               Theme::kBackground, "ui/hint", 84);
    Ui::Place(hint.object, {0.5f, 0.5f}, {0, 0}, {170, 170});
    Ui::Tag(hint.object, "game/hintButton");
    GameObject* badge = Ui::Node(hint.object, "badge", {76, 76});
    // Anchored to the hint button's top right corner and pushed 8 out both ways, so the badge
    // overhangs the circle.
    Ui::Place(badge, {1, 1}, {8, 8}, {76, 76});
    Ui::AddImage(badge, "ui/circle", Theme::kAccentWarm);
    GameObject* badgeText = Ui::Node(badge, "amount");
    Ui::Fill(badgeText);
    // Empty until something outside this builder writes the number of hints; the context is how it
    // reaches the label.
    context.hintAmountText =
        Ui::AddLabel(badgeText, "", 40, Theme::kBackground, TextAlignment::MiddleCenter, true);
    Ui::Tag(badgeText, "game/hintAmountText");
    auto reset = Ui::MakeButton(buttons, "reset", {170, 170}, "ui/circle", Theme::kPanelRaised, "",
                                0, Theme::kText, "ui/reset", 80);
    Ui::Place(reset.object, {0.5f, 0.5f}, {step, 0}, {170, 170});
    Ui::Tag(reset.object, "game/resetButton");
    auto next = Ui::MakeButton(buttons, "nextLevel", {170, 170}, "ui/circle", Theme::kPanelRaised,
                               "", 0, Theme::kText, "ui/arrow_right", 80);
    Ui::Place(next.object, {0.5f, 0.5f}, {2 * step, 0}, {170, 170});
    Ui::Tag(next.object, "game/nextLevelButton");

    // The grid gets the undo button itself as well as its presses, so it can change the button's
    // state as moves come and go.
    grid->undoButton = undo.button;
    // Undo and reset concern the board alone and go straight to the grid. The plain pointer holds
    // because the grid and the buttons sit under the same screen object.
    undo.button->AddClickListener([grid] { grid->UndoLastMove(); });
    reset.button->AddClickListener([grid] { grid->ResetBoard(); });
    // Hint, previous and next go through the game manager instead. Only the method is named here,
    // so no manager instance is needed while the screen is built.
    hint.button->AddClickListener(CallGameManager(&Tavik::Lintra::GameManager::ShowHint));
    last.button->AddClickListener(CallGameManager(&Tavik::Lintra::GameManager::LastLevel));
    next.button->AddClickListener(CallGameManager(&Tavik::Lintra::GameManager::NextLevel));
    context.lastLevelButton = last.button;
    context.nextLevelButton = next.button;
}

}  // namespace Orbelle
