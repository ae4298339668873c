// Branching advice during real searches: the frontier's walks are checked against the
// assignment itself at every decision, across backtracking and across solves.
#include "line_frontier.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "grid_formula.h"
#include "random_source.h"
#include "sat_solver.h"

namespace LevelTools {
namespace {

using Lit = SatSolver::Lit;
using Var = SatSolver::Var;

TEST(LineFrontierTest, AdvisesOnlyOpenEdgesAtTheTipsOfTheCurrentWalks) {
    RandomSource random(5);
    int64_t conflicts = 0;
    int64_t advised = 0;
    int32_t resolved = 0;
    std::string fault;
    for (int32_t round = 0; round < 30 && fault.empty(); ++round) {
        GridFormula formula(random.Between(6, 10), random.Between(6, 10), random);
        LineFrontier frontier(formula.neighbours, formula.ends);
        formula.sat.SetDecisionHook([&](int32_t lowestLevel) {
            Lit advice = frontier.Suggest(formula.sat, lowestLevel);
            std::set<Var> open = formula.OpenEdgesAtTips();
            bool right = advice < 0 ? open.empty()
                                    : advice == SatSolver::NegLit(SatSolver::VarOf(advice)) &&
                                          open.count(SatSolver::VarOf(advice)) == 1;
            if (!right && fault.empty()) {
                fault = "round " + std::to_string(round) + ": advice " + std::to_string(advice);
            }
            advised += advice >= 0 ? 1 : 0;
            return advice;
        });
        // Some of these formulas take far longer to settle than 300 conflicts.
        resolved += SolveRulingOutModels(formula.sat, 3, 300);
        conflicts += formula.sat.GetStats().conflicts;
    }
    EXPECT_EQ(fault, "");
    EXPECT_GT(conflicts, 1000);  // the walks were cut back many times
    EXPECT_GT(advised, 1000);
    EXPECT_GT(resolved, 3);
}

// The frontier looks again only at walks whose tips gained a value since a decision without a
// conflict; its advice must be what a frontier made afresh, looking at every walk, gives.
TEST(LineFrontierTest, AdvisesAsAFreshFrontierWouldAtEveryDecision) {
    RandomSource random(11);
    int64_t compared = 0;
    int64_t afterQuietDecision = 0;
    std::string fault;
    for (int32_t round = 0; round < 30 && fault.empty(); ++round) {
        GridFormula formula(random.Between(6, 10), random.Between(6, 10), random);
        LineFrontier kept(formula.neighbours, formula.ends);
        int64_t conflictsBefore = -1;
        formula.sat.SetDecisionHook([&](int32_t lowestLevel) {
            Lit advice = kept.Suggest(formula.sat, lowestLevel);
            LineFrontier fresh(formula.neighbours, formula.ends);
            Lit expected = fresh.Suggest(formula.sat, 0);
            if (advice != expected && fault.empty()) {
                fault = "round " + std::to_string(round) + ": advice " + std::to_string(advice) +
                        ", afresh " + std::to_string(expected);
            }
            ++compared;
            afterQuietDecision += formula.sat.GetStats().conflicts == conflictsBefore ? 1 : 0;
            conflictsBefore = formula.sat.GetStats().conflicts;
            return advice;
        });
        SolveRulingOutModels(formula.sat, 3, 300);
    }
    EXPECT_EQ(fault, "");
    EXPECT_GT(compared, 1000);
    EXPECT_GT(afterQuietDecision, 300);  // many decisions came after one without a conflict
    EXPECT_LT(afterQuietDecision, compared);
}

}  // namespace
}  // namespace LevelTools
