// UIAnimation's static look-ups and the helpers that create or re-use instances at run time.
#include "engine/game_object.h"
#include "engine/rect_transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "framework/ui_animation.h"

namespace Tavik {
namespace {

// Finds, starts, stops, destroys and sets up the UIAnimation components that sit on a game object.
// The look-ups go through AnimationsOn, which copies matching component pointers into a vector and
// gives an empty one for a null object. The per-property helpers funnel into CreateAnimation or
// CreateColorAnimation, and from there through CreateUIAnimation to GetUIAnimation, which re-uses
// a live instance of the wanted type or adds one. Apart from SwapText, the creating helpers return
// a configured instance that the caller still has to Play.
std::vector<UIAnimation*> AnimationsOn(Engine::GameObject* object) {
    std::vector<UIAnimation*> found;
    if (!object) {
        return found;
    }
    for (const auto& c : object->Components()) {
        if (auto* a = dynamic_cast<UIAnimation*>(c.get())) {
            found.push_back(a);
        }
    }
    return found;
}

}  // namespace

// Several animations may share an id, and each match is played. The loop walks the copy made by
// AnimationsOn, so it does not depend on the object's component list staying unchanged while Play
// runs.
void UIAnimation::PlayAllById(Engine::GameObject* object, const std::string& animationId) {
    for (UIAnimation* a : AnimationsOn(object)) {
        if (a->id == animationId) {
            a->Play();
        }
    }
}

void UIAnimation::StopAllById(Engine::GameObject* object, const std::string& animationId) {
    for (UIAnimation* a : AnimationsOn(object)) {
        if (a->id == animationId) {
            a->Stop();
        }
    }
}

// Returns the first match in component order. Unlike GetUIAnimation, it does not look at
// isDestroyed or IsRemoved and adds nothing, so a null result has to be expected.
UIAnimation* UIAnimation::GetAnimation(Engine::GameObject* object, Type animationType) {
    for (UIAnimation* a : AnimationsOn(object)) {
        if (a->type == animationType) {
            return a;
        }
    }
    return nullptr;
}

std::vector<UIAnimation*> UIAnimation::GetAnimationsById(Engine::GameObject* object,
                                                         const std::string& animationId) {
    std::vector<UIAnimation*> matching;
    for (UIAnimation* a : AnimationsOn(object)) {
        if (a->id == animationId) {
            matching.push_back(a);
        }
    }
    return matching;
}

// Works on the copied list, so a change to the object's components during DestroyAnimation does
// not disturb the loop.
void UIAnimation::DestroyAllAnimations(Engine::GameObject* object) {
    for (UIAnimation* a : AnimationsOn(object)) {
        a->DestroyAnimation();
    }
}

// The object must not be null here: the search would tolerate it, but AddComponent is called on it
// when nothing matches.
UIAnimation* UIAnimation::GetUIAnimation(Engine::GameObject* object, Type animationType) {
    for (UIAnimation* a : AnimationsOn(object)) {
        // An instance that is finished with can still be listed among the components, so both
        // marks are checked before it is re-used.
        if (!a->isDestroyed && !a->IsRemoved() && a->type == animationType) {
            return a;
        }
    }
    auto* created = object->AddComponent<UIAnimation>();
    // A new instance gets just its type here. A re-used one keeps its earlier settings, such as
    // its style, until a caller overwrites them.
    created->type = animationType;
    return created;
}

UIAnimation* UIAnimation::CreateUIAnimation(Engine::GameObject* object, Type animationType,
                                            float animationDuration, bool fromCurrent) {
    UIAnimation* a = GetUIAnimation(object, animationType);
    a->useCurrentFrom = fromCurrent;
    a->duration = animationDuration;
    // Makes these instances one-shot. It also applies to a re-used instance that was set up
    // elsewhere with another value.
    a->destroyOnFinish = true;
    return a;
}

UIAnimation* UIAnimation::CreateAnimation(Type animationType, Engine::GameObject* object,
                                          bool fromCurrent, float from, float to,
                                          float animationDuration) {
    UIAnimation* a = CreateUIAnimation(object, animationType, animationDuration, fromCurrent);
    // With fromCurrent set, the from argument is ignored and fromValue keeps what it held, since
    // useCurrentFrom is what counts then.
    if (!fromCurrent) {
        a->fromValue = from;
    }
    a->toValue = to;
    return a;
}

// The colour counterpart of CreateAnimation: the type is fixed to Color and the ends go into
// fromColor and toColor instead of fromValue and toValue.
UIAnimation* UIAnimation::CreateColorAnimation(Engine::GameObject* object, bool fromCurrent,
                                               Engine::Color from, Engine::Color to,
                                               float animationDuration) {
    UIAnimation* a = CreateUIAnimation(object, Type::Color, animationDuration, fromCurrent);
    if (!fromCurrent) {
        a->fromColor = from;
    }
    a->toColor = to;
    return a;
}

UIAnimation* UIAnimation::Helper(Engine::GameObject* object, Type animationType, float to,
                                 float animationDuration) {
    // The 0 merely fills the from parameter; passing true for fromCurrent means it is not stored.
    return CreateAnimation(animationType, object, true, 0, to, animationDuration);
}

UIAnimation* UIAnimation::Helper(Engine::GameObject* object, Type animationType, float from,
                                 float to, float animationDuration) {
    return CreateAnimation(animationType, object, false, from, to, animationDuration);
}

// Name serves both as the method name and as the Type enumerator, so the two must be spelled
// alike. Each use defines two overloads: one starting from the current value and one from a given
// value. The rect is dereferenced and must not be null.
#define TAVIK_RECT_HELPERS(Name)                                                       \
    UIAnimation* UIAnimation::Name(Engine::RectTransform* rect, float to,              \
                                   float animationDuration) {                          \
        return Helper(rect->GetGameObject(), Type::Name, to, animationDuration);       \
    }                                                                                  \
    UIAnimation* UIAnimation::Name(Engine::RectTransform* rect, float from, float to,  \
                                   float animationDuration) {                          \
        return Helper(rect->GetGameObject(), Type::Name, from, to, animationDuration); \
    }
TAVIK_RECT_HELPERS(PositionX)
TAVIK_RECT_HELPERS(PositionY)
TAVIK_RECT_HELPERS(ScaleX)
TAVIK_RECT_HELPERS(ScaleY)
TAVIK_RECT_HELPERS(RotationZ)
TAVIK_RECT_HELPERS(Width)
TAVIK_RECT_HELPERS(Height)
#undef TAVIK_RECT_HELPERS

UIAnimation* UIAnimation::Alpha(Engine::CanvasGroup* group, float to, float animationDuration) {
    return Helper(group->GetGameObject(), Type::Alpha, to, animationDuration);
}

UIAnimation* UIAnimation::Alpha(Engine::CanvasGroup* group, float from, float to,
                                float animationDuration) {
    return Helper(group->GetGameObject(), Type::Alpha, from, to, animationDuration);
}

UIAnimation* UIAnimation::Color(Engine::Graphic* graphic, Engine::Color to,
                                float animationDuration) {
    // White is a filler: fromCurrent is true, so CreateColorAnimation does not store it.
    return CreateColorAnimation(graphic->GetGameObject(), true, Engine::Color::White(), to,
                                animationDuration);
}

UIAnimation* UIAnimation::Color(Engine::Graphic* graphic, Engine::Color from, Engine::Color to,
                                float animationDuration) {
    return CreateColorAnimation(graphic->GetGameObject(), false, from, to, animationDuration);
}

void UIAnimation::SwapText(Engine::Text* textElement, const std::string& newText,
                           float animationDuration) {
    Engine::Color c = textElement->color;
    // Both ends keep the label's red, green and blue and differ in alpha alone. A label coloured
    // (0.2, 0.4, 0.6, 1) fades to (0.2, 0.4, 0.6, 0) and back.
    Engine::Color opaque{c.r, c.g, c.b, 1};
    Engine::Color clear{c.r, c.g, c.b, 0};
    // The duration covers both fades: 0.6 s gives 0.3 s out and 0.3 s in.
    float half = animationDuration * 0.5f;
    UIAnimation* fadeOut = Color(textElement, opaque, clear, half);
    fadeOut->style = Style::EaseOut;
    // The label may be destroyed while the fade-out runs, so the callback holds a weak handle and
    // gives up when Live returns null.
    Engine::Weak<Engine::Text> label(textElement);
    fadeOut->OnAnimationFinished.Add(textElement,
                                     [label, newText, opaque, clear, half](Engine::GameObject*) {
                                         Engine::Text* text = label.Live();
                                         if (!text) {
                                             return;
                                         }
                                         // The text changes between the fades, while the label is
                                         // at alpha 0, so the switch itself is not seen.
                                         text->text = newText;
                                         // The fade-out instance is dead by now, so this is a new
                                         // one.
                                         UIAnimation* fadeIn = Color(text, clear, opaque, half);
                                         fadeIn->style = Style::EaseOut;
                                         fadeIn->Play();
                                     });
    // Played last, once the style and the finish callback are in place.
    fadeOut->Play();
}

}  // namespace Tavik
