// The orbelle-levels command line, run in-process: result lines, exit codes, files written, and
// clear errors for bad arguments and unusable files.
#include "level_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <sys/stat.h>

#include "engine/files.h"
#include "level_art.h"
#include "level_validator.h"

namespace LevelTools {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

ToolRun Tool(const std::vector<std::string>& words) {
    std::ostringstream out;
    std::ostringstream err;
    int code = RunLevelTool(words, out, err);
    return {code, out.str(), err.str()};
}

class LevelToolTest : public testing::Test {
  protected:
    void SetUp() override {
        folder = fs::path(testing::TempDir()) /
                 ("level_tool_" +
                  std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Write(const std::string& name, const std::string& text) {
        std::string path = (folder / name).string();
        Engine::WriteWholeFileAtomic(path, text);
        return path;
    }
    // A level of the drawn board whose stored paths are the straight segments given.
    std::string WriteLevel(const std::string& name, const std::vector<std::string>& art,
                           const LinePaths& paths) {
        return Write(name, LevelTextOf(name, ProblemFromArt(art), paths));
    }

    fs::path folder;
};

const LinePaths kTwoColumns = {{{0, 0}, {1, 0}}, {{0, 1}, {1, 1}}};

TEST_F(LevelToolTest, ValidatePrintsOkOrEachErrorAndExitsAccordingly) {
    std::string good = WriteLevel("good.txt", {"AB", "AB"}, kTwoColumns);
    std::string bad = Write("bad.txt", "bad\n{\"rows\":2}");
    ToolRun allGood = Tool({"validate", good});
    EXPECT_EQ(allGood.exitCode, kExitOk);
    EXPECT_EQ(allGood.out, good + ": ok\n");

    ToolRun mixed = Tool({"validate", good, bad, (folder / "missing.txt").string()});
    EXPECT_EQ(mixed.exitCode, kExitFailed);
    EXPECT_NE(mixed.out.find(good + ": ok\n"), std::string::npos) << mixed.out;
    EXPECT_NE(mixed.out.find(bad + ": error: missing key \"cols\"\n"), std::string::npos)
        << mixed.out;
    EXPECT_NE(mixed.out.find("missing.txt: error: cannot open"), std::string::npos) << mixed.out;
    // The level data's own log line is not printed on top of the error.
    EXPECT_EQ(mixed.err, "");

    std::string stray =
        WriteLevel("stray.txt", {"AB", "AB"}, {{{0, 0}, {0, 2}, {1, 0}}, {{0, 1}, {1, 1}, {2, 1}}});
    ToolRun both = Tool({"validate", stray});
    EXPECT_EQ(both.exitCode, kExitFailed);
    EXPECT_EQ(both.out, stray + ": error: line 0: cell 1 at row 0, column 2 is outside the grid\n" +
                            stray +
                            ": error: line 1: cell 2 at row 2, column 1 is outside the grid\n");
}

TEST_F(LevelToolTest, ValidateFindsAnIdUsedByTwoFiles) {
    std::string first = WriteLevel("same", {"AB", "AB"}, kTwoColumns);
    std::string copy = Write("copy.txt", Engine::ReadWholeFile(first).value());
    ToolRun run = Tool({"validate", first, copy});
    EXPECT_EQ(run.exitCode, kExitFailed);
    EXPECT_NE(run.out.find(copy + ": error: id \"same\" is already used by " + first),
              std::string::npos)
        << run.out;
}

TEST_F(LevelToolTest, SolvePrintsTheVerdictAndExitsZeroOnlyWithASolution) {
    struct SolveCase {
        std::vector<std::string> art;
        const char* verdict;
        int exitCode;
        bool allowSelfTouch = false;
        bool any = false;  // --any: one solution, uniqueness not decided
    };
    // One solution in which no line runs beside itself, two under the plain rules.
    const std::vector<std::string> selfTouch = {"A...", ".BA.", "...B"};
    for (const SolveCase& c :
         std::vector<SolveCase>{{{"AB", "AB"}, ": unique (", kExitOk},
                                {{"A...", ".BC.", ".AC.", "B..."}, ": multiple (", kExitOk},
                                {{"..A", ".A#", "..."}, ": none (", kExitFailed},
                                {selfTouch, ": unique (", kExitOk},
                                {selfTouch, ": multiple (", kExitOk, true},
                                {{"A...", ".BC.", ".AC.", "B..."}, ": found (", kExitOk, false, true},
                                {{"..A", ".A#", "..."}, ": none (", kExitFailed, false, true},
                                {selfTouch, ": found (", kExitOk, true, true}}) {
        LevelProblem problem = ProblemFromArt(c.art);
        LinePaths ends;
        for (const auto& [a, b] : problem.endPoints) {
            ends.push_back({a, b});  // the stored path is ignored by solve
        }
        std::string file = Write("level.txt", LevelTextOf("level", problem, ends));
        std::vector<std::string> words = {"solve", file};
        if (c.allowSelfTouch) {
            words.push_back("--allow-self-touch");
        }
        if (c.any) {
            words.push_back("--any");
        }
        ToolRun run = Tool(words);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        EXPECT_EQ(run.out.rfind(file + c.verdict, 0), 0u) << run.out;
        EXPECT_NE(run.out.find(" ms)\n"), std::string::npos) << run.out;
    }
}

TEST_F(LevelToolTest, SolveOutWritesTheLevelWithItsSolution) {
    LevelProblem problem = ProblemFromArt({"AB", "..", "AB"});
    std::string file =
        Write("ends.txt", LevelTextOf("ends", problem, {{{0, 0}, {2, 0}}, {{0, 1}, {2, 1}}}));
    std::string solved = (folder / "solved.txt").string();
    ToolRun run = Tool({"solve", file, "--out", solved, "--limit", "10"});
    ASSERT_EQ(run.exitCode, kExitOk) << run.out << run.err;
    auto text = Engine::ReadWholeFile(solved);
    ASSERT_TRUE(text);
    LevelCheck check = CheckLevelText(solved, *text);
    EXPECT_FALSE(check.HasErrors()) << *text;
    EXPECT_EQ(check.id, "ends");

    // An output that is not a regular file or a new path is refused, and what it leads to kept.
    std::string link = (folder / "link.txt").string();
    std::filesystem::create_symlink(solved, link);
    std::string fifo = (folder / "fifo.txt").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& out : {link, fifo}) {
        SCOPED_TRACE(out);
        ToolRun refused = Tool({"solve", file, "--out", out, "--limit", "10"});
        EXPECT_EQ(refused.exitCode, kExitUsage);
        EXPECT_NE(refused.err.find("not a regular file"), std::string::npos) << refused.err;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(Engine::ReadWholeFile(solved), text);
}

TEST_F(LevelToolTest, SolveIgnoresTheStoredPathBetweenTheEndPoints) {
    // Line 0 strays off the grid and line 1 runs over line 0's end point: the game would refuse
    // the board, but the end points are sound.
    std::string file =
        WriteLevel("stray.txt", {"AB", "AB"}, {{{0, 0}, {9, 9}, {1, 0}}, {{0, 1}, {0, 0}, {1, 1}}});
    std::string solved = (folder / "solved.txt").string();
    ToolRun run = Tool({"solve", file, "--out", solved});
    EXPECT_EQ(run.exitCode, kExitOk) << run.out << run.err;
    EXPECT_EQ(run.out.rfind(file + ": unique (", 0), 0u) << run.out;
    EXPECT_EQ(Tool({"validate", solved}).out, solved + ": ok\n");

    // Numbers between the end points are not even read; the end points themselves still are.
    std::string odd = Write("odd.txt",
                            "o\n{\"rows\":2,\"cols\":2,\"cells\":[[0,0],[0,0]],"
                            "\"line_coords\":[[0,0,\"a\",null,1,0],[0,1,1,1]]}");
    EXPECT_EQ(Tool({"solve", odd}).exitCode, kExitOk);
    std::string oddCount = Write("odd-count.txt",
                                 "o\n{\"rows\":2,\"cols\":2,\"cells\":[[0,0],[0,0]],"
                                 "\"line_coords\":[[0,0,1,1,0],[0,1,1,1]]}");
    ToolRun refused = Tool({"solve", oddCount});
    EXPECT_EQ(refused.exitCode, kExitUsage);
    EXPECT_NE(refused.out.find("odd count of numbers"), std::string::npos) << refused.out;
}

TEST_F(LevelToolTest, SolveRefusesUnusableFilesAndArguments) {
    std::string onBlock = Write("block.txt",
                                "b\n{\"rows\":1,\"cols\":3,\"cells\":[[1,0,0]],"
                                "\"line_coords\":[[0,0,0,1,0,2]]}");
    ToolRun blocked = Tool({"solve", onBlock});
    EXPECT_EQ(blocked.exitCode, kExitUsage);
    EXPECT_EQ(blocked.out.rfind(onBlock + ": error: line 0 has an end point", 0), 0u)
        << blocked.out;
    EXPECT_NE(blocked.out.find("not an open cell"), std::string::npos) << blocked.out;

    std::string good = WriteLevel("good.txt", {"AB", "AB"}, kTwoColumns);
    struct UsageCase {
        std::vector<std::string> words;
        const char* error;
    };
    for (const UsageCase& c : std::vector<UsageCase>{
             {{"solve"}, "needs exactly one FILE"},
             {{"solve", good, "--limit", "soon"}, "--limit needs a number"},
             {{"solve", good, "--limit"}, "--limit needs a value"},
             {{"solve", good, "--fast"}, "unknown option --fast"},
             {{"solve", good, "--allow-self-touch=yes"}, "--allow-self-touch takes no value"},
             {{"generate", "--rows", "5", "--cols", "5", "--count", "1", "--seed", "1"},
              "--out is required"},
             {{"generate", "--rows", "five"}, "--rows needs a whole number"},
             {{"validate"}, "needs at least one FILE"},
             {{"render", good, "--png"}, "--png needs a value"},
             {{"paint", good}, "unknown command \"paint\""},
             {{}, "usage:"}}) {
        ToolRun run = Tool(c.words);
        EXPECT_EQ(run.exitCode, kExitUsage) << c.error;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
    EXPECT_EQ(Tool({"--help"}).exitCode, kExitOk);
}

TEST_F(LevelToolTest, GenerateWritesNumberedValidFilesTheSameForTheSameSeed) {
    std::vector<std::string> words = {"generate", "--rows", "6", "--cols",      "6",    "--count",
                                      "3",        "--seed", "9", "--id-prefix", "six-", "--out"};
    std::vector<std::string> first = words;
    first.push_back((folder / "a").string());
    std::vector<std::string> second = words;
    second.push_back((folder / "b").string());
    ToolRun run = Tool(first);
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    ASSERT_EQ(Tool(second).exitCode, kExitOk);
    EXPECT_NE(run.out.find((folder / "a" / "001.txt").string() + ": difficulty "),
              std::string::npos)
        << run.out;
    for (const char* name : {"001.txt", "002.txt", "003.txt"}) {
        auto text = Engine::ReadWholeFile(folder / "a" / name);
        ASSERT_TRUE(text) << name;
        EXPECT_EQ(text, Engine::ReadWholeFile(folder / "b" / name)) << name;
        EXPECT_EQ(Tool({"validate", (folder / "a" / name).string()}).exitCode, kExitOk);
        EXPECT_EQ(Tool({"solve", (folder / "a" / name).string()}).out.find(": unique ("),
                  (folder / "a" / name).string().size());
    }
    EXPECT_EQ(Engine::ReadWholeFile(folder / "a" / "001.txt")->rfind("six-001\n", 0), 0u);
}

TEST_F(LevelToolTest, RenderPrintsTheBoardLettersOrWritesAPicture) {
    std::string file = Write("r.txt",
                             "r\n{\"rows\":3,\"cols\":3,\"cells\":[[0,0,0],[0,1,0],[0,2,0]],"
                             "\"line_coords\":[[0,0,0,1,0,2,1,2,2,2],[1,0,2,0]]}");
    ToolRun text = Tool({"render", file});
    EXPECT_EQ(text.exitCode, kExitOk);
    EXPECT_EQ(text.out, "Aaa\nB#a\nB_A\n");

    // Render draws the board as the game reads it, and the game refuses a stored solution that
    // breaks the board's rules (here a diagonal step), for the reason validate gives.
    ToolRun diagonal =
        Tool({"render", Write("d.txt",
                              "d\n{\"rows\":3,\"cols\":3,\"cells\":[[0,0,0],[0,1,0],[2,0,0]],"
                              "\"line_coords\":[[0,0,0,1,0,2,1,2,2,2],[1,0,2,1]]}")});
    EXPECT_EQ(diagonal.exitCode, kExitUsage);
    EXPECT_NE(diagonal.out.find("line 1: cells 0 and 1 (row 1, column 0 and row 2, column 1) are "
                                "not neighbours"),
              std::string::npos)
        << diagonal.out;

    std::string png = (folder / "r.png").string();
    ASSERT_EQ(Tool({"render", file, "--png", png}).exitCode, kExitOk);
    auto bytes = Engine::ReadWholeFile(png);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(0, 8), "\x89PNG\r\n\x1a\n");

    // An output that is a link (or FIFO, or device) is refused, not replaced by a file.
    std::string link = (folder / "link.png").string();
    std::filesystem::create_symlink(png, link);
    ToolRun linked = Tool({"render", file, "--png", link});
    EXPECT_EQ(linked.exitCode, kExitUsage);
    EXPECT_NE(linked.err.find("not a regular file"), std::string::npos) << linked.err;
    EXPECT_TRUE(std::filesystem::is_symlink(link));

    ToolRun broken = Tool({"render", Write("broken.txt", "x\n{")});
    EXPECT_EQ(broken.exitCode, kExitUsage);
    EXPECT_NE(broken.out.find("error: the board description is not valid JSON"), std::string::npos);
}

}  // namespace
}  // namespace LevelTools
