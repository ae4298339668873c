// Board commands (undo, reset, hint), the completion test and report, and the diagnostics.
#include <algorithm>

#include "engine/format.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/services.h"
#include "puzzle/game_event_manager.h"
#include "puzzle/game_grid.h"
#include "puzzle/grid_cell.h"

namespace Tavik::Lintra {

// Carries out the undo, reset and hint commands and decides when a level is finished. A command
// refuses to run while a pointer is drawing or the board is not ready; otherwise it edits the
// placed lines and updates the saved paths and the undo record. DrawLines comes after the edits
// because it rebuilds the board's cell entries, which CheckLevelComplete and the next gesture
// read. There is one undo step: using it empties the record, and a reset drops it.
void GameGrid::UndoLastMove() {
    if (isPointerActive || !IsBoardReady() || !currentLevelData->undoPlacedLineSegments) {
        return;
    }
    CreateLineCells(*currentLevelData->undoPlacedLineSegments);
    currentLevelSaveData->placedLineSegments = std::move(currentLevelData->undoPlacedLineSegments);
    // A moved-from optional still holds a value, so without this reset the guard at the top would
    // let a second undo restore a moved-out record.
    currentLevelData->undoPlacedLineSegments.reset();
    SetUndoInteractable(false);
    SetNumMoves(currentLevelData->undoNumMoves);
    lastChangedLineIndex = currentLevelData->undoLastChangedLineIndex;
    DrawLines();
    UpdateLinesText();
    UpdateFillText();
}

// Takes the board back to bare end points and then lays the hinted lines again, since hints
// survive a reset. The board entries are cleared before that, so ShowLineForHint finds no old
// cells to cut.
void GameGrid::ResetBoard() {
    if (isPointerActive || !IsBoardReady()) {
        return;
    }
    ClearAllLineSegments();
    ResetGridCells();
    const auto& hints = currentLevelSaveData->hintLineIndices;
    for (int32_t index : hints) {
        if (index >= 0 && index < static_cast<int32_t>(placedLines.size())) {
            ShowLineForHint(placedLines[static_cast<size_t>(index)]);
        }
    }
    currentLevelSaveData->placedLineSegments = GetPlacedLineSegmentCellPositions();
    currentLevelData->undoPlacedLineSegments.reset();
    lastChangedLineIndex = -1;
    SetUndoInteractable(false);
    DrawLines();
    UpdateLinesText();
    UpdateFillText();
    // Every hint used keeps costing its move.
    SetNumMoves(static_cast<int32_t>(hints.size()));
}

// Prefers lines that are not connected yet. When all are connected any line may be picked, so the
// same index can be recorded twice, and each record costs a move on reset.
void GameGrid::ShowHint() {
    if (isPointerActive || !IsBoardReady() || placedLines.empty()) {
        return;
    }
    std::vector<PlacedLine*> candidates;
    for (PlacedLine& line : placedLines) {
        if (!line.IsConnected()) {
            candidates.push_back(&line);
        }
    }
    if (candidates.empty()) {
        for (PlacedLine& line : placedLines) {
            candidates.push_back(&line);
        }
    }
    int pick = 0;
    if (Engine::RandomSource* random = GetScene() ? GetServices().random : nullptr) {
        pick = random->Range(0, static_cast<int>(candidates.size()));
    } else {
        Engine::Log::Error("[GameGrid] No random source for the hint; showing the first candidate");
    }
    PlacedLine& hinted = *candidates[static_cast<size_t>(pick)];
    ShowLineForHint(hinted);
    CheckForLineConnections();
    // The saved record still holds the paths from before the hint, so it becomes the undo record.
    // The old move count and last changed line must be captured here, before they are overwritten
    // below.
    currentLevelData->undoPlacedLineSegments = std::move(currentLevelSaveData->placedLineSegments);
    currentLevelData->undoNumMoves = currentLevelSaveData->numMoves;
    currentLevelData->undoLastChangedLineIndex = lastChangedLineIndex;
    currentLevelSaveData->placedLineSegments = GetPlacedLineSegmentCellPositions();
    SetUndoInteractable(true);
    // Counts the hinted line as the last changed one, so redrawing it right away costs no further
    // move in CommitGesture.
    lastChangedLineIndex = hinted.lineIndex;
    currentLevelSaveData->hintLineIndices.push_back(hinted.lineIndex);
    DrawLines();
    SetNumMoves(SaturatingIncrement(currentLevelSaveData->numMoves));
    // Needs the board entries redrawn by DrawLines and the count raised by SetNumMoves, because
    // the event carries numMoves.
    if (CheckLevelComplete()) {
        SendLevelCompleted();
    }
    UpdateLinesText();
    UpdateFillText();
}

// Replaces the line with its solution path. The end points stay and the inner cells go in between:
// for a path A B C D the line grows from A D to A B D to A B C D. Board entries of the new cells
// are not set here, so the caller must draw afterwards.
void GameGrid::ShowLineForHint(PlacedLine& lineToShow) {
    const std::vector<CellPos>& path =
        (*currentLevelData->LinePositions())[static_cast<size_t>(lineToShow.lineIndex)];
    if (lineToShow.Count() < 2) {
        return;  // Not a whole line: nothing to lay.
    }
    lineToShow.Clear();
    if (!(lineToShow.EndCell1().cellPos == path.front())) {
        std::swap(lineToShow.lineSegments.front(), lineToShow.lineSegments.back());
    }
    for (size_t k = 1; k + 1 < path.size(); ++k) {
        // Copy: cutting the other line may clear this very board entry.
        LineCellRef lc = CellAt(path[k]).lineCell;
        // An end point in the way (a level that should not exist) is never cut.
        if (lc && lc->lineIndex != lineToShow.lineIndex && !lc->isEnd) {
            ClearUnconnectedOrShortestPath(lc, true);
        }
        lineToShow.InsertLineSegment(
            static_cast<int32_t>(k),
            std::make_shared<LineCell>(path[k].row, path[k].col, lineToShow.lineIndex));
    }
    lineToShow.EndCell1().isEndConnected = true;
    lineToShow.EndCell2().isEndConnected = true;
    for (const LineCellRef& end :
         {lineToShow.lineSegments.front(), lineToShow.lineSegments.back()}) {
        if (GridCell* gridCell = CellAt(end->cellPos).gridCell) {
            gridCell->SetHint(true);
        }
    }
}

void GameGrid::CheckForLineConnections() {
    for (PlacedLine& line : placedLines) {
        int32_t n = line.Count();
        // With two cells, index n - 2 is the start point itself, so neighbouring end points would
        // count as joined with nothing drawn.
        if (n > 2 && AreCellsAdjacent(line.lineSegments[static_cast<size_t>(n - 2)]->cellPos,
                                      line.EndCell2().cellPos)) {
            line.EndCell2().isEndConnected = true;
        }
    }
}

// Finished means that all lines are connected and that each open cell has a board entry, so
// connected lines that leave an open cell uncovered do not complete the level.
bool GameGrid::CheckLevelComplete() const {
    for (const PlacedLine& line : placedLines) {
        if (!line.IsConnected()) {
            return false;
        }
    }
    for (int32_t r = 0; r < gridRows; ++r) {
        for (int32_t c = 0; c < gridCols; ++c) {
            if ((*cellValues)[r][c] == kOpenCell &&
                !grid[static_cast<size_t>(r)][static_cast<size_t>(c)].lineCell) {
                return false;
            }
        }
    }
    return true;
}

void GameGrid::SendLevelCompleted() {
    if (GameEventManager* bus = GameEventManager::Instance()) {
        bus->SendEvent(GameEventManager::EventId_ActiveLevelCompleted,
                       {static_cast<int32_t>(currentLevelSaveData->numMoves)});
    }
}

void GameGrid::ClearAllLineSegments() {
    for (PlacedLine& line : placedLines) {
        line.Clear();
    }
}

void GameGrid::ResetGridCells() {
    for (auto& row : grid) {
        for (Cell& cell : row) {
            ClearLineSegment(cell);
        }
    }
}

void GameGrid::ClearLineSegment(Cell& cell) {
    cell.lineCell.reset();
    if (cell.gridCell) {
        cell.gridCell->ClearLineSegment();
    }
}

std::string GameGrid::PrintLine(const std::vector<CellPos>& line) {
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
        text += (i ? ", " : "") + line[i].ToString();
    }
    return text;
}

std::string GameGrid::PrintPlacedLine(const PlacedLine& line) {
    std::string text;
    for (size_t i = 0; i < line.lineSegments.size(); ++i) {
        text += (i ? ", " : "") + line.lineSegments[i]->cellPos.ToString();
    }
    return text;
}

void GameGrid::PrintLines(const LinePaths* cellPositions) const {
    if (!cellPositions) {
        return;
    }
    std::string text = "Cell positions";
    for (size_t i = 0; i < cellPositions->size(); ++i) {
        text += Engine::Format("\n{0} : {1}", i, PrintLine((*cellPositions)[i]));
    }
    Engine::Log::Info(text);
}

void GameGrid::PrintPlacedLines() const {
    std::string text = "placed Lines";
    for (size_t i = 0; i < placedLines.size(); ++i) {
        text += Engine::Format("\n{0} : {1}", i, PrintPlacedLine(placedLines[i]));
    }
    Engine::Log::Info(text);
}

}  // namespace Tavik::Lintra
