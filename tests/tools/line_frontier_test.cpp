// Branching advice during real searches: the solver's report of how far it went back, and the
// frontier's walks, are checked against the assignment itself at every decision.
#include "line_frontier.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "random_source.h"
#include "sat_solver.h"

namespace LevelTools {
namespace {

using Lit = SatSolver::Lit;
using Var = SatSolver::Var;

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
        std::vector<Var> all;
        for (int32_t cell = 0; cell < rows * cols; ++cell) {
            for (int32_t d : {1, 2}) {
                int32_t other = d == 1 ? cell + 1 : cell + cols;
                if ((d == 1 && cell % cols == cols - 1) || (d == 2 && other >= rows * cols)) {
                    continue;
                }
                Var edge = sat.NewVar();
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
        std::vector<Lit> on;
        for (const auto& step : neighbours[cell]) {
            if (step.cell >= 0) {
                on.push_back(SatSolver::PosLit(step.edge));
            }
        }
        AddExactlyOfFew(sat, on, degree);
    }

    // The open edges at the tips of walks from the end points, worked out afresh; empty for a
    // walk that reached an end point (and for its partner's).
    std::set<Var> OpenEdgesAtTips() const {
        std::set<Var> open;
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

TEST(LineFrontierTest, AdvisesOnlyOpenEdgesAtTheTipsOfTodaysWalksAcrossBacktracking) {
    RandomSource random(5);
    int64_t conflicts = 0;
    int64_t advised = 0;
    for (int32_t round = 0; round < 30; ++round) {
        GridFormula formula(random.Between(6, 10), random.Between(6, 10), random);
        LineFrontier frontier(formula.neighbours, formula.ends);
        formula.sat.SetDecisionHook([&](int32_t lowestLevel) {
            Lit advice = frontier.Suggest(formula.sat, lowestLevel);
            std::set<Var> open = formula.OpenEdgesAtTips();
            if (advice < 0) {
                EXPECT_TRUE(open.empty()) << "round " << round;
            } else {
                EXPECT_EQ(advice, SatSolver::NegLit(SatSolver::VarOf(advice)));
                EXPECT_TRUE(open.count(SatSolver::VarOf(advice))) << "round " << round;
                ++advised;
            }
            return advice;
        });
        SatSolver::Limits limits;
        limits.maxConflicts = 300;  // some of these formulas take far longer to settle
        formula.sat.Solve(limits);
        conflicts += formula.sat.GetStats().conflicts;
    }
    EXPECT_GT(conflicts, 1000);  // the walks were cut back many times
    EXPECT_GT(advised, 1000);
}

TEST(SatSolverTest, ReportsHowFarItWentBackSoCachedValuesStayTrue) {
    RandomSource random(9);
    int32_t checks = 0;
    for (int32_t round = 0; round < 40; ++round) {
        GridFormula formula(6, 6, random);
        SatSolver& sat = formula.sat;
        // Values seen at the previous call, by variable: the value and its level.
        std::map<Var, std::pair<int8_t, int32_t>> seen;
        sat.SetDecisionHook([&](int32_t lowestLevel) {
            for (const auto& [v, valueAndLevel] : seen) {
                if (valueAndLevel.second <= lowestLevel) {
                    EXPECT_EQ(sat.Value(v), valueAndLevel.first) << "round " << round;
                    EXPECT_EQ(sat.Level(v), valueAndLevel.second) << "round " << round;
                    ++checks;
                }
            }
            seen.clear();
            Lit open = -1;
            for (Var v = 0; v < sat.NumVars(); ++v) {
                if (sat.Value(v) != 0) {
                    seen[v] = {sat.Value(v), sat.Level(v)};
                } else if (open < 0 || random.Chance(10)) {
                    open = SatSolver::MakeLit(v, random.Chance(50));
                }
            }
            // Now and then advice the solver must ignore: a literal already set.
            if (!seen.empty() && random.Chance(10)) {
                return SatSolver::PosLit(seen.begin()->first);
            }
            return open;
        });
        sat.Solve();
    }
    EXPECT_GT(checks, 1000);
}

}  // namespace
}  // namespace LevelTools
