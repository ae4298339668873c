// The in-progress state of one level: the placed paths, the lines revealed by hints, the moves.
// Kept by the progress manager per level id while the level is unfinished; changed in place by
// the board.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "puzzle/cell_pos.h"
#include "puzzle/level_data.h"

namespace Tavik::Lintra {

class LevelSaveData {
public:
    // One whole path per line, in line order, end points included; absent in a new record.
    std::optional<LinePaths> placedLineSegments;
    // Lines revealed by hints, in the order revealed.
    std::vector<int32_t> hintLineIndices;
    int32_t numMoves = 0;
};

}  // namespace Tavik::Lintra
