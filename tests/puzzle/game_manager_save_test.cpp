// The progress manager's "game" save section: exact round trips, damaged entries dropped one by
// one while the rest loads, and the defaults of a new player.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/save_file_example.h"
#include "engine/log.h"
#include "puzzle/game_manager_fixture.h"

namespace Testing {
namespace {

using Tavik::Lintra::GameManager;

// These counts carry no comma in front and no closing brace, since Section adds both. As the
// default tail, the same numbers stand in the loaded and the expected text of a case, so a
// comparison differs just in the lists under test.
constexpr const char* kTail = R"("star_amount":2,"hint_amount":5,"num_levels_till_ad":3)";

// Joins raw JSON pieces in the key order the manager writes: stars, last completed, statuses,
// records, then the counts. Tests compare this text byte for byte with what is written back, so
// the key order and the lack of spaces matter. Nothing is escaped or wrapped: a list argument must
// bring its own brackets, as in "[]".
std::string Section(const std::string& stars, const std::string& last, const std::string& statuses,
                    const std::string& records, const std::string& tail = kTail) {
    return R"({"num_stars_earned":)" + stars + R"(,"last_completed":)" + last +
           R"(,"level_statuses":)" + statuses + R"(,"level_save_datas":)" + records + "," + tail +
           "}";
}

// The root object holds the "game" member and nothing else, which lets a test compare a whole
// saved file with File(section).
std::string File(const std::string& section) {
    return R"({"game":)" + section + "}";
}

// The example file's "game" member, cut out of the text as written.
std::string ExampleSection() {
    // The cut relies on the example text starting with exactly {"game": and on "sound_manager"
    // being the member right after it. The prefix is 8 characters long, so the section starts at
    // offset 8 and ends just before the comma in front of "sound_manager".
    std::string file = kExampleSaveFile;
    size_t start = std::string(R"({"game":)").size();
    return file.substr(start, file.find(R"(,"sound_manager")") - start);
}

// Returns a copy of the pairs (level index, status) in stored order. A pack the manager doesn't
// know gives an empty list, so a failed lookup shows up as a readable mismatch and not as a null
// dereference.
std::vector<std::pair<int32_t, int32_t>> Statuses(GameManager& manager, const std::string& packId) {
    const GameManager::LevelStatuses* statuses = manager.PackLevelStatuses().Find(packId);
    return statuses ? statuses->Entries() : std::vector<std::pair<int32_t, int32_t>>{};
}

TEST(GameManagerSaveTest, ExampleFileLoadsIntoTheDocumentedState) {
    GameManagerHarness world({.saveFile = kExampleSaveFile});
    GameManager& manager = world.Manager();
    EXPECT_EQ(manager.StarAmount(), 2);
    EXPECT_EQ(manager.HintAmount(), 5);
    EXPECT_EQ(manager.NumLevelsTillAd(), 3);
    // The example holds no carried star records, so the rich section of the next test is what
    // covers a filled list.
    EXPECT_TRUE(manager.PackNumStarsEarned().Empty());
    // ASSERT stops the test here when the pack is absent, because the next line dereferences the
    // pointer.
    ASSERT_NE(manager.PackLastCompletedLevel().Find("pack_a"), nullptr);
    EXPECT_EQ(*manager.PackLastCompletedLevel().Find("pack_a"), 2);
    using Pairs = std::vector<std::pair<int32_t, int32_t>>;
    // The status string is a flat run of level and status: levels 0 and 2 have status 1, level 1
    // has status 0.
    EXPECT_EQ(Statuses(manager, "pack_a"), (Pairs{{0, 1}, {1, 0}, {2, 1}}));
    Tavik::Lintra::LevelSaveData* record = manager.FindLevelSaveData("lvl_x");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->numMoves, 2);
    EXPECT_TRUE(record->hintLineIndices.empty());
    // The paths are optional: has_value tells a record that carries a path list from one without
    // it, and must hold before the size is read.
    ASSERT_TRUE(record->placedLineSegments.has_value());
    ASSERT_EQ(record->placedLineSegments->size(), 3u);
    // A path is saved as a flat list of numbers and read two at a time, so this one, 0,0,0,1,1,1,
    // becomes three cells.
    EXPECT_EQ(record->placedLineSegments->at(0),
              (std::vector<Tavik::Lintra::CellPos>{{0, 0}, {0, 1}, {1, 1}}));
}

// Pack, status and record order all survive; so do records without paths and carried star
// records.
TEST(GameManagerSaveTest, SectionsWriteBackByteIdentical) {
    // Made to expose any sorting or clean-up: "zeta" comes before "alpha", the levels run 7, 3, 5,
    // the hints hold 1 twice, and one record has paths but 0 moves while the other has moves but
    // no paths. The two paths differ in length, 4 numbers and 6, so both two and three cells are
    // written back.
    const std::string rich = Section(
        R"([{"pack_id":"zeta","num_stars_earned":4},{"pack_id":"alpha","num_stars_earned":1}])",
        R"([{"pack_id":"zeta","last_completed_level":7},{"pack_id":"alpha","last_completed_level":0}])",
        R"([{"pack_id":"zeta","level_statuses":"7_1_3_0_5_1"},{"pack_id":"alpha","level_statuses":"0_0"}])",
        R"([{"placed_line_segments":[[1,1,1,2],[0,0,0,1,0,2]],"num_moves":0,"hints":[1,1],"id":"z_9"},)"
        R"({"placed_line_segments":[],"num_moves":4,"hints":[],"id":"a_1"}])",
        R"("star_amount":0,"hint_amount":1,"num_levels_till_ad":0)");
    for (const std::string& section : {ExampleSection(), rich}) {
        // The log has to exist before the harness, because the section is loaded while the harness
        // is built and messages from that load would otherwise be missed.
        Engine::CapturingLog log;
        GameManagerHarness world({.saveFile = File(section)});
        EXPECT_EQ(world.SectionText(), section);
        // Identical text alone could hide a complaint about a valid section, so the manager must
        // also have logged no error of its own.
        EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, "[GameManager]"));
    }
}

