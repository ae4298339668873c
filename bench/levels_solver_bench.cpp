// The level solver's speed, finding one solution beside proving it unique: the public contest
// puzzles by size and by size class, fixed sets of generated levels from 10x10 to 50x50, and raw
// 50x50 covers (those only found: their uniqueness is not the point).
// Each set reports the median and the largest time per level in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "board_shape.h"
#include "engine/files.h"
#include "engine/text_asset.h"
#include "level_generator.h"
#include "level_solver.h"
#include "path_cover.h"

namespace {

using namespace LevelTools;

// The contest puzzles by board size, so each size reports its own median and max.
struct AnchorSet {
    const char* size;
    std::vector<const char*> names;
};
// Size classes go by the longer side.
const AnchorSet kAnchorSets[] = {
    {"20x17", {"adc2015-Q11", "adc2015-Q12"}},
    {"20x20", {"adc2015-Q16"}},
    {"16x32", {"adc2015-Q10"}},
    {"30x30", {"adc2015-Q18"}},
    {"32x32", {"adc2015-Q19"}},
    {"36x36", {"adc2015-Q04", "adc2015-Q05", "adc2015-Q06", "adc2015-Q07"}},
    {"15-20", {"adc2015-Q11", "adc2015-Q12", "adc2015-Q16"}},
    {"31-36",
     {"adc2015-Q10", "adc2015-Q19", "adc2015-Q04", "adc2015-Q05", "adc2015-Q06", "adc2015-Q07"}},
};

// Beside the source tree, or where ORBELLE_ANCHOR_DIR says (a worktree elsewhere).
std::optional<LevelProblem> LoadAnchor(const std::string& name) {
    const char* folder = std::getenv("ORBELLE_ANCHOR_DIR");
    auto path = (folder ? std::filesystem::path(folder)
                        : std::filesystem::path(ORBELLE_SOURCE_DIR) / ".." / "shared" /
                              "anchor-puzzles") /
                (name + ".txt");
    auto text = Engine::ReadWholeFile(path);
    if (!text) {
        return std::nullopt;
    }
    Tavik::Lintra::LevelData level(std::make_shared<Engine::InMemoryTextAsset>(name, *text), "", 0);
    std::string error;
    return MakeProblem(level, error);
}

// Fixed sets from the generator's default options: the same seeds every run, so runs compare.
std::vector<LevelProblem> GeneratedSet(int32_t side, int32_t count) {
    GenerateOptions options;
    options.rows = side;
    options.cols = side;
    options.count = count;
    options.seed = 20240 + side;
    std::string error;
    std::vector<LevelProblem> problems;
    std::vector<GeneratedLevel> levels = GenerateLevels(options, error).value();
    for (const GeneratedLevel& level : levels) {
        LevelProblem problem;
        problem.rows = side;
        problem.cols = side;
        for (const auto& row : level.cells) {
            problem.cells.insert(problem.cells.end(), row.begin(), row.end());
        }
        for (const auto& path : level.paths) {
            problem.endPoints.emplace_back(path.front(), path.back());
        }
        problems.push_back(std::move(problem));
    }
    return problems;
}

// Big boards from random covers: each has a solution (the cover); uniqueness is not asked.
std::vector<LevelProblem> CoveredSet(int32_t side, int32_t count, int32_t lines) {
    RandomSource random(50500 + side);
    std::vector<int32_t> cells(static_cast<size_t>(side) * side, 0);
    std::vector<LevelProblem> problems;
    while (static_cast<int32_t>(problems.size()) < count) {
        PathCover cover(cells, side, side);
        auto paths = cover.Make({lines, 3}, random);
        if (!paths) {
            continue;
        }
        LevelProblem problem;
        problem.rows = side;
        problem.cols = side;
        problem.cells = cells;
        for (const CellPath& path : *paths) {
            problem.endPoints.emplace_back(CellPos(path.front() / side, path.front() % side),
                                           CellPos(path.back() / side, path.back() % side));
        }
        problems.push_back(std::move(problem));
    }
    return problems;
}

// Each level's time is its median over the iterations, which keeps a busy machine's outliers
// out; the set then reports the median and the largest of those.
void SolveSet(benchmark::State& state, const std::vector<LevelProblem>& problems,
              bool proveUnique) {
    std::vector<std::vector<double>> runs(problems.size());
    for (auto _ : state) {
        for (size_t i = 0; i < problems.size(); ++i) {
            SolveOptions options;
            options.proveUnique = proveUnique;
            auto started = std::chrono::steady_clock::now();
            SolveReport report = SolveLevel(problems[i], options);
            runs[i].push_back(std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - started)
                                  .count());
            benchmark::DoNotOptimize(report.verdict);
            if (report.verdict == SolveVerdict::None ||
                report.verdict == SolveVerdict::LimitReached) {
                state.SkipWithError("a level with a solution was not solved");
            }
        }
    }
    std::vector<double> times;
    for (std::vector<double>& level : runs) {
        std::sort(level.begin(), level.end());
        times.push_back(level[level.size() / 2]);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
    state.counters["levels"] = static_cast<double>(times.size());
}

// Both modes of one set, so a run shows them side by side.
enum class Mode { FindOne, ProveUnique };

void BM_AnchorPuzzles(benchmark::State& state, const AnchorSet* set, Mode mode) {
    std::vector<LevelProblem> problems;
    for (const char* name : set->names) {
        auto problem = LoadAnchor(name);
        if (!problem) {
            state.SkipWithError("the contest puzzles are not beside the source tree");
            return;
        }
        problems.push_back(std::move(*problem));
    }
    SolveSet(state, problems, mode == Mode::ProveUnique);
}

struct GeneratedBoards {
    int32_t side;
    int32_t count;
};
// Levels the generator makes with its defaults (from 22 lines at 20x20 to about 54 at 50x50).
const GeneratedBoards kGeneratedSets[] = {{10, 40}, {13, 40}, {14, 40}, {20, 20},
                                          {30, 20}, {40, 12}, {50, 12}};

void BM_Generated(benchmark::State& state, const GeneratedBoards* boards, Mode mode) {
    static std::map<int32_t, std::vector<LevelProblem>> made;
    auto [it, fresh] = made.try_emplace(boards->side);
    if (fresh) {
        it->second = GeneratedSet(boards->side, boards->count);
    }
    SolveSet(state, it->second, mode == Mode::ProveUnique);
}

// Raw covers of about 52 lines (long ones) and 250 lines (short ones).
void BM_FindOne50x50(benchmark::State& state) {
    static const std::vector<LevelProblem> problems = CoveredSet(50, 5, 52);
    SolveSet(state, problems, false);
}

void BM_FindOne50x50ManyLines(benchmark::State& state) {
    static const std::vector<LevelProblem> problems = CoveredSet(50, 5, 250);
    SolveSet(state, problems, false);
}

const bool kRegistered = [] {
    const std::pair<Mode, const char*> modes[] = {{Mode::FindOne, "FindOne"},
                                                  {Mode::ProveUnique, "ProveUnique"}};
    for (const AnchorSet& set : kAnchorSets) {
        for (const auto& [mode, name] : modes) {
            benchmark::RegisterBenchmark(
                (std::string("BM_Anchor") + name + "/" + set.size).c_str(),
                [&set, mode = mode](benchmark::State& state) { BM_AnchorPuzzles(state, &set, mode); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
    }
    for (const GeneratedBoards& boards : kGeneratedSets) {
        for (const auto& [mode, name] : modes) {
            std::string size = std::to_string(boards.side) + "x" + std::to_string(boards.side);
            benchmark::RegisterBenchmark(
                (std::string("BM_Generated") + name + "/" + size).c_str(),
                [&boards, mode = mode](benchmark::State& state) {
                    BM_Generated(state, &boards, mode);
                })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(boards.side >= 40 ? 1 : 3);
        }
    }
    return true;
}();

}  // namespace

BENCHMARK(BM_FindOne50x50ManyLines)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FindOne50x50)->Unit(benchmark::kMillisecond)->Iterations(1);
