// Solves a level from its end points alone and decides whether its solution is unique.
//
// Rules: every line joins its two end points, lines never share a cell, and together they cover
// every open cell. By default only solutions in which no line runs beside itself count (two cells
// of one line are orthogonal neighbours only when they are consecutive on it); `allowSelfTouch`
// counts under the plain rules. The search is complete: "none" and "unique" are proofs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "level_problem.h"

namespace LevelTools {

enum class SolveVerdict {
    Unique,        // one solution, and a proof that there is no other
    Multiple,      // two different solutions found
    None,          // a proof that there is no solution
    Found,         // a solution; a second one was not asked for
    LimitReached,  // the limit ended the search before an answer (a solution may have been found)
};

struct SolveOptions {
    bool allowSelfTouch = false;
    // False stops after the first solution (verdict Found).
    bool proveUnique = true;
    // Search conflicts allowed over the whole solve; negative means no limit. Deterministic,
    // unlike `shouldStop`, so the generator budgets with it.
    int64_t maxConflicts = -1;
    // Polled during the search; returning true ends it with LimitReached.
    std::function<bool()> shouldStop;
    // Measures SolveEffort::deductionDepth (slows the first deduction a little).
    bool measureDeduction = false;
    // Line steps the first-stage search (a direct backtracking search, line_search.h) may take
    // to find a solution before the SAT search takes over; 0 skips it, negative scales the
    // budget with the board. Only the SAT search proves: a second solution, or none.
    int64_t lineSearchMoves = -1;
    // The SAT search's settings as the generator's difficulty scores were measured with (its
    // effort figures feed them, and the shipped packs' order rests on them). Otherwise the search
    // uses settings measured faster on big boards; its verdicts are the same, its effort is not.
    bool scoringSearch = false;
};

// How hard the search worked: the raw material of a level's difficulty score.
struct SolveEffort {
    int64_t decisions = 0;
    int64_t conflicts = 0;
    int64_t propagations = 0;
    int32_t loopCuts = 0;  // closed loops found in candidate solutions and ruled out
    // Before any guess: the longest chain of forced steps from the end points (with
    // measureDeduction), and how many neighbour pairs were still undecided after it.
    int32_t deductionDepth = 0;
    int32_t openAfterDeduction = 0;
    int64_t lineSearchMoves = 0;  // steps the first-stage search took
};

struct SolveReport {
    SolveVerdict verdict = SolveVerdict::None;
    // One path per line, from its first end point to its last; present when one was found.
    std::optional<LinePaths> solution;
    // A second, different solution; present with Multiple.
    std::optional<LinePaths> otherSolution;
    SolveEffort effort;
};

SolveReport SolveLevel(const LevelProblem& problem, const SolveOptions& options = {});

// "unique", "multiple", "none", "found" or "limit reached".
const char* VerdictName(SolveVerdict verdict);

}  // namespace LevelTools
