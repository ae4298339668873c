// Lazy reading of level files: the id line and the board description.
#include "puzzle/level_data.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>

#include "engine/json_text.h"
#include "engine/log.h"
#include "engine/utf8.h"

namespace Tavik::Lintra {
namespace {

using Json = nlohmann::json;

// Takes plain `char` values and compares them directly, so bytes of 0x80 and above, as in
// multi-byte UTF-8, never count as space and an id keeps its non-ASCII characters whole.
bool IsSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// Works on a view and copies nothing, so the result is valid only as long as the text behind it.
// Text made of nothing but spaces ends as an empty view, because both loops test for empty before
// looking at an end.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// An int32 from a JSON number; none for floats, strings and values out of range.
std::optional<int32_t> ToInt32(const Json& value) {
    // The JSON library also reports unsigned numbers as integers, so the unsigned case must come
    // first: a value above the int64 range, read as int64, could wrap and pass the range check
    // below.
    if (value.is_number_unsigned()) {
        auto v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            return std::nullopt;
        }
        return static_cast<int32_t>(v);
    }
    if (value.is_number_integer()) {
        auto v = value.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
            return std::nullopt;
        }
        return static_cast<int32_t>(v);
    }
    return std::nullopt;
}

// Scalars as written, containers by kind: dumping a deeply nested value would recurse too far.
std::string Describe(const Json& value) {
    // Names just the kind, such as "an array" or "an object".
    if (value.is_structured()) {
        return std::string("an ") + value.type_name();
    }
    // The `replace` handler keeps dump() from throwing on invalid UTF-8. Text over 24 bytes is cut
    // to 21 plus three dots, so the result is never longer than 24 bytes.
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return text.size() > 24 ? text.substr(0, 21) + "..." : text;
}

}  // namespace

// The asset's name is copied here because LevelFileText() drops the asset after reading it, while
// error messages still need the name. It is read through the member, as `file` has been moved from
// by then.
LevelData::LevelData(std::shared_ptr<Engine::TextAsset> file, std::string owningPackId,
                     int32_t index)
    : levelFile(std::move(file)), packId(std::move(owningPackId)), levelIndex(index) {
    if (levelFile) {
        assetName = levelFile->Name();
    }
}

const std::string& LevelData::LevelFileText() {
    // An asset that cannot be read gives an empty text and is released all the same, so there is
    // no second attempt. Both parsing steps then find no line feed and report that.
    if (levelFileText.empty() && levelFile) {
        levelFileText = levelFile->ReadText().value_or(std::string());
        levelFile.reset();
    }
    return levelFileText;
}

// Parses on the first call only. The reference is to a member, so it lives as long as this object.
const std::optional<std::string>& LevelData::Id() {
    ParseLevelId();
    return id;
}

// The board getters share one parse: whichever is called first runs it, and the others read its
// stored result. After a failed parse this gives 0.
int32_t LevelData::GridRows() {
    ParseLevelFile();
    return gridRows;
}

int32_t LevelData::GridCols() {
    ParseLevelFile();
    return gridCols;
}

const std::optional<GridCellValues>& LevelData::GridCells() {
    ParseLevelFile();
    return gridCells;
}

const std::optional<LinePaths>& LevelData::LinePositions() {
    ParseLevelFile();
    return linePositions;
}

void LevelData::ParseLevelId() {
    if (isIdParsed) {
        return;
    }
    const std::string& text = LevelFileText();
    // Looked up here only to word the message: position 0 means an empty first line, any other
    // failure means there was no line feed.
    size_t lineFeed = text.find('\n');
    id = IdLineOf(text);
    if (!id) {
        Engine::Log::Error(
            "Level " + (assetName.empty() ? std::string("(unnamed)") : assetName) + ": " +
            (lineFeed == 0 ? "the first line (the id) is empty" : "no line feed, so no id line"));
    }
    isIdParsed = true;
}

// A first line of spaces alone gives an empty string, not none, so it raises no error in
// ParseLevelId(); IdProblem() is what turns it down. With "\r\n" line ends the "\r" goes in the
// trim.
std::optional<std::string> LevelData::IdLineOf(std::string_view text) {
    size_t lineFeed = text.find('\n');
    if (lineFeed == std::string_view::npos || lineFeed == 0) {
        return std::nullopt;
    }
    return std::string(Trim(text.substr(0, lineFeed)));
}

// Leaves the board in its whole "absent" state, so callers never see a size without cells or cells
// without lines. The reason stays in `boardError` for BoardError().
void LevelData::FailBoard(const std::string& problem) {
    boardError = problem;
    gridRows = 0;
    gridCols = 0;
    gridCells.reset();
    linePositions.reset();
    Engine::Log::Error("Level " + (assetName.empty() ? std::string("(unnamed)") : assetName) +
                       ": " + problem);
}