TEST(GameManagerSaveTest, WrittenFileReadsBackIntoTheSameState) {
    // Both strings live outside the block because the first world must be gone before the second
    // is built from the file.
    std::string file;
    std::string written;
    {
        GameManagerHarness world;
        GameManager& manager = world.Manager();
        // Finished in the order 0, 2, 1 in one pack, then another pack's level 1.
        manager.SetLevelComplete(world.Level(0, 0), 1);
        // Level 2 is finished before level 1, which fixes two rules at once: the status string
        // keeps the order of completion, "0_1_2_1_1_0", and the last completed level stays 2 when
        // the lower level 1 is finished afterwards.
        manager.SetLevelComplete(world.Level(0, 2), 1);
        manager.SetLevelComplete(world.Level(0, 1), 0);
        manager.SetLevelComplete(world.Level(1, 1), 0);
        // Starting a level and taking a hint creates a record for a level that isn't finished, so
        // the file also carries progress in mid-level.
        ASSERT_TRUE(world.Start(0, 3));
        world.grid->ShowHint();
        manager.IncreaseStarAmount(2);
        // The file has to be written before it is read, and the section text is taken from the
        // same unchanged state, so the two can be compared below.
        ASSERT_TRUE(Tavik::SaveManager::Instance()->Save());
        file = Engine::ReadWholeFile(world.world.files.DataPath("save.json").string()).value();
        written = world.SectionText();
        EXPECT_NE(written.find(R"({"pack_id":"pack_a","level_statuses":"0_1_2_1_1_0"})"),
                  std::string::npos);
        EXPECT_NE(written.find(R"("last_completed":[{"pack_id":"pack_a","last_completed_level":2},)"
                               R"({"pack_id":"pack_stars","last_completed_level":1}])"),
                  std::string::npos);
    }
    // The harness saves the "game" section alone, so the file is exactly that section in its
    // wrapper, without spaces or a line break at the end.
    EXPECT_EQ(file, File(written));
    GameManagerHarness reread({.saveFile = file});
    EXPECT_EQ(reread.SectionText(), written);
    EXPECT_EQ(reread.Manager().StarAmount(), 2);
    // The record's id is the pack id, an underscore and the level index. The one hint shown before
    // saving must come back as one stored index.
    EXPECT_EQ(reread.Manager().FindLevelSaveData("pack_a_3")->hintLineIndices.size(), 1u);
}

