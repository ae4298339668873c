// The game's entry point: parse the command line, pick the platform, run.
#include <iostream>

#include "app/app_options.h"
#include "app/headless_runner.h"
#include "engine/log.h"
#ifdef ORBELLE_HAVE_SDL
#include "app/window_runner.h"
#endif

int main(int argc, char** argv) {
    Orbelle::ParseOutcome parsed = Orbelle::ParseAppOptions(argc, argv);
    if (!parsed.options) {
        return parsed.exitCode;
    }
    const Orbelle::AppOptions& options = *parsed.options;
    // A script's output is its observations; the log reaches it through `print log`.
    Engine::Log::AddSink(Engine::Log::StderrSink(options.scriptFile ? Engine::LogLevel::Warning
                                                                    : Engine::LogLevel::Info));
    if (options.headless) {
        return Orbelle::RunHeadless(options);
    }
#ifdef ORBELLE_HAVE_SDL
    return Orbelle::RunWindowed(options);
#else
    std::cerr << "orbelle: this build has no window (SDL2 was not found); run with --headless\n";
    return 2;
#endif
}
