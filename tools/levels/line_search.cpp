// The first-stage search: every line grows from both end points, one step at a time. After each
// step the cells around it are checked: a tip with one way left takes it, a free cell that only
// one tip can still enter (with one free neighbour beside) is entered, and a cell or tip without
// enough ways is a dead end. Before a guess that follows a step able to cut the free cells apart
// (or a line closing), they are split into regions: a region that no line can pass through, or a
// line whose two tips share no region, is a dead end too.
#include "line_search.h"

#include <algorithm>
#include <array>

namespace LevelTools {
namespace {

constexpr int32_t kWall = -2;
constexpr int32_t kFree = -1;
constexpr int64_t kStopPollMoves = 4096;

class LineSearch {
  public:
    LineSearch(const LevelProblem& problem, const LineSearchLimits& limits);

    std::optional<LinePaths> Run();
    int64_t Moves() const { return moves; }

  private:
    struct Move {
        int32_t line;
        int32_t side;
        int32_t from;
        bool closes;
    };
    struct Choice {
        int32_t to;
        int32_t score;
    };

    bool IsTip(int32_t cell) const {
        int32_t line = owner[cell];
        return line >= 0 && !done[line] && (tips[line][0] == cell || tips[line][1] == cell);
    }
    int32_t SideOf(int32_t line, int32_t cell) const { return tips[line][0] == cell ? 0 : 1; }
    bool Legal(int32_t line, int32_t side, int32_t to) const;
    void Apply(int32_t line, int32_t side, int32_t to);
    void Undo(size_t mark);
    void QueueAround(int32_t cell);
    bool CheckFreeCell(int32_t cell);
    bool CheckTip(int32_t cell);
    bool Propagate();
    bool RegionsAllowSolution();
    bool Search();
    int32_t FreeNeighbours(int32_t cell) const;
    bool MaySplit(int32_t cell) const;
    LinePaths Paths() const;

