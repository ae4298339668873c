// The registry of popups by id: opens them, keeps the stack of open popups and closes the top one
// for the back key.
#pragma once

#include <any>
#include <string>
#include <vector>

#include "engine/weak.h"
#include "framework/popup.h"
#include "framework/singleton_component.h"

namespace Tavik {

class PopupManager : public SingletonComponent<PopupManager> {
  public:
    struct PopupInfo {
        std::string popupId;
        Popup* popup = nullptr;
    };

    // The registry, a setting filled before the manager joins the scene (RegisterPopup adds later).
    std::vector<PopupInfo> popupInfos;

    // Adds a popup to the registry and initializes it (hidden, inactive).
    void RegisterPopup(const std::string& popupId, Popup* popup);
    // Opens by id; an unknown id is logged and nothing opens. Popups that were not hidden are not
    // added to the open stack.
    void Show(const std::string& popupId);
    void Show(const std::string& popupId, const std::vector<std::any>& inData);
    // True when the popup opened (it was hidden).
    bool Show(const std::string& popupId, const std::vector<std::any>& inData,
              Popup::PopupClosed popupClosed);
    // For the back key: false when no popup is open; otherwise closes the top popup (cancelled)
    // if the back key may close it, and true either way.
    bool CloseActivePopup();
    // Drops the popup from the open stack (the topmost entry of it).
    void OnPopupHiding(Popup* popup);
    // The first registered popup with this id, or null.
    Popup* GetPopupById(const std::string& popupId) const;
    // Open popups, bottom first.
    std::vector<Popup*> ActivePopups() const;

  protected:
    // Registers the singleton, then initializes every registered popup in list order.
    void Awake() override;

  private:
    std::vector<Engine::Weak<Popup>> activePopups;
};

}  // namespace Tavik
