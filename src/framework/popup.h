// A dialog laid over the current screen: hidden → showing → shown → hiding → hidden, opened with a
// fade or a fade plus zoom of its content container and closed with a fade. Whoever opens it hears
// the outcome through the closing callback, called once per opening, before the closing fade.
#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation_curve.h"
#include "framework/ui_component.h"

namespace Tavik {

class Popup : public UIComponent {
  public:
    enum class AnimType { Fade = 0, Zoom = 1 };
    enum class State { Shown = 0, Hidden = 1, Showing = 2, Hidding = 3 };
    // (cancelled, outData); outData is empty when the popup returns nothing.
    using PopupClosed = std::function<void(bool cancelled, const std::vector<std::any>& outData)>;

    // The back key may close this popup; otherwise the back key is swallowed while it is on top.
    bool canAndroidBackClosePopup = false;
    // Seconds, for the opening and the closing animation.
    float animDuration = 0;
    AnimType animType = AnimType::Fade;
    // The zoom's scale curve over 0..1.
    Engine::AnimationCurve animCurve;
    // The content the zoom scales; a fade popup may have none (a zoom popup without one, or whose
    // container has been destroyed, opens with the plain fade).
    Engine::RectTransform* animContainer = nullptr;
    bool isInitialized = false;

    bool CanAndroidBackClosePopup() const { return canAndroidBackClosePopup; }
    State GetState() const { return state; }

    // Deactivates the popup and makes it transparent: Hidden.
    virtual void Initialize();
    // Opens it; false (and nothing changes, the earlier callback stays) unless it is Hidden.
    bool Show();
    bool Show(const std::vector<std::any>& inData, PopupClosed callback);
    // Closes it: cuts a running opening, calls the callback with (cancelled, outData), fades out.
    // Nothing when Hidden or already closing.
    void Hide(bool cancelled);
    void Hide(bool cancelled, const std::vector<std::any>& outData);
    // Hide(false, {action}): the out-data is the one string (a dialog button's action).
    void HideWithAction(const std::string& action);

    // Hook after the opening started; `inData` is what the opener passed (may be empty).
    virtual void OnShowing(const std::vector<std::any>& /*inData*/) {}
    // Tells the popup manager the popup is closing; overrides must call it.
    virtual void OnHiding();

  private:
    Engine::RectTransform* AnimContainer() const { return containerGuard.Resolve(animContainer); }
    void PlayFade();
    void PlayZoom(Engine::RectTransform& container);
    void PlayClosingFade();
    void PrepareOpening(class UIAnimation* animation, float from, float to);
    void MarkShown();

    State state = State::Hidden;
    PopupClosed callback;
    GuardedSetting<Engine::RectTransform> containerGuard;
};

}  // namespace Tavik
