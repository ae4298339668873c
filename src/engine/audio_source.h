// A component that plays one clip at a time through a voice of the scene's audio service.
// Without an audio service it keeps its settings and never plays (the game runs silent).
#pragma once

#include <memory>

#include "engine/audio.h"
#include "engine/component.h"

namespace Engine {

class AudioSource : public Component {
  public:
    void SetClip(std::shared_ptr<const AudioClip> value);
    const std::shared_ptr<const AudioClip>& Clip() const { return clip; }
    void SetLoop(bool value);
    bool Loop() const { return loop; }
    // Clamped to 0..1; NaN reads as 0.
    void SetVolume(float value);
    float Volume() const { return volume; }
    // The playback position in seconds.
    void SetTime(double seconds);
    double Time() const;

    void Play() { PlayDelayed(0); }
    // Counts as playing from this call on, through the delay.
    void PlayDelayed(double delaySeconds);
    void Stop();
    bool IsPlaying() const { return voice && voice->IsPlaying(); }

  protected:
    // A disabled or destroyed source falls silent, as in engines of this kind.
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

  private:
    // The voice, made on first need; null when the scene has no audio service.
    AudioVoice* Voice();

    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    float volume = 1;
    double time = 0;
    std::unique_ptr<AudioVoice> voice;
};

}  // namespace Engine
