// Screen switching, the back stack and the back key.
#include "framework/screen_manager.h"

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/input/event_system.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "framework/popup_manager.h"
#include "framework/screen.h"

namespace Tavik {

// Switches screens by id and remembers the way back. Forward moves, Back, BackTo and Home all end
// in the three-argument Show, which hides the current screen, announces the switch, shows the next
// one and then records it as current. Only forward moves push an id on the stack. At start the
// screens are set up and hidden before home appears; after that the back key is polled each frame
// and goes to an open popup first, then to quitting or Back.
std::string ScreenManager::CurrentScreenId() const {
    return currentScreen ? currentScreen->Id() : std::string();
}

void ScreenManager::Start() {
    backStack.clear();
    for (Screen* screen : screens) {
        screen->CG();
        screen->Initialize();
        screen->GetGameObject()->SetActive(true);
        screen->Hide(false, true);
    }
    // No screen is current yet, so this show pushes nothing and does not invoke
    // OnSwitchingScreens; only OnShowingScreen runs.
    Show(homeScreenId, false, true);
}

void ScreenManager::Update() {
    Engine::EventSystem* events = Events();
    if (events && events->BackKeyPressedThisFrame()) {
        OnBackKey();
    }
}

Engine::EventSystem* ScreenManager::Events() {
    // The event system is held weakly and looked up again once it is gone. The search may find
    // none, which is why Update tests for null.
    if (!eventSystem.Live()) {
        eventSystem = GetScene()->FindObjectOfType<Engine::EventSystem>();
    }
    return eventSystem.Live();
}

void ScreenManager::OnBackKey() {
    // Instance() logs a warning when it finds no popup manager, so it is called only when one is
    // registered; otherwise the scene is searched directly.
    PopupManager* popups = PopupManager::Exists() ? PopupManager::Instance()
                                                  : GetScene()->FindObjectOfType<PopupManager>();
    if (popups && popups->CloseActivePopup()) {
        return;
    }
    if (CurrentScreenId() == homeScreenId) {
        if (Engine::Device* device = GetServices().device) {
            device->Quit();
        }
        return;
    }
    Back();
}

void ScreenManager::Show(const std::string& screenId) {
    if (screenId == CurrentScreenId()) {
        return;
    }
    Show(screenId, false, false);
}

void ScreenManager::Show(const std::string& screenId, bool back, bool immediate) {
    Engine::Log::Info("[ScreenController] Showing screen " + screenId);
    Screen* next = GetScreenById(screenId);
    if (!next) {
        Engine::Log::Error("[ScreenController] Could not find screen with the given screenId: " +
                           screenId);
        return;
    }
    if (currentScreen) {
        std::string fromId = currentScreen->Id();
        currentScreen->Hide(back, immediate);
        if (!back) {
            backStack.push_back(fromId);
        }
        // The old screen is still current while these listeners run, so CurrentScreenId() gives
        // them the id being left.
        OnSwitchingScreens.Invoke(fromId, screenId);
    }
    next->Show(back, immediate);
    // Set before OnShowingScreen, whose listeners therefore see the new id, but after the new
    // screen's own OnShowing hook has run.
    currentScreen = next;
    OnShowingScreen.Invoke(screenId);
}

void ScreenManager::Back() {
    if (backStack.empty()) {
        Engine::Log::Warning(
            "[ScreenController] There is no screen on the back stack to go back to.");
        return;
    }
    // Copied, because pop_back destroys the string on the stack.
    std::string target = backStack.back();
    backStack.pop_back();
    // Passing back as true keeps the screen being left off the stack; otherwise repeated Back
    // calls would bounce between two screens.
    Show(target, true, false);
}

void ScreenManager::BackTo(const std::string& screenId) {
    while (!backStack.empty()) {
        // With "main", "bundles", "levels" on the stack, BackTo("bundles") drops "levels", then
        // Back pops and shows "bundles", leaving "main".
        if (backStack.back() == screenId) {
            Back();
            return;
        }
        backStack.pop_back();
    }
    Home();
}

void ScreenManager::Home() {
    if (CurrentScreenId() != homeScreenId) {
        Show(homeScreenId, true, false);
        // Runs after the switch, so listeners called during it still see the old stack.
        ClearBackStack();
    }
}

Screen* ScreenManager::GetScreenById(const std::string& screenId) const {
    for (Screen* screen : screens) {
        if (screen->Id() == screenId) {
            return screen;
        }
    }
    Engine::Log::Error("[ScreenTransitionController] No Screen exists with the id " + screenId);
    return nullptr;
}

}  // namespace Tavik
