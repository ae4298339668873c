// The public contest puzzles beside the source tree, or where ORBELLE_ANCHOR_DIR says (a checkout
// elsewhere), 16x32 to 36x36 with up to 432 lines: the solver finds a solution for each and decides
// whether there is another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/files.h"
#include "engine/text_asset.h"
#include "solution_checks.h"

namespace LevelTools {
namespace {

constexpr const char* kAnchorDirBesideSources = ORBELLE_ANCHOR_BESIDE_SOURCES;

std::vector<std::string> AnchorNames() {
    return {"adc2015-Q04", "adc2015-Q05", "adc2015-Q06", "adc2015-Q07", "adc2015-Q10",
            "adc2015-Q11", "adc2015-Q12", "adc2015-Q16", "adc2015-Q18", "adc2015-Q19"};
}

std::filesystem::path AnchorFolder() {
    const char* folder = std::getenv("ORBELLE_ANCHOR_DIR");
    return folder ? std::filesystem::path(folder) : std::filesystem::path(kAnchorDirBesideSources);
}

class AnchorPuzzleTest : public testing::TestWithParam<std::string> {};

TEST_P(AnchorPuzzleTest, FindsASolutionAndDecidesUniqueness) {
    std::filesystem::path file = AnchorFolder() / (GetParam() + ".txt");
    auto text = Engine::ReadWholeFile(file);
    if (!text) {
        GTEST_SKIP() << "the contest puzzles are not beside the source tree (or set "
                        "ORBELLE_ANCHOR_DIR): "
                     << file;
    }
    Tavik::Lintra::LevelData level(std::make_shared<Engine::InMemoryTextAsset>(GetParam(), *text),
                                   "", 0);
    std::string error;
    auto problem = MakeProblem(level, error);
    ASSERT_TRUE(problem) << error;
    SolveReport report = SolveLevel(*problem);
    ASSERT_TRUE(report.verdict == SolveVerdict::Unique || report.verdict == SolveVerdict::Multiple)
        << VerdictName(report.verdict);
    ExpectSolves(*problem, *report.solution, true);
    if (report.otherSolution) {
        ExpectSolves(*problem, *report.otherSolution, true);
    }
}

INSTANTIATE_TEST_SUITE_P(Contest, AnchorPuzzleTest, testing::ValuesIn(AnchorNames()),
                         [](const testing::TestParamInfo<std::string>& param) {
                             std::string name = param.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
}  // namespace LevelTools
