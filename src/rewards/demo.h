// The demo wheel: spins without paying once a rewarded ad has armed its button, and logs the piece
// it stops on.
//
// The scene provides: `uiSpinButton`, `uiSpinButtonText` and `wheel` (any may be null).
#pragma once

#include "engine/component.h"
#include "framework/ui_component.h"
#include "rewards/reward_table.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine
class SpinWheelControl;

class Demo : public Engine::Component {
  public:
    Engine::Button* uiSpinButton = nullptr;
    Engine::Text* uiSpinButtonText = nullptr;
    SpinWheelControl* wheel = nullptr;

    // Adds one more spin action to the button (each call adds another): the action makes the
    // button unusable, shows "Spinning" and spins; at the stop the piece is logged, the button is
    // usable again and shows "Spin".
    void spinwheel();

  private:
    void OnSpinPressed();
    void OnSpinEnded(const WheelPiece& piece);
    // The button usable again, showing "Spin".
    void OnSpinEndedWithoutPiece();

    Tavik::GuardedSetting<Engine::Button> buttonGuard;
    Tavik::GuardedSetting<Engine::Text> textGuard;
    Tavik::GuardedSetting<SpinWheelControl> wheelGuard;
};
