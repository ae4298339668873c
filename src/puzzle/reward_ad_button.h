// A button that offers hints for watching a rewarded ad. The ad placements grant the reward, not
// this button; it hides itself at creation and nothing in the game shows it.
//
// The scene provides: the Button on the same object; `hintsToReward` is not read.
#pragma once

#include <cstdint>

#include "engine/component.h"

namespace Engine {
class Button;
}

namespace Tavik::Lintra {

class RewardAdButton : public Engine::Component {
  public:
    int32_t hintsToReward = 1;

    // The button this component sits on; null when the object has none.
    Engine::Button* Button() const;
    // Shows the button (a rewarded ad is ready).
    void OnRewardAdLoaded();
    // Hides the button (the ad closed).
    void OnRewardAdClosed();
    // Pressed, and the ad's reward granted: nothing (the ad placements grant the hints).
    void OnClick() {}
    void OnRewardAdGranted() {}

  protected:
    // Adds OnClick to the button's listeners and hides the object.
    void Awake() override;
};

}  // namespace Tavik::Lintra
