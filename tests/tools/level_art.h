// Tiny boards drawn as text for tests: each capital letter marks the two end points of one line
// (A is line 0), `.` an open cell, `#` a block, `_` a blank cell.
#pragma once

#include <string>
#include <vector>

#include "level_problem.h"

namespace LevelTools {

LevelProblem ProblemFromArt(const std::vector<std::string>& rows);

// A level file holding `problem` with the given paths (no check that they fit).
std::string LevelTextOf(const std::string& id, const LevelProblem& problem, const LinePaths& paths);

}  // namespace LevelTools