void LevelData::ParseLevelFile() {
    if (isFileParsed) {
        return;
    }
    // Set before any check, so a level that fails is not parsed and logged again by the next
    // getter call.
    isFileParsed = true;
    const std::string& text = LevelFileText();
    size_t lineFeed = text.find('\n');
    if (lineFeed == std::string::npos) {
        FailBoard("no line feed after the id line, so there is no board description");
        return;
    }
    std::string error;
    // When the line feed is the file's last character, `lineFeed + 1` equals the text's size,
    // which substr() accepts; the empty view then fails as JSON.
    auto board = ParseBoardStructure(std::string_view(text).substr(lineFeed + 1), false, error);
    if (!board) {
        FailBoard(error);
        return;
    }
    // ParseBoardStructure() leaves coordinates unjudged. This check must run before the two below,
    // since both index `cells` by path coordinates with no bounds test of their own.
    for (size_t i = 0; i < board->lines.size(); ++i) {
        for (const CellPos& p : board->lines[i]) {
            if (p.row < 0 || p.row >= board->rows || p.col < 0 || p.col >= board->cols) {
                FailBoard("line " + std::to_string(i) + " has cell (" + std::to_string(p.row) +
                          ", " + std::to_string(p.col) + ") outside the grid");
                return;
            }
        }
    }
    if (std::string problem = CheckEndPoints(board->lines, board->cells); !problem.empty()) {
        FailBoard(problem);
        return;
    }
    if (std::string problem = CheckSolution(*board); !problem.empty()) {
        FailBoard(problem);
        return;
    }
    // The members are filled only after every check has passed. The moves come last because
    // `board` is hollow afterwards.
    gridRows = board->rows;
    gridCols = board->cols;
    gridCells = std::move(board->cells);
    linePositions = std::move(board->lines);
}

// Checks from the outside in: JSON, object, keys, size, cells, lines. The first problem ends it
// with `error` set. Static and free of logging, so it can run without a LevelData;
// ParseLevelFile() does the logging.
std::optional<LevelData::BoardStructure> LevelData::ParseBoardStructure(std::string_view boardText,
                                                                        bool endPointsOnly,
                                                                        std::string& error) {
    std::string why;
    std::optional<Json> read = Engine::ParseJsonText(Trim(boardText), &why);
    if (!read) {
        // Keeps the message from saying "not valid JSON" twice when the parser's reason already
        // opens with those words.
        error = "the board description is " +
                (why.starts_with("not valid JSON") ? why : "not valid JSON: " + why);
        return std::nullopt;
    }
    const Json& board = *read;
    if (!board.is_object()) {
        error = "the board description is not a JSON object";
        return std::nullopt;
    }
    // All keys are confirmed here because operator[] on a const JSON object must not be given a
    // key it lacks.
    for (const char* key : {"rows", "cols", "cells", "line_coords"}) {
        if (!board.contains(key)) {
            error = std::string("missing key \"") + key + "\"";
            return std::nullopt;
        }
    }
    auto rows = ToInt32(board["rows"]);
    auto cols = ToInt32(board["cols"]);
    if (!rows || !cols) {
        error = std::string("\"") + (rows ? "cols" : "rows") + "\" is not a 32-bit integer";
        return std::nullopt;
    }
    if (*rows < 1 || *cols < 1) {
        error = "\"rows\" and \"cols\" must be at least 1";
        return std::nullopt;
    }
    // Tested before the cells are parsed, so an oversized board is turned down by its declared
    // size alone.
    if (*rows > kMaxBoardSide || *cols > kMaxBoardSide) {
        error = "the board is " + std::to_string(*rows) + "x" + std::to_string(*cols) +
                "; at most " + std::to_string(kMaxBoardSide) + " rows and columns are allowed";
        return std::nullopt;
    }
    auto cells = ParseGridCells(board["cells"], error);
    if (!cells) {
        return std::nullopt;
    }
    // Only a shortage is an error. With this and the row check below, an index within `rows` and
    // `cols` is valid in `cells`.
    if (cells->size() < static_cast<size_t>(*rows)) {
        error = "\"cells\" has " + std::to_string(cells->size()) + " rows, fewer than \"rows\" (" +
                std::to_string(*rows) + ")";
        return std::nullopt;
    }
    for (size_t r = 0; r < static_cast<size_t>(*rows); ++r) {
        if ((*cells)[r].size() < static_cast<size_t>(*cols)) {
            error = "\"cells\" row " + std::to_string(r) + " has " +
                    std::to_string((*cells)[r].size()) + " values, fewer than \"cols\" (" +
                    std::to_string(*cols) + ")";
            return std::nullopt;
        }
    }
    auto lines = ParseLinePositions(board["line_coords"], error, endPointsOnly);
    if (!lines) {
        return std::nullopt;
    }
    if (lines->empty()) {
        error = "\"line_coords\" holds no line";
        return std::nullopt;
    }
    return BoardStructure{*rows, *cols, std::move(*cells), std::move(*lines)};
}

