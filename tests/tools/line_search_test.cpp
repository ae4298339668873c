// The first-stage search: on random small boards it finds a solution exactly when brute force
// counts one (with a budget no board here exhausts), every solution it returns obeys the strict
// rules, and it gives up at its budget, when told to stop, or when it stops gaining.
#include "line_search.h"

#include <gtest/gtest.h>

#include "brute_force_counter.h"
#include "level_art.h"
#include "path_cover.h"
#include "solution_checks.h"

namespace LevelTools {
namespace {

constexpr int64_t kAmpleMoves = 1'000'000;

TEST(LineSearchTest, FindsASolutionExactlyWhenOneExists) {
    RandomSource random(77);
    int32_t compared = 0;
    int32_t solvable = 0;
    while (compared < 600) {
        LevelProblem problem;
        problem.rows = random.Between(2, 6);
        problem.cols = random.Between(2, 6);
        problem.cells.assign(static_cast<size_t>(problem.rows) * problem.cols, 0);
        for (int32_t& cell : problem.cells) {
            cell = random.Chance(8) ? random.Between(1, 2) : 0;
        }
        PathCover cover(problem.cells, problem.rows, problem.cols);
        auto paths = cover.Make({random.Between(1, 6), 2}, random);
        if (!paths) {
            continue;
        }
        // Moving an end point now and then adds boards without any solution.
        for (const CellPath& path : *paths) {
            int32_t last = random.Chance(15) ? path[path.size() / 2] : path.back();
            problem.endPoints.emplace_back(
                CellPos(path.front() / problem.cols, path.front() % problem.cols),
                CellPos(last / problem.cols, last % problem.cols));
        }
        bool exists = CountSolutionsByBruteForce(problem, false, 1) > 0;
        LineSearchResult result = FindByLineSearch(problem, {kAmpleMoves, {}});
        ASSERT_LT(result.moves, kAmpleMoves) << LevelTextOf("x", problem, {});
        ASSERT_EQ(result.solution.has_value(), exists)
            << "board " << compared << "\n" << LevelTextOf("x", problem, {});
        if (result.solution) {
            ExpectSolves(problem, *result.solution, true);
            ++solvable;
        }
        ++compared;
    }
    EXPECT_GT(solvable, 300);
}

TEST(LineSearchTest, GivesUpAtItsBudgetOrWhenStopped) {
    // A generated 9x9 level the search needs a few hundred steps for.
    LevelProblem problem =
        ProblemFromArt({"....H.C.B", ".G.HBC..D", ".......E.", "D.F......", ".....I...",
                        ".F.......", "..G..E...", ".........", "IA......A"});
    LineSearchResult full = FindByLineSearch(problem, {kAmpleMoves, {}});
    ASSERT_TRUE(full.solution);
    ASSERT_GT(full.moves, 20);
    LineSearchResult cut = FindByLineSearch(problem, {full.moves / 2, {}});
    EXPECT_FALSE(cut.solution);
    EXPECT_LE(cut.moves, full.moves / 2 + 64);
    EXPECT_FALSE(FindByLineSearch(problem, {0, {}}).solution);
    EXPECT_FALSE(FindByLineSearch(problem, {kAmpleMoves, [] { return true; }}).solution);
    // Patience counts the steps since the last new low in free cells: this board needs to back
    // up, so one step of patience gives up early, and ample patience changes nothing.
    LineSearchResult impatient = FindByLineSearch(problem, {kAmpleMoves, {}, 1});
    EXPECT_FALSE(impatient.solution);
    EXPECT_LT(impatient.moves, full.moves);
    LineSearchResult patient = FindByLineSearch(problem, {kAmpleMoves, {}, kAmpleMoves});
    ASSERT_TRUE(patient.solution);
    EXPECT_EQ(patient.moves, full.moves);
}

}  // namespace
}  // namespace LevelTools
