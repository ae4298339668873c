// The progress manager's "game" save section: written in the file's member order, read back
// entry by entry so that one damaged entry costs only itself.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/log.h"
#include "framework/save_manager.h"
#include "puzzle/game_grid.h"
#include "puzzle/game_manager.h"

namespace Tavik::Lintra {
namespace {

// Converts the manager's progress to a save section and rebuilds it from one. Save() gathers three
// per-pack lists, the level records and three counters; LoadSave() fetches the section and passes
// it to LoadSection(), which clears the old progress before refilling it member by member. The
// per-pack lists share ForEachPackEntry, which checks the shape of an entry and looks for repeats
// while a callback judges and stores the value. Level records have a loop of their own, because
// they are keyed by level and may need trimming first.
constexpr const char* kPackIdKey = "pack_id";

void LogSectionError(const std::string& problem) {
    Engine::Log::Error("[GameManager] Save section \"game\": " + problem);
}

// The index counts from zero, so the first element is reported as "last_completed" entry 0.
std::string EntryName(const char* listKey, size_t index) {
    return std::string("\"") + listKey + "\" entry " + std::to_string(index);
}

// Calls `read(packId, value)` for every entry {"pack_id": string, valueKey: value} of a per-pack
// list; `read` returns what is wrong, or "" once it has stored the value. Only the first entry
// accepted for a pack counts; faults are logged and skipped.
template <typename Read>
void ForEachPackEntry(const SaveValue* list, const char* listKey, const char* valueKey, Read read) {
    // An absent member is no fault and is not logged: the map it would fill stays empty, as
    // LoadSection left it.
    if (!list) {
        return;
    }
    const SaveList* entries = list->AsList();
    if (!entries) {
        LogSectionError(std::string("\"") + listKey + "\" is not a list; ignored");
        return;
    }
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < entries->size(); ++i) {
        const SaveValue& entry = (*entries)[i];
        if (!entry.IsMap()) {
            LogSectionError(EntryName(listKey, i) + " is not an object; dropped");
            continue;
        }
        const SaveValue* packId = entry.Find(kPackIdKey);
        if (!packId || !packId->IsString()) {
            LogSectionError(EntryName(listKey, i) + " has no pack id; dropped");
            continue;
        }
        // A dropped entry must not shadow a later valid one: a pack counts as seen once accepted.
        if (seen.contains(*packId->AsString())) {
            LogSectionError(EntryName(listKey, i) + " repeats the pack id \"" +
                            *packId->AsString() + "\"; keeping the first entry");
            continue;
        }
        const SaveValue* value = entry.Find(valueKey);
        if (!value) {
            LogSectionError(EntryName(listKey, i) + " (pack \"" + *packId->AsString() +
                            "\") has no \"" + valueKey + "\"; dropped");
            continue;
        }
        // The callback both judges and stores. An empty result means the value is already in its
        // map, so a callback must finish its checks before it stores anything.
        std::string problem = read(*packId->AsString(), *value);
        if (!problem.empty()) {
            LogSectionError(EntryName(listKey, i) + " (pack \"" + *packId->AsString() +
                            "\"): " + problem + "; dropped");
            continue;
        }
        // Reached once the value is stored. With three entries for one pack, the first damaged and
        // the other two good, the second is stored and the third is reported as a repeat.
        seen.insert(*packId->AsString());
    }
}

// Accepts a piece only if the number uses it up completely and fits 32 bits. "12" gives 12 and
// "-3" gives -3, while "", "12x", "+5" and "3000000000" give none.
std::optional<int32_t> ParseDecimal(std::string_view piece) {
    int32_t number = 0;
    const char* end = piece.data() + piece.size();
    auto [stop, status] = std::from_chars(piece.data(), end, number);
    if (piece.empty() || status != std::errc() || stop != end) {
        return std::nullopt;
    }
    return number;
}

// The packed form "index_status_index_status…". Sets `problem` (and returns none) for an odd
// count, a piece that is not a decimal number, a negative index or an unknown status; notes a
// repeated index, which keeps its first place and the higher status.
std::optional<GameManager::LevelStatuses> ParseStatuses(const std::string& text,
                                                        std::string& problem,
                                                        std::string& repeats) {
    std::vector<std::string_view> pieces;
    std::string_view rest = text;
    for (size_t bar = rest.find('_'); bar != std::string_view::npos; bar = rest.find('_')) {
        pieces.push_back(rest.substr(0, bar));
        rest.remove_prefix(bar + 1);
    }
    // What follows the last bar is a piece too, even when it is empty. An empty text therefore
    // gives one piece and fails the even count below, and so does "0_1_" with its three pieces.
    pieces.push_back(rest);
    if (pieces.size() % 2 != 0) {
        problem = "the status string \"" + text + "\" has an odd number of pieces";
        return std::nullopt;
    }
    GameManager::LevelStatuses statuses;
    for (size_t i = 0; i < pieces.size(); i += 2) {
        std::optional<int32_t> index = ParseDecimal(pieces[i]);
        std::optional<int32_t> status = ParseDecimal(pieces[i + 1]);
        // One bad pair costs the pack its whole string: the pairs collected so far are discarded
        // with `statuses`, and ForEachPackEntry drops the entry.
        if (!index || !status) {
            problem = "the status string \"" + text + "\" holds a piece that is not a number";
            return std::nullopt;
        }
        // ParseDecimal lets a minus sign through, so negative indexes have to be refused here.
        if (*index < 0 ||
            (*status != GameManager::kStatusCompleted && *status != GameManager::kStatusStarred)) {
            problem = "the status string \"" + text + "\" holds level " + std::to_string(*index) +
                      " with status " + std::to_string(*status);
            return std::nullopt;
        }
        // For a repeated index Add keeps the first entry, and `stored` points at that entry's
        // status, which is how the lower branch can raise it in place.
        auto [stored, added] = statuses.Add(*index, *status);
        if (!added) {
            // Builds the list for the caller's log line. An index is added at each repetition, so
            // levels 4, 4, 7, 4 give "4, 4".
            repeats += (repeats.empty() ? "" : ", ") + std::to_string(*index);
            *stored = std::max(*stored, *status);
        }
    }
    return statuses;
}

// The record's path lists, or null when it has none to look at.
const SaveList* PathLists(const SaveValue& record) {
    const SaveValue* lines = record.Find("placed_line_segments");
    return lines ? lines->AsList() : nullptr;
}

// Looks without changing anything, so that LoadLevelSaveDatas copies a record only when there is
// something to trim. Elements that are not lists are passed over and reach LevelSaveData::FromSave
// as they are.
bool HasOddLine(const SaveValue& record) {
    const SaveList* lines = PathLists(record);
    if (!lines) {
        return false;
    }
    for (const SaveValue& line : *lines) {
        if (const SaveList* numbers = line.AsList(); numbers && numbers->size() % 2 != 0) {
            return true;
        }
    }
    return false;
}

// Paths are read in whole pairs: a line with an odd count loses its last number. Returns how
// many lines were trimmed.
int TrimOddLines(SaveValue& record) {
    SaveMap* members = record.AsMap();
    SaveValue* lines = members ? members->Find("placed_line_segments") : nullptr;
    SaveList* list = lines ? lines->AsList() : nullptr;
    if (!list) {
        return 0;
    }
    int trimmed = 0;
    for (SaveValue& line : *list) {
        if (SaveList* numbers = line.AsList(); numbers && numbers->size() % 2 != 0) {
            // An odd count is at least 1, so there is a number to remove. A line of 0, 0, 0, 1, 5
            // becomes 0, 0, 0, 1.
            numbers->pop_back();
            ++trimmed;
        }
    }
    return trimmed;
}

// A member that is absent reads as 0; one of the wrong kind or below 0 too, with an error.
int32_t ReadCount(const SaveValue& section, const char* key) {
    const SaveValue* value = section.Find(key);
    if (!value) {
        return 0;
    }
    if (!value->IsInt()) {
        LogSectionError(std::string("\"") + key + "\" is not a 32-bit integer; read as 0");
        return 0;
    }
    // Zero itself is accepted; only values below it are replaced.
    if (*value->AsInt() < 0) {
        LogSectionError(std::string("\"") + key + "\" is " + std::to_string(*value->AsInt()) +
                        ", below 0; read as 0");
        return 0;
    }
    return *value->AsInt();
}

// Builds the entry shape that ForEachPackEntry reads. Pack "p1" with "last_completed_level" and 4
// becomes {"pack_id": "p1", "last_completed_level": 4}. The loader has to ask for the same value
// key.
SaveMap PackEntry(const std::string& packId, const char* valueKey, SaveValue value) {
    SaveMap entry;
    entry.Set(kPackIdKey, packId);
    entry.Set(valueKey, std::move(value));
    return entry;
}

}  // namespace

