// Reading level files: the two lazy steps, line endings, and every malformed form.
#include <gtest/gtest.h>

#include <string_view>
#include <unordered_set>

#include "engine/log.h"
#include "puzzle/level_data.h"
#include "puzzle/pack_info.h"

namespace {

using Tavik::Lintra::CellPos;
using Tavik::Lintra::LevelData;

// Checks how a level file's text becomes an id and a board, and how a pack turns its files into
// levels. The text before the first line feed is the id, and the JSON object after it holds the
// board; each part is parsed when first asked for, from an asset that is read once. The malformed
// cases share one test, which demands a single logged error and no partial board. The last tests
// cover the cell position type that the lines are made of and the lazy level list of a pack.
constexpr const char* kDemo =
    "demo_3x3\n"
    "{\"rows\":3,\"cols\":3,\"cells\":[[0,0,0],[0,1,0],[0,0,0]],"
    "\"line_coords\":[[0,0,0,1,0,2,1,2,2,2],[1,0,2,0,2,1]]}";

// Every asset gets the same name, which the malformed test looks for in the error text. The
// in-memory asset also counts its reads, and the laziness tests rely on that.
std::shared_ptr<Engine::InMemoryTextAsset> Asset(const std::string& text) {
    return std::make_shared<Engine::InMemoryTextAsset>("levels/test.txt", text);
}

TEST(LevelData, ReadsTheDemoLevel) {
    LevelData level(Asset(kDemo), "pack", 3);
    EXPECT_EQ(level.Id(), "demo_3x3");
    EXPECT_EQ(level.GridRows(), 3);
    EXPECT_EQ(level.GridCols(), 3);
    EXPECT_EQ((*level.GridCells())[1][1], 1);
    const auto& lines = *level.LinePositions();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].front(), CellPos(0, 0));
    EXPECT_EQ(lines[0].back(), CellPos(2, 2));
    // Coordinates are stored flat as row, column pairs, so [1,0,2,0,2,1] becomes the three cells
    // (1,0), (2,0) and (2,1).
    EXPECT_EQ(lines[1], (std::vector<CellPos>{{1, 0}, {2, 0}, {2, 1}}));
    EXPECT_EQ(level.PackId(), "pack");
    EXPECT_EQ(level.LevelIndex(), 3);
}

// The carriage return before the first line feed must not end up in the id, or "demo_3x3\r" would
// be a different level. Inside the JSON, line breaks of either kind are mere whitespace, so the
// board must equal the compact one.
TEST(LevelData, CrLfAndPrettyPrintedJsonReadTheSame) {
    LevelData pretty(
        Asset("demo_3x3\r\n{\r\n  \"rows\": 3,\r\n  \"cols\": 3,\r\n  \"cells\": [[0,0,0],\n"
              "[0,1,0],[0,0,0]],\n  \"line_coords\": [[0,0,0,1,0,2,1,2,2,2],\n[1,0,2,0,2,1]]\n}\n"),
        "p", 0);
    LevelData plain(Asset(kDemo), "p", 0);
    EXPECT_EQ(pretty.Id(), "demo_3x3");
    EXPECT_EQ(pretty.GridCells(), plain.GridCells());
    EXPECT_EQ(pretty.LinePositions(), plain.LinePositions());
}

TEST(LevelData, TheTwoStepsAreIndependentAndTheAssetIsReadOnce) {
    auto asset = Asset(kDemo);
    LevelData level(asset, "p", 0);
    EXPECT_EQ(asset->ReadCount(), 0) << "nothing is read at construction";
    level.Id();
    EXPECT_TRUE(level.IsIdParsed());
    EXPECT_FALSE(level.IsFileParsed());
    // A second level takes the steps the other way round, showing that the board can be parsed
    // without the id having been asked for.
    LevelData other(Asset(kDemo), "p", 0);
    other.GridRows();
    EXPECT_FALSE(other.IsIdParsed());
    // Asks for the text twice, after the id step and before the board step, so that any further
    // access to the asset would show in the read count below.
    EXPECT_EQ(level.LevelFileText(), level.LevelFileText());
    level.GridRows();
    EXPECT_EQ(asset->ReadCount(), 1);
    EXPECT_FALSE(level.HasAsset()) << "the asset is released after the first read";
}

