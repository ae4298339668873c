// Drawing by touch: the gesture state machine, hit-testing, extending, retracing and cutting
// lines, and the commit at the owner's release.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/game_object.h"
#include "engine/input/rect_transform_utility.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "framework/sound_manager.h"
#include "puzzle/game_grid.h"

namespace Tavik::Lintra {

// Turns pointer events into edits of one active line. A press picks the line under the finger,
// each newly entered cell extends or shortens it, and the release commits the result to the save
// data. Other lines that are crossed are just marked as cut while the finger is down, so pulling
// back restores them; CommitGesture removes the marked cells. Hit tests read the board's cell
// entries, which DrawLines rebuilds, so each edit must be followed by a redraw before the next
// position is handled.
const GameGrid::PlacedLine* GameGrid::ActivePlacedLine() const {
    if (activeLineIndex >= 0 && activeLineIndex < static_cast<int32_t>(placedLines.size())) {
        return &placedLines[static_cast<size_t>(activeLineIndex)];
    }
    return nullptr;
}

GameGrid::PlacedLine* GameGrid::MutableActiveLine() {
    return const_cast<PlacedLine*>(ActivePlacedLine());
}

// The first pointer to go down owns the gesture until its own release; others are ignored. A press
// on an empty cell leaves activeLineIndex at -1, so no cursor is shown.
void GameGrid::OnPointerDown(const Engine::PointerEventData& eventData) {
    if (isPointerActive) {
        return;
    }
    isPointerActive = true;
    activePointerId = eventData.pointerId;
    HandleNewMousePosition(eventData.position);
    if (activeLineIndex != -1 && cursorImage) {
        Engine::Color color = GetLineColor(activeLineIndex);
        color.a = 0.5f;
        cursorImage->color = color;
        ShowCursor(true);
        PositionCursor(eventData.position);
    }
    // HasChanged also clears the flag, so the same edit does not sound again on the next drag
    // event.
    if (PlacedLine* line = MutableActiveLine(); line && line->HasChanged()) {
        PlayTilePlaced();
    }
}

void GameGrid::OnDrag(const Engine::PointerEventData& eventData) {
    if (!isPointerActive || eventData.pointerId != activePointerId) {
        return;
    }
    HandleNewMousePosition(eventData.position);
    UpdateFillText();
    PositionCursor(eventData.position);
    if (PlacedLine* line = MutableActiveLine(); line && line->HasChanged()) {
        PlayTilePlaced();
    }
}

void GameGrid::OnPointerUp(const Engine::PointerEventData& eventData) {
    if (isPointerActive && eventData.pointerId != activePointerId) {
        return;  // Another finger lifting does not end the owner's gesture.
    }
    if (isPointerActive && drawState == DrawState::Active && IsBoardReady()) {
        CommitGesture();
        return;
    }
    // A gesture that found no line ends here with nothing saved.
    ShowCursor(false);
    ResetGestureToIdle();
}

void GameGrid::ResetGestureToIdle() {
    activeLineIndex = -1;
    drawState = DrawState::None;
    isPointerActive = false;
    // Forgetting the last cell lets the next press on that same cell through
    // HandleNewMousePosition, which skips repeats.
    lastCellPos.reset();
}

// Compares the active line with its saved path and, if it differs, moves the saved paths to the
// undo record and stores the new ones. Marked cuts must be removed first, because the snapshot of
// the paths does not look at isCut.
void GameGrid::CommitGesture() {
    ShowCursor(false);
    ClearLineCuts();
    LinePaths current = GetPlacedLineSegmentCellPositions();
    auto& saved = currentLevelSaveData->placedLineSegments;
    auto line = static_cast<size_t>(activeLineIndex);
    if (!saved || saved->size() != current.size() ||
        CheckLineChanged((*saved)[line], current[line])) {
        if (saved) {
            currentLevelData->undoPlacedLineSegments = std::move(*saved);
        } else {
            currentLevelData->undoPlacedLineSegments.reset();
        }
        saved = std::move(current);
        currentLevelData->undoNumMoves = currentLevelSaveData->numMoves;
        currentLevelData->undoLastChangedLineIndex = lastChangedLineIndex;
        SetUndoInteractable(true);
        if (lastChangedLineIndex != activeLineIndex) {
            SetNumMoves(SaturatingIncrement(currentLevelSaveData->numMoves));
        }
        lastChangedLineIndex = activeLineIndex;
    }
    // A head left touching its target counts as joined even if the finger was elsewhere.
    CheckForLineConnections();
    // Going idle before drawing makes the finished line count as placed, so DrawLine tints it like
    // the others.
    ResetGestureToIdle();
    DrawLines();
    if (CheckLevelComplete()) {
        SendLevelCompleted();
    }
    UpdateLinesText();
    UpdateFillText();
}

// Acts once per cell entered. A position outside the grid keeps lastCellPos, so coming back into
// the same cell does nothing.
void GameGrid::HandleNewMousePosition(Engine::Vector2 screenPosition) {
    if (std::optional<CellPos> p = GetCellPos(screenPosition)) {
        if (lastCellPos && *lastCellPos == *p) {
            return;
        }
        lastCellPos = p;
        if (drawState == DrawState::Active) {
            HandleActiveDrawState(*p);
            UpdateActiveLineCuts();
        } else if (drawState == DrawState::None) {
            HandleNoneDrawState(*p);
        }
    }
    DrawLines();
}

// Local y grows upwards while rows grow downwards, hence the minus. In a 4 by 4 grid with cells of
// 100, the centred point (-150, 150) gives row floor(-1.5 + 2) = 0 and column 0. The range is
// tested on the doubles, before the casts, so a far-off point cannot overflow an int32_t.
std::optional<CellPos> GameGrid::GetCellPos(Engine::Vector2 screenPosition) const {
    Engine::Vector2 local;
    if (!gridContainer || gridRows <= 0 || gridCols <= 0 || !(currentCellSize > 0) ||
        !Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            gridContainer->Transform(), screenPosition, local)) {
        return std::nullopt;
    }
    // Cells are placed around the container's centre, which need not be its pivot.
    local = local - gridContainer->Transform().GetRect().center();
    double row = std::floor(-static_cast<double>(local.y) / currentCellSize + gridRows * 0.5);
    double col = std::floor(static_cast<double>(local.x) / currentCellSize + gridCols * 0.5);
    if (row >= 0 && row < gridRows && col >= 0 && col < gridCols) {
        return CellPos(static_cast<int32_t>(row), static_cast<int32_t>(col));
    }
    return std::nullopt;
}

