// The board as text, as scripts and tests read it: one character per cell ('#' block, '_' blank,
// '.' open without a line, 'A'… an end point of line 0…, 'a'… an interior cell of line 0…, as
// the cell shows it after the last redraw), and one "line I E1 E2 : P P …" row per placed line.
// Lines past the 26th print as '+' (end point) and '*' (interior).
#pragma once

#include <string>
#include <vector>

#include "puzzle/game_grid.h"

namespace Tavik::Lintra {

std::vector<std::string> BoardRowsText(const GameGrid& grid);
std::vector<std::string> PlacedLinesText(const GameGrid& grid);

}  // namespace Tavik::Lintra
