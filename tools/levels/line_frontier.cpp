#include "line_frontier.h"

#include <algorithm>

namespace LevelTools {

LineFrontier::LineFrontier(std::vector<std::array<Step, 4>> cellNeighbours,
                           const std::vector<std::pair<int32_t, int32_t>>& ends)
    : neighbours(std::move(cellNeighbours)), isEnd(neighbours.size(), 0) {
    for (const auto& [first, second] : ends) {
        isEnd[first] = 1;
        isEnd[second] = 1;
        heads.push_back({{first}, {}, false});
        heads.push_back({{second}, {}, false});
    }
}

// Edges decided above `lowestLevel` may have been taken back; the walk keeps the steps before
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

void LineFrontier::Advance(Head& head, const SatSolver& sat) const {
    int32_t cell = head.cells.back();
    int32_t previous = head.cells.size() > 1 ? head.cells[head.cells.size() - 2] : -1;
    while (true) {
        const Step* next = nullptr;
        for (const Step& step : neighbours[cell]) {
            if (step.cell >= 0 && step.cell != previous && sat.Value(step.edge) > 0) {
                next = &step;
                break;
            }
        }
        if (!next) {
            return;
        }
        int32_t before = head.maxLevels.empty() ? 0 : head.maxLevels.back();
        head.maxLevels.push_back(std::max(before, sat.Level(next->edge)));
        head.cells.push_back(next->cell);
        previous = cell;
        cell = next->cell;
        if (isEnd[cell]) {
            head.complete = true;
            return;
        }
    }
}

SatSolver::Lit LineFrontier::Suggest(const SatSolver& sat, int32_t lowestLevel) {
    SatSolver::Var best = -1;
    double bestScore = -1;
    for (size_t h = 0; h < heads.size(); ++h) {
        Head& head = heads[h];
        Retract(head, lowestLevel);
        if (head.complete) {
            continue;
        }
        if (h % 2 == 1 && heads[h - 1].complete) {
            continue;  // the other walk got here already
        }
        Advance(head, sat);
        if (head.complete) {
            continue;
        }
        int32_t open = 0;
        SatSolver::Var pick = -1;
        double pickActivity = -1;
        for (const Step& step : neighbours[head.cells.back()]) {
            if (step.cell >= 0 && sat.Value(step.edge) == 0) {
                ++open;
                if (sat.Activity(step.edge) > pickActivity) {
                    pickActivity = sat.Activity(step.edge);
                    pick = step.edge;
                }
            }
        }
        if (pick >= 0 && pickActivity / open > bestScore) {
            bestScore = pickActivity / open;
            best = pick;
        }
    }
    return best < 0 ? -1 : SatSolver::NegLit(best);
}

}  // namespace LevelTools