// The board treats end points as fixed: a path that runs over an end point, a line whose ends are
// one cell, or an end point off an open cell would let the drawing rules take an end point apart.
std::string LevelData::CheckEndPoints(const LinePaths& lines, const GridCellValues& cells) {
    // Maps each end point to the line that claimed it first, so that a second claim can name both
    // lines. Callers must pass paths of at least two cells, all inside the grid.
    std::unordered_map<CellPos, size_t, CellPosHash> endOwner;
    for (size_t i = 0; i < lines.size(); ++i) {
        for (const CellPos& end : {lines[i].front(), lines[i].back()}) {
            if (cells[end.row][end.col] != kOpenCell) {
                return "line " + std::to_string(i) + " has an end point at (" +
                       std::to_string(end.row) + ", " + std::to_string(end.col) +
                       ") that is not an open cell";
            }
            // A line that starts and ends on one cell fails its own second emplace. Without the
            // extra condition it would be reported as sharing an end point with itself; this way
            // the check after the loop gives the fitting message.
            if (!endOwner.emplace(end, i).second && !(lines[i].front() == lines[i].back())) {
                return "lines " + std::to_string(endOwner[end]) + " and " + std::to_string(i) +
                       " share the end point (" + std::to_string(end.row) + ", " +
                       std::to_string(end.col) + ")";
            }
        }
        if (lines[i].front() == lines[i].back()) {
            return "line " + std::to_string(i) + " starts and ends on the same cell";
        }
    }
    // A second pass, because a path may cross an end point of a later line, which is known only
    // once every line is registered. Only the middles are looked at, so a two-cell line has
    // nothing to test, and a line crossing its own end point is caught too.
    for (size_t i = 0; i < lines.size(); ++i) {
        for (size_t k = 1; k + 1 < lines[i].size(); ++k) {
            if (auto it = endOwner.find(lines[i][k]); it != endOwner.end()) {
                return "line " + std::to_string(i) + " runs over an end point of line " +
                       std::to_string(it->second) + " at (" + std::to_string(lines[i][k].row) +
                       ", " + std::to_string(lines[i][k].col) + ")";
            }
        }
    }
    return {};
}

std::string LevelData::IdProblem(std::string_view id) {
    if (id.empty()) {
        return "the id line is empty";
    }
    if (id.size() > kMaxLevelIdBytes) {
        return "the id line is longer than " + std::to_string(kMaxLevelIdBytes) + " bytes";
    }
    // The save file keys progress by id and writes bad bytes as U+FFFD: progress would be saved
    // under one key and looked up under another.
    if (!Engine::IsValidUtf8(id)) {
        return "the id line is not valid UTF-8";
    }
    for (char ch : id) {
        // Where `char` is signed, UTF-8 bytes of 0x80 and above are negative and would all compare
        // below 0x20 without the cast.
        if (static_cast<unsigned char>(ch) < 0x20) {
            return "the id line holds a control character";
        }
    }
    return {};
}

namespace {

std::string At(const CellPos& p) {
    return "row " + std::to_string(p.row) + ", column " + std::to_string(p.col);
}

std::string CellKind(int32_t value) {
    return value == kBlockCell ? "a block" : value == kBlankCell ? "a blank cell" : "an unknown cell";
}

}  // namespace

