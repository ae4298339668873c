// The player's display choices beside the sound switches: for now "Show symbols on dots", a
// colour-blind aid that marks every line with its own glyph. Kept in the save file's
// "display_settings" section (written with the rest of the file) and applied at once.
#pragma once

#include "framework/i_saveable.h"
#include "framework/multicast_callback.h"
#include "framework/singleton_component.h"

namespace Tavik {

class DisplaySettings : public SingletonComponent<DisplaySettings>, public ISaveable {
  public:
    // Off until the player turns it on.
    bool ShowSymbolsOnDots() const { return showSymbolsOnDots; }
    // Stores the choice and tells every listener, only when it changes.
    void SetShowSymbolsOnDots(bool shown);
    // Called with the new value after each change.
    MulticastCallback<bool> OnShowSymbolsChanged;

    std::string SaveId() const override { return "display_settings"; }
    // {"show_symbols_on_dots": bool}.
    SaveMap Save() override;

  protected:
    // Registers with the save manager (the registered instance only) and reads the section; a
    // missing or unreadable value leaves the default.
    void Awake() override;

  private:
    bool showSymbolsOnDots = false;
};

}  // namespace Tavik
