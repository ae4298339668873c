// The board drawn from a level's stored paths: as the letters the automation driver prints for
// `print board`, or as a PNG picture.
#pragma once

#include <string>

#include "level_problem.h"
#include "png_image.h"

namespace LevelTools {

// One text row per board row: `#` block, `_` blank, `.` open cell on no line, `A`... an end point
// of line 0..., `a`... an interior cell; lines past the 26th show as `*` and `+`, unknown cell
// values as `?`. Each row ends with a line feed.
std::string BoardText(const GridCellValues& cells, int32_t rows, int32_t cols,
                      const LinePaths& paths);

// The board at `cellPixels` pixels per cell, lines in the game's cycle of colours.
PngImage BoardPicture(const GridCellValues& cells, int32_t rows, int32_t cols,
                      const LinePaths& paths, int32_t cellPixels = 40);

}  // namespace LevelTools
