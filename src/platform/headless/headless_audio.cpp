// Headless voices: no samples are mixed; each voice computes whether it is still sounding from
// when it started, where in the clip it started and the clip's length.
#include "platform/headless/headless_audio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <utility>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace Engine {
namespace {

// Stands in for real sound output by doing arithmetic on a clock. HeadlessAudio turns clip ids
// into AudioClip objects, reading a WAV file's length from its headers, and creates voices that
// share one Timeline with it. A voice stores its start tick and start position and works out on
// demand whether it still sounds and where it is, so nothing has to be updated per frame. The
// Timeline also collects the ids of started clips and lists the existing voices for counting.
uint32_t ReadLittle32(const unsigned char* bytes) {
    // The top byte is widened to unsigned before the shift, because shifting a value of 128 or
    // more by 24 would not fit a signed int.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Returns false so that a caller can report and fail in one expression; the message is dropped
// when error is null.
bool Fail(std::string* error, std::string message) {
    if (error) {
        *error = std::move(message);
    }
    return false;
}

// Tick sums saturate: a delay of "never" (huge or infinite) must not wrap into the past.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        // A sum can overflow only when both operands have the same sign, so the sign of b alone
        // tells which end was passed.
        return b > 0 ? INT64_MAX : INT64_MIN;
    }
    return sum;
}

// The default tick source. It looks up the scene on each call, so it follows scene changes, and
// gives 0 while there is none.
int64_t CurrentSceneTicks() {
    Scene* scene = Scene::Current();
    return scene ? scene->Clock().UnscaledTicks() : 0;
}

}  // namespace

// Walks the RIFF chunks from byte 12, takes the byte rate from "fmt " and divides the size of
// "data" by it. 88200 bytes of samples at 44100 bytes per second give 2 s.
std::optional<double> ReadWavLength(const std::filesystem::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(error, "cannot open " + path.string());
        return std::nullopt;
    }
    std::error_code sizeError;
    auto fileSize = static_cast<uint64_t>(std::filesystem::file_size(path, sizeError));
    std::array<unsigned char, 12> riff{};
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size()) ||
        std::string_view(reinterpret_cast<char*>(riff.data()), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<char*>(riff.data() + 8), 4) != "WAVE") {
        Fail(error, path.string() + " is not a RIFF/WAVE file");
        return std::nullopt;
    }
    uint32_t byteRate = 0;
    for (uint64_t offset = 12; offset + 8 <= fileSize;) {
        std::array<unsigned char, 16> head{};
        in.seekg(static_cast<std::streamoff>(offset));
        if (!in.read(reinterpret_cast<char*>(head.data()), 8)) {
            break;
        }
        std::string_view chunkId(reinterpret_cast<char*>(head.data()), 4);
        // Copied out now, since reading the format chunk below overwrites head.
        uint64_t chunkSize = ReadLittle32(head.data() + 4);
        if (chunkId == "fmt ") {
            if (chunkSize < 16 || !in.read(reinterpret_cast<char*>(head.data()), 16)) {
                Fail(error, path.string() + " has a truncated format chunk");
                return std::nullopt;
            }
            // The byte rate is the 32-bit field at offset 8 of the format chunk.
            byteRate = ReadLittle32(head.data() + 8);
        } else if (chunkId == "data") {
            if (byteRate == 0) {
                Fail(error, path.string() + " has no usable format before its samples");
                return std::nullopt;
            }
            // Streamed files leave the size open; the bytes present are what plays.
            uint64_t present = fileSize - (offset + 8);
            // An open size such as 0xFFFFFFFF is cut down to the bytes that follow the chunk
            // header.
            return static_cast<double>(std::min(chunkSize, present)) / byteRate;
        }
        // Chunks are padded to an even size: one of 5 bytes at offset 12 puts the next at 12 + 8 +
        // 5 + 1 = 26. The 64-bit offset keeps a huge chunk size from wrapping.
        offset += 8 + chunkSize + (chunkSize & 1);
    }
    Fail(error, path.string() + " has no sample data");
    return std::nullopt;
}

class HeadlessVoice;

// Held through shared_ptr by the audio object and its voices, so a voice may outlive the
// HeadlessAudio that made it. The voices list does not own its entries; each voice adds itself on
// construction and removes itself on destruction.
struct HeadlessAudio::Timeline {
    TickSource ticks;
    float globalVolume = 1;
    std::vector<std::string> started;
    std::vector<const HeadlessVoice*> voices;
};

class HeadlessVoice : public AudioVoice {
  public:
    explicit HeadlessVoice(std::shared_ptr<HeadlessAudio::Timeline> sharedTimeline)
        : timeline(std::move(sharedTimeline)) {
        timeline->voices.push_back(this);
    }
    ~HeadlessVoice() override {
        auto& voices = timeline->voices;
        voices.erase(std::remove(voices.begin(), voices.end(), this), voices.end());
    }

    void SetClip(std::shared_ptr<const AudioClip> value) override {
        // Also resets the start position, so a position meant for the new clip has to be set after
        // this call.
        Stop();
        clip = std::move(value);
    }
    void SetLoop(bool value) override { loop = value; }
    void SetVolume(float value) override {
        // NaN is handled apart because std::clamp would pass it through.
        volume = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    }

