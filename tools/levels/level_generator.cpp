// The generator's loop: outline, blocks, a random cover, then the solver; a cover whose end points
// allow a second solution gets a line split where the two solutions part, and is tried again.
#include "level_generator.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "board_shape.h"
#include "level_solver.h"
#include "path_cover.h"

namespace LevelTools {
namespace {

// Splits tried on one cover before it is given up.
constexpr int32_t kMaxRepairs = 6;

// About the square root of the area: 5 lines on 5x5, 15 on 14x14, as players expect.
int32_t BaseLines(int32_t openCells) {
    return static_cast<int32_t>(std::lround(std::sqrt(openCells) * 1.05));
}

int32_t TargetLines(int32_t openCells, const GenerateOptions& options, RandomSource& random) {
    int32_t base = BaseLines(openCells);
    int32_t target = std::max(2, base + random.Between(-1, 1));
    if (options.maxLines > 0) {
        target = std::min(target, options.maxLines);
    }
    return std::min(target, std::max(1, openCells / options.minLine));
}

LevelProblem ProblemOf(const std::vector<int32_t>& cells, const GenerateOptions& options,
                       const std::vector<CellPath>& paths) {
    LevelProblem problem;
    problem.rows = options.rows;
    problem.cols = options.cols;
    problem.cells = cells;
    for (const CellPath& path : paths) {
        problem.endPoints.emplace_back(
            CellPos(path.front() / options.cols, path.front() % options.cols),
            CellPos(path.back() / options.cols, path.back() % options.cols));
    }
    return problem;
}

// Splits one line at a cell where `other` differs from `paths`, so the second solution's way
// through there is cut off by the new end points. False when no split keeps lines long enough.
bool SplitWhereSolutionsPart(std::vector<CellPath>& paths, const LinePaths& other,
                             const GenerateOptions& options, RandomSource& random) {
    if (options.maxLines > 0 && static_cast<int32_t>(paths.size()) >= options.maxLines) {
        return false;
    }
    std::vector<int32_t> theirLine(static_cast<size_t>(options.rows) * options.cols, -1);
    for (size_t i = 0; i < other.size(); ++i) {
        for (const CellPos& p : other[i]) {
            theirLine[p.row * options.cols + p.col] = static_cast<int32_t>(i);
        }
    }
    std::vector<std::pair<size_t, int32_t>> splits;  // (line, cells kept in the first part)
    for (size_t i = 0; i < paths.size(); ++i) {
        auto size = static_cast<int32_t>(paths[i].size());
        for (int32_t k = 0; k < size; ++k) {
            bool parts = theirLine[paths[i][k]] != static_cast<int32_t>(i);
            for (int32_t cut : {k, k + 1}) {
                if (parts && cut >= options.minLine && size - cut >= options.minLine) {
                    splits.emplace_back(i, cut);
                }
            }
        }
    }
    if (splits.empty()) {
        return false;
    }
    auto [line, cut] = splits[random.Below(static_cast<uint32_t>(splits.size()))];
    CellPath tail(paths[line].begin() + cut, paths[line].end());
    paths[line].resize(cut);
    paths.insert(paths.begin() + static_cast<std::ptrdiff_t>(line) + 1, std::move(tail));
    return true;
}

LinePaths ToLinePaths(const std::vector<CellPath>& paths, int32_t cols) {
    LinePaths result;
    for (const CellPath& path : paths) {
        auto& line = result.emplace_back();
        for (int32_t cell : path) {
            line.emplace_back(cell / cols, cell % cols);
        }
    }
    return result;
}

// One candidate from a fresh board and cover; none when it did not end up unique.
std::optional<GeneratedLevel> TryCandidate(const std::vector<int32_t>& outline,
                                           const GenerateOptions& options, RandomSource& random) {
    std::vector<int32_t> cells = outline;
    if (!PlaceBlocks(cells, options.rows, options.cols, options.blocks, random)) {
        return std::nullopt;
    }
    auto openCells = static_cast<int32_t>(std::count(cells.begin(), cells.end(), 0));
    CoverGoal goal{TargetLines(openCells, options, random), options.minLine};
    PathCover cover(cells, options.rows, options.cols);
    auto paths = cover.Make(goal, random);
    if (!paths) {
        return std::nullopt;
    }
    SolveOptions solve;
    solve.maxConflicts = options.conflictBudget;
    solve.measureDeduction = true;
    // The difficulty score reads the SAT search's effort, and every shipped pack was scored by
    // a search that finds the first solution itself: the first stage would change both.
    solve.lineSearchMoves = 0;
    solve.scoringSearch = true;
    for (int32_t repair = 0; repair <= kMaxRepairs; ++repair) {
        SolveReport report = SolveLevel(ProblemOf(cells, options, *paths), solve);
        if (report.verdict == SolveVerdict::Unique) {
            GeneratedLevel level;
            level.cells.assign(options.rows, std::vector<int32_t>(options.cols));
            for (int32_t i = 0; i < options.rows * options.cols; ++i) {
                level.cells[i / options.cols][i % options.cols] = cells[i];
            }
            level.paths = ToLinePaths(*paths, options.cols);
            level.difficulty = DifficultyScore(report.effort);
            return level;
        }
        if (report.verdict != SolveVerdict::Multiple ||
            !SplitWhereSolutionsPart(*paths, *report.otherSolution, options, random)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The board and the set of end point pairs: equal for two levels a player could not tell apart.
std::string EndPointKey(const GeneratedLevel& level) {
    std::vector<std::string> pairs;
    for (const auto& path : level.paths) {
        std::string a = path.front().ToString();
        std::string b = path.back().ToString();
        pairs.push_back(a < b ? a + "-" + b : b + "-" + a);
    }
    std::sort(pairs.begin(), pairs.end());
    std::string key = FormatLevelFile("", 0, 0, level.cells, {});
    for (const std::string& pair : pairs) {
        key += pair + ";";
    }
    return key;
}

std::string OptionsError(const GenerateOptions& options) {
    if (options.rows < 2 || options.cols < 2 || options.rows > 100 || options.cols > 100) {
        return "--rows and --cols must be between 2 and 100";
    }
    if (options.count < 1) {
        return "--count must be at least 1";
    }
    if (options.minLine < 2) {
        return "--min-line must be at least 2";
    }
    if (options.blocks < 0 || (options.maxLines < 0 && options.maxLines != kAutoMaxLines)) {
        return "--blocks and --max-lines must not be negative";
    }
    return "";
}

}  // namespace

int32_t AutoMaxLines(int32_t openCells) {
    // Fewer lines than that make them so long that almost every cover has a second solution:
    // a 50x50 board capped at 16 lines gave no level in minutes.
    return std::max(16, BaseLines(openCells) + 1);
}

int64_t DifficultyScore(const SolveEffort& effort) {
    // Long chains of forced steps make a level slow to read; what deduction leaves open needs
    // trial and error, and each dead end the search backed out of counts most.
    return effort.deductionDepth + 4 * effort.openAfterDeduction + 4 * effort.decisions +
           16 * effort.conflicts;
}

std::optional<std::vector<GeneratedLevel>> GenerateLevels(const GenerateOptions& asked,
                                                          std::string& error,
                                                          const GenerateProgress& progress) {
    error = OptionsError(asked);
    if (!error.empty()) {
        return std::nullopt;
    }
    auto outline = MakeShape(asked.shape, asked.rows, asked.cols, error);
    if (!outline) {
        return std::nullopt;
    }
    auto openCells =
        static_cast<int32_t>(std::count(outline->begin(), outline->end(), 0)) - asked.blocks;
    GenerateOptions options = asked;
    if (options.maxLines == kAutoMaxLines) {
        options.maxLines = AutoMaxLines(std::max(0, openCells));
    }
    RandomSource random(options.seed);
    std::vector<GeneratedLevel> levels;
    std::set<std::string> seen;  // end points already used, so a pack never repeats a level
    while (static_cast<int32_t>(levels.size()) < options.count) {
        std::optional<GeneratedLevel> level;
        for (int32_t attempt = 0; attempt < options.attemptsPerLevel && !level; ++attempt) {
            level = TryCandidate(*outline, options, random);
            if (level) {
                if (!seen.insert(EndPointKey(*level)).second) {
                    level.reset();
                }
            }
        }
        if (!level) {
            error = "no level with one solution found in " +
                    std::to_string(options.attemptsPerLevel) +
                    " attempts; try fewer blocks, another shape or a shorter --min-line";
            if (options.maxLines > 0 && options.maxLines < AutoMaxLines(std::max(0, openCells))) {
                error += ", or --max-lines " + std::to_string(AutoMaxLines(openCells)) +
                         " (this board needs more lines than " + std::to_string(options.maxLines) +
                         ")";
            }
            return std::nullopt;
        }
        levels.push_back(std::move(*level));
        if (progress) {
            progress(static_cast<int32_t>(levels.size()), options.count);
        }
    }
    std::stable_sort(levels.begin(), levels.end(),
                     [](const GeneratedLevel& a, const GeneratedLevel& b) {
                         return a.difficulty < b.difficulty;
                     });
    for (size_t i = 0; i < levels.size(); ++i) {
        std::string number = std::to_string(i + 1);
        levels[i].id =
            options.idPrefix + std::string(number.size() < 3 ? 3 - number.size() : 0, '0') + number;
    }
    return levels;
}

}  // namespace LevelTools
