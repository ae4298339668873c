// A grid-graph formula for tests of decision advice: real searches with conflicts and
// backtracking, on variables shaped like the level encoding's edges.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "line_frontier.h"
#include "random_source.h"
#include "sat_solver.h"

namespace LevelTools {

// A rows x cols grid graph: an edge variable per pair of neighbours, end cells of degree one,
// other cells of degree two, no four-edge square, and a few random pairs of edges that may not
// both be on so that the search meets conflicts and goes back.
struct GridFormula {
    int32_t rows = 0;
    int32_t cols = 0;
    std::vector<std::array<LineFrontier::Step, 4>> neighbours;
    std::vector<std::pair<int32_t, int32_t>> ends;
    std::vector<char> isEnd;
    SatSolver sat;

    GridFormula(int32_t r, int32_t c, RandomSource& random) : rows(r), cols(c) {
        neighbours.resize(static_cast<size_t>(rows) * cols);
        isEnd.assign(neighbours.size(), 0);
        std::vector<SatSolver::Var> all;
        for (int32_t cell = 0; cell < rows * cols; ++cell) {
            for (int32_t d : {1, 2}) {
                int32_t other = d == 1 ? cell + 1 : cell + cols;
                if ((d == 1 && cell % cols == cols - 1) || (d == 2 && other >= rows * cols)) {
                    continue;
                }
                SatSolver::Var edge = sat.NewVar();
                all.push_back(edge);
                neighbours[cell][d] = {other, edge};
                neighbours[other][(d + 2) % 4] = {cell, edge};
            }
        }
        while (ends.size() < 3) {
            int32_t a = random.Below(rows * cols);
            int32_t b = random.Below(rows * cols);
            if (a != b && !isEnd[a] && !isEnd[b]) {
                isEnd[a] = isEnd[b] = 1;
                ends.emplace_back(a, b);
            }
        }
        for (int32_t cell = 0; cell < rows * cols; ++cell) {
            AddDegree(cell, isEnd[cell] ? 1 : 2);
            const auto& n = neighbours[cell];
            if (n[1].cell >= 0 && n[2].cell >= 0) {
                sat.AddClause({SatSolver::NegLit(n[1].edge), SatSolver::NegLit(n[2].edge),
                               SatSolver::NegLit(neighbours[n[2].cell][1].edge),
                               SatSolver::NegLit(neighbours[n[1].cell][2].edge)});
            }
        }
        for (int32_t k = 0; k < rows * cols / 8; ++k) {
            sat.AddClause({SatSolver::NegLit(all[random.Below(static_cast<int32_t>(all.size()))]),
                           SatSolver::NegLit(all[random.Below(static_cast<int32_t>(all.size()))])});
        }
    }

    void AddDegree(int32_t cell, int32_t degree) {
        std::vector<SatSolver::Lit> on;
        for (const auto& step : neighbours[cell]) {
            if (step.cell >= 0) {
                on.push_back(SatSolver::PosLit(step.edge));
            }
        }
        AddExactlyOfFew(sat, on, degree);
    }

    // The open edges at the tips of walks from the end points, worked out afresh; empty for a
    // walk that reached an end point (and for its partner's).
    std::set<SatSolver::Var> OpenEdgesAtTips() const {
        std::set<SatSolver::Var> open;
        for (const auto& [first, second] : ends) {
            for (int32_t start : {first, second}) {
                int32_t previous = -1;
                int32_t cell = start;
                bool moved = true;
                while (moved) {
                    moved = false;
                    for (const auto& step : neighbours[cell]) {
                        if (step.cell >= 0 && step.cell != previous && sat.Value(step.edge) > 0) {
                            previous = cell;
                            cell = step.cell;
                            moved = !isEnd[cell];
                            break;
                        }
                    }
                }
                if (cell != start && isEnd[cell]) {
                    break;  // this line is drawn; its other walk is not asked about
                }
                for (const auto& step : neighbours[cell]) {
                    if (step.cell >= 0 && sat.Value(step.edge) == 0) {
                        open.insert(step.edge);
                    }
                }
            }
        }
        return open;
    }
};

// Solves up to `times` times, ruling out each model found, so that the next solve starts where the
// last one ended; each solve may take `maxConflicts` (negative: no limit). Returns how many models
// were found.
inline int32_t SolveRulingOutModels(SatSolver& sat, int32_t times, int64_t maxConflicts) {
    SatSolver::Limits limits;
    limits.maxConflicts = maxConflicts;
    int32_t found = 0;
    for (; found < times && sat.Solve(limits) == SatSolver::Result::Satisfiable; ++found) {
        std::vector<SatSolver::Lit> other;
        for (SatSolver::Var v = 0; v < sat.NumVars(); ++v) {
            other.push_back(SatSolver::MakeLit(v, !sat.ModelValue(v)));
        }
        sat.AddClause(other);
    }
    return found;
}

}  // namespace LevelTools
