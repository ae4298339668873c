// The tool's commands: each parses its options, does its work through the library and prints
// one result line per file.
#include "level_tool.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>

#include "board_render.h"
#include "board_shape.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/text_asset.h"
#include "level_generator.h"
#include "level_problem.h"
#include "level_solver.h"
#include "level_validator.h"
#include "raw_level.h"
#include "tool_arguments.h"

namespace LevelTools {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: orbelle-levels COMMAND ...\n"
    "  validate FILE...                check level files; FILE: ok or FILE: error: ...\n"
    "  solve FILE [--out FILE] [--limit SECONDS] [--allow-self-touch] [--any]\n"
    "                                  solve from the end points: unique, multiple or none;\n"
    "                                  with --any: found or none, uniqueness not decided\n"
    "  generate --rows R --cols C --count N --seed S --out DIR [--blocks K] [--shape NAME]\n"
    "           [--min-line L] [--max-lines M] [--id-prefix P] [--budget CONFLICTS]\n"
    "                                  write N levels with one solution each, easiest first\n"
    "  render FILE [--png OUT]         the board as text, or as a PNG picture\n"
    "exit codes: 0 ok, 1 invalid file or no solution, 2 usage, or a file solve/render cannot use,\n"
    "            3 solve stopped by --limit before an answer\n";

// A level read from disk through the game's level data, its log lines held back.
struct LoadedLevel {
    std::unique_ptr<Tavik::Lintra::LevelData> level;
    std::string error;  // why the file cannot be used; empty when it can
};

std::optional<std::string> ReadLevelText(const std::string& path, std::string& error) {
    std::string readError;
    auto text = fs::is_directory(path) ? std::nullopt : Engine::ReadWholeFile(path, &readError);
    if (!text) {
        error = readError.empty() ? "cannot read " + path + ": it is a folder" : readError;
    }
    return text;
}

LoadedLevel LoadLevel(const std::string& path) {
    LoadedLevel loaded;
    auto text = ReadLevelText(path, loaded.error);
    if (!text) {
        return loaded;
    }
    Engine::CapturingLog quiet;
    loaded.level = std::make_unique<Tavik::Lintra::LevelData>(
        std::make_shared<Engine::InMemoryTextAsset>(path, *text), "", 0);
    loaded.level->ParseLevelId();
    loaded.level->ParseLevelFile();
    if (!loaded.level->GridCells()) {
        loaded.error = loaded.level->BoardError();
    }
    return loaded;
}

int UsageError(std::ostream& err, const std::string& command, const std::string& problem) {
    err << "orbelle-levels " << command << ": " << problem << "\n" << kUsage;
    return kExitUsage;
}

int Validate(const ToolArguments& args, std::ostream& out, std::ostream&) {
    std::vector<std::string> names = args.Positional();
    std::vector<LevelCheck> checks;
    for (const std::string& name : names) {
        std::string readError;
        auto text = fs::is_directory(name) ? std::nullopt : Engine::ReadWholeFile(name, &readError);
        if (!text) {
            LevelCheck unreadable;
            unreadable.issues.push_back({true, readError.empty() ? "is a folder" : readError});
            checks.push_back(std::move(unreadable));
            continue;
        }
        checks.push_back(CheckLevelText(name, *text));
    }
    CheckUniqueIds(names, checks);
    bool anyError = false;
    for (size_t i = 0; i < names.size(); ++i) {
        for (const LevelIssue& issue : checks[i].issues) {
            out << names[i] << (issue.isError ? ": error: " : ": warning: ") << issue.text << "\n";
        }
        if (!checks[i].HasErrors()) {
            out << names[i] << ": ok\n";
        }
        anyError |= checks[i].HasErrors();
    }
    return anyError ? kExitFailed : kExitOk;
}

std::string Milliseconds(std::chrono::steady_clock::duration elapsed) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms",
                  std::chrono::duration<double, std::milli>(elapsed).count());
    return text;
}

