// Automation scripts through the command reader: each input is a whole script, played by the
// driver against the headless game (the scenarios' small content, a fixed clock and seed) in one
// data folder of this process, emptied before each input. Exit codes are the contract's 0, 1 or 2;
// an error (2) names its line on the error stream.
//
// Bounded per input, so a fuzzed script cannot run long: at most 40 lines, `frames` up to 60,
// `wait` up to a second of game time and two `restart`/`kill`. A script over these bounds is
// skipped whole; counts and durations the driver refuses anyway (negative, not a number, beyond
// its own limits) are not over the bounds and do run.
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/app_options.h"
#include "app/automation/script_driver.h"
#include "app/automation/script_lexer.h"
#include "engine/log.h"
#include "platform/headless/temporary_folder.h"

namespace {

constexpr size_t kMostLines = 40;
constexpr double kMostFrames = 60;
constexpr double kLongestWait = 1;
constexpr int kMostRestarts = 2;
// The driver's own limits: past them it refuses the line without running anything.
constexpr double kDriverLongestWait = 86400;

// The number `word` reads as, by the C library's rules; none when it is not all a number.
bool ReadsAs(const std::string& word, double& value) {
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size();
}

bool WithinBounds(const std::string& script) {
    Orbelle::Automation::LexResult lexed = Orbelle::Automation::LexScript(script);
    if (lexed.error) {
        return true;
    }
    if (lexed.lines.size() > kMostLines) {
        return false;
    }
    int restarts = 0;
    for (const Orbelle::Automation::ScriptLine& line : lexed.lines) {
        if (line.words.empty()) {
            continue;
        }
        const std::string& command = line.words[0];
        double value = 0;
        if (command == "restart" || command == "kill") {
            restarts += 1;
        } else if (line.words.size() == 2 && ReadsAs(line.words[1], value) && value >= 0) {
            if (command == "frames" && value > kMostFrames) {
                return false;
            }
            if (command == "wait" && value > kLongestWait && value <= kDriverLongestWait) {
                return false;
            }
        }
    }
    return restarts <= kMostRestarts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine::CapturingLog quiet;
    static Engine::TemporaryFolder folder;
    std::string script(reinterpret_cast<const char*>(data), size);
    if (!WithinBounds(script)) {
        return 0;
    }
    quiet.Clear();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path(), ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
    Orbelle::AppOptions options;
    options.headless = true;
    options.contentDir = std::string(ORBELLE_SOURCE_DIR) + "/tests/scenarios/content";
    options.seed = 1;
    options.now = "2026-12-23T10:00:00Z";
    std::ostringstream out, err;
    int exitCode = 0;
    {
        Orbelle::Automation::ScriptDriver driver(options, folder.Path(), out, err);
        exitCode = driver.Run(script);
    }
    if (exitCode < 0 || exitCode > 2) {
        __builtin_trap();
    }
    if (exitCode == 2 && err.str().rfind("error ", 0) != 0) {
        __builtin_trap();
    }
    quiet.Clear();
    return 0;
}
