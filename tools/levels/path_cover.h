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
    int32_t targetLines = 5;  // lines aimed for; lengths vary around open cells / targetLines
    int32_t minLine = 3;      // no line shorter than this many cells
    int32_t maxLines = 0;     // at most this many lines; 0 for no limit
};

class PathCover {
public:
    // `cells` are row-major cell values; only open cells are covered.
    PathCover(std::vector<int32_t> cells, int32_t rows, int32_t cols);

    // One random attempt; none when it could not meet the goal.
    std::optional<std::vector<CellPath>> Make(const CoverGoal& goal, RandomSource& random);

    // True when joining the two lines at their adjacent ends `endA` (of a) and `endB` (of b)
    // gives a line that does not run beside itself.
    bool CanJoin(const CellPath& a, int32_t endA, const CellPath& b, int32_t endB) const;

private:
    std::vector<int32_t> Neighbours(int32_t cell) const;
    int32_t FreeNeighbourCount(int32_t cell) const;
    int32_t PickStart(RandomSource& random) const;
    void GrowLine(int32_t line, int32_t target, RandomSource& random);
    int32_t PickStep(int32_t line, int32_t end, RandomSource& random) const;
    bool JoinShortLines(const CoverGoal& goal, RandomSource& random);
    bool JoinAny(RandomSource& random, bool shortOnly, int32_t minLine);
    bool Steal(RandomSource& random, int32_t minLine);
    void Join(size_t a, int32_t endA, size_t b, int32_t endB);
    void RebuildOwners();

    std::vector<int32_t> cells;
    int32_t rows;
    int32_t cols;
    std::vector<int32_t> owner;  // per cell: line index, -1 uncovered, -2 not open
    std::vector<CellPath> lines;
};

}  // namespace LevelTools
