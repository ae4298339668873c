// Growing random lines over the board, then reshaping them by random re-cuts ("bites": a line's
// end takes over the neighbouring part of another line) and joins until the goal holds.
#include "path_cover.h"

#include <algorithm>
#include <utility>

#include "puzzle/level_data.h"

namespace LevelTools {
namespace {

constexpr int32_t kUncovered = -1;
constexpr int32_t kNotOpen = -2;
// Reshaping moves allowed per open cell before an attempt is given up.
constexpr int32_t kMovesPerCell = 40;

}  // namespace

PathCover::PathCover(std::vector<int32_t> cellValues, int32_t rowCount, int32_t colCount)
    : cells(std::move(cellValues)), rows(rowCount), cols(colCount) {}

std::vector<int32_t> PathCover::Neighbours(int32_t cell) const {
    std::vector<int32_t> result;
    int32_t r = cell / cols;
    int32_t c = cell % cols;
    if (r > 0) {
        result.push_back(cell - cols);
    }
    if (c + 1 < cols) {
        result.push_back(cell + 1);
    }
    if (r + 1 < rows) {
        result.push_back(cell + cols);
    }
    if (c > 0) {
        result.push_back(cell - 1);
    }
    return result;
}

int32_t PathCover::FreeNeighbourCount(int32_t cell) const {
    int32_t count = 0;
    for (int32_t n : Neighbours(cell)) {
        count += owner[n] == kUncovered ? 1 : 0;
    }
    return count;
}

std::optional<std::vector<CellPath>> PathCover::Make(const CoverGoal& goal, RandomSource& random) {
    owner.assign(cells.size(), kUncovered);
    position.assign(cells.size(), 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] != Tavik::Lintra::kOpenCell) {
            owner[i] = kNotOpen;
        }
    }
    lines.clear();
    Grow(goal, random);
    RebuildOwners();
    if (!Reshape(goal, random)) {
        return std::nullopt;
    }
    return lines;
}

void PathCover::Grow(const CoverGoal& goal, RandomSource& random) {
    auto uncovered = static_cast<int32_t>(std::count(owner.begin(), owner.end(), kUncovered));
    while (uncovered > 0) {
        int32_t linesLeft = std::max(1, goal.targetLines - static_cast<int32_t>(lines.size()));
        // Lengths vary between about half and one and a half times the even share.
        int32_t share = uncovered / linesLeft;
        int32_t target = std::max(goal.minLine, share * random.Between(50, 150) / 100);
        int32_t start = PickStart(random);
        auto line = static_cast<int32_t>(lines.size());
        lines.push_back({start});
        owner[start] = line;
        GrowLine(line, target, random);
        uncovered -= static_cast<int32_t>(lines.back().size());
    }
}

// Cells with the fewest free neighbours first (corners, pockets), so none is left stranded.
int32_t PathCover::PickStart(RandomSource& random) const {
    int32_t best = 5;
    std::vector<int32_t> ties;
    for (int32_t i = 0; i < static_cast<int32_t>(cells.size()); ++i) {
        if (owner[i] != kUncovered) {
            continue;
        }
        int32_t free = FreeNeighbourCount(i);
        if (free < best) {
            best = free;
            ties.clear();
        }
        if (free == best) {
            ties.push_back(i);
        }
    }
    return ties[random.Below(static_cast<uint32_t>(ties.size()))];
}

void PathCover::GrowLine(int32_t line, int32_t target, RandomSource& random) {
    CellPath& path = lines[line];
    bool tailStuck = false;
    while (static_cast<int32_t>(path.size()) < target) {
        int32_t end = tailStuck ? path.front() : path.back();
        int32_t next = PickStep(line, end, random);
        if (next < 0) {
            if (tailStuck) {
                break;
            }
            tailStuck = true;
            continue;
        }
        owner[next] = line;
        if (tailStuck) {
            path.insert(path.begin(), next);
        } else {
            path.push_back(next);
        }
    }
}

// A free neighbour of `end` that touches no other cell of the line; -1 when there is none.
// Mostly the one with the fewest free neighbours, never one that strands a cell if avoidable.
int32_t PathCover::PickStep(int32_t line, int32_t end, RandomSource& random) const {
    std::vector<std::pair<int32_t, int32_t>> options;  // (score, cell), lower is better
    for (int32_t n : Neighbours(end)) {
        if (owner[n] != kUncovered) {
            continue;
        }
        bool besideItself = false;
        int32_t stranded = 0;
        for (int32_t m : Neighbours(n)) {
            besideItself |= m != end && owner[m] == line;
            stranded += owner[m] == kUncovered && FreeNeighbourCount(m) == 1 ? 1 : 0;
        }
        if (!besideItself) {
            options.emplace_back(stranded * 10 + FreeNeighbourCount(n), n);
        }
    }
    if (options.empty()) {
        return -1;
    }
    std::sort(options.begin(), options.end());
    if (options.size() > 1 && options[1].first < 10 && random.Chance(35)) {
        return options[1].second;
    }
    return options[0].second;
}

bool PathCover::GoalMet(const CoverGoal& goal) const {
    if (static_cast<int32_t>(lines.size()) > goal.targetLines) {
        return false;
    }
    return std::all_of(lines.begin(), lines.end(), [&](const CellPath& p) {
        return static_cast<int32_t>(p.size()) >= goal.minLine;
    });
}

