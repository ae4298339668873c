// The paying spin wheel: a press starts a rewarded ad and spins at once; the piece the wheel stops
// on pays diamonds (label "Dimond") or satoshi points (any other label), "you earn N!!" is written
// and the popup "GetWheelGift" opens.
//
// The scene provides: `_UISpineButton`, `_UIText` (the popup's line), `wheel` and optionally
// `statusText` (says when no ad is available). Any may be null.
//
// Decisions:
//  - A press while no rewarded ad is ready (or while no ad component runs) makes the button
//    usable again and says "No ad available right now" in `statusText`; nothing spins.
//  - A press while the wheel has no piece with a chance above 0 shows no ad and spins nothing: the
//    error is logged and the button stays usable.
//  - Diamonds and points are credited under the source "wheel". A failed credit shows no error here: the
//    text and the popup appear anyway.
#pragma once

#include "engine/component.h"
#include "framework/ui_component.h"
#include "rewards/reward_table.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine
class SpinWheelControl;

class SpinWheel : public Engine::Component {
  public:
    static constexpr const char* kNoAdText = "No ad available right now";

    Engine::Button* _UISpineButton = nullptr;
    Engine::Text* _UIText = nullptr;
    SpinWheelControl* wheel = nullptr;
    Engine::Text* statusText = nullptr;

    // The spin action: the button unusable, the ad shown, the wheel spun.
    void Spin();

  protected:
    // Adds the spin action to the button.
    void Start() override;

  private:
    void OnSpinEnded(const WheelPiece& piece);
    void SetUsable(bool usable);
    void SetStatus(const std::string& text);

    Tavik::GuardedSetting<Engine::Button> buttonGuard;
    Tavik::GuardedSetting<Engine::Text> textGuard;
    Tavik::GuardedSetting<SpinWheelControl> wheelGuard;
    Tavik::GuardedSetting<Engine::Text> statusGuard;
};
