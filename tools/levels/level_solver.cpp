// The level solver: the puzzle as clauses for the SAT solver, closed loops cut lazily.
//
// Each open cell carries its line's number in binary; each pair of neighbouring open cells has an
// edge variable, true when the two are consecutive on a line. An edge forces equal numbers; without
// self-touch, equal numbers force the edge too. End points have one edge, other open cells two.
// What this misses are closed loops away from every end point: a model holding one gets a clause
// that forbids that loop, and the search goes on. A second solution must drop an edge of the first.
#include "level_solver.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "line_frontier.h"
#include "line_search.h"
#include "sat_solver.h"

namespace LevelTools {
namespace {

using Lit = SatSolver::Lit;
using Var = SatSolver::Var;

constexpr std::array<int32_t, 4> kRowStep = {-1, 0, 1, 0};
constexpr std::array<int32_t, 4> kColStep = {0, 1, 0, -1};
// Line numbers take at most this many bits: the line count is an int32_t.
constexpr size_t kMaxColourBits = 31;

struct Edge {
    int32_t a;
    int32_t b;
    Var var;
};

class LevelEncoder {
  public:
    LevelEncoder(const LevelProblem& problem, bool allowSelfTouch);

    SatSolver& Solver() { return sat; }
    // The end points' line numbers: the facts the puzzle gives, held back until the structure
    // is in place so that measured chains of deduction start from them.
    const std::vector<Lit>& Givens() const { return givens; }
    // Edges whose value the deduction before any guess left open.
    int32_t OpenEdgeCount() const;
    // The model's line paths; false (with loop cuts added) when the model holds closed loops.
    bool ReadModel(LinePaths& paths, int32_t& loopCuts);
    // Rules out a solution: any other solution lacks one of its edges (all have equally many).
    void BlockSolution(const LinePaths& paths);
    // Branching advice that grows lines from their end points.
    LineFrontier MakeFrontier() const;
    // Failed-literal probing at the root on the edges still open; returns the values it fixed.
    int32_t ProbeEdges();

  private:
    void IndexCells();
    void AddColourClauses();
    void AddEdgeClauses(bool allowSelfTouch);
    void AddDegreeClauses();
    void AddSquareClauses(bool allowSelfTouch);
    int32_t EdgeBetween(int32_t cell, int32_t other) const;
    int32_t FixedAround(int32_t cell) const;
    int32_t NextCell(const std::vector<char>& on, int32_t cell, int32_t previous) const;
    void CutLoops(const std::vector<char>& on, std::vector<char>& visited, int32_t& loopCuts);