// A random walk over covers: joins whenever two ends can meet, otherwise a random bite, which
// moves ends around so that new joins open up.
bool PathCover::Reshape(const CoverGoal& goal, RandomSource& random) {
    auto open =
        static_cast<int32_t>(std::count(cells.begin(), cells.end(), Tavik::Lintra::kOpenCell));
    for (int32_t move = 0; move < kMovesPerCell * open; ++move) {
        if (GoalMet(goal)) {
            return true;
        }
        if (static_cast<int32_t>(lines.size()) > goal.targetLines && random.Chance(50) &&
            TryJoin(random)) {
            continue;
        }
        TryBite(goal, random);
    }
    return GoalMet(goal);
}

// True when the taker, extended from its end `end` by the giver's cells [from, to] (`from`
// being the one next to `end`), still never runs beside itself.
bool PathCover::CanAttach(int32_t taker, int32_t end, int32_t giver, int32_t from,
                          int32_t to) const {
    int32_t low = std::min(from, to);
    int32_t high = std::max(from, to);
    int32_t first = lines[giver][from];
    for (int32_t cell : lines[taker]) {
        for (int32_t n : Neighbours(cell)) {
            if (owner[n] == giver && position[n] >= low && position[n] <= high &&
                !(cell == end && n == first)) {
                return false;
            }
        }
    }
    return true;
}

bool PathCover::TryJoin(RandomSource& random) {
    struct Option {
        int32_t taker;
        int32_t end;
        int32_t giver;
        bool takeBack;
    };
    std::vector<Option> options;
    for (int32_t a = 0; a < static_cast<int32_t>(lines.size()); ++a) {
        for (int32_t end : {lines[a].front(), lines[a].back()}) {
            for (int32_t n : Neighbours(end)) {
                int32_t b = owner[n];
                if (b < 0 || b == a) {
                    continue;
                }
                auto last = static_cast<int32_t>(lines[b].size()) - 1;
                if (position[n] == 0 && CanAttach(a, end, b, 0, last)) {
                    options.push_back({a, end, b, true});
                } else if (position[n] == last && CanAttach(a, end, b, last, 0)) {
                    options.push_back({a, end, b, false});
                }
            }
        }
    }
    if (options.empty()) {
        return false;
    }
    const Option& pick = options[random.Below(static_cast<uint32_t>(options.size()))];
    Attach(pick.taker, pick.end, pick.giver,
           pick.takeBack ? 0 : static_cast<int32_t>(lines[pick.giver].size()) - 1, pick.takeBack);
    return true;
}

// One random bite: a line's end takes the part of a neighbouring line from the touched cell to
// one of that line's ends. Short lines bite more often, so they grow out of being short.
bool PathCover::TryBite(const CoverGoal& goal, RandomSource& random) {
    std::vector<int32_t> shortLines;
    for (int32_t i = 0; i < static_cast<int32_t>(lines.size()); ++i) {
        if (static_cast<int32_t>(lines[i].size()) < goal.minLine) {
            shortLines.push_back(i);
        }
    }
    int32_t taker = !shortLines.empty() && random.Chance(60)
                        ? shortLines[random.Below(static_cast<uint32_t>(shortLines.size()))]
                        : static_cast<int32_t>(random.Below(static_cast<uint32_t>(lines.size())));
    int32_t end = random.Chance(50) ? lines[taker].front() : lines[taker].back();
    std::vector<int32_t> touched;
    for (int32_t n : Neighbours(end)) {
        if (owner[n] >= 0 && owner[n] != taker) {
            touched.push_back(n);
        }
    }
    if (touched.empty()) {
        return false;
    }
    int32_t cell = touched[random.Below(static_cast<uint32_t>(touched.size()))];
    int32_t giver = owner[cell];
    bool takeBack = random.Chance(50);
    int32_t to = takeBack ? static_cast<int32_t>(lines[giver].size()) - 1 : 0;
    if (!CanAttach(taker, end, giver, position[cell], to)) {
        return false;
    }
    Attach(taker, end, giver, position[cell], takeBack);
    return true;
}

// Moves the giver's cells from `at` to its back (takeBack) or front onto the taker's `end`.
void PathCover::Attach(int32_t taker, int32_t end, int32_t giver, int32_t at, bool takeBack) {
    CellPath& from = lines[giver];
    CellPath part;
    if (takeBack) {
        part.assign(from.begin() + at, from.end());
        from.resize(at);
    } else {
        part.assign(from.rend() - at - 1, from.rend());
        from.erase(from.begin(), from.begin() + at + 1);
    }
    CellPath& to = lines[taker];
    if (to.back() != end) {
        std::reverse(to.begin(), to.end());
    }
    to.insert(to.end(), part.begin(), part.end());
    if (from.empty()) {
        lines.erase(lines.begin() + giver);
    }
    RebuildOwners();
}

void PathCover::RebuildOwners() {
    for (int32_t i = 0; i < static_cast<int32_t>(lines.size()); ++i) {
        for (int32_t k = 0; k < static_cast<int32_t>(lines[i].size()); ++k) {
            owner[lines[i][k]] = i;
            position[lines[i][k]] = k;
        }
    }
}

}  // namespace LevelTools