    void SetPlaybackPosition(double seconds) override {
        // A voice that has run to its end stays ended; a sounding one jumps from now on.
        playing = IsPlaying();
        // A voice still waiting out its delay keeps its later start tick.
        if (playing && Now() > startTick) {
            startTick = Now();
        }
        startPosition = std::max(0.0, seconds);
    }

    double PlaybackPosition() const override {
        if (!IsPlaying()) {
            // A clip that ran to its end reports 0; a stopped voice reports the position from
            // which the next Play will start.
            return playing ? 0 : startPosition;
        }
        if (Now() <= startTick) {
            return startPosition;
        }
        double position = startPosition + GameClock::TicksToSeconds(Now() - startTick);
        double length = clip->Length();
        // A looping 4 s clip started at 3 s is at 9 mod 4 = 1 s after 6 s. IsPlaying has already
        // ruled out a looping clip of zero length, which fmod could not handle.
        return loop ? std::fmod(position, length) : std::min(position, length);
    }

    void Play(double delaySeconds) override {
        if (!clip) {
            return;
        }
        playing = true;
        startTick = SaturatingAdd(Now(), GameClock::SecondsToTicks(delaySeconds));
        // Recorded when Play is called, even if the delay has yet to pass.
        timeline->started.push_back(clip->Id());
    }

    void Stop() override {
        playing = false;
        startPosition = 0;
    }

    // A voice waiting out its delay counts as playing. Without looping, the end is the start tick
    // plus what is left of the clip: a 3 s clip from position 1, played at 10 s with a 0.5 s
    // delay, ends at 12.5 s.
    bool IsPlaying() const override {
        if (!playing || !clip) {
            return false;
        }
        if (loop) {
            return clip->Length() > 0;
        }
        int64_t remaining = GameClock::SecondsToTicks(clip->Length() - startPosition);
        return Now() < SaturatingAdd(startTick, remaining);
    }

  private:
    int64_t Now() const { return timeline->ticks(); }

    std::shared_ptr<HeadlessAudio::Timeline> timeline;
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    // Says that Play was called, not that sound remains: it stays true after a clip runs out,
    // until Stop, SetClip or SetPlaybackPosition clears it.
    bool playing = false;
    float volume = 1;
    double startPosition = 0;
    int64_t startTick = 0;
};

HeadlessAudio::HeadlessAudio(std::filesystem::path soundsFolder, TickSource ticks)
    : HeadlessAudio(
          [folder = std::move(soundsFolder)](const std::string& clipId) {
              // The path is returned without checking that the file exists; a missing one fails
              // later in ReadWavLength.
              return std::optional<std::filesystem::path>(folder / (clipId + ".wav"));
          },
          std::move(ticks)) {}

HeadlessAudio::HeadlessAudio(ClipLocator locator, TickSource ticks)
    : locateClip(std::move(locator)), timeline(std::make_shared<Timeline>()) {
    timeline->ticks = ticks ? std::move(ticks) : TickSource(CurrentSceneTicks);
}

// The returned locator refers to content without copying it, so content must outlive it and the
// HeadlessAudio that uses it.
HeadlessAudio::ClipLocator HeadlessAudio::InContent(const Content& content) {
    return [&content](const std::string& clipId) {
        return content.Resolve("sounds/" + clipId + ".wav");
    };
}

HeadlessAudio::~HeadlessAudio() = default;

std::shared_ptr<const AudioClip> HeadlessAudio::LoadClip(const std::string& clipId) {
    // Successes alone are cached. A clip that failed is looked up, and its error logged, again on
    // the next call.
    if (auto known = clips.find(clipId); known != clips.end()) {
        return known->second;
    }
    std::string error;
    std::optional<std::filesystem::path> file = locateClip ? locateClip(clipId) : std::nullopt;
    std::optional<double> length;
    if (!file) {
        error = "there is no file for it";
    } else {
        length = ReadWavLength(*file, &error);
    }
    if (!length) {
        Log::Error("[Audio] Cannot load the sound clip " + clipId + ": " + error);
        return nullptr;
    }
    auto clip = std::make_shared<const AudioClip>(clipId, *length);
    clips[clipId] = clip;
    return clip;
}

// Entries added here are found by LoadClip before it looks for a file. Replacing an id leaves
// voices that hold the old clip unaffected.
void HeadlessAudio::AddClip(const std::string& clipId, double lengthSeconds) {
    clips[clipId] = std::make_shared<const AudioClip>(clipId, lengthSeconds);
}

std::unique_ptr<AudioVoice> HeadlessAudio::CreateVoice() {
    return std::make_unique<HeadlessVoice>(timeline);
}

void HeadlessAudio::SetGlobalVolume(float volume) {
    timeline->globalVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

float HeadlessAudio::GlobalVolume() const {
    return timeline->globalVolume;
}

int HeadlessAudio::PlayingVoiceCount() const {
    return static_cast<int>(std::count_if(timeline->voices.begin(), timeline->voices.end(),
                                          [](const HeadlessVoice* v) { return v->IsPlaying(); }));
}

std::vector<std::string> HeadlessAudio::TakeStartedClipIds() {
    // Hands over the list and leaves an empty one, so an id is reported once.
    return std::exchange(timeline->started, {});
}

}  // namespace Engine