TEST(LevelData, A100000MemberBoardObjectIsReadAndItsExtraMembersIgnored) {
    // Half a minute once, when every member was compared with all before it (bench/ has the
    // timing); only the four known members count.
    std::string text = std::string(kDemo, std::string_view(kDemo).size() - 1);
    // The base text was cut just before its closing brace, so members can be appended and the
    // object closed afterwards. The keys are all distinct, which makes this the worst case for a
    // check that compares each key with those before it.
    for (int i = 0; i < 100'000; ++i) {
        text += ",\"k" + std::to_string(i) + "\":0";
    }
    text += "}";
    // Guards the test itself: most members take 11 characters, such as ,"k12345":0, which adds up
    // to nearly 1.09 million.
    ASSERT_GT(text.size(), 1'000'000u);
    LevelData many(Asset(text), "p", 0);
    LevelData plain(Asset(kDemo), "p", 0);
    EXPECT_EQ(many.Id(), "demo_3x3");
    EXPECT_EQ(many.GridCells(), plain.GridCells());
    EXPECT_EQ(many.LinePositions(), plain.LinePositions());
}

TEST(LevelData, AFileStartingWithTheLineFeedHasABoardButNoId) {
    // Skipping 9 characters drops "demo_3x3" and its line feed, and one line feed is put back in
    // front. The missing id is reported as no value, not as an empty string, and does not spoil
    // the board. A text with no line feed at all is malformed instead.
    LevelData level(Asset(std::string("\n") + (kDemo + 9)), "p", 0);
    EXPECT_FALSE(level.Id().has_value());
    EXPECT_EQ(level.GridRows(), 3);
}

