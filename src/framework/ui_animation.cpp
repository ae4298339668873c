// One tween instance: playing, per-frame stepping, loops, death and value access.
#include "framework/ui_animation.h"

#include <algorithm>
#include <utility>

#include "engine/format.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "framework/easing.h"

namespace Tavik {
namespace {

// Runs a tween on one property of a game object, from Play to the end of the run. Play finds the
// target, checks it, optionally reads the start value, then starts the run or books a delayed
// start. Update turns a due delay into a run and advances elapsedTime; each step goes from time to
// eased fraction (GetLerpT), to value (GetValue), to the element (SetValue). FinishRun then loops
// through Play or ends the run with the callback.
bool NeedsRect(UIAnimation::Type t) {
    using T = UIAnimation::Type;
    return t == T::PositionX || t == T::PositionY || t == T::Width || t == T::Height;
}

}  // namespace

const char* UIAnimation::TypeName(Type animationType) {
    switch (animationType) {
        case Type::PositionX:
            return "PositionX";
        case Type::PositionY:
            return "PositionY";
        case Type::ScaleX:
            return "ScaleX";
        case Type::ScaleY:
            return "ScaleY";
        case Type::RotationZ:
            return "RotationZ";
        case Type::Width:
            return "Width";
        case Type::Height:
            return "Height";
        case Type::Color:
            return "Color";
        case Type::Alpha:
            return "Alpha";
    }
    return "Unknown";
}

void UIAnimation::Start() {
    if (playOnStart) {
        Play();
    }
}

// Scale and rotation cache nothing: SetFromValue and SetValue reach them through the object's
// transform. Play repeats the look-up each time, so a changed type or a component added since the
// last run is picked up.
void UIAnimation::Init() {
    Engine::GameObject* object = GetGameObject();
    if (NeedsRect(type)) {
        rectT = &object->Transform();
    } else if (type == Type::Color) {
        graphic = object->GetComponent<Engine::Graphic>();
    } else if (type == Type::Alpha) {
        canvasGroup = object->GetComponent<Engine::CanvasGroup>();
    }
}

bool UIAnimation::Check() const {
    const char* missing = nullptr;
    if (NeedsRect(type) && !rectT) {
        missing =
            "[UIAnimation] Cannot play {0} animation on {1} because it has no RectTransform "
            "component.";
    } else if (type == Type::Color && !graphic.Live()) {
        missing =
            "[UIAnimation] Cannot play {0} animation on {1} because it has no Graphic component.";
    } else if (type == Type::Alpha && !canvasGroup.Live()) {
        missing =
            "[UIAnimation] Cannot play {0} animation on {1} because it has no CanvasGroup "
            "component.";
    }
    if (missing) {
        Engine::Log::Error(Engine::Format(missing, TypeName(type), GetGameObject()->Name()));
        return false;
    }
    return true;
}

// Must read the same property that SetValue writes for each type, or a run from the current value
// would jump on its first step. With no graphic or opacity group the earlier start value stays.
void UIAnimation::SetFromValue() {
    Engine::RectTransform& t = GetGameObject()->Transform();
    switch (type) {
        case Type::PositionX:
            fromValue = t.anchoredPosition.x;
            break;
        case Type::PositionY:
            fromValue = t.anchoredPosition.y;
            break;
        case Type::ScaleX:
            fromValue = t.localScale.x;
            break;
        case Type::ScaleY:
            fromValue = t.localScale.y;
            break;
        case Type::RotationZ:
            fromValue = t.localRotation;
            break;
        case Type::Width:
            fromValue = t.sizeDelta.x;
            break;
        case Type::Height:
            fromValue = t.sizeDelta.y;
            break;
        case Type::Color:
            if (const Engine::Graphic* g = graphic.Get()) {
                fromColor = g->color;
            }
            break;
        case Type::Alpha:
            if (const Engine::CanvasGroup* group = canvasGroup.Get()) {
                fromValue = group->alpha;
            }
            break;
    }
}

void UIAnimation::Play() {
    if (isDestroyed || IsRemoved()) {
        return;
    }
    // The order matters: Check tests what Init cached, and SetFromValue reads through it. The
    // start value must also be read before the first-frame step below, which would otherwise write
    // an old fromValue over the element.
    Init();
    if (!Check()) {
        return;
    }
    if (useCurrentFrom) {
        SetFromValue();
    }
    if (startOnFirstFrame) {
        UpdateAnimation(0);
    }
    // Dropping both forms of waiting start lets the new call replace the earlier one, so only one
    // start can be due.
    pendingStart.reset();
    unscheduledDelay.reset();
    if (startDelay > 0) {
        // The due tick needs the scene's clock. Without a scene the delay is kept in seconds, and
        // the first Update converts it.
        if (Engine::Scene* scene = GetScene()) {
            pendingStart = scene->Clock().Ticks() + Engine::GameClock::SecondsToTicks(startDelay);
        } else {
            unscheduledDelay = startDelay;
        }
        // Returns with isPlaying and elapsedTime untouched, so a run in progress carries on during
        // the delay.
        return;
    }
    elapsedTime = 0;
    isPlaying = true;
}

void UIAnimation::Update() {
    if (isDestroyed) {
        return;
    }
    const Engine::GameClock& clock = GetScene()->Clock();
    if (unscheduledDelay) {
        pendingStart = clock.Ticks() + Engine::GameClock::SecondsToTicks(*unscheduledDelay);
        unscheduledDelay.reset();
    }
    if (pendingStart) {
        if (clock.Ticks() < *pendingStart) {
            // Waiting: a run already in progress goes on until the delayed start restarts it.
            if (!isPlaying) {
                return;
            }
        } else {
            // The run starts now and first advances next frame, as a timed wait resuming after
            // this frame's updates would.
            pendingStart.reset();
            elapsedTime = 0;
            isPlaying = true;
            return;
        }
    }
    if (!isPlaying) {
        return;
    }
    elapsedTime += clock.DeltaTime();
    // The value is applied before the end test, so the last step lands on the end of the easing.
    // With a duration of 0.5 and frames of 0.2, elapsedTime reaches 0.6, which GetLerpT limits to
    // 0.5, giving t = 1.
    UpdateAnimation(elapsedTime);
    if (elapsedTime >= duration) {
        FinishRun();
    }
}

void UIAnimation::FinishRun() {
    // Cleared before Play, because a delayed Play leaves this flag as it is: the ended run would
    // otherwise keep updating and finish again on every frame of the delay.
    isPlaying = false;
    if (loopType != LoopType::None) {
        // The element now stands at the end value; reading it again would make start and end equal
        // for a Repeat loop, and nothing would move.
        useCurrentFrom = false;
        if (loopType == LoopType::Reverse) {
            // A run from 0 to 10 is followed by one from 10 to 0, then 0 to 10 again. Both pairs
            // are swapped whatever the type, since a type uses only one of them.
            std::swap(fromValue, toValue);
            std::swap(fromColor, toColor);
        }
        Play();
        return;
    }
    if (destroyOnFinish) {
        // Removal waits for the end of the frame, so the instance is still valid in the callback.
        isDestroyed = true;
        Engine::Scene::Destroy(this);
    }
    // Comes last, so a callback may call Play on an instance that is kept, and nothing here undoes
    // the new run. On one marked destroyed, Play returns at once.
    OnAnimationFinished.Invoke(GetGameObject());
}

// Does not invoke OnAnimationFinished, so code waiting for that callback is not told of the
// cancelled run.
void UIAnimation::DestroyAnimation() {
    isDestroyed = true;
    isPlaying = false;
    pendingStart.reset();
    unscheduledDelay.reset();
    Engine::Scene::Destroy(this);
}

float UIAnimation::GetLerpT(float time) const {
    // The zero test avoids a division by zero and puts the element at its end value on the first
    // step.
    float t = duration == 0 ? 1 : std::min(time, duration) / duration;
    switch (style) {
        case Style::Linear:
            return t;
        case Style::EaseIn:
            return Utilities::EaseIn(t);
        case Style::EaseOut:
            return Utilities::EaseOut(t);
        case Style::Custom:
            if (!animationCurve.Empty()) {
                return animationCurve.Evaluate(t);
            }
            if (!warnedEmptyCurve) {
                warnedEmptyCurve = true;
                Engine::Log::Warning(Engine::Format(
                    "[UIAnimation] {0} animation on {1} has the Custom style but no curve; it "
                    "eases linearly.",
                    TypeName(type), GetGameObject() ? GetGameObject()->Name() : std::string()));
            }
            return t;
    }
    return t;
}

UIAnimation::Value UIAnimation::GetValue(float t) const {
    switch (type) {
        case Type::PositionX:
        case Type::PositionY:
        case Type::ScaleX:
        case Type::ScaleY:
        case Type::RotationZ:
        case Type::Width:
        case Type::Height:
        case Type::Alpha:
            // An eased fraction of 1.1 between 100 and 200 gives 210, so a custom curve can pass
            // the end and come back.
            return fromValue + (toValue - fromValue) * t;
        case Type::Color: {
            float c = std::clamp(t, 0.0f, 1.0f);
            return Engine::Color{
                Engine::Lerp(fromColor.r, toColor.r, c), Engine::Lerp(fromColor.g, toColor.g, c),
                Engine::Lerp(fromColor.b, toColor.b, c), Engine::Lerp(fromColor.a, toColor.a, c)};
        }
    }
    return std::monostate{};
}

void UIAnimation::UpdateAnimation(float time) {
    SetValue(GetValue(GetLerpT(time)));
}

// The variant's kind picks the path: a colour goes to the graphic, a number to the property named
// by type, and an empty value changes nothing. Numbers replace a single axis, so X and Y tweens on
// one object can run side by side.
void UIAnimation::SetValue(const Value& animated) {
    if (const Engine::Color* color = std::get_if<Engine::Color>(&animated)) {
        Engine::Graphic* g = type == Type::Color ? graphic.Live() : nullptr;
        if (g) {
            g->color = *color;
        }
        return;
    }
    const float* number = std::get_if<float>(&animated);
    if (!number || !GetGameObject()) {
        return;
    }
    float value = *number;
    Engine::RectTransform& t = GetGameObject()->Transform();
    switch (type) {
        case Type::PositionX:
            t.anchoredPosition.x = value;
            break;
        case Type::PositionY:
            t.anchoredPosition.y = value;
            break;
        case Type::ScaleX:
            t.localScale.x = value;
            break;
        case Type::ScaleY:
            t.localScale.y = value;
            break;
        case Type::RotationZ:
            t.localRotation = value;
            break;
        case Type::Width:
            t.sizeDelta.x = value;
            break;
        case Type::Height:
            t.sizeDelta.y = value;
            break;
        case Type::Alpha:
            // Resolved on each write, so a group destroyed during the run is skipped while the run
            // still reaches its end.
            if (Engine::CanvasGroup* group = canvasGroup.Live()) {
                group->alpha = value;
            }
            break;
        case Type::Color:
            break;
    }
}

}  // namespace Tavik
