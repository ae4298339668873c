// Board outlines for generated levels: which cells of the rectangle are blank (not part of the
// board), and random blocks placed so the open cells stay one connected region.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "random_source.h"

namespace LevelTools {

// The shape names `generate --shape` accepts, for help and error texts.
const std::vector<std::string>& ShapeNames();

// Row-major cell values of a rows x cols board of the named shape: open cells and blank cells.
// None (and `error` set) for an unknown name or a board too small for the shape.
std::optional<std::vector<int32_t>> MakeShape(const std::string& name, int32_t rows, int32_t cols,
                                              std::string& error);

// Turns `count` open cells into blocks, keeping the open cells connected and every open cell
// with at least one open neighbour. False when the board has no room for that many.
bool PlaceBlocks(std::vector<int32_t>& cells, int32_t rows, int32_t cols, int32_t count,
                 RandomSource& random);

// True when the open cells form one orthogonally connected region (and there is at least one).
bool OpenCellsConnected(const std::vector<int32_t>& cells, int32_t rows, int32_t cols);

}  // namespace LevelTools