    const LevelProblem& problem;
    const LineSearchLimits& limits;
    int32_t width;
    std::array<int32_t, 4> steps;
    std::vector<int32_t> owner;   // padded grid: kWall, kFree or the line on the cell
    std::vector<int32_t> parent;  // per line cell: the cell it grew from, -1 at end points
    std::vector<std::array<int32_t, 2>> tips;
    std::vector<char> done;
    std::vector<std::pair<int32_t, Move>> trail;  // cell entered, and how
    int32_t freeCells = 0;
    int32_t openLines = 0;
    std::vector<int32_t> queue;
    std::vector<char> queued;
    std::vector<int32_t> region;  // per free cell, its region number in the last split
    std::vector<int32_t> regionStack;
    std::vector<int32_t> lineRegion;   // per line: the last region a tip of it touched
    std::vector<int32_t> lineSides;    // per line: which tips touched that region (bits)
    std::vector<int32_t> lineJoined;   // per line: the last split in which both tips met
    int32_t splits = 0;
    int64_t moves = 0;
    int64_t nextPoll = 0;
    int32_t fewestFree = 1 << 30;  // the fewest free cells any guess has left so far
    int64_t movesAtFewest = 0;
    int32_t lastLine = -1;
    bool regionsChanged = true;  // since the last region check passed
    bool stopped = false;
};

LineSearch::LineSearch(const LevelProblem& levelProblem, const LineSearchLimits& searchLimits)
    : problem(levelProblem), limits(searchLimits), width(levelProblem.cols + 2) {
    steps = {-width, 1, width, -1};
    size_t padded = static_cast<size_t>(problem.rows + 2) * width;
    owner.assign(padded, kWall);
    parent.assign(padded, -1);
    queued.assign(padded, 0);
    region.assign(padded, -1);
    for (int32_t r = 0; r < problem.rows; ++r) {
        for (int32_t c = 0; c < problem.cols; ++c) {
            if (problem.IsOpen(r, c)) {
                owner[(r + 1) * width + c + 1] = kFree;
                ++freeCells;
            }
        }
    }
    auto cellOf = [&](const CellPos& p) { return (p.row + 1) * width + p.col + 1; };
    for (int32_t line = 0; line < problem.LineCount(); ++line) {
        const auto& [first, second] = problem.endPoints[line];
        tips.push_back({cellOf(first), cellOf(second)});
        owner[tips.back()[0]] = line;
        owner[tips.back()[1]] = line;
        freeCells -= 2;
        // End points side by side can only be joined to each other: any longer line would run
        // beside itself there.
        bool adjacent = std::abs(first.row - second.row) + std::abs(first.col - second.col) == 1;
        done.push_back(adjacent ? 1 : 0);
        openLines += adjacent ? 0 : 1;
    }
    lineRegion.assign(tips.size(), -1);
    lineSides.assign(tips.size(), 0);
    lineJoined.assign(tips.size(), -1);
}

// A step onto a free cell is legal when it brings the line beside none of its own cells but the
// tip it leaves and, closing the line, its other tip.
bool LineSearch::Legal(int32_t line, int32_t side, int32_t to) const {
    if (owner[to] != kFree) {
        return false;
    }
    int32_t from = tips[line][side];
    int32_t other = tips[line][1 - side];
    for (int32_t step : steps) {
        int32_t next = to + step;
        if (next != from && next != other && owner[next] == line) {
            return false;
        }
    }
    return true;
}

void LineSearch::Apply(int32_t line, int32_t side, int32_t to) {
    int32_t from = tips[line][side];
    int32_t other = tips[line][1 - side];
    bool closes = false;
    for (int32_t step : steps) {
        closes |= to + step == other;
    }
    owner[to] = line;
    parent[to] = from;
    tips[line][side] = to;
    --freeCells;
    if (closes) {
        done[line] = 1;
        --openLines;
        QueueAround(other);
    }
    regionsChanged = regionsChanged || closes || MaySplit(to);
    trail.push_back({to, {line, side, from, closes}});
    ++moves;
    QueueAround(from);
    QueueAround(to);
}

void LineSearch::Undo(size_t mark) {
    while (trail.size() > mark) {
        auto [to, move] = trail.back();
        trail.pop_back();
        owner[to] = kFree;
        tips[move.line][move.side] = move.from;
        ++freeCells;
        if (move.closes) {
            done[move.line] = 0;
            ++openLines;
        }
    }
    for (int32_t cell : queue) {
        queued[cell] = 0;
    }
    queue.clear();
}

// A step changes what the cells up to two steps away may do: their neighbours' owners, and the
// cells a tip there may not enter without running beside its own line.
void LineSearch::QueueAround(int32_t cell) {
    auto push = [&](int32_t at) {
        if (at >= 0 && at < static_cast<int32_t>(owner.size()) && !queued[at] &&
            owner[at] != kWall) {
            queued[at] = 1;
            queue.push_back(at);
        }
    };
    push(cell);
    for (int32_t step : steps) {
        push(cell + step);
        push(cell + 2 * step);
    }
    push(cell - width - 1);
    push(cell - width + 1);
    push(cell + width - 1);
    push(cell + width + 1);
}

// A free cell needs two ways in: free neighbours or tips that may step onto it.
bool LineSearch::CheckFreeCell(int32_t cell) {
    int32_t ways = 0;
    int32_t freeWays = 0;
    std::array<int32_t, 4> tipCells{};
    int32_t tipCount = 0;
    for (int32_t step : steps) {
        int32_t next = cell + step;
        if (owner[next] == kFree) {
            ++ways;
            ++freeWays;
        } else if (IsTip(next) && Legal(owner[next], SideOf(owner[next], next), cell)) {
            ++ways;
            tipCells[tipCount++] = next;
        }
    }
    if (ways < 2) {
        return false;
    }
    if (ways > 2 || tipCount == 0) {
        return true;
    }
    // Exactly two ways, so the cell's line uses both.
    if (tipCount == 2 && owner[tipCells[0]] != owner[tipCells[1]]) {
        return false;
    }
    int32_t line = owner[tipCells[0]];
    Apply(line, SideOf(line, tipCells[0]), cell);
    return true;
}

bool LineSearch::CheckTip(int32_t cell) {
    int32_t line = owner[cell];
    int32_t side = SideOf(line, cell);
    int32_t ways = 0;
    int32_t only = -1;
    for (int32_t step : steps) {
        if (Legal(line, side, cell + step)) {
            ++ways;
            only = cell + step;
        }
    }
    if (ways == 1) {
        Apply(line, side, only);
    }
    return ways > 0;
}

bool LineSearch::Propagate() {
    while (!queue.empty()) {
        int32_t cell = queue.back();
        queue.pop_back();
        queued[cell] = 0;
        bool alive = owner[cell] == kFree ? CheckFreeCell(cell) : !IsTip(cell) || CheckTip(cell);
        if (!alive) {
            for (int32_t rest : queue) {
                queued[rest] = 0;
            }
            queue.clear();
            return false;
        }
    }
    return true;
}

// Each region of free cells is filled by lines passing through it, and a line entering one can
// only leave it at its own other tip: so every region needs a line with both tips on it, and
// every unfinished line a region shared by its tips.
bool LineSearch::RegionsAllowSolution() {
    int32_t firstRegion = splits;
    for (size_t seed = 0; seed < owner.size(); ++seed) {
        if (owner[seed] != kFree || (region[seed] >= firstRegion)) {
            continue;
        }
        int32_t id = splits++;
        bool passable = false;
        region[seed] = id;
        regionStack.assign(1, static_cast<int32_t>(seed));
        while (!regionStack.empty()) {
            int32_t cell = regionStack.back();
            regionStack.pop_back();
            for (int32_t step : steps) {
                int32_t next = cell + step;
                if (owner[next] == kFree) {
                    if (region[next] != id) {
                        region[next] = id;
                        regionStack.push_back(next);
                    }
                    continue;
                }
                if (!IsTip(next)) {
                    continue;
                }
                int32_t line = owner[next];
                int32_t side = SideOf(line, next);
                if (!Legal(line, side, cell)) {
                    continue;
                }
                if (lineRegion[line] != id) {
                    lineRegion[line] = id;
                    lineSides[line] = 0;
                }
                lineSides[line] |= 1 << side;
                if (lineSides[line] == 3) {
                    passable = true;
                    lineJoined[line] = firstRegion;
                }
            }
        }
        if (!passable) {
            return false;
        }
    }
    for (size_t line = 0; line < tips.size(); ++line) {
        if (!done[line] && lineJoined[line] != firstRegion) {
            return false;
        }
    }
    return true;
}

// Whether filling `cell` may cut its free neighbours apart: they are one group when each is
// joined to the next round the cell through the free corner between them.
bool LineSearch::MaySplit(int32_t cell) const {
    int32_t freeSides = 0;
    int32_t joins = 0;
    for (size_t d = 0; d < 4; ++d) {
        int32_t side = cell + steps[d];
        int32_t nextSide = cell + steps[(d + 1) % 4];
        if (owner[side] != kFree) {
            continue;
        }
        ++freeSides;
        if (owner[nextSide] == kFree && owner[side + steps[(d + 1) % 4]] == kFree) {
            ++joins;
        }
    }
    return freeSides - joins >= 2;
}

int32_t LineSearch::FreeNeighbours(int32_t cell) const {
    int32_t count = 0;
    for (int32_t step : steps) {
        count += owner[cell + step] == kFree ? 1 : 0;
    }
    return count;
}

// Guesses at the tip with the fewest ways; among those, one of the line guessed last (the search
// then follows one line instead of starting many) and one with the least room around its ways.
// The steps that hug walls and other lines go first: they leave the fewest cells that nothing
// can reach.
bool LineSearch::Search() {
    if (openLines == 0) {
        return freeCells == 0;
    }
    if (freeCells < fewestFree) {
        fewestFree = freeCells;
        movesAtFewest = moves;
    }
    if (moves >= limits.maxMoves ||
        (limits.patience > 0 && moves - movesAtFewest > limits.patience)) {
        stopped = true;
    }
    if (moves >= nextPoll && limits.shouldStop) {
        nextPoll = moves + kStopPollMoves;
        stopped = stopped || limits.shouldStop();
    }
    if (stopped) {
        return false;
    }
    // Steps that split no region and close no line leave the last verdict standing; skipping
    // the check then only ever prunes less.
    if (regionsChanged) {
        if (!RegionsAllowSolution()) {
            return false;
        }
        regionsChanged = false;
    }
    int32_t bestLine = -1;
    int32_t bestSide = 0;
    int32_t bestScore = 1 << 30;
    for (size_t line = 0; line < tips.size(); ++line) {
        if (done[line]) {
            continue;
        }
        for (int32_t side = 0; side < 2; ++side) {
            std::array<int32_t, 4> ways{};
            int32_t count = 0;
            for (int32_t step : steps) {
                int32_t to = tips[line][side] + step;
                if (Legal(static_cast<int32_t>(line), side, to)) {
                    ways[count++] = to;
                }
            }
            // More ways always loses (the rest of the score stays below 64): skip counting room.
            if (count * 64 > bestScore) {
                continue;
            }
            int32_t room = 0;
            for (int32_t k = 0; k < count; ++k) {
                room += FreeNeighbours(ways[k]);
            }
            int32_t score = count * 64 + (static_cast<int32_t>(line) == lastLine ? 0 : 32) + room;
            if (score < bestScore) {
                bestScore = score;
                bestLine = static_cast<int32_t>(line);
                bestSide = side;
            }
        }
    }
    lastLine = bestLine;
    std::array<Choice, 4> choices{};
    int32_t count = 0;
    for (int32_t step : steps) {
        int32_t to = tips[bestLine][bestSide] + step;
        if (Legal(bestLine, bestSide, to)) {
            choices[count++] = {to, FreeNeighbours(to)};
        }
    }
    std::stable_sort(choices.begin(), choices.begin() + count,
                     [](const Choice& a, const Choice& b) { return a.score < b.score; });
    bool changedHere = regionsChanged;
    for (int32_t k = 0; k < count; ++k) {
        size_t mark = trail.size();
        Apply(bestLine, bestSide, choices[k].to);
        if (Propagate() && Search()) {
            return true;
        }
        Undo(mark);
        regionsChanged = changedHere;  // back to this step's board, and what was known of it
        if (stopped) {
            return false;
        }
    }
    return false;
}

LinePaths LineSearch::Paths() const {
    LinePaths paths(tips.size());
    auto posOf = [&](int32_t cell) { return CellPos(cell / width - 1, cell % width - 1); };
    for (size_t line = 0; line < tips.size(); ++line) {
        for (int32_t cell = tips[line][0]; cell >= 0; cell = parent[cell]) {
            paths[line].push_back(posOf(cell));
        }
        std::reverse(paths[line].begin(), paths[line].end());
        for (int32_t cell = tips[line][1]; cell >= 0; cell = parent[cell]) {
            paths[line].push_back(posOf(cell));
        }
    }
    return paths;
}

std::optional<LinePaths> LineSearch::Run() {
    if (limits.maxMoves <= 0) {
        return std::nullopt;
    }
    for (size_t cell = 0; cell < owner.size(); ++cell) {
        if (owner[cell] != kWall) {
            queued[cell] = 1;
            queue.push_back(static_cast<int32_t>(cell));
        }
    }
    if (!Propagate() || !Search()) {
        return std::nullopt;
    }
    return Paths();
}

}  // namespace

LineSearchResult FindByLineSearch(const LevelProblem& problem, const LineSearchLimits& limits) {
    LineSearch search(problem, limits);
    LineSearchResult result;
    result.solution = search.Run();
    result.moves = search.Moves();
    return result;
}

}  // namespace LevelTools
