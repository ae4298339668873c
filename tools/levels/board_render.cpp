// Text and picture forms of a board.
#include "board_render.h"

#include <algorithm>
#include <array>

#include "level_validator.h"
#include "puzzle/level_data.h"

namespace LevelTools {
namespace {

constexpr int32_t kLetters = 26;
constexpr Rgb kBackground{22, 22, 30};
constexpr Rgb kOpenColour{46, 46, 60};
constexpr Rgb kBlockColour{96, 96, 110};
constexpr Rgb kBlockInner{70, 70, 82};
constexpr std::array<Rgb, kLineColourCount> kLineColours = {{
    {230, 25, 45},
    {60, 180, 75},
    {0, 130, 200},
    {255, 225, 25},
    {245, 130, 48},
    {145, 30, 180},
    {70, 240, 240},
    {240, 50, 230},
    {210, 245, 60},
    {250, 190, 212},
    {0, 128, 128},
    {220, 190, 255},
    {170, 110, 40},
    {255, 250, 200},
    {128, 0, 0},
    {170, 255, 195},
}};

// Paths may name cells off the board; both renderers skip those instead of indexing outside the
// grid.
bool Inside(const CellPos& p, int32_t rows, int32_t cols) {
    return p.row >= 0 && p.row < rows && p.col >= 0 && p.col < cols;
}

char CellLetter(int32_t value) {
    switch (value) {
        case Tavik::Lintra::kOpenCell:
            return '.';
        case Tavik::Lintra::kBlockCell:
            return '#';
        case Tavik::Lintra::kBlankCell:
            return '_';
        default:
            return '?';
    }
}

}  // namespace

// Cell letters go down first and lines over them, so a line that crosses a block hides its # and
// where two lines share a cell the later one shows. cells must hold at least rows x cols values.
std::string BoardText(const GridCellValues& cells, int32_t rows, int32_t cols,
                      const LinePaths& paths) {
    std::vector<std::string> grid(rows, std::string(cols, '.'));
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
            grid[r][c] = CellLetter(cells[r][c]);
        }
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        bool lettered = i < static_cast<size_t>(kLetters);
        for (size_t k = 0; k < paths[i].size(); ++k) {
            const CellPos& p = paths[i][k];
            if (!Inside(p, rows, cols)) {
                continue;
            }
            bool end = k == 0 || k + 1 == paths[i].size();
            char letter = static_cast<char>((end ? 'A' : 'a') + static_cast<int>(i));
            grid[p.row][p.col] = lettered ? letter : (end ? '*' : '+');
        }
    }
    std::string text;
    for (const std::string& row : grid) {
        text += row + "\n";
    }
    return text;
}

PngImage BoardPicture(const GridCellValues& cells, int32_t rows, int32_t cols,
                      const LinePaths& paths, int32_t cellPixels) {
    // At 40 pixels a cell the margin is 10, so a 5x5 board makes a 220 x 220 picture.
    int32_t margin = cellPixels / 4;
    PngImage image(cols * cellPixels + 2 * margin, rows * cellPixels + 2 * margin, kBackground);
    // left(c + 1) is also the right edge of column c: column 2 runs from 90 to 130 at 40 pixels a
    // cell.
    auto left = [&](int32_t c) { return margin + c * cellPixels; };
    auto top = [&](int32_t r) { return margin + r * cellPixels; };
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
            int32_t value = cells[r][c];
            if (value == Tavik::Lintra::kBlankCell) {
                continue;
            }
            image.FillRect(left(c) + 1, top(r) + 1, left(c + 1) - 1, top(r + 1) - 1,
                           value == Tavik::Lintra::kBlockCell ? kBlockColour : kOpenColour);
            if (value == Tavik::Lintra::kBlockCell) {
                int32_t inset = cellPixels / 4;
                image.FillRect(left(c) + inset, top(r) + inset, left(c + 1) - inset,
                               top(r + 1) - inset, kBlockInner);
            }
        }
    }
    // Half the width of a line: 6 at 40 pixels a cell. The lower bound keeps lines visible where
    // the division gives 0, as it does at 6 pixels.
    int32_t half = std::max(1, cellPixels * 3 / 20);
    for (size_t i = 0; i < paths.size(); ++i) {
        Rgb colour = kLineColours[i % kLineColours.size()];
        const auto& path = paths[i];
        for (size_t k = 0; k < path.size(); ++k) {
            if (!Inside(path[k], rows, cols)) {
                continue;
            }
            int32_t cx = left(path[k].col) + cellPixels / 2;
            int32_t cy = top(path[k].row) + cellPixels / 2;
            // A bar is drawn only between side-by-side cells; a jump in a broken path stays a gap
            // instead of becoming a large filled rectangle.
            if (k + 1 < path.size() && Inside(path[k + 1], rows, cols) &&
                path[k].IsOrthogonalNeighbour(path[k + 1])) {
                int32_t nx = left(path[k + 1].col) + cellPixels / 2;
                int32_t ny = top(path[k + 1].row) + cellPixels / 2;
                // min and max make the direction of travel irrelevant, and the extra half at both
                // ends fills the corner where a line turns. Centres (30, 30) and (70, 30) give x
                // 24 to 76 and y 24 to 36.
                image.FillRect(std::min(cx, nx) - half, std::min(cy, ny) - half,
                               std::max(cx, nx) + half, std::max(cy, ny) + half, colour);
            }
            if (k == 0 || k + 1 == path.size()) {
                image.FillDisc(cx, cy, cellPixels * 0.34, colour);
            }
        }
    }
    return image;
}

}  // namespace LevelTools