// The name becomes part of the generated test's name, so it must be unique and made of letters,
// digits or underscores. The text is a std::string because one case contains a NUL byte. The
// problem is only a fragment of the expected message, so the rest of the wording may change
// freely.
struct MalformedCase {
    const char* name;
    std::string text;
    const char* problem;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MalformedCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelDataMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(LevelDataMalformed, LogsOneErrorNamingTheLevelAndYieldsNoBoard) {
    const MalformedCase& c = GetParam();
    Engine::CapturingLog log;
    LevelData level(Asset(c.text), "p", 0);
    // Zero is expected even where the file states a valid size: "ShortRow" has rows 2 and cols 2,
    // yet a fault in the cells discards the whole board.
    EXPECT_EQ(level.GridRows(), 0);
    EXPECT_EQ(level.GridCols(), 0);
    EXPECT_FALSE(level.GridCells().has_value());
    EXPECT_FALSE(level.LinePositions().has_value());
    // Must be fatal, because the next checks index the first entry. A count of one after four
    // getters also shows that the failed parse was remembered and not repeated.
    ASSERT_EQ(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_NE(log.entries[0].text.find("levels/test.txt"), std::string::npos)
        << log.entries[0].text;
    EXPECT_NE(log.entries[0].text.find(c.problem), std::string::npos) << log.entries[0].text;
    level.GridCells();
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1) << "reported once";
}

// Together with rows 2 and cols 2, these two pieces form a valid board: four open cells, and one
// horizontal line in each row. A case that uses them therefore fails only for the part it changes.
const std::string kCells = "\"cells\":[[0,0],[0,0]]";
const std::string kLines = "\"line_coords\":[[0,0,0,1],[1,0,1,1]]";

// Each text should break the rule it is named for before any other, since only one error is
// reported. "RowsTooBig" uses 4294967298, which is 2^32 + 2 and would become a fitting 2 if
// narrowed to 32 bits unchecked. "TooLarge" has only 2 rows of cells, so the size limit must be
// checked before the row count. "NulByteEndsNothing" passes its length, 72, because a string built
// from the literal alone would stop at the NUL after 64 characters and be a valid level.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelDataMalformed,
    ::testing::Values(
        MalformedCase{"NoLineFeed", "just_an_id", "no line feed"},
        MalformedCase{"NotJson", "id\n{\"rows\":2,", "not valid JSON"},
        MalformedCase{"NotObject", "id\n[1,2]", "not a JSON object"},
        MalformedCase{"MissingRows", "id\n{\"cols\":2," + kCells + "," + kLines + "}",
                      "missing key \"rows\""},
        MalformedCase{"MissingLines", "id\n{\"rows\":2,\"cols\":2," + kCells + "}",
                      "missing key \"line_coords\""},
        MalformedCase{"RowsAsString",
                      "id\n{\"rows\":\"2\",\"cols\":2," + kCells + "," + kLines + "}",
                      "\"rows\" is not"},
        MalformedCase{"ColsFloat", "id\n{\"rows\":2,\"cols\":2.5," + kCells + "," + kLines + "}",
                      "\"cols\" is not"},
        MalformedCase{"RowsTooBig",
                      "id\n{\"rows\":4294967298,\"cols\":2," + kCells + "," + kLines + "}",
                      "\"rows\" is not"},
        MalformedCase{"TooLarge", "id\n{\"rows\":2000,\"cols\":2000," + kCells + "," + kLines + "}",
                      "at most 100 rows"},
        MalformedCase{"ZeroCols", "id\n{\"rows\":2,\"cols\":0," + kCells + "," + kLines + "}",
                      "at least 1"},
        MalformedCase{"TooFewRows", "id\n{\"rows\":3,\"cols\":2," + kCells + "," + kLines + "}",
                      "fewer than \"rows\""},
        MalformedCase{"ShortRow",
                      "id\n{\"rows\":2,\"cols\":2,\"cells\":[[0,0],[0]]," + kLines + "}",
                      "row 1 has 1 values"},
        MalformedCase{"CellNotInt",
                      "id\n{\"rows\":2,\"cols\":2,\"cells\":[[0,0],[0,true]]," + kLines + "}",
                      "row 1 column 1"},
        MalformedCase{"CellsNotArray", "id\n{\"rows\":2,\"cols\":2,\"cells\":5," + kLines + "}",
                      "\"cells\" is not"},
        MalformedCase{"OddCoordinates",
                      "id\n{\"rows\":2,\"cols\":2," + kCells + ",\"line_coords\":[[0,0,0,1,1]]}",
                      "odd count"},
        MalformedCase{"OneCellLine",
                      "id\n{\"rows\":2,\"cols\":2," + kCells + ",\"line_coords\":[[0,0]]}",
                      "fewer than two cells"},
        MalformedCase{"NoLines", "id\n{\"rows\":2,\"cols\":2," + kCells + ",\"line_coords\":[]}",
                      "holds no line"},
        MalformedCase{"OutsideGrid",
                      "id\n{\"rows\":2,\"cols\":2," + kCells + ",\"line_coords\":[[0,0,0,2]]}",
                      "outside the grid"},
        MalformedCase{"NegativeCell",
                      "id\n{\"rows\":2,\"cols\":2," + kCells + ",\"line_coords\":[[0,0,-1,0]]}",
                      "outside the grid"},
        MalformedCase{
            "EndPointOnBlock",
            "id\n{\"rows\":2,\"cols\":2,\"cells\":[[1,0],[0,0]],\"line_coords\":[[0,0,0,1]]}",
            "not an open cell"},
        MalformedCase{
            "SharedEndPoint",
            "id\n{\"rows\":2,\"cols\":2," + kCells + ",\"line_coords\":[[0,0,0,1],[0,1,1,1]]}",
            "share the end point"},
        MalformedCase{
            "SameCellBothEnds",
            "id\n{\"rows\":2,\"cols\":2," + kCells + ",\"line_coords\":[[0,0,0,1,1,1,1,0,0,0]]}",
            "same cell"},
        MalformedCase{"PathOverEndPoint",
                      "id\n{\"rows\":2,\"cols\":3,\"cells\":[[0,0,0],[0,0,0]],\"line_coords\":[[0,"
                      "0,0,1,0,2],[0,1,1,1]]}",
                      "runs over an end point of line 1"},
        // Solutions the board could not show: a hint would lay them as they are.
        MalformedCase{"SolutionThroughABlock",
                      "id\n{\"rows\":2,\"cols\":3,\"cells\":[[0,1,0],[0,0,0]],\"line_coords\":[[0,"
                      "0,0,1,0,2],[1,0,1,2]]}",
                      "line 0: cell 1 at row 0, column 1 is a block, not an open cell"},
        MalformedCase{"SolutionDiagonalStep",
                      "id\n{\"rows\":2,\"cols\":2," + kCells + ",\"line_coords\":[[0,0,1,1]]}",
                      "line 0: cells 0 and 1 (row 0, column 0 and row 1, column 1) are not "
                      "neighbours"},
        MalformedCase{"SolutionAcrossAGap",
                      "id\n{\"rows\":1,\"cols\":3,\"cells\":[[0,0,0]],\"line_coords\":[[0,0,0,2]]}",
                      "are not neighbours"},
        MalformedCase{"SolutionPassesACellTwice",
                      "id\n{\"rows\":2,\"cols\":3,\"cells\":[[0,0,0],[0,0,0]],\"line_coords\":[[0,"
                      "0,0,1,1,1,0,1,0,2]]}",
                      "line 0: passes row 0, column 1 twice"},
        MalformedCase{"SolutionTwoLinesThroughACell",
                      "id\n{\"rows\":3,\"cols\":3,\"cells\":[[0,0,0],[0,0,0],[0,0,0]],"
                      "\"line_coords\":[[1,0,1,1,1,2],[0,1,1,1,2,1]]}",
                      "lines 0 and 1 both pass row 1, column 1"},
        MalformedCase{"UnknownCellValue",
                      "id\n{\"rows\":1,\"cols\":3,\"cells\":[[0,0,7]],\"line_coords\":[[0,0,0,1]]}",
                      "cell at row 0, column 2 has value 7"},
        MalformedCase{"NulByteEndsNothing",
                      std::string("id\n{\"rows\":1,\"cols\":2,\"cells\":[[0,0]],\"line_coords\":[[0,"
                                  "0,0,1]]}\0garbage",
                                  72),
                      "a NUL byte at byte"},
        MalformedCase{
            "CoordinateTooBig",
            "id\n{\"rows\":2,\"cols\":2," + kCells + ",\"line_coords\":[[0,0,0,99999999999]]}",
            "not a 32-bit integer"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(CellPos, ValueEqualityHashAndText) {
    CellPos a(2, 5), b(2, 5), c(5, 2);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Equal cells must hash alike, or the set lookup below could miss b, which was never inserted
    // itself but equals a. Row and column are not interchangeable: (2,5) and (5,2) are different
    // cells.
    EXPECT_EQ(Tavik::Lintra::CellPosHash{}(a), Tavik::Lintra::CellPosHash{}(b));
    EXPECT_EQ(CellPos(0, 12).ToString(), "0_12");
    std::unordered_set<CellPos, Tavik::Lintra::CellPosHash> set{a, c};
    EXPECT_EQ(set.count(b), 1u);
    // Neighbours differ by one step in exactly one coordinate, so a diagonal cell and the cell
    // itself do not count. The line checks for malformed files depend on the same notion of
    // neighbour.
    EXPECT_TRUE(CellPos(1, 1).IsOrthogonalNeighbour({1, 2}));
    EXPECT_FALSE(CellPos(1, 1).IsOrthogonalNeighbour({2, 2}));
    EXPECT_FALSE(CellPos(1, 1).IsOrthogonalNeighbour({1, 1}));
}

// The index comes from the file's position in the list and the pack id from the pack, so building
// the levels needs no file contents and the read count stays 0.
TEST(PackInfo, BuildsOneLevelPerFileLazilyAndAnEmptyPackYieldsABuiltEmptyList) {
    Tavik::Lintra::PackInfo pack;
    pack.packId = "forest";
    auto first = Asset(kDemo);
    pack.levelFiles = {first, Asset(kDemo)};
    EXPECT_FALSE(pack.HasLevelDats());
    auto& levels = pack.LevelDatas();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[1]->LevelIndex(), 1);
    EXPECT_EQ(levels[1]->PackId(), "forest");
    EXPECT_EQ(first->ReadCount(), 0);

    Tavik::Lintra::PackInfo empty;
    EXPECT_TRUE(empty.LevelDatas().empty());
    // Whether the list was built is kept apart from whether it holds anything; otherwise an empty
    // pack would look unbuilt after every call.
    EXPECT_TRUE(empty.HasLevelDats());
}

}  // namespace
