// The button click sound.
#include "framework/button_sound.h"

#include "engine/game_object.h"
#include "framework/sound_manager.h"

namespace Tavik {

void ButtonSound::Start() {
    Engine::Button* target = GetGameObject()->GetComponent<Engine::Button>();
    if (!target) {
        target = GetGameObject()->AddComponent<Engine::Button>();
    }
    button = target;
    listenerId = target->AddClickListener([this] { PlaySound(); });
}

void ButtonSound::OnDestroy() {
    if (Engine::Button* target = button.Get()) {
        target->RemoveClickListener(listenerId);
    }
}

void ButtonSound::PlaySound() {
    if (SoundManager::Exists()) {
        SoundManager::Instance()->Play(soundId, false, 0);
    }
}

}  // namespace Tavik