// One row of the damage table. The section is loaded, written back and compared with survived, and
// an error must have been logged for what was lost.
struct DamagedCase {
    const char* name;
    std::string section;
    // The section as written back after loading: what survived.
    std::string survived;
    // A fragment of the expected message, matched anywhere in an error. It needs just enough text
    // to tell this fault from others, such as the entry number or the key.
    const char* error;
};

// Most rows put a damaged entry next to a sound one, so a loader that gave up at the first fault
// would lose the sound entry and fail the comparison.
std::vector<DamagedCase> DamagedCases() {
    const std::string good = R"({"placed_line_segments":[],"num_moves":3,"hints":[],"id":"good"})";
    // The damaged record goes first, so the good one survives only if reading goes on after the
    // drop.
    auto records = [&good](const std::string& bad) {
        return Section("[]", "[]", "[]", "[" + bad + "," + good + "]");
    };
    const std::string onlyGood = Section("[]", "[]", "[]", "[" + good + "]");
    // The damaged string belongs to pack "a" and is followed by pack "b". The piece is pasted
    // between quotes without escaping, so it must not hold a quote itself.
    auto statuses = [](const std::string& bad) {
        return Section("[]", "[]",
                       R"([{"pack_id":"a","level_statuses":")" + bad +
                           R"("},{"pack_id":"b","level_statuses":"0_0"}])",
                       "[]");
    };
    // One bad piece costs the pack its whole string: "0_1_x_1" loses the readable 0_1 as well, and
    // only pack "b" is written back.
    const std::string onlyB =
        Section("[]", "[]", R"([{"pack_id":"b","level_statuses":"0_0"}])", "[]");
    // Three rules run through the rows. For a repeated id the first readable entry wins: levels 2
    // and 9 for pack "a" leave 2. A dropped entry doesn't claim its id: after -3 and an entry
    // without a level, the later 2 is kept. Counts can't be dropped, so the text "2" and the
    // number -7 are both read as 0.
    return {
        {"repeated pack in last_completed",
         Section(
             "[]",
             R"([{"pack_id":"a","last_completed_level":2},{"pack_id":"b","last_completed_level":1},)"
             R"({"pack_id":"a","last_completed_level":9}])",
             "[]", "[]"),
         Section(
             "[]",
             R"([{"pack_id":"a","last_completed_level":2},{"pack_id":"b","last_completed_level":1}])",
             "[]", "[]"),
         R"("last_completed" entry 2 repeats the pack id "a"; keeping the first entry)"},
        {"repeated pack in level_statuses",
         Section(
             "[]", "[]",
             R"([{"pack_id":"a","level_statuses":"0_1"},{"pack_id":"a","level_statuses":"1_1"}])",
             "[]"),
         Section("[]", "[]", R"([{"pack_id":"a","level_statuses":"0_1"}])", "[]"),
         R"("level_statuses" entry 1 repeats the pack id "a")"},
        {"repeated pack in num_stars_earned",
         Section(R"([{"pack_id":"a","num_stars_earned":3},{"pack_id":"a","num_stars_earned":8}])",
                 "[]", "[]", "[]"),
         Section(R"([{"pack_id":"a","num_stars_earned":3}])", "[]", "[]", "[]"),
         R"("num_stars_earned" entry 1 repeats the pack id "a")"},
        {"odd status count", statuses("0_1_2"), onlyB, "has an odd number of pieces"},
        {"non-numeric status piece", statuses("0_1_x_1"), onlyB, "not a number"},
        {"empty status piece", statuses("0_1_2_"), onlyB, "not a number"},
        {"signed status piece", statuses("0_+1"), onlyB, "not a number"},
        {"out-of-range status piece", statuses("0_1_99999999999_0"), onlyB, "not a number"},
        {"unknown status", statuses("0_2"), onlyB, "holds level 0 with status 2"},
        {"status string of the wrong kind",
         Section("[]", "[]",
                 R"([{"pack_id":"a","level_statuses":5},{"pack_id":"b","level_statuses":"0_0"}])",
                 "[]"),
         onlyB, "\"level_statuses\" is not a string"},
        {"negative last completed",
         Section("[]", R"([{"pack_id":"a","last_completed_level":-3}])", "[]", "[]"),
         Section("[]", "[]", "[]", "[]"), "is not a level index"},
        {"per-pack entry without pack id",
         Section("[]", R"([{"last_completed_level":1},7])", "[]", "[]"),
         Section("[]", "[]", "[]", "[]"), R"("last_completed" entry 0 has no pack id)"},
        {"per-pack entry that is not an object",
         Section("[]", R"([7,{"pack_id":"a","last_completed_level":1}])", "[]", "[]"),
         Section("[]", R"([{"pack_id":"a","last_completed_level":1}])", "[]", "[]"),
         R"("last_completed" entry 0 is not an object)"},
        {"dropped entry before a valid one of the same pack",
         Section("[]",
                 R"([{"pack_id":"a","last_completed_level":-3},{"pack_id":"a"},)"
                 R"({"pack_id":"a","last_completed_level":2}])",
                 "[]", "[]"),
         Section("[]", R"([{"pack_id":"a","last_completed_level":2}])", "[]", "[]"),
         R"("last_completed" entry 1 (pack "a") has no "last_completed_level")"},
        {"bad status string before a valid one of the same pack",
         Section(
             "[]", "[]",
             R"([{"pack_id":"a","level_statuses":"0_x"},{"pack_id":"a","level_statuses":"0_1"}])",
             "[]"),
         Section("[]", "[]", R"([{"pack_id":"a","level_statuses":"0_1"}])", "[]"),
         R"("level_statuses" entry 0 (pack "a"))"},
        {"per-pack list of the wrong kind", Section("[]", R"({"a":1})", "[]", "[]"),
         Section("[]", "[]", "[]", "[]"), R"("last_completed" is not a list)"},
        {"record that is not an object", records("5"), onlyGood,
         R"("level_save_datas" entry 0 is not an object)"},
        {"record without id", records(R"({"num_moves":1,"hints":[]})"), onlyGood,
         "has no level id"},
        {"record with an empty id", records(R"({"num_moves":1,"hints":[],"id":""})"), onlyGood,
         "has no level id"},
        {"record with a non-numeric path",
         records(R"({"placed_line_segments":[[0,"x"]],"num_moves":1,"hints":[],"id":"bad"})"),
         onlyGood, R"(the record of level "bad")"},
        {"record with moves of the wrong kind",
         records(R"({"num_moves":"2","hints":[],"id":"bad"})"), onlyGood, "\"num_moves\""},
        {"record with hints of the wrong kind", records(R"({"num_moves":2,"hints":{},"id":"bad"})"),
         onlyGood, "\"hints\""},
        {"repeated record id",
         Section("[]", "[]", "[]", "[" + good + R"(,{"num_moves":9,"hints":[],"id":"good"}])"),
         onlyGood, R"(repeats the level id "good")"},
        {"count of the wrong kind",
         Section("[]", "[]", "[]", "[]",
                 R"("star_amount":"2","hint_amount":5,"num_levels_till_ad":3)"),
         Section("[]", "[]", "[]", "[]",
                 R"("star_amount":0,"hint_amount":5,"num_levels_till_ad":3)"),
         R"("star_amount" is not a 32-bit integer)"},
        {"negative counts",
         Section("[]", "[]", "[]", "[]",
                 R"("star_amount":-1,"hint_amount":-7,"num_levels_till_ad":-2147483648)"),
         Section("[]", "[]", "[]", "[]",
                 R"("star_amount":0,"hint_amount":0,"num_levels_till_ad":0)"),
         R"("hint_amount" is -7, below 0; read as 0)"},
    };
}

