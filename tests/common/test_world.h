// A scene with headless services in a temporary data folder, for tests that need components.
#pragma once

#include <memory>

#include "engine/device.h"
#include "engine/device_clock.h"
#include "engine/files.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "platform/headless/temporary_folder.h"

namespace Testing {

class TestWorld {
  public:
    explicit TestWorld(Engine::Vector2 screen = {1080, 1920});
    ~TestWorld();

    // Runs `count` frames of 1/60 s.
    void Frames(int count = 1);
    // Runs one frame of `seconds`.
    void Frame(double seconds);
    // Builds a fresh scene over the same services (the old one is torn down normally first).
    void RestartScene();

    Engine::Scene& scene() { return *scenePtr; }
    Engine::Services services;
    Engine::TemporaryFolder folder;
    Engine::Files files;
    std::unique_ptr<Engine::FilePreferenceStore> prefs;
    Engine::RandomSource random{1};
    Engine::ManualDeviceClock deviceClock;
    Engine::RecordingDevice device;

  private:
    std::unique_ptr<Engine::Scene> scenePtr;
};

}  // namespace Testing
