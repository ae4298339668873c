// Playing, stopping and cleaning up the scene's sounds, and the two switches.
#include "framework/sound_manager.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "framework/save_manager.h"

namespace Tavik {

// Plays sounds by id, each on a child object of its own, and tracks them in two lists: one-shots,
// which the frame update removes once they end, and loops, which stay until stopped. Two switches,
// one for music and one for effects, decide whether a sound may play. They are read from the save
// on waking, ahead of Start, because Play silently drops a sound whose type is off and the startup
// loops depend on that.
void SoundManager::Awake() {
    SingletonComponent<SoundManager>::Awake();
    // A duplicate manager would give the file a second "sound_manager" section and stop every
    // save, so only the registered one takes part in saving; any manager reads the switches.
    if (Instance() == this) {
        if (SaveManager* saves = SaveManager::Instance()) {
            saves->Register(this);
        }
    }
    // With no saved section, or one that is not a map, both switches start on.
    if (!LoadSave()) {
        isMusicOn = true;
        isSoundEffectsOn = true;
    }
}

void SoundManager::Start() {
    for (const SoundInfo& info : soundInfos) {
        // Switching a type back on before the first frame may have started the loop already.
        if (info.playAndLoopOnStart && !IsLooping(info.id)) {
            // Play tests the type's switch itself, so loops of a type that is off are passed over
            // here and start when SetSoundTypeOnOff turns it on.
            Play(info.id, true, 0);
        }
    }
}

bool SoundManager::IsLooping(const std::string& id) const {
    return std::any_of(loopingAudioSources.begin(), loopingAudioSources.end(),
                       [&id](const PlayingSound& sound) { return sound.soundInfo.id == id; });
}

bool SoundManager::LoadSave() {
    SaveManager* saves = SaveManager::Instance();
    const SaveValue* section = saves ? saves->LoadSave(*this) : nullptr;
    if (!section || !section->IsMap()) {
        return false;
    }
    auto readSwitch = [section](const char* key) {
        const SaveValue* value = section->Find(key);
        // The condition tests whether a boolean is present, not whether it is true, so a stored
        // false is kept. A missing key or a value of another kind counts as on: a section holding
        // only is_music_on = false gives music off and effects on.
        return value && value->AsBool() ? *value->AsBool() : true;
    };
    isMusicOn = readSwitch("is_music_on");
    isSoundEffectsOn = readSwitch("is_sound_effects_on");
    return true;
}

SaveMap SoundManager::Save() {
    // The keys must stay the same as those LoadSave reads; a renamed key would load as on.
    return SaveMap{{"is_music_on", isMusicOn}, {"is_sound_effects_on", isSoundEffectsOn}};
}

const SoundManager::SoundInfo* SoundManager::FindSoundInfo(const std::string& id) const {
    // If two entries share an id, the first one wins.
    for (const SoundInfo& info : soundInfos) {
        if (info.id == id) {
            return &info;
        }
    }
    return nullptr;
}

bool SoundManager::IsTypeOn(SoundType type) const {
    return type == SoundType::Music ? isMusicOn : isSoundEffectsOn;
}

void SoundManager::Play(const std::string& id, bool loop, float playDelay) {
    const SoundInfo* info = FindSoundInfo(id);
    if (!info) {
        Engine::Log::Error("[SoundManager] There is no Sound Info with the given id: " + id);
        return;
    }
    // A type that is off is a normal state and returns quietly, while an unknown id is logged as
    // an error.
    if (!IsTypeOn(info->type)) {
        return;
    }
    // A separate object for each call lets the same sound overlap itself, and lets one playback be
    // destroyed without touching the others.
    Engine::GameObject* holder = GetGameObject()->CreateChild("sound_" + id);
    auto* source = holder->AddComponent<Engine::AudioSource>();
    source->SetClip(info->audioClip);
    source->SetLoop(loop);
    source->SetTime(0);
    source->SetVolume(info->clipVolume);
    // A delay of zero or less plays at once.
    if (playDelay > 0) {
        source->PlayDelayed(playDelay);
    } else {
        source->Play();
    }
    (loop ? loopingAudioSources : playingAudioSources).push_back(PlayingSound{*info, source});
}

void SoundManager::Update() {
    // The index advances only past sounds still playing. If the second of three has ended, erasing
    // it moves the third to index 1, which is looked at next; advancing there too would skip it.
    for (size_t i = 0; i < playingAudioSources.size();) {
        Engine::AudioSource* source = playingAudioSources[i].audioSource.Get();
        if (source && source->IsPlaying()) {
            ++i;
            continue;
        }
        // The source can already be gone, in which case only the list entry is left to remove.
        if (source) {
            Engine::Scene::Destroy(source->GetGameObject());
        }
        playingAudioSources.erase(playingAudioSources.begin() + static_cast<ptrdiff_t>(i));
    }
}

template <typename Matches>
void SoundManager::StopMatching(Matches matches) {
    // Both lists are searched, since the same id can be playing once and looping at the same time.
    for (auto* list : {&playingAudioSources, &loopingAudioSources}) {
        std::erase_if(*list, [&matches](const PlayingSound& sound) {
            if (!matches(sound.soundInfo)) {
                return false;
            }
            if (Engine::AudioSource* source = sound.audioSource.Get()) {
                source->Stop();
                Engine::Scene::Destroy(source->GetGameObject());
            }
            // The entry is removed even when its source no longer exists.
            return true;
        });
    }
}

void SoundManager::Stop(const std::string& id) {
    StopMatching([&id](const SoundInfo& info) { return info.id == id; });
}

void SoundManager::Stop(SoundType type) {
    StopMatching([type](const SoundInfo& info) { return info.type == type; });
}

void SoundManager::SetSoundTypeOnOff(SoundType type, bool isOn) {
    // A reference, so the assignment below changes the member switch itself.
    bool& isTypeOn = type == SoundType::Music ? isMusicOn : isSoundEffectsOn;
    // Without this return, turning on a type that is already on would start a second copy of each
    // of its loops, as Play does not check for one.
    if (isTypeOn == isOn) {
        return;
    }
    // Has to be set before the loop below, because Play refuses sounds while their type is off.
    isTypeOn = isOn;
    if (!isOn) {
        Stop(type);
        return;
    }
    for (const SoundInfo& info : soundInfos) {
        // Sounds stopped by the switch are not remembered; only those marked to loop from the
        // start come back, from their beginning and without delay.
        if (info.type == type && info.playAndLoopOnStart) {
            Play(info.id, true, 0);
        }
    }
}

}  // namespace Tavik