// Relies on ParseLevelFile() having checked that path cells lie inside the grid. Cell values are
// judged first over the whole board, including cells no line touches.
std::string LevelData::CheckSolution(const BoardStructure& board) {
    for (int32_t r = 0; r < board.rows; ++r) {
        for (int32_t c = 0; c < board.cols; ++c) {
            int32_t value = board.cells[r][c];
            if (value < kOpenCell || value > kBlankCell) {
                return "cell at " + At({r, c}) + " has value " + std::to_string(value) +
                       "; cell values are 0 open, 1 block, 2 blank";
            }
        }
    }
    // One slot per cell in row order, holding the index of the line that passes it, or -1. With 5
    // columns, row 2, column 3 is slot 13.
    std::vector<int32_t> owner(static_cast<size_t>(board.rows) * board.cols, -1);
    for (size_t i = 0; i < board.lines.size(); ++i) {
        const std::vector<CellPos>& path = board.lines[i];
        std::string line = "line " + std::to_string(i) + ": ";
        for (size_t k = 0; k < path.size(); ++k) {
            const CellPos& p = path[k];
            int32_t value = board.cells[p.row][p.col];
            if (value != kOpenCell) {
                return line + "cell " + std::to_string(k) + " at " + At(p) + " is " +
                       CellKind(value) + ", not an open cell";
            }
            // A cell repeated back to back is let through here, so that the owner check below
            // reports it as passed twice and not as a step between non-neighbours.
            if (k > 0 && !(path[k - 1] == p) && !path[k - 1].IsOrthogonalNeighbour(p)) {
                return line + "cells " + std::to_string(k - 1) + " and " + std::to_string(k) +
                       " (" + At(path[k - 1]) + " and " + At(p) + ") are not neighbours";
            }
            int32_t& cellOwner = owner[static_cast<size_t>(p.row) * board.cols + p.col];
            // Tested before the check for another owner, which would also match. The path (0,0),
            // (0,1), (0,0) has only neighbour steps and fails here at its third cell.
            if (cellOwner == static_cast<int32_t>(i)) {
                return line + "passes " + At(p) + " twice";
            }
            // Two lines over one cell make the solution impossible: a hint would lead the player
            // into a board no drawing finishes. End points were checked before, so only the
            // middles of two lines can meet here.
            if (cellOwner >= 0) {
                return "lines " + std::to_string(cellOwner) + " and " + std::to_string(i) +
                       " both pass " + At(p);
            }
            cellOwner = static_cast<int32_t>(i);
        }
    }
    return {};
}

// Rows may differ in length and the values may be any int32; the size is compared by
// ParseBoardStructure() and the values by CheckSolution(). An empty array gives an empty grid, not
// an error.
std::optional<GridCellValues> LevelData::ParseGridCells(const Json& array, std::string& error) {
    if (!array.is_array()) {
        error = "\"cells\" is not an array of arrays";
        return std::nullopt;
    }
    GridCellValues cells;
    cells.reserve(array.size());
    for (size_t r = 0; r < array.size(); ++r) {
        const Json& row = array[r];
        if (!row.is_array()) {
            error = "\"cells\" row " + std::to_string(r) + " is not an array";
            return std::nullopt;
        }
        std::vector<int32_t>& values = cells.emplace_back();
        values.reserve(row.size());
        for (size_t c = 0; c < row.size(); ++c) {
            auto value = ToInt32(row[c]);
            if (!value) {
                error = "\"cells\" row " + std::to_string(r) + " column " + std::to_string(c) +
                        " is not a 32-bit integer: " + Describe(row[c]);
                return std::nullopt;
            }
            values.push_back(*value);
        }
    }
    return cells;
}

std::optional<LinePaths> LevelData::ParseLinePositions(const Json& array, std::string& error,
                                                       bool endPointsOnly) {
    if (!array.is_array()) {
        error = "\"line_coords\" is not an array of arrays";
        return std::nullopt;
    }
    LinePaths lines;
    lines.reserve(array.size());
    for (size_t i = 0; i < array.size(); ++i) {
        const Json& coords = array[i];
        if (!coords.is_array()) {
            error = "line " + std::to_string(i) + " is not an array of numbers";
            return std::nullopt;
        }
        if (coords.size() % 2 != 0) {
            error = "line " + std::to_string(i) + " has an odd count of numbers (" +
                    std::to_string(coords.size()) + "); coordinates come in row, column pairs";
            return std::nullopt;
        }
        // The checks below and the loop rest on this minimum: with `endPointsOnly`, two numbers
        // would make the step 0 and the loop endless, and none would wrap the subtraction. It also
        // guarantees that front() and back() are separate entries.
        if (coords.size() < 4) {
            error = "line " + std::to_string(i) + " has fewer than two cells";
            return std::nullopt;
        }
        std::vector<CellPos>& path = lines.emplace_back();
        path.reserve(endPointsOnly ? 2 : coords.size() / 2);
        // End points only: the step goes straight from the first pair to the last.
        size_t step = endPointsOnly ? coords.size() - 2 : 2;
        // For 8 numbers with `endPointsOnly` the step is 6, so `k` takes 0 and 6: the first and
        // last pair. With 4 numbers the step is 2 in both modes.
        for (size_t k = 0; k + 1 < coords.size(); k += step) {
            auto row = ToInt32(coords[k]);
            auto col = ToInt32(coords[k + 1]);
            if (!row || !col) {
                // Names the position in the flat list, not the cell. If both numbers of a pair are
                // bad, the row's is reported.
                error = "line " + std::to_string(i) + " number " + std::to_string(row ? k + 1 : k) +
                        " is not a 32-bit integer: " + Describe(coords[row ? k + 1 : k]);
                return std::nullopt;
            }
            path.emplace_back(*row, *col);
        }
    }
    return lines;
}

}  // namespace Tavik::Lintra