// Inverse of GetCellPos for cell centres: in a 4 by 4 grid with cells of 100, cell (0, 0) gives
// (-150, 150) before the container's centre is added. Needs a grid container.
Engine::Vector2 GameGrid::CellCenterOnScreen(CellPos cellPos) const {
    const Engine::RectTransform& t = gridContainer->Transform();
    auto rows = static_cast<float>(gridRows);
    auto cols = static_cast<float>(gridCols);
    Engine::Vector2 centre{currentCellSize * (static_cast<float>(cellPos.col) - cols / 2 + 0.5f),
                           currentCellSize * (rows / 2 - static_cast<float>(cellPos.row) - 0.5f)};
    return Engine::RectTransformUtility::LocalPointToScreenPoint(t, centre + t.GetRect().center());
}

void GameGrid::PositionCursor(Engine::Vector2 screenPosition) {
    Engine::GameObject* parent = cursorImage ? cursorImage->GetGameObject()->Parent() : nullptr;
    Engine::Vector2 local;
    if (!parent || !gridContainer ||
        !Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            gridContainer->Transform(), screenPosition, local)) {
        return;
    }
    if (parent != gridContainer) {
        // The marker may live beside the container (drawn over its cells): carry the point over.
        local = parent->Transform().WorldToLocal(gridContainer->Transform().LocalToWorld(local));
    }
    cursorImage->Transform().SetLocalPosition(local);
}

void GameGrid::ShowCursor(bool shown) {
    if (cursorImage) {
        cursorImage->GetGameObject()->SetActive(shown);
    }
}

void GameGrid::PlayTilePlaced() {
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->Play("tile-placed", false, 0);
    }
}

