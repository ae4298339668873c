// The level solver's first stage: a direct backtracking search that grows lines from their end
// points under the strict rules (no line beside itself). Most levels fall to it in a fraction of
// the time the SAT search needs to set up; it proves nothing, so a search that runs out of moves
// or finds no solution leaves the answer to the SAT search.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "level_problem.h"

namespace LevelTools {

struct LineSearchLimits {
    // Line steps allowed, forced ones included; the search gives up past them.
    int64_t maxMoves = 0;
    // Polled now and then; returning true ends the search without a solution.
    std::function<bool()> shouldStop;
    // Steps allowed since the search last covered more cells than ever before; past them it
    // gives up, as one that only shuffles the last cells is stuck below an early wrong guess.
    // 0: no such limit.
    int64_t patience = 0;
};

struct LineSearchResult {
    // A solution in which no line runs beside itself (paths from each line's first end point to
    // its second); none when the search gave up, was stopped or found no solution.
    std::optional<LinePaths> solution;
    int64_t moves = 0;  // line steps taken, forced ones included
};

LineSearchResult FindByLineSearch(const LevelProblem& problem, const LineSearchLimits& limits);

}  // namespace LevelTools
