// Services and a scene for component tests.
#include "common/test_world.h"

namespace Testing {

// `files` needs the folder's path, so `folder` must stay declared before it. The preference store
// is made only after the data folder exists, and the scene last, once `services` is filled in.
TestWorld::TestWorld(Engine::Vector2 screen)
    : files(folder.Path()),
      deviceClock(*Engine::ParseIso8601("2026-01-01T00:00:00Z")),
      device(screen) {
    files.EnsureDataFolder();
    prefs = std::make_unique<Engine::FilePreferenceStore>(files.DataPath("prefs.json"),
                                                          "20260101T000000Z");
    services.files = &files;
    services.prefs = prefs.get();
    services.random = &random;
    services.deviceClock = &deviceClock;
    services.device = &device;
    scenePtr = std::make_unique<Engine::Scene>(services);
}

// The scene goes first, while the services it was built on are still alive.
TestWorld::~TestWorld() {
    scenePtr.reset();
}

void TestWorld::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        scenePtr->RunFrame(Engine::GameClock::kTicksPerFrame60);
    }
}

void TestWorld::Frame(double seconds) {
    scenePtr->RunFrame(Engine::GameClock::SecondsToTicks(seconds));
}

// Only the scene is replaced; files, preferences, clock and random state carry over. Pointers into
// the old scene are invalid afterwards.
void TestWorld::RestartScene() {
    scenePtr->Teardown();
    scenePtr.reset();
    scenePtr = std::make_unique<Engine::Scene>(services);
}

}  // namespace Testing
