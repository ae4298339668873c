// Fixed UI trees for the renderer's tests: an interface sample using every sprite family, text,
// fills, canvas groups, a mask and a rotation, and a small board of cell pieces.
#pragma once

#include <vector>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "puzzle/cell_pos.h"

namespace Testing {

// Builds the interface sample under a new root canvas; returns the canvas object.
Engine::GameObject* BuildSampleUi(Engine::Scene& scene);

struct SampleLine {
    // Cells along the line from its first end point, as (row, column) with row 0 at the top.
    std::vector<Tavik::Lintra::CellPos> cells;
    int colorIndex = 0;
    // Finished lines show the placed tint.
    bool finished = true;
    // The last cell is the line's other end point (false: the line is still being drawn).
    bool lastIsEnd = true;
};

struct SampleBoard {
    int columns = 6;
    int rows = 6;
    // Cells outside the board's shape and blocked cells.
    std::vector<Tavik::Lintra::CellPos> blanks;
    std::vector<Tavik::Lintra::CellPos> blocks;
    std::vector<Tavik::Lintra::CellPos> hints;
    std::vector<SampleLine> lines;
};

// The fixed 6x6 board of the golden test: lines of every piece shape, a block, a hint, and a
// notch of blank cells so the outline turns.
SampleBoard GoldenBoard();

// GridCell's template in the theme's colours (floor, dividers, outline, block, hint, symbol).
Engine::Template ThemedCellTemplate(float cellSize);

// Builds `board` under a new root canvas, cells `cellSize` canvas units square, centred;
// returns the board object (parent of the cells, row by row).
Engine::GameObject* BuildSampleBoard(Engine::Scene& scene, const SampleBoard& board,
                                     float cellSize);

}  // namespace Testing