// These keys are the ones LoadSection looks up. If one were renamed on a single side, the saved
// member would read as absent: an empty list, or a counter of 0.
SaveMap GameManager::Save() {
    SaveMap section;
    section.Set("num_stars_earned", SaveNumStarsEarned());
    section.Set("last_completed", SaveLastCompleteLevels());
    section.Set("level_statuses", SaveLevelStatuses());
    section.Set("level_save_datas", SaveLevelDatas());
    section.Set("star_amount", starAmount);
    section.Set("hint_amount", hintAmount);
    section.Set("num_levels_till_ad", numLevelsTillAd);
    return section;
}

// The list and the value inside each entry carry the same key, which is why LoadNumStarsEarned
// passes that key twice.
SaveList GameManager::SaveNumStarsEarned() const {
    SaveList list;
    for (const auto& [packId, stars] : packNumStarsEarned.Entries()) {
        list.emplace_back(PackEntry(packId, "num_stars_earned", stars));
    }
    return list;
}

// Packs missing from the map are not written, and that absence carries meaning:
// OnActiveLevelComplete takes a missing pack as -1, whereas a stored 0 says the first level is
// done.
SaveList GameManager::SaveLastCompleteLevels() const {
    SaveList list;
    for (const auto& [packId, index] : packLastCompletedLevel.Entries()) {
        list.emplace_back(PackEntry(packId, "last_completed_level", index));
    }
    return list;
}

