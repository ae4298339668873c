// The headless frame loop behind --headless.
#include "app/headless_runner.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/game_app.h"
#include "engine/device.h"
#include "engine/log.h"
#include "platform/headless/temporary_folder.h"

namespace Orbelle {

int RunHeadless(const AppOptions& options) {
    Engine::TemporaryFolder temporary;
    std::filesystem::path data = options.dataDir ? std::filesystem::path(*options.dataDir) : temporary.Path();
    if (data.empty()) {
        std::cerr << "orbelle: cannot create a temporary data folder\n";
        return 1;
    }
    Engine::RecordingDevice device({static_cast<float>(options.screenWidth),
                                    static_cast<float>(options.screenHeight)});
    GameApp app(options, device, data);
    if (!app.Start()) {
        return 1;
    }
    int64_t frames = options.frames.value_or(1);
    for (int64_t i = 0; i < frames && !app.QuitRequested(); ++i) {
        app.RunFrame(options.frameDt);
    }
    app.Teardown();
    return 0;
}

}  // namespace Orbelle
