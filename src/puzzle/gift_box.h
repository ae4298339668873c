// The gift of hints opening: the box flies to the middle of its stage and grows, the lid lifts
// away, the hints rise out of it and the base fades. ResetUI puts it back where the scene placed
// it, closed.
//
// The scene provides: `giftBase`, `giftTop`, `giftContainer` (the opacity groups of the box's
// bottom, its lid and the hints that fly out; children of the box) and `animCurve` (the flight's
// easing).
#pragma once

#include "engine/animation_curve.h"
#include "engine/math_types.h"
#include "engine/routine.h"
#include "engine/weak.h"
#include "framework/ui_component.h"

namespace Engine {
class CanvasGroup;
class GameObject;
}  // namespace Engine

namespace Tavik::Lintra {

class GiftBox : public Tavik::UIComponent {
  public:
    // Seconds and canvas units of the sequence.
    static constexpr float kFlightSeconds = 1;
    static constexpr float kFlightPause = 0.5f;
    static constexpr float kPartSeconds = 0.5f;
    static constexpr float kLidLift = 100;
    static constexpr float kHintsRise = 300;
    static constexpr float kHintsHeadStart = 0.15f;

    Engine::CanvasGroup* giftBase = nullptr;
    Engine::CanvasGroup* giftTop = nullptr;
    Engine::CanvasGroup* giftContainer = nullptr;
    Engine::AnimationCurve animCurve;

    // The opening; ends when the base has faded. Run it on a component that outlives it (the
    // box's popup).
    Engine::Routine PlayOpenAnimation();
    // Stops the box's tweens and closes it again under its first parent, at its first place.
    void ResetUI();

    Engine::GameObject* OriginalParent() const { return originalParent.Get(); }

  protected:
    // Notes the parent, scale and anchored position the scene gave the box.
    void Awake() override;

  private:
    Engine::Weak<Engine::GameObject> originalParent;
    Engine::Vector3 originalScale{1, 1, 1};
    Engine::Vector2 originalPosition{0, 0};
};

}  // namespace Tavik::Lintra
