// The board and its lines as script-readable text.
#include "puzzle/board_text.h"

namespace Tavik::Lintra {

// Turns a grid into plain text rows, one function for the cells and one for the placed lines. Both
// only read the grid and return rows in its own order, so equal states give equal text.
std::vector<std::string> BoardRowsText(const GameGrid& grid) {
    std::vector<std::string> rows;
    const auto& cells = grid.Grid();
    for (int32_t r = 0; r < static_cast<int32_t>(cells.size()); ++r) {
        std::string row;
        for (int32_t c = 0; c < static_cast<int32_t>(cells[r].size()); ++c) {
            int32_t value = grid.CellValueAt({r, c});
            const auto& lineCell = cells[r][c].lineCell;
            // Blank and block cells are settled first, so a line cell stored on one of them would
            // not show.
            if (value == kBlankCell) {
                row += '_';
            } else if (value == kBlockCell) {
                row += '#';
            } else if (!lineCell) {
                row += '.';
            } else if (lineCell->lineIndex < 26) {
                row += static_cast<char>((lineCell->isEnd ? 'A' : 'a') + lineCell->lineIndex);
            } else {
                row += lineCell->isEnd ? '+' : '*';
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> PlacedLinesText(const GameGrid& grid) {
    std::vector<std::string> rows;
    for (const auto& line : grid.PlacedLines()) {
        // Appended piece by piece: gcc 12 misreports chained "literal" + string at -O3.
        std::string text = "line ";
        text += std::to_string(line.lineIndex);
        text += line.EndCell1().isEndConnected ? " 1" : " 0";
        text += line.EndCell2().isEndConnected ? " 1" : " 0";
        text += " :";
        for (const auto& cell : line.lineSegments) {
            text += ' ';
            text += cell->cellPos.ToString();
        }
        rows.push_back(std::move(text));
    }
    return rows;
}

}  // namespace Tavik::Lintra
