// The level record's file form: its exact layout, reading it back, and refusing damaged records.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "framework/json_reader.h"
#include "framework/json_writer.h"
#include "puzzle/level_save_data.h"

namespace Tavik::Lintra::Testing {
namespace {

// Checks the record in both directions: Save's value is turned into JSON text and compared as a
// string, and JSON texts are parsed and passed to FromSave. HalfPlayed supplies a record with
// paths, hints and moves all filled in, shared by the layout and round-trip tests. Parsing and
// FromSave each return an optional, so the damaged-record test first asserts that the text parsed;
// an empty result after that is a refusal by FromSave.
LevelSaveData HalfPlayed() {
    LevelSaveData data;
    data.placedLineSegments =
        LinePaths{{{0, 0}, {0, 1}, {1, 1}}, {{2, 0}, {2, 2}}, {{3, 2}, {3, 3}}};
    // Not in ascending order, so a save that sorted the indices would fail the layout test.
    data.hintLineIndices = {2, 0};
    data.numMoves = 2;
    return data;
}

TEST(LevelSaveData, SavesTheRecordsFirstThreeMembersInFileOrder) {
    LevelSaveData noPaths;
    // A present but empty list, unlike the absent one in a default record; both must be written as
    // [].
    noPaths.placedLineSegments.emplace();
    // Each path becomes one flat array of coordinates: {0,0}, {0,1}, {1,1} is written as
    // [0,0,0,1,1,1].
    const std::pair<LevelSaveData, const char*> cases[] = {
        {HalfPlayed(),
         R"({"placed_line_segments":[[0,0,0,1,1,1],[2,0,2,2],[3,2,3,3]],"num_moves":2,"hints":[2,0]})"},
        {LevelSaveData(), R"({"placed_line_segments":[],"num_moves":0,"hints":[]})"},
        {noPaths, R"({"placed_line_segments":[],"num_moves":0,"hints":[]})"},
    };
    for (const auto& [data, expected] : cases) {
        EXPECT_EQ(Utilities::ConvertToJsonString(data.Save()), expected);
    }
}

TEST(LevelSaveData, AbsentOrEmptyPathListReadsAsANewRecord) {
    for (const char* text :
         {R"({"num_moves":1})", R"({"placed_line_segments":[],"num_moves":1})"}) {
        std::optional<LevelSaveData> data =
            LevelSaveData::FromSave(*Utilities::ParseJsonString(text));
        ASSERT_TRUE(data) << text;
        EXPECT_FALSE(data->placedLineSegments) << text;
        EXPECT_EQ(data->numMoves, 1) << text;
    }
}

TEST(LevelSaveData, ReadsBackIntoTheSameRecord) {
    for (const LevelSaveData& data : {HalfPlayed(), LevelSaveData()}) {
        std::optional<std::string> text = Utilities::ConvertToJsonString(data.Save());
        std::optional<SaveValue> parsed = Utilities::ParseJsonString(*text);
        ASSERT_TRUE(parsed);
        // An empty optional never equals a record, so a refusal fails here too.
        EXPECT_EQ(LevelSaveData::FromSave(*parsed), data) << *text;
    }
    // Save writes [] for an absent list, so reading must turn [] back into absent or a new record
    // would look started.
    EXPECT_FALSE(LevelSaveData::FromSave(LevelSaveData().Save())->placedLineSegments)
        << "a new record stays new";
}

TEST(LevelSaveData, ANegativeMoveCountReadsAsZeroWithAnError) {
    Engine::CapturingLog log;
    std::optional<SaveValue> record = Utilities::ParseJsonString(R"({"num_moves":-7})");
    ASSERT_TRUE(record);
    std::optional<LevelSaveData> data = LevelSaveData::FromSave(*record);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->numMoves, 0);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "\"num_moves\" is -7, below 0; read as 0"));
}

TEST(LevelSaveData, DamagedRecordsAreRefusedWithAReason) {
    // Each text is valid JSON with a wrong shape or type, such as three numbers that cannot pair
    // up into points, or a fractional move count.
    const char* damaged[] = {
        R"([])",
        R"({"placed_line_segments":[[0,0,1]]})",
        R"({"placed_line_segments":[[0,"a"]]})",
        R"({"placed_line_segments":{}})",
        R"({"num_moves":"2"})",
        R"({"num_moves":2.5})",
        R"({"hints":[true]})",
    };
    for (const char* text : damaged) {
        std::optional<SaveValue> parsed = Utilities::ParseJsonString(text);
        ASSERT_TRUE(parsed) << text;
        std::string error;
        EXPECT_FALSE(LevelSaveData::FromSave(*parsed, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
}  // namespace Tavik::Lintra::Testing