// Writes a pack's statuses in the form ParseStatuses splits: level 0 with status s and level 3
// with status t become "0_s_3_t". Packs without statuses are left out, because ParseStatuses
// rejects an empty string.
SaveList GameManager::SaveLevelStatuses() const {
    SaveList list;
    for (const auto& [packId, statuses] : packLevelStatuses.Entries()) {
        if (statuses.Empty()) {
            continue;  // A pack is listed once it has a status: the string is never empty.
        }
        std::string packed;
        for (const auto& [index, status] : statuses.Entries()) {
            // The bar goes before each pair except the first. A leading or trailing one would add
            // an empty piece, and the whole string would be refused on load.
            if (!packed.empty()) {
                packed += '_';
            }
            packed += std::to_string(index);
            packed += '_';
            packed += std::to_string(status);
        }
        list.emplace_back(PackEntry(packId, "level_statuses", packed));
    }
    return list;
}

SaveList GameManager::SaveLevelDatas() const {
    SaveList list;
    list.reserve(levelSaveDatas.Size());
    for (const auto& [levelId, record] : levelSaveDatas.Entries()) {
        SaveMap member = record->Save();
        // The level id is the key of the map, so it is added to the record's own members here;
        // LoadLevelSaveDatas reads it back as the key.
        member.Set("id", levelId);
        list.emplace_back(std::move(member));
    }
    return list;
}

// Returns false when there is no save manager, no section, or a section that is not a map. The
// current progress is then left as it was.
bool GameManager::LoadSave() {
    SaveManager* saves = SaveManager::Instance();
    const SaveValue* section = saves ? saves->LoadSave(*this) : nullptr;
    return section && LoadSection(*section);
}

// Replaces the progress and does not merge: a list missing from the section leaves its map empty.
// The kind is checked before anything is cleared, so a section of the wrong kind changes nothing.
// A true result means the section was a map, not that its entries were all accepted.
bool GameManager::LoadSection(const SaveValue& section) {
    if (!section.IsMap()) {
        LogSectionError("not an object; starting from the defaults");
        return false;
    }
    // A record the board is playing must stay alive while the map is replaced.
    if (gameGrid) {
        if (LevelSaveData* playing = gameGrid->CurrentLevelSaveData()) {
            for (const auto& entry : levelSaveDatas.Entries()) {
                // The board gives out a plain pointer, so the map entry that owns the record is
                // found by comparing addresses.
                if (entry.second.get() == playing) {
                    RemoveLevelSaveData(entry.first);
                    // The loop has to end here, because the removal changes the map it is walking
                    // through.
                    break;
                }
            }
        }
    }
    packNumStarsEarned.Clear();
    packLastCompletedLevel.Clear();
    packLevelStatuses.Clear();
    // Clearing comes before loading: an old record still in the map would make the loaded one with
    // the same id look like a repeat and be dropped.
    levelSaveDatas.Clear();
    LoadNumStarsEarned(section.Find("num_stars_earned"));
    LoadLastCompleteLevels(section.Find("last_completed"));
    LoadLevelStatuses(section.Find("level_statuses"));
    LoadLevelSaveDatas(section.Find("level_save_datas"));
    starAmount = ReadCount(section, "star_amount");
    hintAmount = ReadCount(section, "hint_amount");
    numLevelsTillAd = ReadCount(section, "num_levels_till_ad");
    return true;
}

