// The satoshi-point balance on the main menu ("N sats"), and the menu's way into the withdraw
// panel. The scene provides `MenuSatValueTxt` (may be null).
#pragma once

#include "engine/component.h"
#include "framework/ui_component.h"

namespace Engine {
class Text;
}

class fetchBalance : public Engine::Component {
  public:
    // The last one created.
    static inline fetchBalance* instance = nullptr;

    Engine::Text* MenuSatValueTxt = nullptr;

    // Shows the satoshi controller's withdraw panel.
    void RedeemPanel();

    ~fetchBalance() override;

  protected:
    void Awake() override;
    // Both write the controller's balance text, while a controller exists.
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void ShowBalance();
    void Unregister();

    Tavik::GuardedSetting<Engine::Text> labelGuard;
};
