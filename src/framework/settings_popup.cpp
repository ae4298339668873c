// Keeping the two switches and the sound manager in step.
#include "framework/settings_popup.h"

#include "framework/display_settings.h"
#include "framework/sound_manager.h"
#include "framework/toggle_slider.h"

namespace Tavik::Glimmet {

// Fills the dialog's switches from the managers that own the settings and afterwards passes each
// change back to them. The toggles are initialised first, then each is set and only then listened
// to. A toggle that is not assigned is skipped, and one whose manager is absent keeps its own
// value.
void SettingsPopup::Start() {
    SoundManager* sounds = SoundManager::Instance();
    // The toggles' own first run may come after this one; running it now keeps it from
    // overwriting the manager's state later.
    for (ToggleSlider* toggle : {musicToggle, soundToggle, symbolsToggle}) {
        if (toggle) {
            toggle->InitializeToggle();
        }
    }
    if (musicToggle) {
        musicToggle->SetToggle(sounds ? sounds->IsMusicOn() : musicToggle->IsOn(), false);
        musicToggle->OnValueChanged.Add(this, [this](bool isOn) { OnMusicValueChanged(isOn); });
    }
    if (soundToggle) {
        soundToggle->SetToggle(sounds ? sounds->IsSoundEffectsOn() : soundToggle->IsOn(), false);
        soundToggle->OnValueChanged.Add(this,
                                        [this](bool isOn) { OnSoundEffectsValueChanged(isOn); });
    }
    if (symbolsToggle) {
        // Fetched only when the toggle exists, unlike the sound manager, which two toggles share.
        DisplaySettings* display = DisplaySettings::Instance();
        symbolsToggle->SetToggle(display ? display->ShowSymbolsOnDots() : symbolsToggle->IsOn(),
                                 false);
        symbolsToggle->OnValueChanged.Add(this, [this](bool isOn) { OnSymbolsValueChanged(isOn); });
    }
}

void SettingsPopup::OnMusicValueChanged(bool isOn) {
    if (SoundManager* sounds = SoundManager::Instance()) {
        // The sound manager acts at once: off stops the music that is playing, on starts the music
        // marked to loop from the start. A value equal to the current one is ignored.
        sounds->SetSoundTypeOnOff(SoundManager::SoundType::Music, isOn);
    }
}

void SettingsPopup::OnSymbolsValueChanged(bool isOn) {
    // Looked up again at each change instead of being kept from Start; with no instance the change
    // is dropped.
    if (DisplaySettings* display = DisplaySettings::Instance()) {
        display->SetShowSymbolsOnDots(isOn);
    }
}

void SettingsPopup::OnSoundEffectsValueChanged(bool isOn) {
    if (SoundManager* sounds = SoundManager::Instance()) {
        // Switching effects back on does not resume one-shot sounds that were cut off; only
        // effects marked to loop from the start are played again.
        sounds->SetSoundTypeOnOff(SoundManager::SoundType::SoundEffect, isOn);
    }
}

}  // namespace Tavik::Glimmet