    const LevelProblem& problem;
    std::vector<int32_t> openId;                   // grid index -> open cell id, or -1
    std::vector<int32_t> gridOf;                   // open cell id -> grid index
    std::vector<int32_t> lineEnd;                  // open cell id -> line it ends, or -1
    std::vector<std::array<int32_t, 4>> incident;  // open cell id -> edge per direction, or -1
    std::vector<Edge> edges;
    std::vector<Var> colourVars;  // open cell id * colourBits + bit
    std::vector<Lit> givens;
    int32_t colourBits = 0;
    SatSolver sat;
};

LevelEncoder::LevelEncoder(const LevelProblem& levelProblem, bool allowSelfTouch)
    : problem(levelProblem) {
    while ((1 << colourBits) < problem.LineCount()) {
        ++colourBits;
    }
    // At most two edges per cell (right and down): room for every variable the clauses make.
    auto open = static_cast<int32_t>(
        std::count(problem.cells.begin(), problem.cells.end(), Tavik::Lintra::kOpenCell));
    sat.Reserve(2 * open + open * colourBits + (allowSelfTouch ? 0 : 2 * open * colourBits));
    IndexCells();
    // Three literals a clause, nearly all: per edge two per bit (four without self-touch) and
    // one more, per cell about eight for its degree and its squares.
    size_t perEdge = static_cast<size_t>(colourBits) * (allowSelfTouch ? 2 : 4) + 1;
    size_t count = edges.size() * perEdge + gridOf.size() * 8;
    sat.ReserveClauses(count, 3 * count);
    AddColourClauses();
    AddEdgeClauses(allowSelfTouch);
    AddDegreeClauses();
    AddSquareClauses(allowSelfTouch);
}

void LevelEncoder::IndexCells() {
    openId.assign(problem.cells.size(), -1);
    for (int32_t r = 0; r < problem.rows; ++r) {
        for (int32_t c = 0; c < problem.cols; ++c) {
            if (problem.IsOpen(r, c)) {
                openId[problem.Index(r, c)] = static_cast<int32_t>(gridOf.size());
                gridOf.push_back(problem.Index(r, c));
            }
        }
    }
    lineEnd.assign(gridOf.size(), -1);
    for (int32_t line = 0; line < problem.LineCount(); ++line) {
        for (const CellPos& p : {problem.endPoints[line].first, problem.endPoints[line].second}) {
            lineEnd[openId[problem.Index(p.row, p.col)]] = line;
        }
    }
    incident.assign(gridOf.size(), {-1, -1, -1, -1});
    for (int32_t id = 0; id < static_cast<int32_t>(gridOf.size()); ++id) {
        int32_t r = gridOf[id] / problem.cols;
        int32_t c = gridOf[id] % problem.cols;
        for (int32_t d = 1; d <= 2; ++d) {  // right and down; the other two come from neighbours
            if (!problem.IsOpen(r + kRowStep[d], c + kColStep[d])) {
                continue;
            }
            int32_t other = openId[problem.Index(r + kRowStep[d], c + kColStep[d])];
            auto e = static_cast<int32_t>(edges.size());
            edges.push_back({id, other, sat.NewVar()});
            incident[id][d] = e;
            incident[other][(d + 2) % 4] = e;
        }
    }
}

void LevelEncoder::AddColourClauses() {
    for (size_t i = 0; i < gridOf.size() * colourBits; ++i) {
        colourVars.push_back(sat.NewVar());
    }
    int32_t highest = problem.LineCount() - 1;
    for (int32_t id = 0; id < static_cast<int32_t>(gridOf.size()); ++id) {
        const Var* bits = colourVars.data() + static_cast<size_t>(id) * colourBits;
        if (lineEnd[id] >= 0) {
            for (int32_t b = 0; b < colourBits; ++b) {
                givens.push_back(SatSolver::MakeLit(bits[b], ((lineEnd[id] >> b) & 1) != 0));
            }
            continue;
        }
        // Numbers above the last line's: a set bit where `highest` has none, with every set bit
        // of `highest` above it also set, would exceed it.
        for (int32_t b = 0; b < colourBits; ++b) {
            if ((highest >> b) & 1) {
                continue;
            }
            std::array<Lit, kMaxColourBits> clause{};
            size_t used = 0;
            clause[used++] = SatSolver::NegLit(bits[b]);
            for (int32_t above = b + 1; above < colourBits; ++above) {
                if ((highest >> above) & 1) {
                    clause[used++] = SatSolver::NegLit(bits[above]);
                }
            }
            sat.AddClause(std::span<const Lit>(clause.data(), used));
        }
    }
}

// An edge that is on makes the two numbers equal bit by bit. Without self-touch, equal numbers
// also force the edge: some bit's `differ` must hold unless the edge is on, and `differ` holds
// only where the bits differ. It need not hold wherever they do, which spares the search from
// setting it on every pair of neighbours whose numbers are known.
//
// Each list of three-literal clauses gets its room before the first is added. An edge is off in
// two clauses per bit here, in up to three of each cell's degree clauses and, without self-touch,
// in three of each of its up to two squares' clauses; on, in up to three per cell. `differ` is
// false in its two clauses here.
void LevelEncoder::AddEdgeClauses(bool allowSelfTouch) {
    const auto offRoom = static_cast<uint32_t>(2 * colourBits + (allowSelfTouch ? 6 : 12));
    for (const Edge& edge : edges) {
        Lit on = SatSolver::PosLit(edge.var);
        sat.ReserveTernaryWatches(SatSolver::Not(on), offRoom);
        sat.ReserveTernaryWatches(on, 6);
        std::array<Lit, kMaxColourBits + 1> sameOrEdge{};
        size_t used = 0;
        sameOrEdge[used++] = on;
        for (int32_t b = 0; b < colourBits; ++b) {
            Lit x = SatSolver::PosLit(colourVars[static_cast<size_t>(edge.a) * colourBits + b]);
            Lit y = SatSolver::PosLit(colourVars[static_cast<size_t>(edge.b) * colourBits + b]);
            sat.AddClause({SatSolver::Not(on), SatSolver::Not(x), y});
            sat.AddClause({SatSolver::Not(on), x, SatSolver::Not(y)});
            if (!allowSelfTouch) {
                Lit differ = SatSolver::PosLit(sat.NewVar());
                sat.ReserveTernaryWatches(SatSolver::Not(differ), 2);
                sat.AddClause({SatSolver::Not(differ), x, y});
                sat.AddClause({SatSolver::Not(differ), SatSolver::Not(x), SatSolver::Not(y)});
                sameOrEdge[used++] = differ;
            }
        }
        if (!allowSelfTouch) {
            sat.AddClause(std::span<const Lit>(sameOrEdge.data(), used));
        }
    }
}

void LevelEncoder::AddDegreeClauses() {
    for (int32_t id = 0; id < static_cast<int32_t>(gridOf.size()); ++id) {
        std::array<Lit, 4> on{};
        size_t used = 0;
        for (int32_t e : incident[id]) {
            if (e >= 0) {
                on[used++] = SatSolver::PosLit(edges[e].var);
            }
        }
        AddExactlyOfFew(sat, std::span<const Lit>(on.data(), used), lineEnd[id] >= 0 ? 1 : 2);
    }
}

// A 2x2 square of edges is the smallest closed loop; ruling it out up front saves many cuts.
// Without self-touch, even three sides of a square are out: the two cells at the open side would
// be neighbours on one line that are not consecutive. The colour clauses imply this only through
// a long chain; stated directly it cuts the search on large boards by an order of magnitude.
void LevelEncoder::AddSquareClauses(bool allowSelfTouch) {
    for (int32_t id = 0; id < static_cast<int32_t>(gridOf.size()); ++id) {
        int32_t right = incident[id][1];
        int32_t down = incident[id][2];
        if (right < 0 || down < 0) {
            continue;
        }
        int32_t across = incident[edges[down].b][1];
        int32_t side = incident[edges[right].b][2];
        if (across < 0 || side < 0) {
            continue;
        }
        std::array<Lit, 4> sides = {
            SatSolver::NegLit(edges[right].var), SatSolver::NegLit(edges[down].var),
            SatSolver::NegLit(edges[across].var), SatSolver::NegLit(edges[side].var)};
        if (allowSelfTouch) {
            sat.AddClause(sides);
            continue;
        }
        for (size_t open = 0; open < sides.size(); ++open) {
            std::array<Lit, 3> threeSides{};
            std::copy_if(sides.begin(), sides.end(), threeSides.begin(),
                         [&](Lit l) { return l != sides[open]; });
            sat.AddClause(threeSides);
        }
    }
}

int32_t LevelEncoder::EdgeBetween(int32_t cell, int32_t other) const {
    for (int32_t e : incident[cell]) {
        if (e >= 0 && (edges[e].a == other || edges[e].b == other)) {
            return e;
        }
    }
    return -1;
}

// The neighbour of `cell` joined to it by an edge that is on, other than `previous`; -1 if none.
int32_t LevelEncoder::NextCell(const std::vector<char>& on, int32_t cell, int32_t previous) const {
    for (int32_t e : incident[cell]) {
        if (e >= 0 && on[e]) {
            int32_t other = edges[e].a == cell ? edges[e].b : edges[e].a;
            if (other != previous) {
                return other;
            }
        }
    }
    return -1;
}

bool LevelEncoder::ReadModel(LinePaths& paths, int32_t& loopCuts) {
    std::vector<char> on(edges.size());
    for (size_t e = 0; e < edges.size(); ++e) {
        on[e] = sat.ModelValue(edges[e].var) ? 1 : 0;
    }
    std::vector<char> visited(gridOf.size());
    paths.assign(problem.LineCount(), {});
    for (int32_t line = 0; line < problem.LineCount(); ++line) {
        const CellPos& start = problem.endPoints[line].first;
        int32_t previous = -1;
        int32_t cell = openId[problem.Index(start.row, start.col)];
        while (cell >= 0) {
            visited[cell] = 1;
            paths[line].emplace_back(gridOf[cell] / problem.cols, gridOf[cell] % problem.cols);
            int32_t next = NextCell(on, cell, previous);
            previous = cell;
            cell = next;
        }
        // Edges force equal line numbers, so a walk from an end point can only stop at its twin.
        if (!(paths[line].back() == problem.endPoints[line].second)) {
            throw std::logic_error("a model's line does not end at its own end point");
        }
    }
    int32_t cutsBefore = loopCuts;
    CutLoops(on, visited, loopCuts);
    return loopCuts == cutsBefore;
}

// Cells no line reached lie on closed loops (each has two edges on); each loop gets a clause.
void LevelEncoder::CutLoops(const std::vector<char>& on, std::vector<char>& visited,
                            int32_t& loopCuts) {
    for (int32_t seed = 0; seed < static_cast<int32_t>(gridOf.size()); ++seed) {
        if (visited[seed]) {
            continue;
        }
        std::vector<Lit> cut;
        int32_t previous = -1;
        int32_t cell = seed;
        do {
            visited[cell] = 1;
            int32_t next = NextCell(on, cell, previous);
            cut.push_back(SatSolver::NegLit(edges[EdgeBetween(cell, next)].var));
            previous = cell;
            cell = next;
        } while (cell != seed);
        sat.AddClause(cut);
        ++loopCuts;
    }
}

LineFrontier LevelEncoder::MakeFrontier() const {
    std::vector<std::array<LineFrontier::Step, 4>> neighbours(gridOf.size());
    for (int32_t id = 0; id < static_cast<int32_t>(gridOf.size()); ++id) {
        for (size_t d = 0; d < 4; ++d) {
            if (int32_t e = incident[id][d]; e >= 0) {
                neighbours[id][d] = {edges[e].a == id ? edges[e].b : edges[e].a, edges[e].var};
            }
        }
    }
    std::vector<std::pair<int32_t, int32_t>> ends;
    for (const auto& [first, second] : problem.endPoints) {
        ends.emplace_back(openId[problem.Index(first.row, first.col)],
                          openId[problem.Index(second.row, second.col)]);
    }
    return LineFrontier(std::move(neighbours), ends);
}

// How many of the cell's edges and line number bits are fixed at the root.
int32_t LevelEncoder::FixedAround(int32_t cell) const {
    int32_t fixed = 0;
    for (int32_t e : incident[cell]) {
        fixed += e >= 0 && sat.IsFixed(edges[e].var) ? 1 : 0;
    }
    for (int32_t b = 0; b < colourBits; ++b) {
        fixed += sat.IsFixed(colourVars[static_cast<size_t>(cell) * colourBits + b]) ? 1 : 0;
    }
    return fixed;
}

// Propagations the probing may spend per edge open when it starts: a bound for boards unlike any
// measured. On the contest puzzles and generated boards a full probe took about a hundred or fewer.
constexpr int64_t kProbePropagationsPerEdge = 200;
// After a round that fixed something, the next one probes again only the open edges with a cell
// this many steps or fewer from a cell where something was fixed: further off, a probe mostly
// propagates as before.
constexpr int32_t kProbeReach = 2;

// Each probe leaves one open edge out: when that conflicts at once, the edge is on. Probing each
// edge as on too (with the values both ways imply) took more instructions on the contest puzzles
// and generated 30x30 boards; so did probing again at restarts near what the search had fixed on
// 40x40 and 50x50 boards, though it saved conflicts.
int32_t LevelEncoder::ProbeEdges() {
    std::vector<Lit> probes;
    for (const Edge& edge : edges) {
        if (!sat.IsFixed(edge.var)) {
            probes.push_back(SatSolver::NegLit(edge.var));
        }
    }
    const int64_t stopAt = sat.GetStats().propagations +
                           kProbePropagationsPerEdge * static_cast<int64_t>(probes.size());
    std::vector<int32_t> fixedAround(gridOf.size());
    for (size_t id = 0; id < gridOf.size(); ++id) {
        fixedAround[id] = FixedAround(static_cast<int32_t>(id));
    }
    std::vector<char> near(problem.cells.size());
    int32_t fixedTotal = 0;
    while (!probes.empty() && sat.GetStats().propagations < stopAt) {
        int32_t fixed = sat.ProbeRoot(probes, stopAt - sat.GetStats().propagations);
        fixedTotal += fixed;
        if (fixed == 0 || sat.IsUnsatisfiable()) {
            break;
        }
        std::fill(near.begin(), near.end(), 0);
        for (size_t id = 0; id < gridOf.size(); ++id) {
            int32_t now = FixedAround(static_cast<int32_t>(id));
            if (now == fixedAround[id]) {
                continue;
            }
            fixedAround[id] = now;
            int32_t row = gridOf[id] / problem.cols;
            int32_t col = gridOf[id] % problem.cols;
            for (int32_t dr = -kProbeReach; dr <= kProbeReach; ++dr) {
                int32_t reach = kProbeReach - std::abs(dr);
                for (int32_t dc = -reach; dc <= reach; ++dc) {
                    if (row + dr >= 0 && row + dr < problem.rows && col + dc >= 0 &&
                        col + dc < problem.cols) {
                        near[problem.Index(row + dr, col + dc)] = 1;
                    }
                }
            }
        }
        probes.clear();
        for (const Edge& edge : edges) {
            if (!sat.IsFixed(edge.var) && (near[gridOf[edge.a]] || near[gridOf[edge.b]])) {
                probes.push_back(SatSolver::NegLit(edge.var));
            }
        }
    }
    return fixedTotal;
}

int32_t LevelEncoder::OpenEdgeCount() const {
    int32_t open = 0;
    for (const Edge& edge : edges) {
        open += sat.IsFixed(edge.var) ? 0 : 1;
    }
    return open;
}

void LevelEncoder::BlockSolution(const LinePaths& paths) {
    std::vector<Lit> clause;
    for (const auto& path : paths) {
        for (size_t k = 1; k < path.size(); ++k) {
            int32_t a = openId[problem.Index(path[k - 1].row, path[k - 1].col)];
            int32_t b = openId[problem.Index(path[k].row, path[k].col)];
            clause.push_back(SatSolver::NegLit(edges[EdgeBetween(a, b)].var));
        }
    }
    sat.AddClause(clause);
}

// The first stage's budget per cell of the board (blocks and blanks included), and the cells per
// step it may go without covering more cells than before. A search that finds a solution mostly
// keeps covering new cells; one that only shuffles the last ones is stuck below an early wrong
// guess, and on sparse boards even a hundred steps per cell rarely get it out. So it may run long
// while it gains, and gives up soon once it stops gaining: each step costs about as much as a SAT
// propagation.
constexpr int64_t kLineSearchMovesPerCell = 8;
constexpr int64_t kLineSearchCellsPerPatientStep = 4;

// Faster fading activity took fewer conflicts than the scores' 0.95 on every set measured: the
// contest puzzles and generated boards from 30x30 to 50x50, finding one or proving (11-21%, 3%
// finding one on 30x30). 0.85 to 0.92 did about as well, 0.99 far worse.
constexpr double kVarDecay = 0.9;
constexpr double kScoringVarDecay = 0.95;

SolveReport SolveWithSat(const LevelProblem& problem, const SolveOptions& options);

// One search with one encoding. With `known`, that solution is taken as the first one found.
SolveReport Search(const LevelProblem& problem, const SolveOptions& options,
                   const LinePaths* known) {
    SolveReport report;
    LevelEncoder encoder(problem, options.allowSelfTouch);
    SatSolver& sat = encoder.Solver();
    sat.SetVarDecay(options.scoringSearch ? kScoringVarDecay : kVarDecay);
    // Under the plain rules a line may wander beside itself, and ruling ways out at the tips
    // measured far slower there than the activity order; that search keeps the order.
    std::optional<LineFrontier> frontier;
    if (!options.allowSelfTouch) {
        frontier.emplace(encoder.MakeFrontier());
        sat.SetDecisionHook(
            [&](int32_t lowestLevel) { return frontier->Suggest(sat, lowestLevel); });
    }
    if (sat.AddFacts(encoder.Givens()) && sat.PropagateRoot(options.measureDeduction)) {
        report.effort.deductionDepth = sat.RootDepth();
        report.effort.openAfterDeduction = encoder.OpenEdgeCount();
        // Finding one, probing cut the conflicts by three quarters on the bigger contest puzzles,
        // by half on generated 30x30 boards, by a quarter on 40x40 and a seventh on 50x50. The
        // scores were measured without it.
        if (!options.scoringSearch) {
            encoder.ProbeEdges();
        }
    }
    if (known) {
        report.solution = *known;
        encoder.BlockSolution(*known);
    }
    while (true) {
        SatSolver::Limits limits;
        limits.shouldStop = options.shouldStop;
        if (options.maxConflicts >= 0) {
            limits.maxConflicts =
                std::max<int64_t>(0, options.maxConflicts - sat.GetStats().conflicts);
        }
        SatSolver::Result result = sat.Solve(limits);
        if (result == SatSolver::Result::Unknown) {
            report.verdict = SolveVerdict::LimitReached;
            break;
        }
        if (result == SatSolver::Result::Unsatisfiable) {
            report.verdict = report.solution ? SolveVerdict::Unique : SolveVerdict::None;
            break;
        }
        LinePaths paths;
        if (!encoder.ReadModel(paths, report.effort.loopCuts)) {
            continue;
        }
        if (report.solution) {
            report.otherSolution = std::move(paths);
            report.verdict = SolveVerdict::Multiple;
            break;
        }
        report.solution = std::move(paths);
        if (!options.proveUnique) {
            report.verdict = SolveVerdict::Found;
            break;
        }
        encoder.BlockSolution(*report.solution);
    }
    report.effort.decisions = sat.GetStats().decisions;
    report.effort.conflicts = sat.GetStats().conflicts;
    report.effort.propagations = sat.GetStats().propagations;
    return report;
}

}  // namespace

const char* VerdictName(SolveVerdict verdict) {
    switch (verdict) {
        case SolveVerdict::Unique:
            return "unique";
        case SolveVerdict::Multiple:
            return "multiple";
        case SolveVerdict::None:
            return "none";
        case SolveVerdict::Found:
            return "found";
        case SolveVerdict::LimitReached:
            return "limit reached";
    }
    return "none";
}

namespace {

SolveReport SolveWithSat(const LevelProblem& problem, const SolveOptions& options) {
    if (!options.allowSelfTouch) {
        return Search(problem, options, nullptr);
    }
    // A solution in which no line runs beside itself counts under the plain rules too, and the
    // stricter encoding finds one far sooner; the plain encoding then only looks for another.
    SolveOptions strict = options;
    strict.allowSelfTouch = false;
    strict.proveUnique = false;
    SolveReport first = Search(problem, strict, nullptr);
    if (first.verdict == SolveVerdict::LimitReached ||
        (first.verdict == SolveVerdict::Found && !options.proveUnique)) {
        return first;
    }
    SolveOptions plain = options;
    if (plain.maxConflicts >= 0) {
        plain.maxConflicts = std::max<int64_t>(0, plain.maxConflicts - first.effort.conflicts);
    }
    SolveReport report = Search(problem, plain, first.solution ? &*first.solution : nullptr);
    report.effort.decisions += first.effort.decisions;
    report.effort.conflicts += first.effort.conflicts;
    report.effort.propagations += first.effort.propagations;
    report.effort.loopCuts += first.effort.loopCuts;
    return report;
}

}  // namespace

SolveReport SolveLevel(const LevelProblem& problem, const SolveOptions& options) {
    int64_t moveBudget = options.lineSearchMoves;
    int64_t patience = 0;
    if (moveBudget < 0) {
        auto cells = static_cast<int64_t>(problem.cells.size());
        moveBudget = kLineSearchMovesPerCell * cells;
        patience = std::max<int64_t>(1, cells / kLineSearchCellsPerPatientStep);
    }
    int64_t movesTaken = 0;
    if (moveBudget > 0) {
        LineSearchResult found =
            FindByLineSearch(problem, {moveBudget, options.shouldStop, patience});
        movesTaken = found.moves;
        if (found.solution) {
            // It counts under the plain rules too; either way only SAT looks for another.
            SolveReport report;
            if (options.proveUnique) {
                report = Search(problem, options, &*found.solution);
            } else {
                report.verdict = SolveVerdict::Found;
                report.solution = std::move(found.solution);
            }
            report.effort.lineSearchMoves = movesTaken;
            return report;
        }
    }
    SolveReport report = SolveWithSat(problem, options);
    report.effort.lineSearchMoves = movesTaken;
    return report;
}

}  // namespace LevelTools