int Solve(const ToolArguments& args, std::ostream& out, std::ostream& err) {
    std::string error;
    double limitSeconds = 0;
    if (args.Positional().size() != 1) {
        return UsageError(err, "solve", "needs exactly one FILE");
    }
    if (!args.Number("limit", 0.001, 1e9, false, limitSeconds, error)) {
        return UsageError(err, "solve", error);
    }
    const std::string& name = args.Positional()[0];
    // Only the end points matter, so a stored path the game would refuse does not stop the solve.
    auto text = ReadLevelText(name, error);
    auto level = text ? ReadRawLevel(*text, RawPaths::EndPoints, error) : std::nullopt;
    auto problem = level ? MakeProblem(level->grid, level->paths, error) : std::nullopt;
    if (!problem) {
        out << name << ": error: " << error << "\n";
        return kExitUsage;
    }
    SolveOptions options;
    options.allowSelfTouch = args.Has("allow-self-touch");
    options.proveUnique = !args.Has("any");
    auto started = std::chrono::steady_clock::now();
    if (limitSeconds > 0) {
        auto deadline = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(limitSeconds));
        options.shouldStop = [deadline] { return std::chrono::steady_clock::now() >= deadline; };
    }
    SolveReport report = SolveLevel(*problem, options);
    std::string took = Milliseconds(std::chrono::steady_clock::now() - started);
    if (report.verdict == SolveVerdict::LimitReached) {
        out << name << ": limit reached "
            << (report.solution ? "after one solution" : "with no answer") << " (" << took << ")\n";
    } else {
        out << name << ": " << VerdictName(report.verdict) << " (" << took << ")\n";
    }
    if (report.solution && args.Value("out")) {
        std::string id = level->id.value_or("");
        std::string solved =
            FormatLevelFile(id.empty() ? fs::path(name).stem().string() : id, problem->rows,
                            problem->cols, CellRows(*problem), *report.solution);
        if (!Engine::WriteWholeFileAtomic(*args.Value("out"), solved, &error)) {
            err << "orbelle-levels solve: " << error << "\n";
            return kExitUsage;
        }
    }
    if (report.solution) {
        return kExitOk;
    }
    return report.verdict == SolveVerdict::None ? kExitFailed : kExitUndecided;
}

bool ReadGenerateOptions(const ToolArguments& args, GenerateOptions& options, std::string& error) {
    int64_t rows = 0, cols = 0, count = 0, seed = 0, blocks = 0, minLine = options.minLine;
    int64_t maxLines = options.maxLines, budget = options.conflictBudget;
    bool ok = args.Integer("rows", 2, 100, true, rows, error) &&
              args.Integer("cols", 2, 100, true, cols, error) &&
              args.Integer("count", 1, 999, true, count, error) &&
              args.Integer("seed", 0, INT64_MAX, true, seed, error) &&
              args.Integer("blocks", 0, 9999, false, blocks, error) &&
              args.Integer("min-line", 2, 9999, false, minLine, error) &&
              args.Integer("max-lines", 0, 9999, false, maxLines, error) &&
              args.Integer("budget", 1, INT64_MAX, false, budget, error);
    if (!ok) {
        return false;
    }
    if (!args.Value("out")) {
        error = "--out is required";
        return false;
    }
    options.rows = static_cast<int32_t>(rows);
    options.cols = static_cast<int32_t>(cols);
    options.count = static_cast<int32_t>(count);
    options.seed = static_cast<uint64_t>(seed);
    options.blocks = static_cast<int32_t>(blocks);
    options.minLine = static_cast<int32_t>(minLine);
    options.maxLines = static_cast<int32_t>(maxLines);
    options.conflictBudget = budget;
    options.shape = args.Value("shape").value_or("rect");
    options.idPrefix = args.Value("id-prefix")
                           .value_or(std::to_string(rows) + "x" + std::to_string(cols) + "-" +
                                     std::to_string(seed) + "-");
    return true;
}

