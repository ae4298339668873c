// The popup registry and the stack of open popups.
#include "framework/popup_manager.h"

#include "engine/format.h"
#include "engine/log.h"

namespace Tavik {

// Keeps popups in a list searched by id and tracks the open ones in a vector whose back is the
// top. Every Show overload ends in the three-argument one, which looks the popup up and pushes it
// only once it has opened. CloseActivePopup works from the back, and OnPopupHiding takes entries
// out again.
void PopupManager::Awake() {
    SingletonComponent<PopupManager>::Awake();
    activePopups.clear();
    for (PopupInfo& info : popupInfos) {
        if (info.popup) {
            info.popup->Initialize();
        }
    }
}

void PopupManager::RegisterPopup(const std::string& popupId, Popup* popup) {
    popupInfos.push_back({popupId, popup});
    if (popup) {
        popup->Initialize();
    }
}

void PopupManager::Show(const std::string& popupId) {
    Show(popupId, {}, nullptr);
}

void PopupManager::Show(const std::string& popupId, const std::vector<std::any>& inData) {
    Show(popupId, inData, nullptr);
}

bool PopupManager::Show(const std::string& popupId, const std::vector<std::any>& inData,
                        Popup::PopupClosed popupClosed) {
    Popup* popup = GetPopupById(popupId);
    // Also taken when the id is registered with a null popup.
    if (!popup) {
        Engine::Log::Error(
            Engine::Format("[PopupController] Popup with id {0} does not exist", popupId));
        return false;
    }
    if (!popup->Show(inData, std::move(popupClosed))) {
        return false;
    }
    activePopups.emplace_back(popup);
    return true;
}

bool PopupManager::CloseActivePopup() {
    // Dropping dead entries first guarantees that the back entry's Live() below is not null.
    std::erase_if(activePopups, [](const Engine::Weak<Popup>& p) { return !p.Live(); });
    if (activePopups.empty()) {
        return false;
    }
    Popup* top = activePopups.back().Live();
    if (top->CanAndroidBackClosePopup()) {
        top->Hide(true);
    }
    return true;
}

void PopupManager::OnPopupHiding(Popup* popup) {
    // Counts down without wrapping below zero: three entries give 2, 1, 0, and an empty stack
    // skips the loop.
    for (size_t i = activePopups.size(); i-- > 0;) {
        // Get rather than Live, so a popup whose removal is pending still matches.
        if (activePopups[i].Get() == popup) {
            activePopups.erase(activePopups.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

Popup* PopupManager::GetPopupById(const std::string& popupId) const {
    for (const PopupInfo& info : popupInfos) {
        if (info.popupId == popupId) {
            return info.popup;
        }
    }
    return nullptr;
}

std::vector<Popup*> PopupManager::ActivePopups() const {
    std::vector<Popup*> open;
    // Dead entries are skipped, not erased, as this method is const.
    for (const auto& p : activePopups) {
        if (Popup* live = p.Live()) {
            open.push_back(live);
        }
    }
    return open;
}

}  // namespace Tavik
