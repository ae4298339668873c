// The audio service on SDL2_mixer: clips are the content's "sounds/<id>.wav" (the overlay's
// first), each voice owns one mixer channel. Sound keeps real time, whatever the game's time
// scale.
//
// Voices keep their state on a clock (the steady clock unless a test gives one) and drive their
// channel from it: a delayed start, and a loop begun part-way through the clip (which plays the
// rest once, then loops the whole clip), take effect on Update, called once a frame; everything
// else takes effect at once.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/content.h"

namespace Engine {

class SdlAudio : public Audio {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Opens the default audio device; null with `error` telling why (no sound card, a driver
    // that cannot open). `content` outlives the service; `clock` defaults to the steady clock.
    static std::unique_ptr<SdlAudio> Open(const Content& content, std::string* error,
                                          Clock clock = {});
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    std::shared_ptr<const AudioClip> LoadClip(const std::string& clipId) override;
    std::unique_ptr<AudioVoice> CreateVoice() override;
    void SetGlobalVolume(float volume) override;
    float GlobalVolume() const override;

    // Starts voices whose delay has run out and carries part-way loops into the whole clip.
    void Update();

    // Voices whose mixer channel is sounding now (for tests).
    int SoundingVoiceCount() const;
    // The mixer volume (0..128) of `voice`'s channel; -1 for a voice of another service.
    int MixerVolume(const AudioVoice& voice) const;

    struct Shared;

  private:
    SdlAudio(const Content& content, Clock clock);

    const Content& content;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips;
    std::shared_ptr<Shared> shared;
};

}  // namespace Engine