// Add meets no existing key here: LoadSection has cleared the map, and ForEachPackEntry passes on
// no pack it has already accepted.
void GameManager::LoadNumStarsEarned(const SaveValue* list) {
    ForEachPackEntry(list, "num_stars_earned", "num_stars_earned",
                     [this](const std::string& packId, const SaveValue& value) -> std::string {
                         if (!value.IsInt()) {
                             return "\"num_stars_earned\" is not an integer";
                         }
                         packNumStarsEarned.Add(packId, *value.AsInt());
                         return "";
                     });
}

void GameManager::LoadLastCompleteLevels(const SaveValue* list) {
    ForEachPackEntry(list, "last_completed", "last_completed_level",
                     [this](const std::string& packId, const SaveValue& value) -> std::string {
                         std::optional<int32_t> index = value.AsInt();
                         // A value of another kind gives no index, so one test covers both kind
                         // and range. Index 0 is valid and stands for the first level.
                         if (!index || *index < 0) {
                             return "\"last_completed_level\" is not a level index";
                         }
                         packLastCompletedLevel.Add(packId, *index);
                         return "";
                     });
}

void GameManager::LoadLevelStatuses(const SaveValue* list) {
    ForEachPackEntry(list, "level_statuses", "level_statuses",
                     [this](const std::string& packId, const SaveValue& value) -> std::string {
                         if (!value.IsString()) {
                             return "\"level_statuses\" is not a string";
                         }
                         std::string problem;
                         std::string repeats;
                         std::optional<LevelStatuses> statuses =
                             ParseStatuses(*value.AsString(), problem, repeats);
                         if (!statuses) {
                             return problem;
                         }
                         // A repeat is logged here and not returned, since a returned text would
                         // make ForEachPackEntry drop the pack.
                         if (!repeats.empty()) {
                             LogSectionError("the statuses of pack \"" + packId +
                                             "\" repeat level " + repeats +
                                             "; keeping the higher status");
                         }
                         packLevelStatuses.Add(packId, std::move(*statuses));
                         return "";
                     });
}

// Repeats are checked against the map itself, which holds accepted records only. A damaged record
// therefore does not block a later good one with the same id.
void GameManager::LoadLevelSaveDatas(const SaveValue* list) {
    if (!list) {
        return;
    }
    const SaveList* records = list->AsList();
    if (!records) {
        LogSectionError("\"level_save_datas\" is not a list; ignored");
        return;
    }
    for (size_t i = 0; i < records->size(); ++i) {
        const SaveValue& record = (*records)[i];
        if (!record.IsMap()) {
            LogSectionError(EntryName("level_save_datas", i) + " is not an object; dropped");
            continue;
        }
        const SaveValue* id = record.Find("id");
        if (!id || !id->IsString() || id->AsString()->empty()) {
            LogSectionError(EntryName("level_save_datas", i) + " has no level id; dropped");
            continue;
        }
        const std::string& levelId = *id->AsString();
        if (levelSaveDatas.Contains(levelId)) {
            LogSectionError(EntryName("level_save_datas", i) + " repeats the level id \"" +
                            levelId + "\"; keeping the first record");
            continue;
        }
        std::optional<LevelSaveData> data;
        std::string problem;
        if (HasOddLine(record)) {
            // The section is const, so the trimming works on a copy. Records whose paths are all
            // even go to FromSave without one.
            SaveValue trimmed = record;
            int lines = TrimOddLines(trimmed);
            Engine::Log::Warning("[GameManager] Save section \"game\": the record of level \"" +
                                 levelId + "\" has " + std::to_string(lines) +
                                 " path(s) with an odd count; their last number is ignored");
            data = LevelSaveData::FromSave(trimmed, &problem);
        } else {
            data = LevelSaveData::FromSave(record, &problem);
        }
        if (!data) {
            LogSectionError("the record of level \"" + levelId + "\": " + problem + "; dropped");
            continue;
        }
        // Each record has its own heap allocation, so its address stays the same when the map
        // moves its entries. LoadSection relies on such addresses to find the record being played.
        levelSaveDatas.Add(levelId, std::make_unique<LevelSaveData>(std::move(*data)));
    }
}

}  // namespace Tavik::Lintra
