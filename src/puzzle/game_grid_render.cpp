// Drawing the lines into the cells: every pass clears all cells and lays every line again, the
// line being drawn first so its pieces show over the tint of lines it crosses.
#include "framework/display_settings.h"
#include "puzzle/game_grid.h"
#include "puzzle/grid_cell.h"

namespace Tavik::Lintra {
namespace {

// Stroke cells between two symbols: often enough to follow a line, sparse enough to stay calm.
constexpr int32_t kSymbolSpacing = 3;

}  // namespace

// Takes the current symbol setting once and then follows its changes; SetShowSymbols ignores an
// unchanged value and redraws otherwise.
void GameGrid::Start() {
    if (DisplaySettings* display = DisplaySettings::Instance()) {
        SetShowSymbols(display->ShowSymbolsOnDots());
        display->OnShowSymbolsChanged.Add(this, [this](bool shown) { SetShowSymbols(shown); });
    }
}

void GameGrid::SetShowSymbols(bool shown) {
    if (shown == showSymbols) {
        return;
    }
    showSymbols = shown;
    DrawLines();
}

// Colours repeat when there are more lines than colours. The second modulo keeps a negative index
// in range: with 4 colours, 5 gives 1 and -1 gives 3. With no colours set, lines are grey.
Engine::Color GameGrid::GetLineColor(int32_t lineIndex) const {
    if (lineColors.empty()) {
        return {0.5f, 0.5f, 0.5f, 1};
    }
    auto count = static_cast<int32_t>(lineColors.size());
    int32_t index = ((lineIndex % count) + count) % count;
    return lineColors[static_cast<size_t>(index)];
}

void GameGrid::DrawLines() {
    // Cells record the pass and apply only what changed, instead of hiding and showing again
    // every piece that stays.
    for (auto& row : grid) {
        for (Cell& cell : row) {
            if (cell.gridCell) {
                cell.gridCell->BeginDrawPass();
            }
        }
    }
    // This also empties the lineCell of each board cell, and the draws below fill them in again.
    // Hit tests and the completion test therefore depend on this pass, not just the picture.
    ResetGridCells();
    const PlacedLine* active = ActivePlacedLine();
    if (active) {
        DrawLine(*active);
    }
    for (const PlacedLine& line : placedLines) {
        if (&line != active) {
            DrawLine(line);
        }
    }
    for (auto& row : grid) {
        for (Cell& cell : row) {
            if (cell.gridCell) {
                cell.gridCell->EndDrawPass();
            }
        }
    }
}

void GameGrid::DrawLine(const PlacedLine& placedLine) {
    int32_t n = placedLine.Count();
    // The line being drawn gets no placed tint, nor does a line with nothing between its end
    // points.
    bool placedImages = &placedLine != ActivePlacedLine() && n > 2;
    const LineCell* first = n >= 3 ? placedLine.lineSegments[1].get() : nullptr;
    const LineCell* last =
        n >= 3 ? placedLine.lineSegments[static_cast<size_t>(n - 2)].get() : nullptr;
    DrawLineEndPoint(placedLine, placedLine.lineSegments.front(), first, placedImages);
    // The far end is tinted once it is joined, the start as soon as the line has an inner cell.
    DrawLineEndPoint(placedLine, placedLine.lineSegments.back(), last,
                     placedImages && placedLine.EndCell2().isEndConnected);
    for (int32_t k = 1; k <= n - 2; ++k) {
        DrawLineSegment(placedLine, k, placedImages);
    }
}

void GameGrid::DrawLineEndPoint(const PlacedLine& /*placedLine*/, const LineCellRef& endCell,
                                const LineCell* lineSegmentCell, bool drawPlacedImages) {
    ConnectedDirection d = ConnectedDirection::None;
    // An arm points to the neighbour if this end is joined and that neighbour is not marked as
    // cut.
    if (lineSegmentCell && endCell->isEndConnected && !lineSegmentCell->isCut) {
        d = GetConnectionDirection(endCell->cellPos, lineSegmentCell->cellPos);
    }
    Cell& cell = CellAt(endCell->cellPos);
    // Recorded even without a GridCell, so hit tests do not depend on the visual component.
    cell.lineCell = endCell;
    Engine::Color color = GetLineColor(endCell->lineIndex);
    if (GridCell* gridCell = cell.gridCell) {
        gridCell->SetLineSegment(true, d == ConnectedDirection::Top,
                                 d == ConnectedDirection::Bottom, d == ConnectedDirection::Left,
                                 d == ConnectedDirection::Right);
        gridCell->SetColor(color);
        if (drawPlacedImages) {
            gridCell->SetPlaced(color);
        }
        if (showSymbols) {
            gridCell->SetSymbol(endCell->lineIndex, true);
        }
    }
}

void GameGrid::DrawLineSegment(const PlacedLine& placedLine, int32_t segmentIndex,
                               bool drawPlacedImages) {
    const LineCellRef& lc = placedLine.lineSegments[static_cast<size_t>(segmentIndex)];
    Engine::Color color = GetLineColor(lc->lineIndex);
    Cell& cell = CellAt(lc->cellPos);
    // A cut cell gets no stroke and no board entry, so the entry of the active line, which was
    // drawn first, stays in place. The placed tint further down is still applied to it.
    if (!lc->isCut) {
        ConnectedDirection e = GetConnectionDirection(placedLine, *lc, segmentIndex - 1);
        ConnectedDirection f = GetConnectionDirection(placedLine, *lc, segmentIndex + 1);
        auto either = [e, f](ConnectedDirection side) { return e == side || f == side; };
        cell.lineCell = lc;
        if (cell.gridCell) {
            cell.gridCell->SetLineSegment(
                false, either(ConnectedDirection::Top), either(ConnectedDirection::Bottom),
                either(ConnectedDirection::Left), either(ConnectedDirection::Right));
            cell.gridCell->SetColor(color);
            // Index 0 is the start point, so symbols fall on inner cells 3, 6 and so on; a line
            // with fewer than three inner cells shows them at its end points alone.
            if (showSymbols && segmentIndex % kSymbolSpacing == 0) {
                cell.gridCell->SetSymbol(lc->lineIndex, false);
            }
        }
    }
    if (drawPlacedImages && cell.gridCell) {
        cell.gridCell->SetPlaced(color);
    }
}

}  // namespace Tavik::Lintra