TEST(GameManagerSaveTest, DamagedEntriesAreDroppedAndLoggedWhileTheRestLoads) {
    for (const DamagedCase& c : DamagedCases()) {
        SCOPED_TRACE(c.name);
        Engine::CapturingLog log;
        // Each row gets a fresh log and world, so neither a message nor an entry from one row can
        // satisfy the next.
        GameManagerHarness world({.saveFile = File(c.section)});
        EXPECT_EQ(world.SectionText(), c.survived);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.error));
    }
}

TEST(GameManagerSaveTest, RepeatedLevelInOneStatusStringKeepsItsPlaceAndTheHigherStatus) {
    Engine::CapturingLog log;
    // The string reads as (3,0), (1,1), (3,1). The second entry for level 3 raises its status to 1
    // but adds no new place, which leaves (3,1), (1,1). This differs from a repeated pack id,
    // whose later entry is ignored.
    GameManagerHarness world(
        {.saveFile = File(
             Section("[]", "[]", R"([{"pack_id":"a","level_statuses":"3_0_1_1_3_1"}])", "[]"))});
    using Pairs = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(Statuses(world.Manager(), "a"), (Pairs{{3, 1}, {1, 1}}));
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Error, R"(the statuses of pack "a" repeat level 3)"));
}

TEST(GameManagerSaveTest, PathsAreReadInWholePairs) {
    Engine::CapturingLog log;
    // The first path has five numbers: 0,0 and 0,1 make two cells and the last 1 has no partner,
    // so it is cut off. The path [2,2] is whole and stays a path of one cell.
    GameManagerHarness world(
        {.saveFile = File(Section(
             "[]", "[]", "[]",
             R"([{"placed_line_segments":[[0,0,0,1,1],[2,2]],"num_moves":1,"hints":[],"id":"odd"}])"))});
    EXPECT_EQ(
        world.SectionText(),
        Section(
            "[]", "[]", "[]",
            R"([{"placed_line_segments":[[0,0,0,1],[2,2]],"num_moves":1,"hints":[],"id":"odd"}])"));
    // The 1 counts the paths that were cut, not the numbers lost. The record is kept, so this is a
    // warning, and the next check makes sure it isn't also logged as an error.
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Warning, R"(the record of level "odd" has 1 path(s))"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

TEST(GameManagerSaveTest, NewPlayerAndUnusableSectionStartFromTheSettings) {
    // Neither 7 nor 4 appears in the saved examples, so reading them back shows that the values
    // came from these settings.
    auto configure = [](GameManager& m) {
        m.startingHints = 7;
        m.numLevelsBetweenAds = 4;
    };
    // The first run has no save file at all; the second has one whose section is a list and not an
    // object.
    for (std::optional<std::string> file :
         {std::optional<std::string>(), std::optional<std::string>(R"({"game":[1,2]})")}) {
        Engine::CapturingLog log;
        GameManagerHarness world({.configure = configure, .saveFile = file});
        EXPECT_EQ(world.Manager().HintAmount(), 7);
        EXPECT_EQ(world.Manager().NumLevelsTillAd(), 4);
        EXPECT_EQ(world.Manager().StarAmount(), 0);
        // Both runs start from the same defaults, but only the broken section is reported. A
        // player without a file is a normal case and must not log this error.
        EXPECT_EQ(log.Contains(Engine::LogLevel::Error, "Save section \"game\": not an object"),
                  file.has_value());
    }
}

// A section without a key reads it as empty or 0, not as the new-player defaults.
TEST(GameManagerSaveTest, AbsentKeysReadAsEmptyAndZero) {
    // The starting hints are set to 7 so that a hint count of 0 can't be mistaken for the default:
    // once a section is an object, its missing keys no longer fall back to the settings.
    GameManagerHarness world({.configure = [](GameManager& m) { m.startingHints = 7; },
                              .saveFile = File(R"({"star_amount":4})")});
    EXPECT_EQ(world.Manager().StarAmount(), 4);
    EXPECT_EQ(world.Manager().HintAmount(), 0);
    EXPECT_EQ(world.SectionText(),
              Section("[]", "[]", "[]", "[]",
                      R"("star_amount":4,"hint_amount":0,"num_levels_till_ad":0)"));
}

}  // namespace
}  // namespace Testing
