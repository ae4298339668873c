// The generator: a seed gives the same levels byte for byte (pinned by a hash), and every level
// it makes is valid, unique, free of lines beside themselves, and built as the options ask.
#include "level_generator.h"

#include <gtest/gtest.h>

#include <set>

#include "board_shape.h"
#include "level_validator.h"

namespace LevelTools {
namespace {

uint64_t Fnv1a(const std::string& text) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (char ch : text) {
        hash = (hash ^ static_cast<uint8_t>(ch)) * 0x100000001B3ull;
    }
    return hash;
}

std::string PackText(const std::vector<GeneratedLevel>& levels, const GenerateOptions& options) {
    std::string text;
    for (const GeneratedLevel& level : levels) {
        text += FormatLevelFile(level.id, options.rows, options.cols, level.cells, level.paths);
    }
    return text;
}

GenerateOptions Options(int32_t rows, int32_t cols, int32_t count, uint64_t seed) {
    GenerateOptions options;
    options.rows = rows;
    options.cols = cols;
    options.count = count;
    options.seed = seed;
    options.idPrefix = "t-";
    return options;
}

TEST(LevelGeneratorTest, ASeedGivesTheSameLevelsEveryTime) {
    GenerateOptions options = Options(7, 7, 6, 42);
    options.blocks = 2;
    std::string error;
    auto first = GenerateLevels(options, error);
    ASSERT_TRUE(first) << error;
    auto second = GenerateLevels(options, error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(PackText(*first, options), PackText(*second, options));
    // Pinned: a change here changes every pack made from a seed, so it must be deliberate.
    EXPECT_EQ(Fnv1a(PackText(*first, options)), 0xB9D64CBB4C8FCF00ull);

    options.seed = 43;
    auto other = GenerateLevels(options, error);
    ASSERT_TRUE(other) << error;
    EXPECT_NE(PackText(*first, options), PackText(*other, options));
}

struct BuildCase {
    const char* what;
    int32_t rows;
    int32_t cols;
    int32_t blocks;
    const char* shape;
    int32_t minLine;
    int32_t maxLines;
};

const std::vector<BuildCase> kBuildCases = {
    {"small open board", 5, 5, 0, "rect", 3, 16},
    {"blocks", 8, 8, 4, "rect", 3, 16},
    {"cut corners", 9, 9, 0, "corners", 3, 16},
    {"ring with blocks", 10, 10, 2, "ring", 3, 16},
    {"long lines, few of them", 9, 9, 0, "rect", 6, 7},
    {"oblong", 6, 11, 0, "rect", 3, 16},
};

int32_t CountValue(const GridCellValues& cells, int32_t value) {
    int32_t count = 0;
    for (const auto& row : cells) {
        count += static_cast<int32_t>(std::count(row.begin(), row.end(), value));
    }
    return count;
}

TEST(LevelGeneratorTest, EveryLevelIsValidUniqueAndBuiltAsAsked) {
    for (const BuildCase& c : kBuildCases) {
        GenerateOptions options = Options(c.rows, c.cols, 4, 7);
        options.blocks = c.blocks;
        options.shape = c.shape;
        options.minLine = c.minLine;
        options.maxLines = c.maxLines;
        std::string error;
        auto levels = GenerateLevels(options, error);
        ASSERT_TRUE(levels) << c.what << ": " << error;
        ASSERT_EQ(levels->size(), 4u) << c.what;
        auto outline = MakeShape(c.shape, c.rows, c.cols, error);
        ASSERT_TRUE(outline) << error;
        std::set<std::string> ids;
        for (size_t i = 0; i < levels->size(); ++i) {
            const GeneratedLevel& level = (*levels)[i];
            std::string text = FormatLevelFile(level.id, c.rows, c.cols, level.cells, level.paths);
            EXPECT_FALSE(CheckLevelText(level.id, text).HasErrors()) << c.what << "\n" << text;
            EXPECT_TRUE(ids.insert(level.id).second) << c.what;
            EXPECT_EQ(CountValue(level.cells, Tavik::Lintra::kBlockCell), c.blocks) << c.what;
            for (int32_t k = 0; k < c.rows * c.cols; ++k) {
                bool blank = level.cells[k / c.cols][k % c.cols] == Tavik::Lintra::kBlankCell;
                EXPECT_EQ(blank, (*outline)[k] == Tavik::Lintra::kBlankCell) << c.what;
            }
            EXPECT_LE(level.paths.size(), static_cast<size_t>(c.maxLines)) << c.what;
            LevelProblem problem;
            problem.rows = c.rows;
            problem.cols = c.cols;
            for (const auto& row : level.cells) {
                problem.cells.insert(problem.cells.end(), row.begin(), row.end());
            }
            for (const auto& path : level.paths) {
                EXPECT_GE(path.size(), static_cast<size_t>(c.minLine)) << c.what;
                for (size_t a = 0; a < path.size(); ++a) {
                    for (size_t b = a + 2; b < path.size(); ++b) {
                        EXPECT_FALSE(path[a].IsOrthogonalNeighbour(path[b])) << c.what << "\n"
                                                                             << text;
                    }
                }
                problem.endPoints.emplace_back(path.front(), path.back());
            }
            SolveReport report = SolveLevel(problem);
            EXPECT_EQ(report.verdict, SolveVerdict::Unique) << c.what << "\n" << text;
            EXPECT_EQ(report.solution, level.paths) << c.what;
            if (i > 0) {
                EXPECT_LE((*levels)[i - 1].difficulty, level.difficulty) << c.what;
            }
        }
        EXPECT_EQ((*levels)[0].id, "t-001");
    }
}

TEST(LevelGeneratorTest, WithoutACapBigBoardsGetTheLinesTheyNeed) {
    EXPECT_EQ(AutoMaxLines(14 * 14), 16);
    EXPECT_EQ(AutoMaxLines(50 * 50), 54);
    GenerateOptions options = Options(22, 22, 2, 3);
    std::string error;
    auto levels = GenerateLevels(options, error);
    ASSERT_TRUE(levels) << error;
    for (const GeneratedLevel& level : *levels) {
        EXPECT_GT(level.paths.size(), 16u);
        EXPECT_LE(level.paths.size(), static_cast<size_t>(AutoMaxLines(22 * 22)));
    }
}

TEST(LevelGeneratorTest, UnusableOptionsAreRefusedWithTheReason) {
    struct RefusedCase {
        GenerateOptions options;
        const char* error;
    };
    GenerateOptions unknownShape = Options(8, 8, 1, 1);
    unknownShape.shape = "star";
    GenerateOptions tooSmall = Options(1, 8, 1, 1);
    GenerateOptions tooSmallForShape = Options(5, 5, 1, 1);
    tooSmallForShape.shape = "ring";
    GenerateOptions crowded = Options(4, 4, 1, 1);
    crowded.blocks = 14;
    crowded.attemptsPerLevel = 20;
    GenerateOptions capped = Options(30, 30, 1, 1);
    capped.maxLines = 16;
    capped.attemptsPerLevel = 1;
    capped.conflictBudget = 200;
    for (const RefusedCase& c : std::vector<RefusedCase>{{unknownShape, "unknown shape \"star\""},
                                                         {tooSmall, "--rows and --cols"},
                                                         {tooSmallForShape, "needs at least 7"},
                                                         {crowded, "no level with one solution"},
                                                         {capped, "or --max-lines 33 (this"}}) {
        std::string error;
        EXPECT_FALSE(GenerateLevels(c.options, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace LevelTools
