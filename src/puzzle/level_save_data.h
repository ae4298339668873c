// The in-progress state of one level: the placed paths, the lines revealed by hints, the moves.
// Kept by the progress manager per level id while the level is unfinished; changed in place by
// the board.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/save_value.h"
#include "puzzle/cell_pos.h"
#include "puzzle/level_data.h"

namespace Tavik::Lintra {

// The move count after one more move: it stays at the largest value rather than wrap.
constexpr int32_t SaturatingIncrement(int32_t count) {
    return count == INT32_MAX ? count : count + 1;
}

class LevelSaveData {
  public:
    // One whole path per line, in line order, end points included; absent in a new record.
    std::optional<LinePaths> placedLineSegments;
    // Lines revealed by hints, in the order revealed.
    std::vector<int32_t> hintLineIndices;
    int32_t numMoves = 0;

    // The level record's first three members, in file order: "placed_line_segments" (one list
    // per line, its cells flattened to row, column, ...; [] when there are no paths), "num_moves",
    // "hints".
    SaveMap Save() const;
    // Rebuilds a record from its file form; missing "num_moves" and "hints" read as 0 and empty
    // (a negative "num_moves" as 0, with an error logged),
    // and an absent or empty "placed_line_segments" as no paths (a new record).
    // None, with `error` saying what is wrong, when a member has the wrong kind of value or a
    // line list has an odd count (the caller treats the record as absent).
    static std::optional<LevelSaveData> FromSave(const SaveValue& record,
                                                 std::string* error = nullptr);

    friend bool operator==(const LevelSaveData& a, const LevelSaveData& b) = default;
};

}  // namespace Tavik::Lintra
