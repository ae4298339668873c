// Depth-first enumeration of line paths; the only pruning is that a line cannot enter a cell
// already used or another line's end point, so what it counts is easy to trust.
#include "brute_force_counter.h"

#include <cstdlib>
#include <vector>

namespace LevelTools {
namespace {

class Counter {
  public:
    Counter(const LevelProblem& level, bool selfTouch, int32_t limit)
        : problem(level),
          allowSelfTouch(selfTouch),
          cap(limit),
          owner(level.cells.size(), -1),
          order(level.cells.size(), -1) {
        for (int32_t i = 0; i < level.LineCount(); ++i) {
            owner[Cell(level.endPoints[i].first)] = i;
            owner[Cell(level.endPoints[i].second)] = i;
        }
    }

    int32_t Run() {
        PlaceLine(0);
        return found;
    }

  private:
    int32_t Cell(const CellPos& p) const { return problem.Index(p.row, p.col); }

    void PlaceLine(int32_t line) {
        if (found >= cap) {
            return;
        }
        if (line == problem.LineCount()) {
            for (int32_t i = 0; i < static_cast<int32_t>(owner.size()); ++i) {
                if (problem.cells[i] == 0 && owner[i] < 0) {
                    return;
                }
            }
            ++found;
            return;
        }
        int32_t start = Cell(problem.endPoints[line].first);
        order[start] = 0;
        Extend(line, start, 1);
        order[start] = -1;
    }

    void Extend(int32_t line, int32_t cell, int32_t length) {
        int32_t r = cell / problem.cols;
        int32_t c = cell % problem.cols;
        const int32_t steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& step : steps) {
            int32_t nr = r + step[0];
            int32_t nc = c + step[1];
            if (!problem.IsOpen(nr, nc)) {
                continue;
            }
            int32_t next = problem.Index(nr, nc);
            bool isEnd = next == Cell(problem.endPoints[line].second);
            if (order[next] >= 0 || (owner[next] >= 0 && !isEnd)) {
                continue;
            }
            owner[next] = line;
            order[next] = length;
            if (isEnd && (allowSelfTouch || NeverBesideItself(line))) {
                PlaceLine(line + 1);
            } else {
                Extend(line, next, length + 1);
            }
            order[next] = -1;
            owner[next] = isEnd ? line : -1;
        }
    }

    // True when two cells of the line are neighbours only where they are consecutive on it.
    bool NeverBesideItself(int32_t line) const {
        for (int32_t a = 0; a < static_cast<int32_t>(owner.size()); ++a) {
            if (owner[a] != line) {
                continue;
            }
            int32_t r = a / problem.cols;
            int32_t c = a % problem.cols;
            for (int32_t b : {c + 1 < problem.cols ? a + 1 : -1,
                              r + 1 < problem.rows ? a + problem.cols : -1}) {
                if (b >= 0 && owner[b] == line && std::abs(order[a] - order[b]) != 1) {
                    return false;
                }
            }
        }
        return true;
    }

    const LevelProblem& problem;
    bool allowSelfTouch;
    int32_t cap;
    int32_t found = 0;
    std::vector<int32_t> owner;
    std::vector<int32_t> order;  // position on the line being drawn, -1 when not on it
};

}  // namespace

int32_t CountSolutionsByBruteForce(const LevelProblem& problem, bool allowSelfTouch, int32_t cap) {
    return Counter(problem, allowSelfTouch, cap).Run();
}

}  // namespace LevelTools
