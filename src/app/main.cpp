// The game's entry point: parse the command line, pick the platform, run.
#include <iostream>

#include "app/app_options.h"
#include "engine/log.h"
#include "app/headless_runner.h"

int main(int argc, char** argv) {
    Orbelle::ParseOutcome parsed = Orbelle::ParseAppOptions(argc, argv);
    if (!parsed.options) {
        return parsed.exitCode;
    }
    Engine::Log::AddSink(Engine::Log::StderrSink(Engine::LogLevel::Info));
    const Orbelle::AppOptions& options = *parsed.options;
    if (options.headless) {
        return Orbelle::RunHeadless(options);
    }
    std::cerr << "orbelle: the window front end is not available yet; run with --headless\n";
    return 2;
}
