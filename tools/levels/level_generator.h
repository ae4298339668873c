// Makes levels with exactly one solution: random line covers, proved unique by the solver,
// scored by how hard the solver had to work, and ordered easiest first.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "level_problem.h"
#include "level_solver.h"

namespace LevelTools {

constexpr int32_t kAutoMaxLines = -1;

struct GenerateOptions {
    int32_t rows = 5;
    int32_t cols = 5;
    int32_t count = 1;
    uint64_t seed = 1;
    int32_t blocks = 0;          // block cells placed at random
    std::string shape = "rect";  // one of ShapeNames()
    int32_t minLine = 3;
    // At most this many lines; 0 for no limit. kAutoMaxLines: 16 (the game's colours), raised
    // on boards that need more lines than that to hold a level with one solution.
    int32_t maxLines = kAutoMaxLines;
    std::string idPrefix;   // ids are the prefix and a three-digit number from 001
    // Solver conflicts allowed when proving one candidate unique; harder candidates are dropped.
    int64_t conflictBudget = 20000;
    // Candidates tried per level before giving up.
    int32_t attemptsPerLevel = 4000;
};

struct GeneratedLevel {
    std::string id;
    GridCellValues cells;
    LinePaths paths;
    // Grows with the solver's search effort; compares levels of one board size.
    int64_t difficulty = 0;
};

// Called after each level is found, with how many of the pack are done.
using GenerateProgress = std::function<void(int32_t done, int32_t count)>;

// Makes `count` levels, sorted by rising difficulty, then given their ids in that order. The same
// options give the same levels. None (and `error` set) when the options are unusable or a level
// could not be found within the attempts.
std::optional<std::vector<GeneratedLevel>> GenerateLevels(const GenerateOptions& options,
                                                          std::string& error,
                                                          const GenerateProgress& progress = {});

// The cap kAutoMaxLines stands for on a board with this many open cells: 16, or the most lines
// the generator aims for there (about the square root of the cells) where that is more.
int32_t AutoMaxLines(int32_t openCells);

// The difficulty score the generator gives a level with this solver effort.
int64_t DifficultyScore(const SolveEffort& effort);

}  // namespace LevelTools
