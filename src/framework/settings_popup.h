// The settings dialog: the sound manager's music and effects switches as two sliding toggles, and
// the display settings' "Show symbols on dots" switch.
#pragma once

#include "framework/popup.h"

namespace Tavik {
class ToggleSlider;
}

namespace Tavik::Glimmet {

class SettingsPopup : public Tavik::Popup {
  public:
    Tavik::ToggleSlider* musicToggle = nullptr;
    Tavik::ToggleSlider* soundToggle = nullptr;
    // Optional: the colour-blind aid of DisplaySettings.
    Tavik::ToggleSlider* symbolsToggle = nullptr;

    void OnMusicValueChanged(bool isOn);
    void OnSoundEffectsValueChanged(bool isOn);
    void OnSymbolsValueChanged(bool isOn);

  protected:
    // At the first opening: the toggles take the sound manager's switches, and only then does the
    // popup listen to them, so neither a toggle's default nor the stored state echoes back.
    void Start() override;
};

}  // namespace Tavik::Glimmet
