// The wallet's award banner on screen: it slides in when the wallet raises the animator's "Play"
// flag and stays a moment before it fades, and it shows short notices (no amount line) for the
// wallet's messages. It never takes presses.
//
// The scene provides: `animator` (read every frame), `bannerGroup` (the banner's opacity group, on
// a child of this object, so this component keeps running while the banner is hidden) and
// optionally `amountLine` (the award amount, hidden for notices) and `messageLine` (the message's
// rectangle, whose left edge moves over the amount's place for notices).
//
// Decisions:
//  - The banner shows for `holdSeconds` after each rise of "Play" (or each notice); a rise while
//    it is shown restarts the hold, so the newest texts stay up their full time.
#pragma once

#include "engine/component.h"
#include "engine/routine.h"

namespace Engine {
class Animator;
class CanvasGroup;
class GameObject;
class RectTransform;
}  // namespace Engine

class WalletBanner : public Engine::Component {
  public:
    // Seconds.
    static constexpr float kFadeInSeconds = 0.2f;
    static constexpr float kFadeOutSeconds = 0.35f;

    Engine::Animator* animator = nullptr;
    Engine::CanvasGroup* bannerGroup = nullptr;
    Engine::GameObject* amountLine = nullptr;
    Engine::RectTransform* messageLine = nullptr;
    // The message's left inset with and without the amount beside it.
    float messageInsetWithAmount = 0;
    float messageInsetAlone = 0;
    float holdSeconds = 1.8f;

    // Shows the banner with the message line only.
    void ShowNotice() { Show(false); }
    // The banner is on screen (also while it fades).
    bool IsShowing() const { return running != 0; }

  protected:
    void Start() override;
    void Update() override;

  private:
    void Show(bool withAmount);
    Engine::Routine Run();

    bool wasPlaying = false;
    Engine::RoutineId running = 0;
};
