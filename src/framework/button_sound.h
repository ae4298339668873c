// Gives a button a click sound played through the scene's SoundManager.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/ui/button.h"
#include "engine/weak.h"

namespace Tavik {

class ButtonSound : public Engine::Component {
  public:
    // The sound id to play, a setting.
    std::string soundId;

    // Plays `soundId` once when a SoundManager exists; otherwise does nothing.
    void PlaySound();

  protected:
    // Listens to the object's Button from the first frame on. The button is looked up then, not
    // at creation, so a Button added after this component is the one used; only when the object
    // still has none is one added, since the sound needs a button to hang on.
    void Start() override;
    // Stops listening, so a button that outlives this component never calls into freed memory.
    void OnDestroy() override;

  private:
    Engine::Weak<Engine::Button> button;
    int listenerId = 0;
};

}  // namespace Tavik