int Generate(const ToolArguments& args, std::ostream& out, std::ostream& err) {
    GenerateOptions options;
    std::string error;
    if (!args.Positional().empty()) {
        return UsageError(err, "generate", "takes no FILE, only options");
    }
    if (!ReadGenerateOptions(args, options, error)) {
        return UsageError(err, "generate", error);
    }
    auto levels = GenerateLevels(options, error, [&err](int32_t done, int32_t count) {
        if (done % 10 == 0 || done == count) {
            err << "generated " << done << " / " << count << "\n";
        }
    });
    if (!levels) {
        err << "orbelle-levels generate: " << error << "\n";
        return kExitUsage;
    }
    fs::path folder = *args.Value("out");
    std::error_code made;
    fs::create_directories(folder, made);
    for (size_t i = 0; i < levels->size(); ++i) {
        const GeneratedLevel& level = (*levels)[i];
        std::string number = std::to_string(i + 1);
        fs::path file =
            folder / (std::string(3 - std::min<size_t>(3, number.size()), '0') + number + ".txt");
        std::string text =
            FormatLevelFile(level.id, options.rows, options.cols, level.cells, level.paths);
        if (!Engine::WriteWholeFileAtomic(file, text, &error)) {
            err << "orbelle-levels generate: " << error << "\n";
            return kExitUsage;
        }
        out << file.string() << ": difficulty " << level.difficulty << ", " << level.paths.size()
            << " lines\n";
    }
    return kExitOk;
}

int Render(const ToolArguments& args, std::ostream& out, std::ostream& err) {
    if (args.Positional().size() != 1) {
        return UsageError(err, "render", "needs exactly one FILE");
    }
    const std::string& name = args.Positional()[0];
    LoadedLevel loaded = LoadLevel(name);
    if (!loaded.error.empty()) {
        out << name << ": error: " << loaded.error << "\n";
        return kExitUsage;
    }
    Tavik::Lintra::LevelData& level = *loaded.level;
    if (auto png = args.Value("png")) {
        PngImage image = BoardPicture(*level.GridCells(), level.GridRows(), level.GridCols(),
                                      *level.LinePositions());
        std::string error;
        if (!Engine::WriteWholeFileAtomic(*png, image.Encode(), &error)) {
            err << "orbelle-levels render: " << error << "\n";
            return kExitUsage;
        }
        return kExitOk;
    }
    out << BoardText(*level.GridCells(), level.GridRows(), level.GridCols(),
                     *level.LinePositions());
    return kExitOk;
}

}  // namespace

int RunLevelTool(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    if (words.empty()) {
        err << kUsage;
        return kExitUsage;
    }
    const std::string& command = words[0];
    if (command == "help" || command == "--help" || command == "-h") {
        out << kUsage;
        return kExitOk;
    }
    struct Command {
        const char* name;
        std::set<std::string> valued;
        std::set<std::string> switches;
        int (*run)(const ToolArguments&, std::ostream&, std::ostream&);
    };
    static const Command kCommands[] = {
        {"validate", {}, {}, Validate},
        {"solve", {"out", "limit"}, {"allow-self-touch", "any"}, Solve},
        {"generate",
         {"rows", "cols", "count", "seed", "out", "blocks", "shape", "min-line", "max-lines",
          "id-prefix", "budget"},
         {},
         Generate},
        {"render", {"png"}, {}, Render},
    };
    for (const Command& candidate : kCommands) {
        if (command != candidate.name) {
            continue;
        }
        ToolArguments args;
        std::string error;
        if (!args.Parse({words.begin() + 1, words.end()}, candidate.valued, candidate.switches,
                        error)) {
            return UsageError(err, command, error);
        }
        if (command == "validate" && args.Positional().empty()) {
            return UsageError(err, command, "needs at least one FILE");
        }
        try {
            return candidate.run(args, out, err);
        } catch (const std::exception& failure) {
            // Out of memory on a giant board, or a broken invariant: a message, not a crash.
            err << "orbelle-levels " << command << ": internal error: " << failure.what() << "\n";
            return kExitUsage;
        }
    }
    err << "orbelle-levels: unknown command \"" << command << "\"\n" << kUsage;
    return kExitUsage;
}

}  // namespace LevelTools
