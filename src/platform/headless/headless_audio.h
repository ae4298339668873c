// Audio without a sound device: voices keep time on the scene's unscaled clock and play for their
// clip's real length, so tests and scripts can see when a sound starts and ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/content.h"

namespace Engine {

// The playing time of a RIFF/WAVE file, read from its header (the samples are not read); none,
// with `error` saying what is wrong, when the file is missing or not a PCM-style WAVE file.
std::optional<double> ReadWavLength(const std::filesystem::path& path,
                                    std::string* error = nullptr);

class HeadlessAudio : public Audio {
  public:
    // Ticks of the time base voices run on (GameClock ticks).
    using TickSource = std::function<int64_t()>;
    // The WAVE file of a clip id; none when there is none.
    using ClipLocator =
        std::function<std::optional<std::filesystem::path>(const std::string& clipId)>;

    // Clips are "<soundsFolder>/<id>.wav". Time runs on `ticks`; by default on the unscaled
    // clock of the current scene, since sound keeps real time whatever the time scale.
    explicit HeadlessAudio(std::filesystem::path soundsFolder, TickSource ticks = {});
    // Clips are found by `locateClip` (see InContent); time as above.
    explicit HeadlessAudio(ClipLocator locateClip, TickSource ticks = {});
    ~HeadlessAudio() override;

    // Finds "sounds/<id>.wav" in `content`, its overlay first; `content` must outlive the locator.
    static ClipLocator InContent(const Content& content);

    std::shared_ptr<const AudioClip> LoadClip(const std::string& clipId) override;
    std::unique_ptr<AudioVoice> CreateVoice() override;
    void SetGlobalVolume(float volume) override;
    float GlobalVolume() const override;

    // Makes `clipId` loadable with this length without a file (tests, generated content).
    void AddClip(const std::string& clipId, double lengthSeconds);
    // Voices currently playing (scheduled ones included).
    int PlayingVoiceCount() const;
    // The clip ids of every Play since the last call, in order.
    std::vector<std::string> TakeStartedClipIds();

    struct Timeline;

  private:
    ClipLocator locateClip;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips;
    // Shared with the voices, so a voice never reaches into a freed service.
    std::shared_ptr<Timeline> timeline;
};

}  // namespace Engine
