// The level record's file form: written into and read from the save file's "level_save_datas".
#include "puzzle/level_save_data.h"

#include "engine/log.h"

namespace Tavik::Lintra {
namespace {

// Returns false on every path, so a reader can report and give up in a single return statement. A
// null `error` only drops the message.
bool Fail(std::string* error, const std::string& message) {
    if (error) {
        *error = message;
    }
    return false;
}

// Appends to `out` without clearing it, and the items read before a bad one stay there, so the
// caller must discard `out` when this returns false. An empty list succeeds and adds nothing.
bool ReadIntList(const SaveValue& value, const char* key, std::vector<int32_t>& out,
                 std::string* error) {
    const SaveList* list = value.AsList();
    if (!list) {
        return Fail(error, std::string("\"") + key + "\" is not a list");
    }
    out.reserve(list->size());
    for (const SaveValue& item : *list) {
        std::optional<int32_t> number = item.AsInt();
        if (!number) {
            return Fail(error, std::string("\"") + key + "\" holds something other than ints");
        }
        out.push_back(*number);
    }
    return true;
}

bool ReadLines(const SaveValue& value, LinePaths& lines, std::string* error) {
    const SaveList* list = value.AsList();
    if (!list) {
        return Fail(error, "\"placed_line_segments\" is not a list");
    }
    lines.reserve(list->size());
    for (const SaveValue& line : *list) {
        std::vector<int32_t> numbers;
        if (!ReadIntList(line, "placed_line_segments", numbers, error)) {
            return false;
        }
        // Checked before pairing, because the loop reads numbers[i + 1] and would run past the end
        // on an odd count. With an even count, [2, 3, 2, 4] becomes the cells (2, 3) and (2, 4).
        if (numbers.size() % 2 != 0) {
            return Fail(error, "a line of \"placed_line_segments\" has an odd count of numbers");
        }
        // Added even when the list is empty, so each later path keeps its line position.
        std::vector<CellPos>& cells = lines.emplace_back();
        cells.reserve(numbers.size() / 2);
        for (size_t i = 0; i < numbers.size(); i += 2) {
            cells.emplace_back(numbers[i], numbers[i + 1]);
        }
    }
    return true;
}

}  // namespace

SaveMap LevelSaveData::Save() const {
    SaveList lines;
    // Absent paths and an engaged but empty list are both written as [], so the file does not tell
    // them apart.
    if (placedLineSegments) {
        lines.reserve(placedLineSegments->size());
        for (const std::vector<CellPos>& path : *placedLineSegments) {
            SaveList flat;
            flat.reserve(path.size() * 2);
            for (const CellPos& cell : path) {
                flat.emplace_back(cell.row);
                flat.emplace_back(cell.col);
            }
            lines.emplace_back(std::move(flat));
        }
    }
    SaveMap record;
    record.Set("placed_line_segments", std::move(lines));
    record.Set("num_moves", numMoves);
    SaveList hints(hintLineIndices.begin(), hintLineIndices.end());
    record.Set("hints", std::move(hints));
    return record;
}

std::optional<LevelSaveData> LevelSaveData::FromSave(const SaveValue& record, std::string* error) {
    if (!record.IsMap()) {
        Fail(error, "the level record is not an object");
        return std::nullopt;
    }
    LevelSaveData data;
    if (const SaveValue* lines = record.Find("placed_line_segments")) {
        // The optional is engaged first and filled in place. If reading fails, the half-filled
        // `data` is dropped with the return and no part of it reaches the caller.
        if (!ReadLines(*lines, data.placedLineSegments.emplace(), error)) {
            return std::nullopt;
        }
        // No paths at all is how a new record is written.
        if (data.placedLineSegments->empty()) {
            // Back to absent, so a new record that is saved and read again still compares equal to
            // the original.
            data.placedLineSegments.reset();
        }
    }
    if (const SaveValue* moves = record.Find("num_moves")) {
        if (!moves->IsInt()) {
            Fail(error, "\"num_moves\" is not an int");
            return std::nullopt;
        }
        // A hand-edited count: below 0 is read as 0, as the star and hint counts are.
        data.numMoves = *moves->AsInt();
        if (data.numMoves < 0) {
            Engine::Log::Error("[LevelSaveData] \"num_moves\" is " +
                               std::to_string(data.numMoves) + ", below 0; read as 0");
            data.numMoves = 0;
        }
    }
    if (const SaveValue* hints = record.Find("hints")) {
        if (!ReadIntList(*hints, "hints", data.hintLineIndices, error)) {
            return std::nullopt;
        }
    }
    return data;
}

}  // namespace Tavik::Lintra
