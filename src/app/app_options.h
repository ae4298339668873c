// The game's command line, parsed once at start-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Orbelle {

struct AppOptions {
    bool headless = false;
    std::optional<std::string> scriptFile;
    std::optional<std::string> levelFile;
    std::optional<std::string> contentDir;
    std::optional<std::string> dataDir;
    std::string backend = "embedded";
    // The test ad network's starting behaviour: "fill", "nofill" or "fail".
    std::string ads = "fill";
    std::optional<uint64_t> seed;
    std::optional<std::string> screenshotFile;
    int screenWidth = 1080;
    int screenHeight = 1920;
    double frameDt = 1.0 / 60.0;
    std::optional<std::string> now;
    // Headless without a script: run this many frames, then quit normally.
    std::optional<int64_t> frames;
    // A deep link for the game: handed to the game running on the same data folder, or the
    // launch URL of a game started for it.
    std::optional<std::string> deepLink;
};

struct ParseOutcome {
    std::optional<AppOptions> options;
    // Set when the program should stop at once (help, or a usage error).
    int exitCode = 0;
};

// Parses argv; prints help or usage errors itself.
ParseOutcome ParseAppOptions(int argc, char** argv);

}  // namespace Orbelle
