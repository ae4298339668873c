// A slow, obviously correct solution counter for tiny boards: every simple path of every line in
// turn, checked against the rules at the end. The solver's answers are compared with it.
#pragma once

#include <cstdint>

#include "level_problem.h"

namespace LevelTools {

// Counts solutions of `problem` up to `cap` (and stops there).
int32_t CountSolutionsByBruteForce(const LevelProblem& problem, bool allowSelfTouch, int32_t cap);

}  // namespace LevelTools
