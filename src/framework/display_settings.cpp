// Reading, keeping and announcing the display choices.
#include "framework/display_settings.h"

#include "framework/save_manager.h"

namespace Tavik {

void DisplaySettings::Awake() {
    SingletonComponent<DisplaySettings>::Awake();
    if (Instance() != this) {
        return;  // A second section of the same name would stop every save.
    }
    SaveManager* saves = SaveManager::Instance();
    if (!saves) {
        return;
    }
    saves->Register(this);
    const SaveValue* section = saves->LoadSave(*this);
    const SaveValue* value = section ? section->Find("show_symbols_on_dots") : nullptr;
    if (value && value->AsBool()) {
        showSymbolsOnDots = *value->AsBool();
    }
}

void DisplaySettings::SetShowSymbolsOnDots(bool shown) {
    if (shown == showSymbolsOnDots) {
        return;
    }
    showSymbolsOnDots = shown;
    OnShowSymbolsChanged.Invoke(shown);
}

SaveMap DisplaySettings::Save() {
    return SaveMap{{"show_symbols_on_dots", showSymbolsOnDots}};
}

}  // namespace Tavik
