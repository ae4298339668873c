// The frontier's walks: kept between decisions, cut back where the search went back, and read
// at their tips for the way to rule out next.
#include "line_frontier.h"

#include <algorithm>

namespace LevelTools {

LineFrontier::LineFrontier(std::vector<std::array<Step, 4>> cellNeighbours,
                           const std::vector<std::pair<int32_t, int32_t>>& ends)
    : neighbours(std::move(cellNeighbours)), isEnd(neighbours.size(), 0),
      touched(neighbours.size(), 0) {
    for (const auto& [first, second] : ends) {
        isEnd[first] = 1;
        isEnd[second] = 1;
        heads.push_back({{first}, {}});
        heads.push_back({{second}, {}});
    }
    for (int32_t cell = 0; cell < static_cast<int32_t>(neighbours.size()); ++cell) {
        for (const Step& step : neighbours[cell]) {
            if (step.cell < 0) {
                continue;
            }
            if (static_cast<size_t>(step.edge) >= cellsOfEdge.size()) {
                cellsOfEdge.resize(static_cast<size_t>(step.edge) + 1, {-1, -1});
            }
            cellsOfEdge[step.edge] = {cell, step.cell};
        }
    }
}

// Edges set above `lowestLevel` may have been taken back; the walk keeps the steps before
// the first of them (the running maximum makes that a binary search).
void LineFrontier::Retract(Head& head, int32_t lowestLevel) const {
    if (head.maxLevels.empty() || head.maxLevels.back() <= lowestLevel) {
        return;
    }
    auto keep = static_cast<size_t>(
        std::upper_bound(head.maxLevels.begin(), head.maxLevels.end(), lowestLevel) -
        head.maxLevels.begin());
    head.maxLevels.resize(keep);
    head.cells.resize(keep + 1);
    head.complete = false;
}

// Walks on along edges that are on. At a tip that is not an end point, returns the most active
// open way there and counts the open ways. With two edges at most per cell a walk cannot come
// back on itself; the bound only keeps a broken assignment from walking forever.
SatSolver::Var LineFrontier::Advance(Head& head, const SatSolver& sat, int32_t& open) const {
    open = 0;
    while (head.cells.size() <= neighbours.size()) {
        int32_t cell = head.cells.back();
        int32_t previous = head.cells.size() > 1 ? head.cells[head.cells.size() - 2] : -1;
        const Step* next = nullptr;
        SatSolver::Var best = -1;
        open = 0;
        for (const Step& step : neighbours[cell]) {
            if (step.cell < 0 || step.cell == previous) {
                continue;
            }
            int8_t value = sat.Value(step.edge);
            if (value > 0) {
                next = &step;
                break;
            }
            if (value == 0 && (++open == 1 || sat.Activity(step.edge) > sat.Activity(best))) {
                best = step.edge;
            }
        }
        if (!next) {
            return best;
        }
        int32_t before = head.maxLevels.empty() ? 0 : head.maxLevels.back();
        head.maxLevels.push_back(std::max(before, sat.Level(next->edge)));
        head.cells.push_back(next->cell);
        if (isEnd[next->cell]) {
            head.complete = true;
            return -1;
        }
    }
    return -1;
}

// Since the previous call only values were added (nothing was taken back, as a backtrack below
// that call's level or a conflict's learnt literal would) and no activity changed.
bool LineFrontier::OnlyAdded(const SatSolver& sat, int32_t lowestLevel) const {
    return called && lowestLevel >= lastLevel && sat.GetStats().conflicts == lastConflicts &&
           sat.Trail().size() >= lastTrailSize;
}

void LineFrontier::MarkTouchedCells(const SatSolver& sat) {
    std::span<const SatSolver::Lit> trail = sat.Trail();
    for (size_t i = lastTrailSize; i < trail.size(); ++i) {
        auto v = static_cast<size_t>(SatSolver::VarOf(trail[i]));
        if (v < cellsOfEdge.size() && cellsOfEdge[v][0] >= 0) {
            touched[cellsOfEdge[v][0]] = calls;
            touched[cellsOfEdge[v][1]] = calls;
        }
    }
}

SatSolver::Lit LineFrontier::Suggest(const SatSolver& sat, int32_t lowestLevel) {
    ++calls;
    bool onlyAdded = OnlyAdded(sat, lowestLevel);
    if (onlyAdded) {
        MarkTouchedCells(sat);
    }
    SatSolver::Var best = -1;
    double bestScore = -1;
    for (size_t h = 0; h < heads.size(); ++h) {
        Head& head = heads[h];
        if (!onlyAdded) {
            Retract(head, lowestLevel);
        }
        if (head.complete || (h % 2 == 1 && heads[h - 1].complete)) {
            continue;  // done, or the other walk got here already
        }
        // A tip none of whose edges got a value has the same ways, with the same activities.
        if (!onlyAdded || !head.known || touched[head.cells.back()] == calls) {
            head.pick = Advance(head, sat, head.open);
            head.known = true;
            if (head.pick >= 0) {
                head.score = sat.Activity(head.pick) / head.open;
            }
        }
        if (head.pick >= 0 && head.score > bestScore) {
            bestScore = head.score;
            best = head.pick;
        }
    }
    called = true;
    lastLevel = sat.DecisionLevel();
    lastConflicts = sat.GetStats().conflicts;
    lastTrailSize = sat.Trail().size();
    return best < 0 ? -1 : SatSolver::NegLit(best);
}

}  // namespace LevelTools
