// The engine's audio service: clips loaded by id, voices that play them, one global volume.
// Scene code plays sound through the AudioSource component (audio_source.h), which owns a voice.
#pragma once

#include <memory>
#include <string>

namespace Engine {

// A loaded sound; shared by every source that plays it.
class AudioClip {
  public:
    AudioClip(std::string clipId, double lengthSeconds)
        : id(std::move(clipId)), length(lengthSeconds < 0 ? 0 : lengthSeconds) {}
    virtual ~AudioClip() = default;

    const std::string& Id() const { return id; }
    // Playing time of the whole clip in seconds.
    double Length() const { return length; }

  private:
    std::string id;
    double length;
};

// One platform player. Settings may change at any time; a change of clip stops playback.
class AudioVoice {
  public:
    virtual ~AudioVoice() = default;

    virtual void SetClip(std::shared_ptr<const AudioClip> clip) = 0;
    virtual void SetLoop(bool loop) = 0;
    // 0..1, before the global volume.
    virtual void SetVolume(float volume) = 0;
    // Seconds into the clip where playback starts (or continues from, while playing).
    virtual void SetPlaybackPosition(double seconds) = 0;
    virtual double PlaybackPosition() const = 0;
    // Starts from the playback position after `delaySeconds` (0: now). Without a clip, nothing.
    virtual void Play(double delaySeconds) = 0;
    // Silences it at once; the playback position returns to 0.
    virtual void Stop() = 0;
    // True from Play (a delayed start included) until Stop or the end of a clip not looped.
    virtual bool IsPlaying() const = 0;
};

class Audio {
  public:
    virtual ~Audio() = default;

    // The clip `clipId` from the content's "sounds/" folder; null (with the reason logged) when
    // it is missing or unreadable. Loading the same id again gives the same clip.
    virtual std::shared_ptr<const AudioClip> LoadClip(const std::string& clipId) = 0;
    // A new silent voice; the service outlives every voice it creates.
    virtual std::unique_ptr<AudioVoice> CreateVoice() = 0;
    // 0..1 over everything (0 silences the app, as during a rewarded video).
    virtual void SetGlobalVolume(float volume) = 0;
    virtual float GlobalVolume() const = 0;
};

}  // namespace Engine
