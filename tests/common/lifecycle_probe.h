// A component that records every lifecycle hook it receives into a shared journal.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"

namespace Testing {

// Turns lifecycle calls into "name.hook" strings, so a probe named "a" adds "a.Awake". Probes
// given the same journal interleave their entries, which shows the order across components. The
// journal is held by reference and must outlive the probe, whose OnDestroy still writes to it.
class LifecycleProbe : public Engine::Component {
  public:
    LifecycleProbe(std::string probeName, std::vector<std::string>& journalRef)
        : name(std::move(probeName)), journal(journalRef) {}

    std::function<void()> onUpdate;
    std::function<void()> onAwake;
    int updates = 0;

  protected:
    void Awake() override {
        Record("Awake");
        if (onAwake)
            onAwake();
    }
    void OnEnable() override { Record("OnEnable"); }
    void OnDisable() override { Record("OnDisable"); }
    void Start() override { Record("Start"); }
    // Counts and records before the callback, so `onUpdate` already sees this frame in `updates`
    // and in the journal.
    void Update() override {
        ++updates;
        Record("Update");
        if (onUpdate)
            onUpdate();
    }
    void OnApplicationPause(bool paused) override { Record(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Record("Quit"); }
    void OnDestroy() override { Record("OnDestroy"); }

  private:
    void Record(const std::string& hook) { journal.push_back(name + "." + hook); }
    std::string name;
    std::vector<std::string>& journal;
};

}  // namespace Testing