// Decides what the press means. An empty cell disables drawing until release; a drawn cell trims
// its line so that this cell becomes the head; an end point drops the drawn part and starts afresh
// from that end.
void GameGrid::HandleNoneDrawState(CellPos p) {
    LineCellRef lc = CellAt(p).lineCell;
    if (!lc) {
        drawState = DrawState::Disabled;
        return;
    }
    drawState = DrawState::Active;
    activeLineIndex = lc->lineIndex;
    PlacedLine& line = placedLines[static_cast<size_t>(activeLineIndex)];
    if (!lc->isEnd) {
        ClearUnconnectedOrShortestPath(lc, false);
        return;
    }
    if (line.Count() > 2) {
        line.RemoveLineSegmentRange(1, line.Count() - 2);
    }
    if (line.Count() < 2) {
        return;  // Not a whole line: nothing to restart.
    }
    if (line.lineSegments.front() != lc) {
        std::swap(line.lineSegments.front(), line.lineSegments.back());
    }
    line.EndCell1().isEndConnected = true;
    line.EndCell2().isEndConnected = false;
}

void GameGrid::HandleActiveDrawState(CellPos p) {
    PlacedLine& line = placedLines[static_cast<size_t>(activeLineIndex)];
    if (line.Count() < 2) {
        return;  // Not a whole line: there is no head to extend.
    }
    LineCellRef lc = CellAt(p).lineCell;
    // Touching an own cell other than the target is a retrace and trims the line back to it. The
    // target is excluded because reaching it is a join.
    if (lc && lc->lineIndex == line.lineIndex && lc.get() != &line.EndCell2()) {
        line.EndCell2().isEndConnected = false;
        ClearUnconnectedOrShortestPath(lc, false);
        return;
    }
    // Unjoin before extending: with the target still marked joined, a retrace met on the way
    // would reverse the line and leave non-neighbours next to each other.
    line.EndCell2().isEndConnected = false;
    CellPos head = line.lineSegments[static_cast<size_t>(line.Count() - 2)]->cellPos;
    MoveToNextCellPos(head, p, line.lineIndex);
    CellPos newHead = line.lineSegments[static_cast<size_t>(line.Count() - 2)]->cellPos;
    // The walk may have been blocked on the way, so the finger being on the target is not enough:
    // the head must also have ended beside it.
    line.EndCell2().isEndConnected = p == line.EndCell2().cellPos && AreCellsAdjacent(newHead, p);
}

// Walks cell by cell, so a fast finger that skips cells still leaves a gapless line. The longer
// distance goes first and a tie changes the column if it can: (0, 0) to (2, 1) passes (1, 0) and
// (1, 1). Each step brings the walk closer, so the loop ends; it stops early when no step towards
// the goal is possible.
void GameGrid::MoveToNextCellPos(CellPos fromPos, CellPos toPos, int32_t lineIndex) {
    PlacedLine& line = placedLines[static_cast<size_t>(lineIndex)];
    CellPos from = fromPos;
    while (!(from == toPos)) {
        int32_t dr = toPos.row - from.row;
        int32_t dc = toPos.col - from.col;
        int32_t sr = dr > 0 ? 1 : -1;
        int32_t sc = dc > 0 ? 1 : -1;
        bool canRow = dr != 0 && CanMove(from, sr, 0);
        bool canCol = dc != 0 && CanMove(from, 0, sc);
        CellPos q = from;
        if (canRow && (std::abs(dr) > std::abs(dc) || !canCol)) {
            q.row += sr;
        } else if (canCol) {
            q.col += sc;
        } else {
            return;
        }
        LineCellRef lc = CellAt(q).lineCell;
        if (lc && lc->lineIndex == lineIndex) {
            ClearUnconnectedOrShortestPath(lc, false);
            from = lc->cellPos;
        } else {
            line.InsertLineSegment(line.Count() - 1,
                                   std::make_shared<LineCell>(q.row, q.col, lineIndex));
            from = q;
        }
    }
}

// End points block, even the line's own target, which is why a walk to the target stops beside it.
// Drawn cells of other lines do not block; they get cut.
bool GameGrid::CanMove(CellPos fromPos, int32_t rowInc, int32_t colInc) const {
    CellPos q(fromPos.row + rowInc, fromPos.col + colInc);
    if (q.row < 0 || q.row >= gridRows || q.col < 0 || q.col >= gridCols ||
        CellValueAt(q) != kOpenCell) {
        return false;
    }
    const LineCellRef& lc = grid[static_cast<size_t>(q.row)][static_cast<size_t>(q.col)].lineCell;
    return !lc || !lc->isEnd;
}

