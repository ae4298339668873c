// The placed-line operations and the board's pure helpers on positions and paths.
#include <algorithm>
#include <cstdlib>

#include "puzzle/game_grid.h"

namespace Tavik::Lintra {

// Keeps a placed line as an ordered list of shared cells, with an end point first and last, beside
// a map from position to inserted cell that serves quick overlap tests. Inserting and removing
// update the list, the map and the change flag together, so inner cells should not be added or
// erased in the list directly. The remaining helpers compare paths, derive the directions for
// drawing and round the fill percentage.
void GameGrid::PlacedLine::InsertLineSegment(int32_t index, LineCellRef lineCell) {
    hasChanged = true;
    lineSegmentMapping[lineCell->cellPos] = lineCell;
    lineSegments.insert(lineSegments.begin() + index, std::move(lineCell));
}

void GameGrid::PlacedLine::RemoveLineSegmentAt(int32_t index) {
    hasChanged = true;
    lineSegmentMapping.erase(lineSegments[static_cast<size_t>(index)]->cellPos);
    lineSegments.erase(lineSegments.begin() + index);
}

void GameGrid::PlacedLine::RemoveLineSegmentRange(int32_t startIndex, int32_t length) {
    for (int32_t k = 0; k < length && startIndex < Count(); ++k) {
        RemoveLineSegmentAt(startIndex);
    }
}

// Leaves the two end points, unjoined, and needs a line that has both. Board entries are untouched
// until the next draw.
void GameGrid::PlacedLine::Clear() {
    RemoveLineSegmentRange(1, Count() - 2);
    EndCell1().isEndConnected = false;
    EndCell2().isEndConnected = false;
}

bool GameGrid::PlacedLine::HasChanged() {
    bool changed = hasChanged;
    hasChanged = false;
    return changed;
}

// Matches by object, not by position, so a board entry whose cell was replaced by another at the
// same place gives -1.
int32_t GameGrid::PlacedLine::IndexOf(const LineCell* lineCell) const {
    for (size_t i = 0; i < lineSegments.size(); ++i) {
        if (lineSegments[i].get() == lineCell) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The join flags travel with their cells, so EndCell1 and EndCell2 trade them. The map is keyed by
// position and needs no change.
void GameGrid::PlacedLine::Reverse() {
    std::reverse(lineSegments.begin(), lineSegments.end());
}

bool GameGrid::AreCellsAdjacent(CellPos cellPos1, CellPos cellPos2) {
    return cellPos1.IsOrthogonalNeighbour(cellPos2);
}

// Direction does not matter: A B C and C B A count as the same path. The size test must come
// first, because std::equal reads as many elements from the second range as the first one has.
bool GameGrid::CheckLineChanged(const std::vector<CellPos>& linePositions1,
                                const std::vector<CellPos>& linePositions2) {
    if (linePositions1.size() != linePositions2.size()) {
        return true;
    }
    if (std::equal(linePositions1.begin(), linePositions1.end(), linePositions2.begin())) {
        return false;
    }
    return !std::equal(linePositions1.begin(), linePositions1.end(), linePositions2.rbegin());
}

GameGrid::ConnectedDirection GameGrid::GetConnectionDirection(CellPos cellPos1, CellPos cellPos2) {
    int64_t dr = static_cast<int64_t>(cellPos2.row) - cellPos1.row;
    int64_t dc = static_cast<int64_t>(cellPos2.col) - cellPos1.col;
    if (dc == 0 && dr == -1) {
        return ConnectedDirection::Top;
    }
    if (dc == 0 && dr == 1) {
        return ConnectedDirection::Bottom;
    }
    if (dr == 0 && dc == 1) {
        return ConnectedDirection::Right;
    }
    if (dr == 0 && dc == -1) {
        return ConnectedDirection::Left;
    }
    return ConnectedDirection::None;
}

// Gives the side towards one neighbour in the line. A cut neighbour or an unjoined target gives
// None, so no stroke points at it.
GameGrid::ConnectedDirection GameGrid::GetConnectionDirection(const PlacedLine& placedLine,
                                                              const LineCell& lineCell,
                                                              int32_t adjacentIndex) {
    if (adjacentIndex <= 0) {
        return GetConnectionDirection(lineCell.cellPos, placedLine.EndCell1().cellPos);
    }
    if (adjacentIndex < placedLine.Count() - 1) {
        const LineCell& other = *placedLine.lineSegments[static_cast<size_t>(adjacentIndex)];
        return other.isCut ? ConnectedDirection::None
                           : GetConnectionDirection(lineCell.cellPos, other.cellPos);
    }
    const LineCell& end = placedLine.EndCell2();
    return end.isEndConnected ? GetConnectionDirection(lineCell.cellPos, end.cellPos)
                              : ConnectedDirection::None;
}

// Rounds up until 99 and down above it, so small progress shows and 100 is not reached early: 1 of
// 300 gives 1, 299 of 300 gives 99. With nothing to cover it reports 100.
int32_t GameGrid::FillPercent(int64_t covered, int64_t total) {
    if (total <= 0) {
        return 100;
    }
    // v = covered * 100 / total exactly; ceil below or at 99, floor above 99.
    int64_t scaled = covered * 100;
    int64_t floorValue = scaled / total;
    bool exact = scaled % total == 0;
    bool above99 = scaled > 99 * total;
    return static_cast<int32_t>(above99 || exact ? floorValue : floorValue + 1);
}

}  // namespace Tavik::Lintra
