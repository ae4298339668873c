// Shows one screen at a time by id, keeps the back stack of screen ids, answers the back key
// (closing the top popup first, quitting on the home screen) and announces every switch.
#pragma once

#include <string>
#include <vector>

#include "engine/weak.h"
#include "framework/multicast_callback.h"
#include "framework/singleton_component.h"

namespace Engine {
class EventSystem;
}

namespace Tavik {

class Screen;

class ScreenManager : public SingletonComponent<ScreenManager> {
  public:
    std::string homeScreenId = "main";
    // Every screen, a setting filled when the scene is built; they live as long as the scene.
    std::vector<Screen*> screens;
    // (fromScreenId, toScreenId), when one screen replaces another.
    MulticastCallback<const std::string&, const std::string&> OnSwitchingScreens;
    // (screenId), after every show.
    MulticastCallback<const std::string&> OnShowingScreen;

    const std::string& HomeScreenId() const { return homeScreenId; }
    // The id of the screen shown last; empty before the first show.
    std::string CurrentScreenId() const;
    Screen* CurrentScreen() const { return currentScreen; }
    // Bottom first; the last id is the top.
    const std::vector<std::string>& BackStack() const { return backStack; }

    // Does nothing when `screenId` is already current (for buttons).
    void Show(const std::string& screenId);
    // The switch: hides the current screen (pushing its id unless going back), shows the new one.
    // An unknown id is logged and changes nothing.
    void Show(const std::string& screenId, bool back, bool immediate);
    // Pops the top id and shows it going back; warns when the stack is empty.
    void Back();
    // Pops down to `screenId` and shows it; home when it is not on the stack.
    void BackTo(const std::string& screenId);
    // Shows the home screen and clears the stack; nothing on the home screen.
    void Home();
    void ClearBackStack() { backStack.clear(); }
    // The first screen with this id, or null (logged).
    Screen* GetScreenById(const std::string& screenId) const;
    // What the back key does: close the top popup, else go back, else quit on the home screen.
    void OnBackKey();

  protected:
    void Start() override;
    // Checks the back key each frame.
    void Update() override;

  private:
    Engine::EventSystem* Events();

    std::vector<std::string> backStack;
    Screen* currentScreen = nullptr;
    Engine::Weak<Engine::EventSystem> eventSystem;
};

}  // namespace Tavik
