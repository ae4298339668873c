// Branching advice for the level solver: grow lines from their end points.
//
// Left to itself the SAT search decides edges anywhere on the board and builds stretches of line
// that belong to no end point yet; on big sparse boards most of its conflicts come from joining
// such stretches up. Deciding at the tips of lines that grow from end points roughly halved the
// conflicts on sparse 50x50 boards without self-touch (under the plain rules it measured slower,
// so that search goes without). Each decision rules out one way forward at the tip whose best way
// has the most activity per open way: the search then learns which routes fail instead of
// committing to one.
//
// Most decisions follow one without a conflict in between: then no value went away and no
// activity changed, so only the walks whose tips gained a value are looked at again; the advice
// is the same as a full look at every walk would give.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "sat_solver.h"

namespace LevelTools {

class LineFrontier {
  public:
    // A neighbour of an open cell and the edge variable joining them; `cell` is -1 for none.
    struct Step {
        int32_t cell = -1;
        SatSolver::Var edge = 0;
    };

    // `neighbours` per open cell; `ends` per line, its two end points' open cell ids.
    LineFrontier(std::vector<std::array<Step, 4>> neighbours,
                 const std::vector<std::pair<int32_t, int32_t>>& ends);

    // The literal to decide next, or -1 when no unfinished line has an open way at its tips.
    // Call it only as the solver's decision hook: on a propagated assignment without conflict,
    // with the solver's `lowestLevel`, below which everything is as at the previous call; what the
    // walks learnt above it may no longer hold.
    SatSolver::Lit Suggest(const SatSolver& sat, int32_t lowestLevel);

  private:
    // A walk from one end point along edges that are on.
    struct Head {
        std::vector<int32_t> cells;      // from the end point to the tip
        std::vector<int32_t> maxLevels;  // per step: the highest level of the edges so far
        // The walk reached an end point: with the line numbers in the encoding, its own twin.
        bool complete = false;
        // What Advance last found at the tip: the way to rule out (-1 for none), the open ways
        // there and the pick's activity per open way; `known` is false until then.
        bool known = false;
        SatSolver::Var pick = -1;
        int32_t open = 0;
        double score = 0;
    };

    void Retract(Head& head, int32_t lowestLevel) const;
    SatSolver::Var Advance(Head& head, const SatSolver& sat, int32_t& open) const;
    bool OnlyAdded(const SatSolver& sat, int32_t lowestLevel) const;
    void MarkTouchedCells(const SatSolver& sat);

    std::vector<std::array<Step, 4>> neighbours;
    std::vector<char> isEnd;
    std::vector<Head> heads;  // two per line, side by side
    // Per edge variable the two cells it joins (-1 for other variables), and per cell the
    // number of the last call in which an edge at it got a value.
    std::vector<std::array<int32_t, 2>> cellsOfEdge;
    std::vector<uint32_t> touched;
    uint32_t calls = 0;
    // The solver as the previous call left it.
    bool called = false;
    int32_t lastLevel = 0;
    int64_t lastConflicts = 0;
    size_t lastTrailSize = 0;
};

}  // namespace LevelTools
