// The on-screen back arrow: goes back one screen, and fades in when the player leaves the home
// screen and out on returning to it. Needs a Button on the same object.
#pragma once

#include "framework/ui_component.h"

namespace Tavik {

class ScreenBackButton : public UIComponent {
  public:
    // Seconds.
    float fadeDuration = 0.5f;

    void OnButtonClicked();
    void OnSwitchingScreens(const std::string& fromScreenId, const std::string& toScreenId);

  protected:
    void Start() override;

  private:
    void Fade(float from, float to);
};

}  // namespace Tavik
