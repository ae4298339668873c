// Random covers of a board's open cells by lines that never run beside themselves: the raw
// material of a generated level, before the solver proves it has one solution.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "random_source.h"

namespace LevelTools {

// A line as row-major cell indices, from one end point to the other.
using CellPath = std::vector<int32_t>;

struct CoverGoal {
    int32_t targetLines = 5;  // at most this many lines
    int32_t minLine = 3;      // no line shorter than this many cells
};

class PathCover {
  public:
    // `cells` are row-major cell values; only open cells are covered.
    PathCover(std::vector<int32_t> cells, int32_t rows, int32_t cols);

    // One random attempt; none when it could not meet the goal.
    std::optional<std::vector<CellPath>> Make(const CoverGoal& goal, RandomSource& random);

  private:
    std::vector<int32_t> Neighbours(int32_t cell) const;
    int32_t FreeNeighbourCount(int32_t cell) const;
    void Grow(const CoverGoal& goal, RandomSource& random);
    int32_t PickStart(RandomSource& random) const;
    void GrowLine(int32_t line, int32_t target, RandomSource& random);
    int32_t PickStep(int32_t line, int32_t end, RandomSource& random) const;
    bool Reshape(const CoverGoal& goal, RandomSource& random);
    bool GoalMet(const CoverGoal& goal) const;
    bool TryJoin(RandomSource& random);
    bool TryBite(const CoverGoal& goal, RandomSource& random);
    bool CanAttach(int32_t taker, int32_t end, int32_t giver, int32_t from, int32_t to) const;
    void Attach(int32_t taker, int32_t end, int32_t giver, int32_t at, bool takeBack);
    void RebuildOwners();

    std::vector<int32_t> cells;
    int32_t rows;
    int32_t cols;
    std::vector<int32_t> owner;     // per cell: line index, -1 uncovered, -2 not open
    std::vector<int32_t> position;  // per covered cell: its index on its line
    std::vector<CellPath> lines;
};

}  // namespace LevelTools
