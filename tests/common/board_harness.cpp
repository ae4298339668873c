// The board test scene: canvas, container, cells, labels, undo button, cursor, event bus and
// sound manager, with gestures by cell and the board read back as text.
#include "common/board_harness.h"

#include "puzzle/board_text.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "engine/game_object.h"
#include "engine/input/pointer_handlers.h"
#include "engine/text_asset.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/sound_manager.h"
#include "puzzle/game_event_manager.h"
#include "puzzle/grid_cell.h"

namespace Testing {
namespace {

using Tavik::Lintra::CellPos;
using Tavik::Lintra::GameGrid;

// Turns compact level pictures into level files, wires a game grid into a small scene and drives
// it through the grid's own pointer handlers. The constructor only builds and connects objects;
// Load then initializes the grid and passes it raw pointers to level and save data that the
// harness owns, so Load must come before gestures. Gestures map cells to screen points, call the
// grid and compare its placed lines with the level's solution paths. Completion events and started
// sounds pile up until a Take call empties them.
Engine::Text* AddLabel(Engine::GameObject* parent, const std::string& name) {
    return parent->CreateChild(name)->AddComponent<Engine::Text>();
}

}  // namespace

std::vector<CellPos> ParsePath(const std::string& path) {
    std::vector<CellPos> cells;
    std::istringstream words(path);
    std::string word;
    while (words >> word) {
        // "1_2" splits into row 1 and column 2; std::stoi throws when a half does not start with a
        // number.
        size_t bar = word.find('_');
        cells.emplace_back(std::stoi(word.substr(0, bar)), std::stoi(word.substr(bar + 1)));
    }
    return cells;
}

// Needs at least one row, because the column count is read from the first one. The other rows are
// written at their own length, so all rows must be equally long for the result to agree with
// "cols". For example, the single row ".#" gives rows 1, cols 2 and cells [[0,1]].
std::string MakeLevelText(const std::string& id, const std::vector<std::string>& cells,
                          const std::vector<std::string>& paths) {
    std::ostringstream out;
    out << id << "\n{\"rows\":" << cells.size() << ",\"cols\":" << cells.front().size()
        << ",\"cells\":[";
    for (size_t r = 0; r < cells.size(); ++r) {
        out << (r ? ",[" : "[");
        for (size_t c = 0; c < cells[r].size(); ++c) {
            char ch = cells[r][c];
            // A character that is not '#', '_' or a digit falls through to 0, which is how '.'
            // becomes an open cell. The digits 1 and 2 give the same values as '#' and '_'.
            int value = ch == '#' ? 1 : ch == '_' ? 2 : (ch >= '0' && ch <= '9') ? ch - '0' : 0;
            out << (c ? "," : "") << value;
        }
        out << "]";
    }
    out << "],\"line_coords\":[";
    for (size_t i = 0; i < paths.size(); ++i) {
        out << (i ? ",[" : "[");
        bool firstNumber = true;
        // Each path becomes one flat list of alternating rows and columns, so "0_0 0_1" is written
        // as [0,0,0,1].
        for (const CellPos& p : ParsePath(paths[i])) {
            out << (firstNumber ? "" : ",") << p.row << "," << p.col;
            firstNumber = false;
        }
        out << "]";
    }
    out << "]}";
    return out.str();
}

BoardHarness::BoardHarness(BoardHarnessOptions options)
    : audio(ORBELLE_SOURCE_DIR "/content/sounds", {}), world(options.screen) {
    audio.AddClip("tile-placed", 0.1);
    world.services.audio = &audio;
    Engine::Scene& scene = world.scene();

    Engine::GameObject* managers = scene.CreateObject("Managers");
    auto* bus = managers->AddComponent<Tavik::Lintra::GameEventManager>();
    // The handler captures this harness and appends to its `completed` list, so the harness must
    // stay at the same address while the bus can still deliver events.
    bus->RegisterEventHandler(Tavik::Lintra::GameEventManager::EventId_ActiveLevelCompleted,
                              Tavik::EventHandler::FromFunction(
                                  this, [this](const std::string&, const Tavik::EventData& d) {
                                      // The cast needs the first value to be stored as exactly
                                      // int32_t; another integer type would throw.
                                      completed.push_back(std::any_cast<int32_t>(d.at(0)));
                                  }));
    auto* sounds = managers->AddComponent<Tavik::SoundManager>();
    sounds->soundInfos.push_back({"tile-placed", audio.LoadClip("tile-placed")});

    Engine::GameObject* canvasObject = scene.CreateObject("Canvas");
    canvasObject->AddComponent<Engine::Canvas>();
    Engine::GameObject* boardParent = canvasObject;
    // The off-centre pivot, offset and 0.9 scale give the board area a transform of its own. Code
    // that places the cursor or finds a cell while ignoring the parent's transform then gives
    // visibly different positions.
    if (options.cursorBesideContainer) {
        boardParent = canvasObject->CreateChild("BoardArea");
        boardParent->Transform().sizeDelta = {1000, 1400};
        boardParent->Transform().pivot = {0.2f, 0.7f};
        boardParent->Transform().anchoredPosition = {35, -120};
        boardParent->Transform().localScale = {0.9f, 0.9f, 1};
    }
    Engine::GameObject* board = boardParent->CreateChild("Board");
    board->Transform().sizeDelta = options.containerSize;
    board->Transform().pivot = options.containerPivot;
    board->Transform().anchoredPosition = options.containerPosition;
    board->Transform().localScale = {options.containerScale, options.containerScale, 1};
    // In both layouts the cursor shares the board's scaling ancestors, but only as a child of the
    // board does it also take on the container's own scale and position.
    Engine::GameObject* cursorObject =
        (options.cursorBesideContainer ? boardParent : board)->CreateChild("Cursor");
    cursorObject->Transform().sizeDelta = {60, 60};
    cursor = cursorObject->AddComponent<Engine::Image>();
    cursorObject->SetActive(false);
    moves = AddLabel(canvasObject, "moveAmountText");
    lines = AddLabel(canvasObject, "lineAmountText");
    fill = AddLabel(canvasObject, "fillAmountText");
    undo = canvasObject->CreateChild("undoButton")->AddComponent<Engine::Button>();

    grid = board->AddComponent<GameGrid>();
    grid->gridContainer = board;
    grid->gridCellTemplate = options.cellTemplate
                                 ? options.cellTemplate
                                 : Tavik::Lintra::GridCell::MakeTemplate(options.templateSize);
    // An empty list leaves the grid's own default colours in place.
    if (!options.lineColors.empty()) {
        grid->lineColors = options.lineColors;
    }
    grid->cursorImage = cursor;
    grid->moveAmountText = moves;
    grid->lineAmountText = lines;
    grid->fillAmountText = fill;
    grid->undoButton = undo;
    // The listener reads `grid` when the click happens, so a click on the button takes the same
    // route as a direct undo call.
    undo->AddClickListener([this] { grid->UndoLastMove(); });
    // The bus holds events back until its first frame.
    world.Frames(1);
    // Drops the sounds started during construction, so the first count a test takes covers only
    // what happened afterwards.
    audio.TakeStartedClipIds();
}

BoardHarness::~BoardHarness() = default;

void BoardHarness::Load(const std::string& levelText, Tavik::Lintra::LevelSaveData save) {
    // The grid is initialized once per harness, on the first Load; later calls only set up a level
    // again.
    if (!initialized) {
        grid->Initialize();
        initialized = true;
    }
    // Replacing the level data destroys the old object, so a reference obtained from Level()
    // survives another Load only when the text is the same.
    if (!levelData || levelText != loadedText) {
        levelData = std::make_unique<Tavik::Lintra::LevelData>(
            std::make_shared<Engine::InMemoryTextAsset>("test_level", levelText), "test", 0);
        loadedText = levelText;
    }
    // The record is replaced on every Load, even for the same level, so references obtained from
    // Save() before this point are no longer valid. SetupLevel must follow to give the grid the
    // new pointer.
    saveData = std::make_unique<Tavik::Lintra::LevelSaveData>(std::move(save));
    grid->SetupLevel(levelData.get(), saveData.get());
    std::string problems = CheckLines();
    if (!problems.empty()) {
        ADD_FAILURE() << "after setup: " << problems;
    }
}

// Requires an earlier Load, since both pointers are null until then. The same record object is
// passed again, so the progress the grid wrote into it is what the new setup starts from. The
// lines are not checked here; the next gesture does that.
void BoardHarness::Reenter() {
    grid->SetupLevel(levelData.get(), saveData.get());
}

Engine::Vector2 BoardHarness::CellCentre(int row, int col) const {
    return grid->CellCenterOnScreen(CellPos(row, col));
}

void BoardHarness::PressAt(Engine::Vector2 screen, int pointerId) {
    Engine::PointerEventData data;
    data.pointerId = pointerId;
    data.position = screen;
    // Only a press fills in the press position; drags and releases leave it at its default.
    data.pressPosition = screen;
    grid->OnPointerDown(data);
    AfterGesture("press");
}

void BoardHarness::DragAt(Engine::Vector2 screen, int pointerId) {
    Engine::PointerEventData data;
    data.pointerId = pointerId;
    data.position = screen;
    grid->OnDrag(data);
    AfterGesture("drag");
}

void BoardHarness::ReleaseAt(Engine::Vector2 screen, int pointerId) {
    Engine::PointerEventData data;
    data.pointerId = pointerId;
    data.position = screen;
    grid->OnPointerUp(data);
    AfterGesture("release");
}

void BoardHarness::Press(int row, int col, int pointerId) {
    PressAt(CellCentre(row, col), pointerId);
}
void BoardHarness::Drag(int row, int col, int pointerId) {
    DragAt(CellCentre(row, col), pointerId);
}
void BoardHarness::Release(int row, int col, int pointerId) {
    ReleaseAt(CellCentre(row, col), pointerId);
}

// The list must not be empty, because its first and last cells are read unconditionally; blank
// text given to Path would break this. A single cell gives a press and a release with no drag
// between them.
void BoardHarness::Gesture(const std::vector<CellPos>& cells) {
    Press(cells.front().row, cells.front().col);
    for (size_t i = 1; i < cells.size(); ++i) {
        Drag(cells[i].row, cells[i].col);
    }
    Release(cells.back().row, cells.back().col);
}

void BoardHarness::Path(const std::string& cells) {
    Gesture(ParsePath(cells));
}

void BoardHarness::AfterGesture(const std::string& what) {
    std::string problems = CheckLines();
    if (!problems.empty()) {
        // The failure is non-fatal, so the test carries on and later gestures may report the same
        // broken line again.
        ADD_FAILURE() << "after " << what << ": " << problems << "\n" << Lines();
    }
}

// The same text as a script's `print board` and `print lines`, rows joined by line feeds.
const std::string& DemoLevelText() {
    static const std::string text =
        MakeLevelText("demo_3x3", {"...", ".#.", "..."}, {"0_0 0_1 0_2 1_2 2_2", "1_0 2_0 2_1"});
    return text;
}

std::string BoardHarness::Board() const {
    std::string text;
    for (const std::string& row : Tavik::Lintra::BoardRowsText(*grid)) {
        text += text.empty() ? "" : "\n";
        text += row;
    }
    return text;
}

std::string BoardHarness::Lines() const {
    std::string text;
    for (const std::string& row : Tavik::Lintra::PlacedLinesText(*grid)) {
        text += text.empty() ? "" : "\n";
        text += row;
    }
    return text;
}

std::string BoardHarness::CellImages(int row, int col) const {
    std::string text;
    for (const std::string& name : grid->Grid()[row][col].gridCell->ShownImageNames()) {
        if (!text.empty()) {
            text += ' ';
        }
        text += name;
    }
    return text;
}

std::string BoardHarness::Moves() const {
    return moves->text;
}
std::string BoardHarness::LinesText() const {
    return lines->text;
}
std::string BoardHarness::FillText() const {
    return fill->text;
}
bool BoardHarness::UndoInteractable() const {
    return undo->interactable;
}
bool BoardHarness::CursorShown() const {
    return cursor->GetGameObject()->ActiveSelf();
}

std::vector<int32_t> BoardHarness::TakeCompletedEvents() {
    // Hands over the collected moves and leaves an empty list, so each event is returned once.
    return std::exchange(completed, {});
}

int BoardHarness::TakeTilePlacedCount() {
    int count = 0;
    // This empties the whole list of started clips, so sounds with other ids are discarded, not
    // kept for a later call.
    for (const std::string& id : audio.TakeStartedClipIds()) {
        count += id == "tile-placed" ? 1 : 0;
    }
    return count;
}

std::string BoardHarness::CheckLines() const {
    std::ostringstream problems;
    const auto& placed = grid->PlacedLines();
    // With no placed lines or no solution to compare with, there is nothing to check and the board
    // counts as well formed.
    if (placed.empty() || !levelData || !levelData->LinePositions()) {
        return {};
    }
    const auto& solution = *levelData->LinePositions();
    // Holds the end points of every solution path, not just the placed ones, because no line may
    // run through another line's end.
    std::set<std::pair<int, int>> endPoints;
    for (const auto& path : solution) {
        endPoints.insert({path.front().row, path.front().col});
        endPoints.insert({path.back().row, path.back().col});
    }
    std::set<std::pair<int, int>> interiorOfAll;
    for (const GameGrid::PlacedLine& line : placed) {
        const auto& s = line.lineSegments;
        int n = line.Count();
        std::string name = "line " + std::to_string(line.lineIndex) + ": ";
        // The size test comes first so that front() and back() are not read on an empty list.
        // Skipping the rest of the loop matters too, since the later checks index from the end of
        // the line.
        if (n < 2 || !s.front()->isEnd || !s.back()->isEnd) {
            problems << name << "end points missing; ";
            continue;
        }
        const auto& path = solution[static_cast<size_t>(line.lineIndex)];
        // Comparing sets ignores direction, so a line drawn from either of its ends passes.
        std::set<std::pair<int, int>> ends{{s.front()->cellPos.row, s.front()->cellPos.col},
                                           {s.back()->cellPos.row, s.back()->cellPos.col}};
        if (ends != std::set<std::pair<int, int>>{{path.front().row, path.front().col},
                                                  {path.back().row, path.back().col}}) {
            problems << name << "end points moved; ";
        }
        // Stops before the last pair, because the target end point sits in the list even while the
        // path has not reached it. With 5 segments, pairs 0-1, 1-2 and 2-3 are checked here, and
        // 3-4 only below, once the target is joined.
        for (int k = 0; k + 2 < n; ++k) {
            if (!s[k]->cellPos.IsOrthogonalNeighbour(s[k + 1]->cellPos)) {
                problems << name << s[k]->cellPos.ToString() << " and "
                         << s[k + 1]->cellPos.ToString() << " are not neighbours; ";
            }
        }
        if (line.EndCell2().isEndConnected &&
            !s[static_cast<size_t>(n - 2)]->cellPos.IsOrthogonalNeighbour(s.back()->cellPos)) {
            problems << name << "joined at its target without touching it; ";
        }
        if (n > 2 && !line.EndCell1().isEndConnected) {
            problems << name << "has cells but is not joined at its start; ";
        }
        // The map holds interior cells only, without the two end points: 5 segments need 3
        // entries.
        if (line.lineSegmentMapping.size() != static_cast<size_t>(n - 2)) {
            problems << name << "map does not match its interior; ";
        }
        std::set<std::pair<int, int>> own;
        for (int k = 1; k + 1 < n; ++k) {
            const auto& cell = *s[static_cast<size_t>(k)];
            std::pair<int, int> key{cell.cellPos.row, cell.cellPos.col};
            if (cell.isEnd || cell.lineIndex != line.lineIndex ||
                !line.lineSegmentMapping.count(cell.cellPos)) {
                problems << name << "bad interior cell " << cell.cellPos.ToString() << "; ";
            }
            if (grid->CellValueAt(cell.cellPos) != Tavik::Lintra::kOpenCell ||
                endPoints.count(key)) {
                problems << name << "runs onto " << cell.cellPos.ToString() << "; ";
            }
            // `own` starts empty for each line, so this catches a line crossing itself, even in
            // the middle of a drag.
            if (!own.insert(key).second) {
                problems << name << "visits " << cell.cellPos.ToString() << " twice; ";
            }
            // During a drag, cells may be marked as cut and two lines may overlap for a while.
            // Once no pointer is active, the cuts must be resolved and each interior cell must
            // belong to one line.
            if (!grid->IsPointerActive()) {
                if (cell.isCut) {
                    problems << name << "cut left at " << cell.cellPos.ToString() << "; ";
                }
                if (!interiorOfAll.insert(key).second) {
                    problems << name << "shares " << cell.cellPos.ToString() << "; ";
                }
            }
        }
    }
    return problems.str();
}

}  // namespace Testing