// Trims a line at one cell. With six cells, a joined target and index 2 hit, 2 < 3 reverses the
// line and the index becomes 3. If the hit cell is kept, index 4 is then removed, leaving four
// cells in a row and an open target. A line whose target is not joined keeps its start side.
void GameGrid::ClearUnconnectedOrShortestPath(const LineCellRef& lineCell, bool clearLineCellAlso) {
    PlacedLine& line = placedLines[static_cast<size_t>(lineCell->lineIndex)];
    int32_t i = line.IndexOf(lineCell.get());
    if (i < 0) {
        return;  // A stale board entry: the cell has already left its line.
    }
    // End points never leave their line. Only retracing onto the start is a cut at an end point.
    if (lineCell->isEnd && (clearLineCellAlso || i != 0)) {
        return;
    }
    int32_t n = line.Count();
    // A complete line keeps its longer side; a tie keeps EndCell1's side.
    if (line.EndCell2().isEndConnected && i < n / 2) {
        line.Reverse();
        i = n - 1 - i;
    }
    line.EndCell2().isEndConnected = false;
    if (!clearLineCellAlso) {
        ++i;
    }
    i = std::max(i, 1);
    while (i < line.Count() - 1) {
        // Clear the board entry as well, so that a walk still in progress does not meet the
        // removed cell.
        CellAt(line.lineSegments[static_cast<size_t>(i)]->cellPos).lineCell.reset();
        line.RemoveLineSegmentAt(i);
    }
}

// Recomputes the marks from scratch on each call, which lets a cut heal when the active line pulls
// back. Everything from the first to the last crossing is marked, plus the shorter side of a
// joined line or the target side of an open one.
void GameGrid::UpdateActiveLineCuts() {
    const PlacedLine* active = ActivePlacedLine();
    if (!active) {
        return;
    }
    const auto& activeMap = active->lineSegmentMapping;
    for (PlacedLine& line : placedLines) {
        if (&line == active) {
            continue;
        }
        int32_t n = line.Count();
        int32_t first = -1;
        int32_t last = -1;
        for (int32_t k = 1; k <= n - 2; ++k) {
            if (activeMap.count(line.lineSegments[static_cast<size_t>(k)]->cellPos)) {
                first = first < 0 ? k : first;
                last = k;
            }
        }
        int32_t cutFrom = n;  // Empty range when nothing overlaps.
        int32_t cutTo = -1;
        if (first >= 0) {
            // Example: eight cells, joined, crossed at index 2. As 2 < 8 - 1 - 2, cells 1 to 2 are
            // marked and 3 to 6 stay.
            bool keepEnd2Side = line.EndCell2().isEndConnected && first < n - 1 - last;
            cutFrom = keepEnd2Side ? 1 : first;
            cutTo = keepEnd2Side ? last : n - 2;
        }
        for (int32_t k = 1; k <= n - 2; ++k) {
            line.lineSegments[static_cast<size_t>(k)]->isCut = k >= cutFrom && k <= cutTo;
        }
    }
}

void GameGrid::ClearLineCuts() {
    const PlacedLine* active = ActivePlacedLine();
    for (PlacedLine& line : placedLines) {
        if (&line == active) {
            continue;
        }
        bool removedAny = false;
        bool removedAtStart = false;
        for (int32_t k = 1; k < line.Count() - 1;) {
            if (line.lineSegments[static_cast<size_t>(k)]->isCut) {
                // Losing the cell next to the start while others remain means the surviving part
                // hangs on the far end point. k is not advanced after a removal, because the next
                // cell slides into its place.
                removedAtStart = removedAtStart || k == 1;
                removedAny = true;
                line.RemoveLineSegmentAt(k);
            } else {
                ++k;
            }
        }
        if (!removedAny) {
            continue;
        }
        if (line.Count() == 2) {
            line.EndCell1().isEndConnected = false;
            line.EndCell2().isEndConnected = false;
        } else if (removedAtStart) {
            // The joined end point becomes the start; the detached one the open target.
            line.EndCell1().isEndConnected = false;
            line.Reverse();
        } else {
            line.EndCell2().isEndConnected = false;
        }
    }
}

}  // namespace Tavik::Lintra
