// Growing random lines over the board, then joining the pieces that came out too short.
#include "path_cover.h"

#include <algorithm>
#include <utility>

#include "puzzle/level_data.h"

namespace LevelTools {
namespace {

constexpr int32_t kUncovered = -1;
constexpr int32_t kNotOpen = -2;

}  // namespace

PathCover::PathCover(std::vector<int32_t> cellValues, int32_t rowCount, int32_t colCount)
    : cells(std::move(cellValues)), rows(rowCount), cols(colCount) {}

std::vector<int32_t> PathCover::Neighbours(int32_t cell) const {
    std::vector<int32_t> result;
    int32_t r = cell / cols;
    int32_t c = cell % cols;
    if (r > 0) result.push_back(cell - cols);
    if (c + 1 < cols) result.push_back(cell + 1);
    if (r + 1 < rows) result.push_back(cell + cols);
    if (c > 0) result.push_back(cell - 1);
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
    int32_t uncovered = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] != Tavik::Lintra::kOpenCell) {
            owner[i] = kNotOpen;
        } else {
            ++uncovered;
        }
    }
    lines.clear();
    if (goal.targetLines < 0) {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (owner[i] == kUncovered) {
                owner[i] = static_cast<int32_t>(lines.size());
                lines.push_back({static_cast<int32_t>(i)});
            }
        }
        while (static_cast<int32_t>(lines.size()) > -goal.targetLines && JoinAny(random, false, goal.minLine)) {
        }
        uncovered = 0;
    }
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
    if (!JoinShortLines(goal, random)) {
        return std::nullopt;
    }
    return lines;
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

bool PathCover::CanJoin(const CellPath& a, int32_t endA, const CellPath& b, int32_t endB) const {
    std::vector<char> inB(cells.size());
    for (int32_t cell : b) {
        inB[cell] = 1;
    }
    for (int32_t cell : a) {
        for (int32_t n : Neighbours(cell)) {
            if (inB[n] && !(cell == endA && n == endB)) {
                return false;
            }
        }
    }
    return true;
}

bool PathCover::JoinShortLines(const CoverGoal& goal, RandomSource& random) {
    // Stealing can hand cells back and forth, so the repairs are counted.
    int32_t repairsLeft = 4 * static_cast<int32_t>(lines.size()) + 8;
    while (true) {
        bool anyShort = std::any_of(lines.begin(), lines.end(), [&](const CellPath& p) {
            return static_cast<int32_t>(p.size()) < goal.minLine;
        });
        if (!anyShort) {
            break;
        }
        if (repairsLeft-- == 0 ||
            (!JoinAny(random, true, goal.minLine) && !Steal(random, goal.minLine))) {
            return false;
        }
    }
    while (goal.maxLines > 0 && static_cast<int32_t>(lines.size()) > goal.maxLines) {
        if (!JoinAny(random, false, goal.minLine)) {
            return false;
        }
    }
    return true;
}

// Joins one random pair of lines whose ends touch (with a short line among them when
// `shortOnly`). False when no pair can be joined.
bool PathCover::JoinAny(RandomSource& random, bool shortOnly, int32_t minLine) {
    struct Option {
        size_t a;
        int32_t endA;
        size_t b;
        int32_t endB;
    };
    std::vector<Option> options;
    for (size_t a = 0; a < lines.size(); ++a) {
        if (shortOnly && static_cast<int32_t>(lines[a].size()) >= minLine) {
            continue;
        }
        for (int32_t endA : {lines[a].front(), lines[a].back()}) {
            for (int32_t n : Neighbours(endA)) {
                if (owner[n] < 0 || static_cast<size_t>(owner[n]) == a) {
                    continue;
                }
                const CellPath& other = lines[owner[n]];
                if ((n == other.front() || n == other.back()) &&
                    CanJoin(lines[a], endA, other, n)) {
                    options.push_back({a, endA, static_cast<size_t>(owner[n]), n});
                }
            }
        }
    }
    if (options.empty()) {
        return false;
    }
    const Option& pick = options[random.Below(static_cast<uint32_t>(options.size()))];
    Join(pick.a, pick.endA, pick.b, pick.endB);
    return true;
}

// A short line takes over part of a neighbouring line: the neighbour is cut beside the short
// line's end, and the part next to the cut joins the short line. The part left behind must
// stay at least minLine long.
bool PathCover::Steal(RandomSource& random, int32_t minLine) {
    struct Option {
        size_t taker;
        int32_t takerEnd;
        size_t giver;
        int32_t cut;     // the giver's cells [0, cut) stay, or [cut, size) when keepFront is false
        bool keepFront;  // whether the giver keeps its front part
    };
    std::vector<Option> options;
    for (size_t s = 0; s < lines.size(); ++s) {
        if (static_cast<int32_t>(lines[s].size()) >= minLine) {
            continue;
        }
        for (int32_t end : {lines[s].front(), lines[s].back()}) {
            for (int32_t n : Neighbours(end)) {
                if (owner[n] < 0 || static_cast<size_t>(owner[n]) == s) {
                    continue;
                }
                const CellPath& giver = lines[owner[n]];
                auto size = static_cast<int32_t>(giver.size());
                auto at = static_cast<int32_t>(std::find(giver.begin(), giver.end(), n) - giver.begin());
                // Giving [at, size) keeps [0, at); giving [0, at] keeps [at + 1, size).
                if (at >= minLine) {
                    CellPath part(giver.begin() + at, giver.end());
                    if (CanJoin(lines[s], end, part, n)) {
                        options.push_back({s, end, static_cast<size_t>(owner[n]), at, true});
                    }
                }
                if (size - at - 1 >= minLine) {
                    CellPath part(giver.begin(), giver.begin() + at + 1);
                    if (CanJoin(lines[s], end, part, n)) {
                        options.push_back({s, end, static_cast<size_t>(owner[n]), at + 1, false});
                    }
                }
            }
        }
    }
    if (options.empty()) {
        return false;
    }
    const Option& pick = options[random.Below(static_cast<uint32_t>(options.size()))];
    CellPath& giver = lines[pick.giver];
    CellPath part = pick.keepFront ? CellPath(giver.begin() + pick.cut, giver.end())
                                   : CellPath(giver.begin(), giver.begin() + pick.cut);
    if (pick.keepFront) {
        giver.resize(pick.cut);
    } else {
        giver.erase(giver.begin(), giver.begin() + pick.cut);
    }
    CellPath& taker = lines[pick.taker];
    if (taker.back() != pick.takerEnd) {
        std::reverse(taker.begin(), taker.end());
    }
    if (pick.keepFront) {
        taker.insert(taker.end(), part.begin(), part.end());
    } else {
        taker.insert(taker.end(), part.rbegin(), part.rend());
    }
    RebuildOwners();
    return true;
}

void PathCover::RebuildOwners() {
    for (size_t i = 0; i < lines.size(); ++i) {
        for (int32_t cell : lines[i]) {
            owner[cell] = static_cast<int32_t>(i);
        }
    }
}

void PathCover::Join(size_t a, int32_t endA, size_t b, int32_t endB) {
    CellPath& first = lines[a];
    CellPath second = lines[b];
    if (first.back() != endA) {
        std::reverse(first.begin(), first.end());
    }
    if (second.front() != endB) {
        std::reverse(second.begin(), second.end());
    }
    first.insert(first.end(), second.begin(), second.end());
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(b));
    RebuildOwners();
}

}  // namespace LevelTools
