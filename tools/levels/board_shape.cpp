// Shape outlines and block placement for the generator.
#include "board_shape.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "puzzle/level_data.h"

namespace LevelTools {
namespace {

using Tavik::Lintra::kBlankCell;
using Tavik::Lintra::kBlockCell;
using Tavik::Lintra::kOpenCell;

// Each shape says whether (r, c) is blank on a rows x cols board.
using BlankTest = std::function<bool(int32_t r, int32_t c, int32_t rows, int32_t cols)>;

// A row of the shape table; a new outline needs only an entry there, and ShapeNames() and
// MakeShape() pick it up.
struct Shape {
    std::string name;
    // Least length of the shorter side; MakeShape() refuses smaller boards before it calls
    // isBlank.
    int32_t minSide;
    BlankTest isBlank;
};

// Distance from the nearest edge along each axis, for outlines that are symmetric both ways.
int32_t EdgeDistance(int32_t index, int32_t size) {
    // Zero at both ends: size 7 gives 0 1 2 3 2 1 0.
    return std::min(index, size - 1 - index);
}

const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = {
        {"rect", 1, [](int32_t, int32_t, int32_t, int32_t) { return false; }},
        // Corners cut on the diagonal, a third of the shorter side deep.
        {"corners", 5,
         [](int32_t r, int32_t c, int32_t rows, int32_t cols) {
             // On 6x9 the depth is 2, so distance sums of 0 and 1 are blank: three cells at each
             // corner.
             int32_t depth = std::min(rows, cols) / 3;
             return EdgeDistance(r, rows) + EdgeDistance(c, cols) < depth;
         }},
        // A plus sign: the four corner rectangles, a quarter of each side, are blank.
        {"cross", 6,
         [](int32_t r, int32_t c, int32_t rows, int32_t cols) {
             return EdgeDistance(r, rows) < rows / 4 && EdgeDistance(c, cols) < cols / 4;
         }},
        // A frame around a blank centre of a third of each side.
        {"ring", 7,
         [](int32_t r, int32_t c, int32_t rows, int32_t cols) {
             // On 7x7 both limits are 2, which blanks rows and columns 2 to 4 and leaves a frame
             // two cells wide.
             return EdgeDistance(r, rows) >= rows / 3 && EdgeDistance(c, cols) >= cols / 3;
         }},
        // Two facing notches in the middle of the left and right sides.
        {"bowtie", 7,
         [](int32_t r, int32_t c, int32_t rows, int32_t cols) {
             // 2 * r - (rows - 1) is twice the signed distance from the middle row, so boards with
             // an even number of rows stay symmetric in whole numbers. On 7x7, rows 2, 3 and 4 get
             // notches 1, 2 and 1 cells deep.
             int32_t depth = cols / 4 - std::abs(2 * r - (rows - 1)) / 2 + 1;
             return EdgeDistance(c, cols) < depth && std::abs(2 * r - (rows - 1)) < rows / 2;
         }},
    };
    return shapes;
}

}  // namespace

const std::vector<std::string>& ShapeNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const Shape& shape : Shapes()) {
            list.push_back(shape.name);
        }
        return list;
    }();
    return names;
}

std::optional<std::vector<int32_t>> MakeShape(const std::string& name, int32_t rows, int32_t cols,
                                              std::string& error) {
    for (const Shape& shape : Shapes()) {
        if (shape.name != name) {
            continue;
        }
        if (std::min(rows, cols) < shape.minSide) {
            error = "shape \"" + name + "\" needs at least " + std::to_string(shape.minSide) +
                    " rows and columns";
            return std::nullopt;
        }
        std::vector<int32_t> cells(static_cast<size_t>(rows) * cols, kOpenCell);
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < cols; ++c) {
                if (shape.isBlank(r, c, rows, cols)) {
                    cells[static_cast<size_t>(r) * cols + c] = kBlankCell;
                }
            }
        }
        // Tested on the finished outline, since a formula that suits one size may cut the board in
        // two at another; this also refuses an outline with no open cell.
        if (!OpenCellsConnected(cells, rows, cols)) {
            error = "shape \"" + name + "\" splits a " + std::to_string(rows) + "x" +
                    std::to_string(cols) + " board";
            return std::nullopt;
        }
        return cells;
    }
    error = "unknown shape \"" + name + "\"";
    return std::nullopt;
}

