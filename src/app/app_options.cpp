// Command-line parsing for the game (CLI11 stays in this one file: it is slow to compile).
#include "app/app_options.h"

#include "app/online/online_services.h"
#include "engine/device_clock.h"
#include "platform/desktop/deep_link_socket.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <regex>

namespace Orbelle {
namespace {

// Turns the command line into an AppOptions value, or into an exit code when the program should
// stop. CLI11 first fills mostly local variables, then each option that was really given is
// checked and copied, so absent ones keep their defaults or stay empty. The first failed check
// prints one message to stderr and ends the parse with code 2. Apart from a folder lookup for the
// content option, nothing is opened or started here.
constexpr double kLongestFrameSeconds = 60;
// Far above any real display, and small enough that a frame's pixels fit in memory.
constexpr int kLargestScreenSide = 16384;

// The pattern allows at most five digits a side, so stoi cannot overflow. It still lets through 00
// and 99999, which the range test then refuses. The sizes are written before that test, so after a
// false return `options` holds rejected values and must be dropped, as the caller does.
bool ParseScreen(const std::string& text, AppOptions& options) {
    static const std::regex pattern(R"(^(\d{2,5})x(\d{2,5})$)");
    std::smatch m;
    if (!std::regex_match(text, m, pattern)) {
        return false;
    }
    options.screenWidth = std::stoi(m[1]);
    options.screenHeight = std::stoi(m[2]);
    return options.screenWidth > 0 && options.screenHeight > 0 &&
           options.screenWidth <= kLargestScreenSide && options.screenHeight <= kLargestScreenSide;
}

}  // namespace

// The outcome holds options with code 0 to go on, no options with code 0 after help, or no options
// with code 2 after a usage error. Callers have to look at `options`, because code 0 alone does
// not mean the game should start.
ParseOutcome ParseAppOptions(int argc, char** argv) {
    AppOptions options;
    CLI::App cli{"Orbelle: join every pair of same-coloured end points and cover the board."};
    cli.get_formatter()->column_width(34);
    // Holding places for raw values. They are copied into the optional fields only when the option
    // was given, so an explicit `--seed 0` stays different from no seed at all.
    std::string script, level, content, data, screenshot, screen, now, deepLink,
        backend = "embedded";
    uint64_t seed = 0;
    int64_t frames = 0;
    // Starts from the struct's default, so the range check further down also covers a run without
    // the option.
    double frameDt = options.frameDt;

    cli.add_flag("--headless", options.headless,
                 "Run without a window (tests, scripts, screenshots)");
    auto* scriptOpt =
        cli.add_option("--script", script,
                       "Play a script against the game, FILE or - for stdin (with --headless)");
    auto* levelOpt =
        cli.add_option("--level", level, "Start on the game screen with this level file");
    auto* contentOpt =
        cli.add_option("--content", content, "Lay DIR over the installed content folder");
    auto* dataOpt =
        cli.add_option("--data", data, "Persistent data folder (save file, preferences)");
    cli.add_option(
        "--backend", backend,
        "Rewards backend: embedded (a server inside the game, the default), hosted (the title on "
        "the hosted service) or the URL of an orbelle-backend");
    // Bound directly to the result, because the membership check is all the validation it needs
    // and the default is already in place.
    cli.add_option("--ads", options.ads,
                   "Test ad network: fill (ads as content/config.json says, the default), nofill "
                   "or fail (every load fails)")
        ->check(CLI::IsMember({"fill", "nofill", "fail"}));
    auto* seedOpt =
        cli.add_option("--seed", seed, "Seed every random source so runs repeat exactly");
    auto* shotOpt =
        cli.add_option("--screenshot", screenshot, "After the run, render the last frame to a PNG");
    auto* screenOpt =
        cli.add_option("--screen", screen, "Screen size in pixels, WxH (default 1080x1920)");
    cli.add_option("--frame-dt", frameDt,
                   "Headless frame length in seconds, above 0 and at most 60 (default 1/60)");
    auto* nowOpt =
        cli.add_option("--now", now, "Start the device and world clocks at this ISO 8601 instant");
    auto* framesOpt = cli.add_option("--frames", frames, "Headless: run N frames, then quit")
                          ->check(CLI::NonNegativeNumber);

    auto* deepLinkOpt = cli.add_option(
        "--deep-link", deepLink,
        "Hand URL to the game running on the same data folder, or start the game with it");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports help through the same exception as real errors. Its exit call prints the
        // text and returns 0 for help, and every other code is folded into 2.
        int code = cli.exit(e);
        return {std::nullopt, code == 0 ? 0 : 2};
    }

