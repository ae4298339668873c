// One level file, read lazily in two independent steps: the id line, then the board description.
//
// File format: the first line is the level id (trimmed); everything after the first line feed,
// trimmed, is a JSON object
// {"rows":R,"cols":C,"cells":[[...]...],"line_coords":[[r,c,r,c,...]...]}.
//
// Malformed files never crash and never lead to out-of-bounds reads. Each problem is logged once as
// an error naming the level ("Level <asset>: <problem>", once per step) and the step concerned
// yields no result:
//  - no line feed: no id, and no board;
//  - a first character that is the line feed: no id; the board is read as usual;
//  - the board text is not JSON, not an object, or lacks "rows", "cols", "cells" or "line_coords"
//    with the right JSON type; a number that is not an integer or lies outside int32; "rows" or
//    "cols" below 1 or above kMaxBoardSide; fewer than "rows" rows in "cells" or a row shorter than
//    "cols"; no line; a coordinate array of odd length or of fewer than two cells; a path cell
//    outside the grid; an end point that is not an open cell, is shared by two lines, or is both
//    ends of one line; a path that runs over an end point; a solution path that breaks the board's
//    rules (see CheckSolution); a text holding a NUL byte: no board at all (GridRows() and GridCols() 0, GridCells() and
//    LinePositions() absent).
// A board that is read is whole and its solution can be laid as hints; that the paths cover every
// open cell is checked by `orbelle-levels validate`, not here.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text_asset.h"
#include "puzzle/cell_pos.h"

namespace Tavik::Lintra {

using GridCellValues = std::vector<std::vector<int32_t>>;
using LinePaths = std::vector<std::vector<CellPos>>;

// The largest board side a level may have: far beyond what a phone shows, small enough that a
// hostile file cannot make the board build millions of cells.
constexpr int32_t kMaxBoardSide = 100;

// The longest level id: ids key saved progress and show in messages.
constexpr size_t kMaxLevelIdBytes = 256;

// Cell values of the "cells" array.
enum CellValue : int32_t { kOpenCell = 0, kBlockCell = 1, kBlankCell = 2 };

class LevelData {
  public:
    // Nothing is read at construction. `levelFile` may be null (a level with no text).
    LevelData(std::shared_ptr<Engine::TextAsset> levelFile, std::string packId, int32_t levelIndex);

    // The board's one-step undo snapshot; absent when nothing can be undone. Memory only.
    std::optional<LinePaths> undoPlacedLineSegments;
    int32_t undoNumMoves = 0;
    int32_t undoLastChangedLineIndex = 0;

    // The file's whole text, read from the asset on first use; the asset is released afterwards.
    const std::string& LevelFileText();
    // The id line, trimmed; none when the file has no id line.
    const std::optional<std::string>& Id();
    int32_t GridRows();
    int32_t GridCols();
    // Cell values indexed [row][column]; absent when the board could not be read.
    const std::optional<GridCellValues>& GridCells();
    // One solution path per line, end points included; absent when the board could not be read.
    const std::optional<LinePaths>& LinePositions();

    const std::string& PackId() const { return packId; }
    void SetPackId(std::string value) { packId = std::move(value); }
    int32_t LevelIndex() const { return levelIndex; }
    void SetLevelIndex(int32_t value) { levelIndex = value; }

    // The asset's name (for messages), kept after the asset itself is released.
    const std::string& AssetName() const { return assetName; }
    // Why the board could not be read; empty when it was read or has not been looked at.
    const std::string& BoardError() const { return boardError; }
    bool IsIdParsed() const { return isIdParsed; }
    bool IsFileParsed() const { return isFileParsed; }
    bool HasAsset() const { return levelFile != nullptr; }

    // The two parsing steps; each does nothing when it has already run.
    void ParseLevelId();
    void ParseLevelFile();

    // The board description's shape, before its paths are judged against the grid: the size,
    // the cells trimmed to it, and the lines' coordinates as written.
    struct BoardStructure {
        int32_t rows = 0;
        int32_t cols = 0;
        GridCellValues cells;
        LinePaths lines;
    };

    // The trimmed first line of a level file; none without a line feed or with an empty line.
    static std::optional<std::string> IdLineOf(std::string_view text);
    // Why `id` cannot key saved progress (the catalogue and --level refuse such a level) (empty, longer than kMaxLevelIdBytes, not valid UTF-8,
    // or holding a control character), in the words `orbelle-levels validate` uses; empty when
    // it can.
    static std::string IdProblem(std::string_view id);
    // Parser helpers. On a problem they return none and set `error` to what is wrong.
    // `boardText` is the file after its id line. With `endPointsOnly`, only each line's first and
    // last pair are read (the level tools solve from end points alone).
    static std::optional<BoardStructure> ParseBoardStructure(std::string_view boardText,
                                                             bool endPointsOnly,
                                                             std::string& error);
    static std::optional<GridCellValues> ParseGridCells(const nlohmann::json& array,
                                                        std::string& error);
    static std::optional<LinePaths> ParseLinePositions(const nlohmann::json& array,
                                                       std::string& error,
                                                       bool endPointsOnly = false);

  private:
    void FailBoard(const std::string& problem);
    // What is wrong with the end points; empty when nothing is.
    static std::string CheckEndPoints(const LinePaths& lines, const GridCellValues& cells);
    // The first way the stored solution breaks the board's rules (a cell value the board does not
    // know, a path through a block or blank cell, a step that is not to a neighbour, a line that
    // passes a cell twice, two lines through one cell); empty when it keeps them. Hints lay these
    // paths on the board.
    static std::string CheckSolution(const BoardStructure& board);

    std::shared_ptr<Engine::TextAsset> levelFile;
    std::string assetName;
    std::string levelFileText;
    bool isIdParsed = false;
    bool isFileParsed = false;
    std::optional<std::string> id;
    int32_t gridRows = 0;
    int32_t gridCols = 0;
    std::optional<GridCellValues> gridCells;
    std::optional<LinePaths> linePositions;
    std::string packId;
    int32_t levelIndex = 0;
    std::string boardError;
};

}  // namespace Tavik::Lintra