bool OpenCellsConnected(const std::vector<int32_t>& cells, int32_t rows, int32_t cols) {
    auto open = [&](int32_t r, int32_t c) {
        // The bounds come first so that cells is indexed only for positions on the board.
        return r >= 0 && r < rows && c >= 0 && c < cols &&
               cells[static_cast<size_t>(r) * cols + c] == kOpenCell;
    };
    int32_t total = 0;
    int32_t seed = -1;
    for (int32_t i = 0; i < rows * cols; ++i) {
        if (cells[i] == kOpenCell) {
            ++total;
            seed = seed < 0 ? i : seed;
        }
    }
    if (seed < 0) {
        return false;
    }
    std::vector<char> reached(cells.size());
    std::vector<int32_t> stack = {seed};
    // A cell is marked when pushed, not when popped; otherwise two neighbours could both push it
    // and count would exceed total.
    reached[seed] = 1;
    int32_t count = 0;
    while (!stack.empty()) {
        int32_t cell = stack.back();
        stack.pop_back();
        ++count;
        int32_t r = cell / cols;
        int32_t c = cell % cols;
        for (auto [nr, nc] : {std::pair{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}}) {
            if (open(nr, nc) && !reached[nr * cols + nc]) {
                reached[nr * cols + nc] = 1;
                stack.push_back(nr * cols + nc);
            }
        }
    }
    return count == total;
}

bool PlaceBlocks(std::vector<int32_t>& cells, int32_t rows, int32_t cols, int32_t count,
                 RandomSource& random) {
    auto lonely = [&](int32_t cell) {
        int32_t r = cell / cols;
        int32_t c = cell % cols;
        for (auto [nr, nc] : {std::pair{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}}) {
            if (nr >= 0 && nr < rows && nc >= 0 && nc < cols &&
                cells[nr * cols + nc] == kOpenCell) {
                return false;
            }
        }
        return true;
    };
    for (int32_t placed = 0; placed < count; ++placed) {
        std::vector<int32_t> candidates;
        for (int32_t i = 0; i < rows * cols; ++i) {
            if (cells[i] == kOpenCell) {
                candidates.push_back(i);
            }
        }
        bool done = false;
        // Try candidates in a random order until one keeps the board whole.
        while (!candidates.empty() && !done) {
            // Both this draw and the order of candidates decide which board a seed gives, so
            // changing either can alter the generated files that ShippedRecipeTest compares.
            size_t pick = random.Below(static_cast<uint32_t>(candidates.size()));
            int32_t cell = candidates[pick];
            // Filling the gap with the last entry removes the pick without shifting the rest, and
            // no cell is tried twice for one block.
            candidates[pick] = candidates.back();
            candidates.pop_back();
            cells[cell] = kBlockCell;
            bool whole = OpenCellsConnected(cells, rows, cols);
            for (int32_t i = 0; whole && i < rows * cols; ++i) {
                // Two or more connected open cells always have neighbours, so this loop decides
                // only when a single open cell would remain: a 2x2 board takes two blocks and
                // refuses a third.
                whole = cells[i] != kOpenCell || !lonely(i);
            }
            if (whole) {
                done = true;
            } else {
                cells[cell] = kOpenCell;
            }
        }
        if (!done) {
            // Blocks placed so far stay in cells and are not moved to make room, so a caller that
            // wants to try again needs a fresh copy of the outline, as TryCandidate() takes.
            return false;
        }
    }
    return true;
}

}  // namespace LevelTools
