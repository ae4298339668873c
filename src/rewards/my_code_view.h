// Shows the player's own referral code (the account id) and copies it to the clipboard.
//
// The scene provides: `Mycode` (the label) and optionally `copyButton` (bound at start).
#pragma once

#include "engine/component.h"
#include "framework/ui_component.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine

class MyCodeView : public Engine::Component {
  public:
    static constexpr const char* kCopiedText = "Your code is copied";

    Engine::Text* Mycode = nullptr;
    Engine::Button* copyButton = nullptr;

    // Puts the code on the clipboard and says so; nothing before the login.
    void CopyCode();

  protected:
    void Start() override;
    // Writes the code, or "-" until the login has given it.
    void Update() override;

  private:
    Tavik::GuardedSetting<Engine::Text> labelGuard;
};
