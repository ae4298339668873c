// The SAT solver against exhaustive search on random formulas, on a classic hard unsatisfiable
// family, with clauses added between solves (also once the clause store has been compacted),
// under a conflict limit, what it tells a decision hook, and its probing at the root.
#include "sat_solver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "grid_formula.h"
#include "random_source.h"

namespace LevelTools {
namespace {

using Clause = std::vector<SatSolver::Lit>;

bool Satisfies(const std::vector<Clause>& clauses, uint32_t assignment) {
    for (const Clause& clause : clauses) {
        bool satisfied = false;
        for (SatSolver::Lit l : clause) {
            bool value = ((assignment >> SatSolver::VarOf(l)) & 1) != 0;
            satisfied |= value == ((l & 1) == 0);
        }
        if (!satisfied) {
            return false;
        }
    }
    return true;
}

bool ExhaustivelySatisfiable(const std::vector<Clause>& clauses, int32_t vars) {
    for (uint32_t a = 0; a < (1u << vars); ++a) {
        if (Satisfies(clauses, a)) {
            return true;
        }
    }
    return false;
}

std::vector<Clause> RandomFormula(RandomSource& random, int32_t vars, int32_t count) {
    std::vector<Clause> clauses(count);
    for (Clause& clause : clauses) {
        for (int32_t k = random.Between(1, 3); k > 0; --k) {
            clause.push_back(SatSolver::MakeLit(random.Between(0, vars - 1), random.Chance(50)));
        }
    }
    return clauses;
}

// Pigeons into fewer holes: unsatisfiable, and only provable by many conflicts.
void AddPigeonHole(SatSolver& solver, int32_t holes) {
    int32_t pigeons = holes + 1;
    std::vector<SatSolver::Var> in(pigeons * holes);
    for (auto& v : in) {
        v = solver.NewVar();
    }
    for (int32_t p = 0; p < pigeons; ++p) {
        Clause somewhere;
        for (int32_t h = 0; h < holes; ++h) {
            somewhere.push_back(SatSolver::PosLit(in[p * holes + h]));
        }
        solver.AddClause(somewhere);
    }
    for (int32_t h = 0; h < holes; ++h) {
        for (int32_t p = 0; p < pigeons; ++p) {
            for (int32_t q = p + 1; q < pigeons; ++q) {
                solver.AddClause(
                    {SatSolver::NegLit(in[p * holes + h]), SatSolver::NegLit(in[q * holes + h])});
            }
        }
    }
}

TEST(SatSolverTest, AgreesWithExhaustiveSearchIncludingClausesAddedBetweenSolves) {
    RandomSource random(11);
    for (int32_t round = 0; round < 3000; ++round) {
        int32_t vars = random.Between(2, 12);
        std::vector<Clause> clauses = RandomFormula(random, vars, random.Between(1, 60));
        SatSolver solver;
        for (int32_t v = 0; v < vars; ++v) {
            solver.NewVar();
        }
        size_t half = clauses.size() / 2;
        for (size_t i = 0; i < half; ++i) {
            solver.AddClause(clauses[i]);
        }
        solver.Solve();
        for (size_t i = half; i < clauses.size(); ++i) {
            solver.AddClause(clauses[i]);
        }
        SatSolver::Result result = solver.Solve();
        ASSERT_EQ(result == SatSolver::Result::Satisfiable, ExhaustivelySatisfiable(clauses, vars))
            << "round " << round;
        if (result == SatSolver::Result::Satisfiable) {
            uint32_t model = 0;
            for (int32_t v = 0; v < vars; ++v) {
                model |= solver.ModelValue(v) ? 1u << v : 0u;
            }
            EXPECT_TRUE(Satisfies(clauses, model)) << "round " << round;
        }
    }
}

TEST(SatSolverTest, ProvesPigeonHoleUnsatisfiableThroughLearning) {
    SatSolver solver;
    AddPigeonHole(solver, 7);
    EXPECT_EQ(solver.Solve(), SatSolver::Result::Unsatisfiable);
    EXPECT_GT(solver.GetStats().conflicts, 1000);
}

TEST(SatSolverTest, StopsAtTheConflictLimitAndAtTheStopCallback) {
    SatSolver limited;
    AddPigeonHole(limited, 9);
    SatSolver::Limits fewConflicts;
    fewConflicts.maxConflicts = 50;
    EXPECT_EQ(limited.Solve(fewConflicts), SatSolver::Result::Unknown);
    EXPECT_EQ(limited.GetStats().conflicts, 50);

    SatSolver stopped;
    AddPigeonHole(stopped, 9);
    SatSolver::Limits stopAtOnce;
    stopAtOnce.shouldStop = [] { return true; };
    EXPECT_EQ(stopped.Solve(stopAtOnce), SatSolver::Result::Unknown);
}

// The first conflict is learnt into a unit, whose propagation conflicts at the root; the limit
// ends the call there, and the next call must still know the formula has no solution.
TEST(SatSolverTest, AContradictionAtTheRootPastTheConflictLimitIsNotForgotten) {
    SatSolver solver;
    SatSolver::Var a = solver.NewVar();
    SatSolver::Var b = solver.NewVar();
    for (bool x : {false, true}) {
        for (bool y : {false, true}) {
            solver.AddClause({SatSolver::MakeLit(a, x), SatSolver::MakeLit(b, y)});
        }
    }
    SatSolver::Limits oneConflict;
    oneConflict.maxConflicts = 1;
    EXPECT_EQ(solver.Solve(oneConflict), SatSolver::Result::Unknown);
    EXPECT_EQ(solver.Solve(), SatSolver::Result::Unsatisfiable);
}

TEST(SatSolverTest, AnEmptyClauseOrContradictoryFactsMakeTheFormulaUnsatisfiable) {
    SatSolver empty;
    empty.NewVar();
    EXPECT_FALSE(empty.AddClause(std::span<const SatSolver::Lit>()));
    EXPECT_EQ(empty.Solve(), SatSolver::Result::Unsatisfiable);

    SatSolver facts;
    SatSolver::Var v = facts.NewVar();
    std::vector<SatSolver::Lit> both = {SatSolver::PosLit(v), SatSolver::NegLit(v)};
    EXPECT_FALSE(facts.AddFacts(both));
    EXPECT_EQ(facts.Solve(), SatSolver::Result::Unsatisfiable);
}

TEST(SatSolverTest, MeasuresTheLongestChainOfImplications) {
    // x0 -> x1 -> x2 -> x3: fixing x0 forces three steps in a row.
    SatSolver solver;
    for (int32_t v = 0; v < 4; ++v) {
        solver.NewVar();
    }
    for (int32_t v = 0; v < 3; ++v) {
        solver.AddClause({SatSolver::NegLit(v), SatSolver::PosLit(v + 1)});
    }
    std::vector<SatSolver::Lit> fact = {SatSolver::PosLit(0)};
    ASSERT_TRUE(solver.AddFacts(fact));
    ASSERT_TRUE(solver.PropagateRoot(true));
    EXPECT_EQ(solver.RootDepth(), 3);
    EXPECT_TRUE(solver.IsFixed(3));
}

TEST(SatSolverTest, ProbingFixesTheNegationOfALiteralThatConflictsWithinItsBudget) {
    // a implies b and c, which exclude each other: a cannot hold; b and c stay open. Probing b
    // first spends three propagations (b, not c, not a), so a budget of three ends before a is
    // tried and four is just enough.
    const struct {
        int64_t budget;
        bool fixes;
    } cases[] = {{0, false}, {3, false}, {4, true}, {100, true}};
    for (const auto& c : cases) {
        SatSolver solver;
        SatSolver::Var a = solver.NewVar();
        SatSolver::Var b = solver.NewVar();
        SatSolver::Var cv = solver.NewVar();
        solver.AddClause({SatSolver::NegLit(a), SatSolver::PosLit(b)});
        solver.AddClause({SatSolver::NegLit(a), SatSolver::PosLit(cv)});
        solver.AddClause({SatSolver::NegLit(b), SatSolver::NegLit(cv)});
        ASSERT_TRUE(solver.PropagateRoot(false));
        std::vector<SatSolver::Lit> probes = {SatSolver::PosLit(b), SatSolver::PosLit(a)};
        EXPECT_EQ(solver.ProbeRoot(probes, c.budget), c.fixes ? 1 : 0) << "budget " << c.budget;
        EXPECT_EQ(solver.IsFixed(a), c.fixes) << "budget " << c.budget;
        if (c.fixes) {
            EXPECT_EQ(solver.Value(a), -1);
        }
        EXPECT_FALSE(solver.IsFixed(b));
        EXPECT_FALSE(solver.IsFixed(cv));
        EXPECT_EQ(solver.Solve(), SatSolver::Result::Satisfiable);
    }
}

// Every value probing fixes holds in every model; a contradiction it meets means there is none;
// the search after it finds a model exactly when one exists.
TEST(SatSolverTest, ProbingFixesOnlyValuesEveryModelShares) {
    RandomSource random(31);
    int32_t newlyFixed = 0;
    int32_t provedNone = 0;
    for (int32_t round = 0; round < 2000; ++round) {
        int32_t vars = random.Between(3, 10);
        // Two and three literals a clause: the short chains of implication probing follows.
        std::vector<Clause> clauses(random.Between(vars, 3 * vars));
        for (Clause& clause : clauses) {
            for (int32_t k = random.Chance(70) ? 2 : 3; k > 0; --k) {
                clause.push_back(
                    SatSolver::MakeLit(random.Between(0, vars - 1), random.Chance(50)));
            }
        }
        SatSolver solver;
        for (int32_t v = 0; v < vars; ++v) {
            solver.NewVar();
        }
        for (const Clause& clause : clauses) {
            solver.AddClause(clause);
        }
        bool rootHolds = solver.PropagateRoot(false);
        int32_t fixedBefore = 0;
        std::vector<SatSolver::Lit> probes;
        for (SatSolver::Var v = 0; v < vars; ++v) {
            fixedBefore += solver.IsFixed(v) ? 1 : 0;
            probes.push_back(SatSolver::PosLit(v));
            probes.push_back(SatSolver::NegLit(v));
        }
        for (size_t i = probes.size() - 1; i > 0; --i) {
            std::swap(probes[i], probes[random.Between(0, static_cast<int32_t>(i))]);
        }
        int32_t fixed = solver.ProbeRoot(probes, 1000);
        bool satisfiable = ExhaustivelySatisfiable(clauses, vars);
        if (solver.IsUnsatisfiable()) {
            ASSERT_FALSE(satisfiable) << "round " << round;
            provedNone += rootHolds ? 1 : 0;
            continue;
        }
        int32_t fixedAfter = 0;
        for (SatSolver::Var v = 0; v < vars; ++v) {
            fixedAfter += solver.IsFixed(v) ? 1 : 0;
        }
        ASSERT_EQ(fixed, fixedAfter - fixedBefore) << "round " << round;
        newlyFixed += fixed;
        for (uint32_t a = 0; a < (1u << vars); ++a) {
            if (!Satisfies(clauses, a)) {
                continue;
            }
            for (SatSolver::Var v = 0; v < vars; ++v) {
                if (solver.IsFixed(v)) {
                    ASSERT_EQ(solver.Value(v) > 0, ((a >> v) & 1) != 0)
                        << "round " << round << ", variable " << v;
                }
            }
        }
        ASSERT_EQ(solver.Solve() == SatSolver::Result::Satisfiable, satisfiable)
            << "round " << round;
    }
    EXPECT_GT(newlyFixed, 200);
    EXPECT_GT(provedNone, 20);
}

// Three-literal clauses added after many learnt ones sit past them in the clause store, so the
// store's compaction moves them; their propagation must follow.
TEST(SatSolverTest, ClausesAddedBetweenSolvesSurviveCompactingTheClauseStore) {
    RandomSource random(21);
    constexpr int32_t kVars = 200;
    SatSolver solver;
    for (int32_t v = 0; v < kVars; ++v) {
        solver.NewVar();
    }
    std::vector<Clause> added;
    auto addRandomTernaries = [&](int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            Clause clause;
            while (clause.size() < 3) {
                SatSolver::Var v = random.Between(0, kVars - 1);
                bool fresh = true;
                for (SatSolver::Lit l : clause) {
                    fresh &= SatSolver::VarOf(l) != v;
                }
                if (fresh) {
                    clause.push_back(SatSolver::MakeLit(v, random.Chance(50)));
                }
            }
            solver.AddClause(clause);
            added.push_back(clause);
        }
    };
    addRandomTernaries(820);
    int32_t models = 0;
    while (solver.Solve() == SatSolver::Result::Satisfiable) {
        for (const Clause& clause : added) {
            bool satisfied = false;
            for (SatSolver::Lit l : clause) {
                satisfied |= solver.ModelValue(SatSolver::VarOf(l)) == ((l & 1) == 0);
            }
            ASSERT_TRUE(satisfied) << "model " << models;
        }
        ++models;
        addRandomTernaries(2);
    }
    EXPECT_GT(solver.GetStats().collections, 0);
    EXPECT_GT(models, 10);
}

TEST(SatSolverTest, ReportsHowFarItWentBackSoValuesSeenBelowItStillHold) {
    RandomSource random(9);
    int32_t checks = 0;
    std::string fault;
    for (int32_t round = 0; round < 40 && fault.empty(); ++round) {
        GridFormula formula(6, 6, random);
        SatSolver& sat = formula.sat;
        // Values seen at the previous call, by variable: the value and its level.
        std::map<SatSolver::Var, std::pair<int8_t, int32_t>> seen;
        sat.SetDecisionHook([&](int32_t lowestLevel) {
            for (const auto& [v, valueAndLevel] : seen) {
                if (valueAndLevel.second <= lowestLevel) {
                    if ((sat.Value(v) != valueAndLevel.first ||
                         sat.Level(v) != valueAndLevel.second) &&
                        fault.empty()) {
                        fault =
                            "round " + std::to_string(round) + ": variable " + std::to_string(v);
                    }
                    ++checks;
                }
            }
            seen.clear();
            SatSolver::Lit open = -1;
            for (SatSolver::Var v = 0; v < sat.NumVars(); ++v) {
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
        SolveRulingOutModels(sat, 3, -1);
    }
    EXPECT_EQ(fault, "");
    EXPECT_GT(checks, 1000);
}

}  // namespace
}  // namespace LevelTools