    // Checked without asking whether the option was given, since the variable always holds a
    // value.
    if (!IsBackendChoice(backend)) {
        std::cerr << "orbelle: --backend wants embedded, hosted or an http(s) URL, got " << backend
                  << "\n";
        return {std::nullopt, 2};
    }
    if (scriptOpt->count() > 0) {
        // Tested after the whole line is parsed, so `--headless` may come before or after
        // `--script`.
        if (!options.headless) {
            std::cerr << "orbelle: --script runs headless: add --headless\n";
            return {std::nullopt, 2};
        }
        options.scriptFile = script;
    }
    if (levelOpt->count() > 0) {
        options.levelFile = level;
    }
    if (shotOpt->count() > 0) {
        options.screenshotFile = screenshot;
    }
    // The count is tested first, so without the option ParseScreen never runs and the default size
    // stays.
    if (screenOpt->count() > 0 && !ParseScreen(screen, options)) {
        std::cerr << "orbelle: --screen wants WxH with sides from 10 to " << kLargestScreenSide
                  << " pixels, for example 1080x1920, got " << screen << "\n";
        return {std::nullopt, 2};
    }
    if (contentOpt->count() > 0) {
        // With an error code the lookup returns false for a path it cannot read, where the plain
        // overload would throw.
        std::error_code ec;
        if (!std::filesystem::is_directory(content, ec)) {
            std::cerr << "orbelle: --content " << content << " is not a folder\n";
            return {std::nullopt, 2};
        }
        options.contentDir = content;
    }
    if (dataOpt->count() > 0) {
        options.dataDir = data;
    }
    if (seedOpt->count() > 0) {
        options.seed = seed;
    }
    if (nowOpt->count() > 0) {
        // The parsed instant is used only as a check; the option is passed on as text.
        if (!Engine::ParseIso8601(now)) {
            std::cerr << "orbelle: --now wants an ISO 8601 instant in the years "
                      << Engine::kEarliestYear << " to " << Engine::kLatestYear
                      << ", such as 2026-12-23T10:00:00Z, got " << now << "\n";
            return {std::nullopt, 2};
        }
        options.now = now;
    }
    if (framesOpt->count() > 0) {
        options.frames = frames;
    }
    if (deepLinkOpt->count() > 0) {
        if (!Engine::DeepLinkSocket::IsAcceptableUrl(deepLink)) {
            std::cerr << "orbelle: --deep-link wants a URL of 1 to "
                      << Engine::DeepLinkSocket::kMaxUrlBytes
                      << " bytes without control characters\n";
            return {std::nullopt, 2};
        }
        options.deepLink = deepLink;
    }
    // Longer frames would turn game time into tick counts past their range.
    if (!(frameDt > 0 && frameDt <= kLongestFrameSeconds)) {
        // The condition is written as a negated range so that NaN ends up here too: every
        // comparison with NaN is false, whereas `frameDt <= 0 || frameDt > 60` would let it pass.
        std::cerr << "orbelle: --frame-dt wants seconds above 0 and at most "
                  << kLongestFrameSeconds << ", got " << frameDt << "\n";
        return {std::nullopt, 2};
    }
    options.frameDt = frameDt;
    options.backend = backend;
    return {options, 0};
}

}  // namespace Orbelle
