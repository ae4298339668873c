// The framework's tween: one instance animates one property of one UI element (position, scale,
// rotation, size, colour or opacity) with easing, looping, a start delay and a finish callback.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/component.h"
#include "engine/math_types.h"
#include "engine/weak.h"
#include "framework/multicast_callback.h"

namespace Engine {
class CanvasGroup;
class GameObject;
class Graphic;
class RectTransform;
class Text;
}  // namespace Engine

namespace Tavik {

// Instances live on the animated object; the static helpers create or re-use them at run time.
//
// Life: idle → (Play) → waiting for its start delay → playing → idle, or dead when a non-looping
// run ends with destroyOnFinish, or at DestroyAnimation. A dead instance is never updated again:
// it stops at once and a pending delayed start is cancelled. Its memory lives until the end of
// the frame, so it is still valid inside its finish callback.
class UIAnimation : public Engine::Component {
  public:
    enum class Type : int32_t {
        PositionX = 0,  // anchored position x
        PositionY = 1,  // anchored position y
        ScaleX = 2,     // local scale x
        ScaleY = 3,     // local scale y
        RotationZ = 4,  // local rotation, degrees
        Width = 5,      // size delta x
        Height = 6,     // size delta y
        Color = 7,      // the graphic's colour, all four channels
        Alpha = 8,      // the opacity group's alpha
    };
    enum class LoopType { None = 0, Repeat = 1, Reverse = 2 };
    enum class Style { Linear = 0, EaseIn = 1, EaseOut = 2, Custom = 3 };

    // Free label for PlayAllById / StopAllById / GetAnimationsById.
    std::string id;
    Type type = Type::PositionX;
    LoopType loopType = LoopType::None;
    Style style = Style::Linear;
    // Seconds of game time for one run.
    float duration = 0;
    // Seconds of game time waited before each run, loops included.
    float startDelay = 0;
    // Play applies the start value at once, so the element never shows its old value.
    bool startOnFirstFrame = false;
    // Play reads the start value from the element (loops keep the value read for the first run).
    bool useCurrentFrom = false;
    bool playOnStart = false;
    // The easing of the Custom style; an empty curve eases linearly (with a warning, once).
    Engine::AnimationCurve animationCurve;
    // Seconds into the current run.
    float elapsedTime = 0;
    float fromValue = 0;
    float toValue = 0;
    Engine::Color fromColor = Engine::Color::White();
    Engine::Color toColor = Engine::Color::White();
    // A non-looping run's end removes the instance.
    bool destroyOnFinish = false;
    // Called with the animated object when a non-looping run ends.
    MulticastCallback<Engine::GameObject*> OnAnimationFinished;

    // A property value: a number for every type but Color, a colour for Color; empty for a type
    // outside the enumeration.
    using Value = std::variant<std::monostate, float, Engine::Color>;

    // Starts or restarts a run (see the steps in ui_animation.cpp). Logs an error and stays idle
    // when the object lacks what the type animates. A second Play while a delayed start is waiting
    // supersedes it, deliberately: the new run waits its own delay, and one instance never runs
    // twice at once (nor finishes twice).
    void Play();
    // Halts; the element keeps its current value. A pending delayed start still happens.
    void Stop() { isPlaying = false; }
    bool IsPlaying() const { return isPlaying; }
    // Removal has been requested: the instance is dead for look-ups and updates.
    bool IsDestroyed() const { return isDestroyed; }
    bool IsWaitingToStart() const { return pendingStart.has_value(); }

    // Applies the value at `time` seconds into a run: SetValue(GetValue(GetLerpT(time))).
    void UpdateAnimation(float time);
    // The eased fraction at `time` (1 when the duration is 0).
    float GetLerpT(float time) const;
    // The value at eased fraction `t`: unclamped for numbers, so a curve may overshoot; clamped to
    // 0..1 for colours, which stop at their ends.
    Value GetValue(float t) const;
    // Writes the animated property, keeping the rest of its vector; a value of the other kind (or
    // none) is ignored, as is a missing target.
    void SetValue(const Value& value);
    // Caches the target the type needs (looked up only, never added).
    void Init();
    // Whether the cached target exists; logs the error naming the missing part when not.
    bool Check() const;
    // Reads the element's current value into fromValue (fromColor for Color).
    void SetFromValue();
    // Marks the instance dead, stops it and cancels its delayed start, and requests its removal.
    void DestroyAnimation();

