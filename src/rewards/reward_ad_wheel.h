// The button handler that arms the demo wheel after starting a rewarded ad.
//
// The scene provides: `Demo` (the demo wheel; may be null).
#pragma once

#include "engine/component.h"
#include "framework/ui_component.h"

class Demo;

class RewardAdWheel : public Engine::Component {
  public:
    ::Demo* Demo = nullptr;
    // Set once an ad was shown; nothing reads it.
    bool reward = false;

    // With a rewarded ad ready: shows it, sets `reward` and arms the demo wheel (Demo.spinwheel).
    // With none ready nothing happens.
    void ApplovinRewarded();

  private:
    Tavik::GuardedSetting<::Demo> demoGuard;
};
