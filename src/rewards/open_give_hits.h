// Opens the hints panel.
//
// The scene provides: `newPannel` (may be null: then nothing opens).
#pragma once

#include "engine/component.h"
#include "framework/ui_component.h"

namespace Engine {
class GameObject;
}

class OpenGiveHits : public Engine::Component {
  public:
    Engine::GameObject* newPannel = nullptr;

    // Shows `newPannel`.
    void OpenGiveHitsPannel();

  private:
    Tavik::GuardedSetting<Engine::GameObject> panelGuard;
};