    // Plays / stops every instance on `object` whose id equals `animationId` exactly.
    static void PlayAllById(Engine::GameObject* object, const std::string& animationId);
    static void StopAllById(Engine::GameObject* object, const std::string& animationId);
    // The first instance of `animationType`, dead ones included; null when there is none.
    static UIAnimation* GetAnimation(Engine::GameObject* object, Type animationType);
    static std::vector<UIAnimation*> GetAnimationsById(Engine::GameObject* object,
                                                       const std::string& animationId);
    static void DestroyAllAnimations(Engine::GameObject* object);
    // The first live instance of `animationType` on the object, or a new one of that type. Nothing
    // else of a re-used instance is reset (its style, loop, delay and callbacks stay).
    static UIAnimation* GetUIAnimation(Engine::GameObject* object, Type animationType);
    // GetUIAnimation, then duration, useCurrentFrom and destroyOnFinish; the start value only when
    // not read from the element.
    static UIAnimation* CreateUIAnimation(Engine::GameObject* object, Type animationType,
                                          float animationDuration, bool fromCurrent);
    static UIAnimation* CreateAnimation(Type animationType, Engine::GameObject* object,
                                        bool fromCurrent, float from, float to,
                                        float animationDuration);
    static UIAnimation* CreateColorAnimation(Engine::GameObject* object, bool fromCurrent,
                                             Engine::Color from, Engine::Color to,
                                             float animationDuration);

    // Typed helpers, not played: the (to, duration) forms start from the element's value when
    // played, the (from, to, duration) forms from `from`. Elements must not be null.
    static UIAnimation* PositionX(Engine::RectTransform* rect, float to, float animationDuration);
    static UIAnimation* PositionX(Engine::RectTransform* rect, float from, float to,
                                  float animationDuration);
    static UIAnimation* PositionY(Engine::RectTransform* rect, float to, float animationDuration);
    static UIAnimation* PositionY(Engine::RectTransform* rect, float from, float to,
                                  float animationDuration);
    static UIAnimation* ScaleX(Engine::RectTransform* rect, float to, float animationDuration);
    static UIAnimation* ScaleX(Engine::RectTransform* rect, float from, float to,
                               float animationDuration);
    static UIAnimation* ScaleY(Engine::RectTransform* rect, float to, float animationDuration);
    static UIAnimation* ScaleY(Engine::RectTransform* rect, float from, float to,
                               float animationDuration);
    static UIAnimation* RotationZ(Engine::RectTransform* rect, float to, float animationDuration);
    static UIAnimation* RotationZ(Engine::RectTransform* rect, float from, float to,
                                  float animationDuration);
    static UIAnimation* Width(Engine::RectTransform* rect, float to, float animationDuration);
    static UIAnimation* Width(Engine::RectTransform* rect, float from, float to,
                              float animationDuration);
    static UIAnimation* Height(Engine::RectTransform* rect, float to, float animationDuration);
    static UIAnimation* Height(Engine::RectTransform* rect, float from, float to,
                               float animationDuration);
    static UIAnimation* Alpha(Engine::CanvasGroup* group, float to, float animationDuration);
    static UIAnimation* Alpha(Engine::CanvasGroup* group, float from, float to,
                              float animationDuration);
    static UIAnimation* Color(Engine::Graphic* graphic, Engine::Color to, float animationDuration);
    static UIAnimation* Color(Engine::Graphic* graphic, Engine::Color from, Engine::Color to,
                              float animationDuration);

    // Fades the label out, swaps its text, fades it in (half the duration each). It ends opaque.
    static void SwapText(Engine::Text* textElement, const std::string& newText,
                         float animationDuration);

    // "PositionX" … "Alpha".
    static const char* TypeName(Type animationType);

  protected:
    void Start() override;
    void Update() override;

  private:
    void FinishRun();
    static UIAnimation* Helper(Engine::GameObject* object, Type animationType, float to,
                               float animationDuration);
    static UIAnimation* Helper(Engine::GameObject* object, Type animationType, float from, float to,
                               float animationDuration);

    bool isPlaying = false;
    bool isDestroyed = false;
    // The empty-curve warning has been logged.
    mutable bool warnedEmptyCurve = false;
    // Game-time tick at which a delayed start begins the run.
    std::optional<int64_t> pendingStart;
    // A delay asked for before the instance was in a scene; counted from its first update.
    std::optional<float> unscheduledDelay;
    Engine::RectTransform* rectT = nullptr;
    Engine::Weak<Engine::Graphic> graphic;
    Engine::Weak<Engine::CanvasGroup> canvasGroup;
};

}  // namespace Tavik
