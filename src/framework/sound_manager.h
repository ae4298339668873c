// The scene's sounds: one-shot effects and looping music played by id, the player's music and
// effects switches (kept in the save file's "sound_manager" section and applied at once).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/weak.h"
#include "framework/i_saveable.h"
#include "framework/singleton_component.h"

namespace Tavik {

class SoundManager : public SingletonComponent<SoundManager>, public ISaveable {
  public:
    enum class SoundType : int32_t { SoundEffect = 0, Music = 1 };

    struct SoundInfo {
        std::string id;
        // Null plays nothing (the source ends at once and is cleaned up).
        std::shared_ptr<const Engine::AudioClip> audioClip;
        SoundType type = SoundType::SoundEffect;
        // Looped from the first frame and whenever its type is switched back on.
        bool playAndLoopOnStart = false;
        // 0..1.
        float clipVolume = 1;
    };

    struct PlayingSound {
        SoundInfo soundInfo;
        // Its object "sound_<id>" is a child of the manager's object.
        Engine::Weak<Engine::AudioSource> audioSource;
    };

    // The sounds that can be played, a setting; the first entry with an id wins.
    std::vector<SoundInfo> soundInfos;

    void Play(const std::string& id) { Play(id, false, 0); }
    // Plays the sound `id` (looped when `loop`) after `playDelay` seconds. An unknown id logs an
    // error; a sound whose switch is off plays nothing and is not kept.
    void Play(const std::string& id, bool loop, float playDelay);
    // Stops at once and drops every playing and looping sound with this id / of this type.
    void Stop(const std::string& id);
    void Stop(SoundType type);
    // Turning a type on restarts its start-up loops from the beginning; turning it off stops
    // all its sounds. Setting a switch to the value it has does nothing.
    void SetSoundTypeOnOff(SoundType type, bool isOn);

    bool IsMusicOn() const { return isMusicOn; }
    bool IsSoundEffectsOn() const { return isSoundEffectsOn; }
    // One-shot sounds started and not yet cleaned up, in start order.
    const std::vector<PlayingSound>& PlayingAudioSources() const { return playingAudioSources; }
    const std::vector<PlayingSound>& LoopingAudioSources() const { return loopingAudioSources; }

    std::string SaveId() const override { return "sound_manager"; }
    // {"is_music_on": bool, "is_sound_effects_on": bool}.
    SaveMap Save() override;
    // Reads the switches from the save file; false when it has no section. A key that is
    // missing (or not a boolean) leaves that switch on.
    bool LoadSave();

  protected:
    // Registers with the save manager (the registered instance only) and reads the switches.
    void Awake() override;
    // Loops every start-up sound not already looping.
    void Start() override;
    // Cleans up the one-shot sounds that have finished.
    void Update() override;

  private:
    const SoundInfo* FindSoundInfo(const std::string& id) const;
    bool IsLooping(const std::string& id) const;
    bool IsTypeOn(SoundType type) const;
    template <typename Matches>
    void StopMatching(Matches matches);

    std::vector<PlayingSound> playingAudioSources;
    std::vector<PlayingSound> loopingAudioSources;
    bool isMusicOn = true;
    bool isSoundEffectsOn = true;
};

}  // namespace Tavik
