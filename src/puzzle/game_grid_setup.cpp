// Board setup and restore: the cell pool, the cell layout, the placed lines from the solution or
// from the saved record, and the three counters.
#include <algorithm>
#include <set>

#include "engine/format.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "puzzle/game_grid.h"
#include "puzzle/grid_cell.h"

namespace Tavik::Lintra {
namespace {

// Builds a playable board from a level and its save state. Initialize creates the cell pool once;
// SetupLevel then lays out the grid, makes each line from the end points of its solution path,
// checks and restores the saved paths, and draws. The order is fixed: lines write hint marks onto
// grid cells, and the check of the saved paths reads the new lines. A failed setup returns its
// cells to the pool and leaves no current level. The move, line and fill counters are refreshed
// from the save state and the placed lines.
constexpr int kInitialPoolSize = 9;

// Names the level in log messages by its id if it has one, else by its asset name.
std::string LevelName(LevelData& levelData) {
    const auto& id = levelData.Id();
    return id ? *id : levelData.AssetName();
}

}  // namespace

GameGrid::GameGrid() = default;
GameGrid::~GameGrid() = default;

void GameGrid::Initialize() {
    if (gridCellPool) {
        return;  // Once: a second pool would strand the first one's cells.
    }
    if (!GetScene() || !gridContainer || !gridCellTemplate) {
        Engine::Log::Error(
            "[GameGrid] Initialize needs the board in a scene, a grid container "
            "and a cell template");
        return;
    }
    gridCellPool =
        std::make_unique<ObjectPool>(*GetScene(), gridCellTemplate, kInitialPoolSize, gridContainer,
                                     ObjectPool::PoolBehaviour::ActiveState);
}

// Empties the model but leaves the pool and the save data alone. cellValues points into the level
// data, so it must not outlive the level.
void GameGrid::ClearBoardModel() {
    grid.clear();
    placedLines.clear();
    totalBlankCells = 0;
    gridRows = 0;
    gridCols = 0;
    cellValues = nullptr;
    ShowCursor(false);
    ResetGestureToIdle();
}

void GameGrid::SetupLevel(LevelData* levelData, LevelSaveData* levelSaveData) {
    if (gridCellPool) {
        gridCellPool->ReturnAllObjectsToPool();
    }
    ClearBoardModel();
    lastChangedLineIndex = -1;
    activeLineIndex = -1;
    currentLevelData = levelData;
    currentLevelSaveData = levelSaveData;
    if (!gridCellPool || !levelData || !levelSaveData) {
        Engine::Log::Error(
            "[GameGrid] SetupLevel needs an initialized board, a level and its save "
            "state");
        currentLevelData = nullptr;
        return;
    }
    if (!levelData->GridCells() || !levelData->LinePositions()) {
        Engine::Log::Error("[GameGrid] Level " + LevelName(*levelData) +
                           ": the board could not be read; nothing to play");
        currentLevelData = nullptr;
        return;
    }
    if (!SetupGrid(*levelData)) {
        // SetupGrid may have taken some cells before it failed; they go back and the half-built
        // model is dropped.
        if (gridCellPool) {
            gridCellPool->ReturnAllObjectsToPool();
        }
        ClearBoardModel();
        currentLevelData = nullptr;
        return;
    }
    SetupLines(*levelData);
    auto& saved = levelSaveData->placedLineSegments;
    if (saved) {
        // Runs against the bare lines that SetupLines just made, before saved cells are laid into
        // them.
        std::string problem = CheckSavedPaths(*saved);
        if (!problem.empty()) {
            Engine::Log::Error("[GameGrid] Level " + LevelName(*levelData) +
                               ": the saved lines do not fit the level (" + problem +
                               "); starting the level fresh");
            *levelSaveData = LevelSaveData{};
            // The undo record belongs to the rejected state, so it goes too.
            levelData->undoPlacedLineSegments.reset();
            SetupLines(*levelData);  // Again, without the record's hint marks.
        }
    }
    // Tested again because a rejected save state was replaced in place, and saved still refers to
    // the same member.
    if (saved) {
        CreateLineCells(*saved);
    } else {
        // Storing the bare end points gives the first gesture something to compare with and to
        // undo to.
        saved = GetPlacedLineSegmentCellPositions();
    }
    DrawLines();
    SetUndoInteractable(levelData->undoPlacedLineSegments.has_value());
    ShowMoves();
    UpdateFillText();
    UpdateLinesText();
}

// Takes one pooled object per cell and lays them out with row 0 at the top. Returns false when an
// object cannot be made or scaled; the caller cleans up.
bool GameGrid::SetupGrid(LevelData& levelData) {
    gridRows = levelData.GridRows();
    gridCols = levelData.GridCols();
    cellValues = &*levelData.GridCells();
    Engine::Rect area = gridContainer->Transform().GetRect();
    // The smaller quotient keeps the cells square and the whole grid inside: 600 by 400 with 6
    // columns and 5 rows gives min(100, 80) = 80.
    currentCellSize = std::min(area.width / static_cast<float>(gridCols),
                               area.height / static_cast<float>(gridRows));
    const GridCellValues& v = *cellValues;
    grid.assign(static_cast<size_t>(gridRows), {});
    for (int32_t r = 0; r < gridRows; ++r) {
        grid[static_cast<size_t>(r)].reserve(static_cast<size_t>(gridCols));
        for (int32_t c = 0; c < gridCols; ++c) {
            Engine::GameObject* object = gridCellPool->GetObject();
            if (!object) {
                Engine::Log::Error(
                    "[GameGrid] The cell template builds no object; nothing to play");
                return false;
            }
            auto* gridCell = object->GetComponent<GridCell>();
            Engine::RectTransform& t = object->Transform();
            Engine::Vector2 size = t.Size();
            float templateSide = std::max(size.x, size.y);
            // Guards the division below; written this way round, it also catches NaN.
            if (!(templateSide > 0)) {
                Engine::Log::Error("[GameGrid] The cell template has no size; nothing to play");
                return false;
            }
            float s = currentCellSize / templateSide;
            t.localScale = {s, s, 1};
            // With cells of 80 in 6 columns and 5 rows, cell (0, 0) gets (-240 + 40, 200 - 40) =
            // (-200, 160). GetCellPos inverts this layout, so the two must change together.
            Engine::Vector2 centre{
                currentCellSize * static_cast<float>(c) -
                    currentCellSize * static_cast<float>(gridCols) / 2 + currentCellSize / 2,
                currentCellSize * static_cast<float>(gridRows) / 2 -
                    currentCellSize * static_cast<float>(r) - currentCellSize / 2};
            // The pivot may sit anywhere in the cell: place the rect's centre, not the pivot.
            Engine::Vector2 rectCentre = t.GetRect().center();
            t.SetLocalPosition(area.center() + centre - rectCentre * s);
            if (gridCell) {
                int32_t value = v[r][c];
                // The last four arguments tell, for top, bottom, left and right, whether the cell
                // lies at the grid's edge or beside a blank cell. The edge test comes first and
                // keeps the neighbour lookup in range.
                gridCell->Setup(value == kBlankCell, value == kBlockCell,
                                r == 0 || v[r - 1][c] == kBlankCell,
                                r == gridRows - 1 || v[r + 1][c] == kBlankCell,
                                c == 0 || v[r][c - 1] == kBlankCell,
                                c == gridCols - 1 || v[r][c + 1] == kBlankCell);
            } else {
                Engine::Log::Error("[GameGrid] The cell template has no GridCell component");
            }
            grid[static_cast<size_t>(r)].push_back(Cell{gridCell, nullptr});
            // A reused pool object may still show earlier strokes.
            ClearLineSegment(grid[static_cast<size_t>(r)].back());
        }
    }
    return true;
}

// Builds each line as its two end points and counts the inner cells of the solution as the total
// to cover: paths of 5 and 4 cells give 3 + 2 = 5. Needs non-empty paths and a finished grid. It
// clears the old lines first, so SetupLevel can run it twice.
void GameGrid::SetupLines(LevelData& levelData) {
    placedLines.clear();
    totalBlankCells = 0;
    const LinePaths& solution = *levelData.LinePositions();
    // Comes before the marks are set, and keeps ResetBoard from charging a move for an index that
    // names no line.
    DropUnknownHints(levelData, solution.size());
    const auto& hints = currentLevelSaveData->hintLineIndices;
    for (size_t i = 0; i < solution.size(); ++i) {
        const std::vector<CellPos>& path = solution[i];
        auto index = static_cast<int32_t>(i);
        auto first = std::make_shared<LineCell>(path.front().row, path.front().col, index);
        auto last = std::make_shared<LineCell>(path.back().row, path.back().col, index);
        first->isEnd = true;
        last->isEnd = true;
        PlacedLine line(index);
        // Set directly, so the end points are not in lineSegmentMapping and the change flag is not
        // raised here.
        line.lineSegments = {first, last};
        placedLines.push_back(std::move(line));
        totalBlankCells += static_cast<int32_t>(path.size()) - 2;
        bool hinted = std::find(hints.begin(), hints.end(), index) != hints.end();
        for (const LineCellRef& end : placedLines.back().lineSegments) {
            if (GridCell* gridCell = CellAt(end->cellPos).gridCell) {
                // Writes false too, which clears a mark left by a rejected save state.
                gridCell->SetHint(hinted);
            }
        }
    }
}

// Reports each bad index and then erases them together. Repeated valid indices stay, since
// ShowHint can record a line more than once and each record costs a move.
void GameGrid::DropUnknownHints(LevelData& levelData, size_t lineCount) {
    auto& hints = currentLevelSaveData->hintLineIndices;
    auto unknown = [lineCount](int32_t index) {
        return index < 0 || static_cast<size_t>(index) >= lineCount;
    };
    for (int32_t hintIndex : hints) {
        if (unknown(hintIndex)) {
            Engine::Log::Error("[GameGrid] Level " + LevelName(levelData) +
                               ": the saved hint line " + std::to_string(hintIndex) +
                               " is not a line of the level; it is dropped");
        }
    }
    hints.erase(std::remove_if(hints.begin(), hints.end(), unknown), hints.end());
}

// Lays recorded paths between the existing end points; a path may run in either direction. Board
// entries are not updated here, so the caller must draw.
void GameGrid::CreateLineCells(const LinePaths& lineSegmentPositions) {
    size_t count = std::min(lineSegmentPositions.size(), placedLines.size());
    for (size_t i = 0; i < count; ++i) {
        const std::vector<CellPos>& path = lineSegmentPositions[i];
        PlacedLine& line = placedLines[i];
        if (line.Count() < 2) {
            continue;  // Not a whole line: nothing to restore into.
        }
        line.Clear();
        if (path.empty()) {
            continue;
        }
        if (!(line.EndCell1().cellPos == path.front())) {
            std::swap(line.lineSegments.front(), line.lineSegments.back());
        }
        for (size_t k = 1; k + 1 < path.size(); ++k) {
            line.InsertLineSegment(
                static_cast<int32_t>(k),
                std::make_shared<LineCell>(path[k].row, path[k].col, line.lineIndex));
        }
        int32_t n = line.Count();
        // The start is joined as soon as something is drawn, the target if the last drawn cell
        // touches it. The path (0, 0), (0, 1), (0, 3) therefore comes back open.
        line.EndCell1().isEndConnected = n > 2;
        line.EndCell2().isEndConnected =
            n >= 3 && AreCellsAdjacent(line.lineSegments[static_cast<size_t>(n - 2)]->cellPos,
                                       line.EndCell2().cellPos);
    }
}

// The target is included even when the line has not reached it, so the last step of a path may be
// a jump. Cut marks are not looked at.
LinePaths GameGrid::GetPlacedLineSegmentCellPositions() const {
    LinePaths positions;
    positions.reserve(placedLines.size());
    for (const PlacedLine& line : placedLines) {
        std::vector<CellPos>& path = positions.emplace_back();
        path.reserve(line.lineSegments.size());
        for (const LineCellRef& cell : line.lineSegments) {
            path.push_back(cell->cellPos);
        }
    }
    return positions;
}

// Returns an empty text when the record fits the level, else the first problem found.
std::string GameGrid::CheckSavedPaths(const LinePaths& saved) const {
    if (saved.size() != placedLines.size()) {
        return Engine::Format("{0} lines saved for a level of {1}", saved.size(),
                              placedLines.size());
    }
    std::set<std::pair<int32_t, int32_t>> taken;
    // End points count as taken from the start, so a path with one among its inner cells is
    // refused.
    for (const PlacedLine& line : placedLines) {
        for (const LineCellRef& end : line.lineSegments) {
            taken.insert({end->cellPos.row, end->cellPos.col});
        }
    }
    for (size_t i = 0; i < saved.size(); ++i) {
        const std::vector<CellPos>& path = saved[i];
        std::string where = "line " + std::to_string(i);
        CellPos e1 = placedLines[i].EndCell1().cellPos;
        CellPos e2 = placedLines[i].EndCell2().cellPos;
        if (path.size() < 2) {
            return where + " has fewer than two cells";
        }
        bool forward = path.front() == e1 && path.back() == e2;
        bool backward = path.front() == e2 && path.back() == e1;
        if (!forward && !backward) {
            return where + " does not run from one of its end points to the other";
        }
        // The step from the last inner cell to the target is not checked, because a half-drawn
        // line is stored with a gap there.
        for (size_t k = 1; k + 1 < path.size(); ++k) {
            const CellPos& p = path[k];
            if (p.row < 0 || p.row >= gridRows || p.col < 0 || p.col >= gridCols) {
                return where + " has the cell " + p.ToString() + " outside the grid";
            }
            if (CellValueAt(p) != kOpenCell) {
                return where + " runs through the cell " + p.ToString() + " that is not open";
            }
            // insert reports false for a position already present, which catches both lines that
            // cross each other and a line that crosses itself.
            if (!taken.insert({p.row, p.col}).second) {
                return where + " runs through the cell " + p.ToString() + " that is taken";
            }
            if (!AreCellsAdjacent(path[k - 1], p)) {
                return where + " jumps from " + path[k - 1].ToString() + " to " + p.ToString();
            }
        }
    }
    return {};
}

// The label shows the stored count, so without a save state neither the number nor the label
// changes.
void GameGrid::SetNumMoves(int32_t amount) {
    if (currentLevelSaveData) {
        currentLevelSaveData->numMoves = amount;
    }
    ShowMoves();
}

void GameGrid::ShowMoves() {
    if (moveAmountText && currentLevelSaveData) {
        moveAmountText->text = std::to_string(currentLevelSaveData->numMoves);
    }
}

void GameGrid::UpdateLinesText() {
    int connected = 0;
    for (const PlacedLine& line : placedLines) {
        connected += line.IsConnected() ? 1 : 0;
    }
    if (lineAmountText) {
        lineAmountText->text = std::to_string(connected) + "/" + std::to_string(placedLines.size());
    }
}

void GameGrid::UpdateFillText() {
    // Cells a gesture provisionally cuts are covered by the line being drawn (or by nothing once
    // it is released), so they are left out: each board cell counts once, as the board shows it.
    int64_t covered = 0;
    for (const PlacedLine& line : placedLines) {
        // Counts inner cells alone, to match totalBlankCells, which leaves out the end points as
        // well.
        for (int32_t k = 1; k < line.Count() - 1; ++k) {
            covered += line.lineSegments[static_cast<size_t>(k)]->isCut ? 0 : 1;
        }
    }
    if (fillAmountText) {
        fillAmountText->text = std::to_string(FillPercent(covered, totalBlankCells)) + "%";
    }
}

void GameGrid::SetUndoInteractable(bool interactable) {
    if (undoButton) {
        undoButton->interactable = interactable;
    }
}

}  // namespace Tavik::Lintra
