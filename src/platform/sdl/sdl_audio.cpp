// SDL2_mixer behind the engine's audio service: clip loading, one channel per voice, timing.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/log.h"

namespace Engine {
namespace {

// Plays clips through the mixer while each voice works out its own state from a clock. Open starts
// the device and records its real format in Shared, which LoadClip uses to turn bytes into seconds
// and voices use to turn seconds into byte offsets. Voices register themselves in Shared, which
// lets global volume changes and Update reach them. Play, Stop and seeking act on the channel
// directly, while Update must run regularly to start delayed voices and continue part-way loops.
constexpr int kFrequency = 44100;
constexpr int kChunkFrames = 1024;

// A clip with its samples converted to the device's format.
class SdlClip : public AudioClip {
  public:
    SdlClip(std::string clipId, Mix_Chunk* samples, double seconds)
        : AudioClip(std::move(clipId), seconds), chunk(samples) {}
    ~SdlClip() override { Mix_FreeChunk(chunk); }
    SdlClip(const SdlClip&) = delete;
    SdlClip& operator=(const SdlClip&) = delete;

    Mix_Chunk* chunk;
};

double Seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

float Clamp01(float value) {
    // NaN is caught first because std::clamp would let it through to the integer rounding in
    // ApplyVolume.
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

class SdlVoice;

// Held jointly by the service and its voices, so a voice can still return its channel and leave
// the list if it is destroyed after the service.
struct SdlAudio::Shared {
    SdlAudio::Clock clock;
    float globalVolume = 1;
    // Bytes per sample frame in the device's format.
    int frameBytes = 4;
    int frequency = kFrequency;
    int channelCount = 0;
    // Channels given back by destroyed voices, reused before the mixer is asked for more.
    std::vector<int> freeChannels;
    // Not owned: each voice adds itself on construction and removes itself on destruction.
    std::vector<SdlVoice*> voices;

    std::chrono::steady_clock::time_point Now() const { return clock(); }
};

class SdlVoice : public AudioVoice {
  public:
    explicit SdlVoice(std::shared_ptr<SdlAudio::Shared> state) : shared(std::move(state)) {
        if (shared->freeChannels.empty()) {
            channel = shared->channelCount++;
            Mix_AllocateChannels(shared->channelCount);
        } else {
            channel = shared->freeChannels.back();
            shared->freeChannels.pop_back();
        }
        shared->voices.push_back(this);
        // A reused channel still has the volume of its former voice, so it is set before anything
        // plays.
        ApplyVolume();
    }
    ~SdlVoice() override {
        Halt();
        shared->freeChannels.push_back(channel);
        auto& voices = shared->voices;
        voices.erase(std::remove(voices.begin(), voices.end(), this), voices.end());
    }
    SdlVoice(const SdlVoice&) = delete;
    SdlVoice& operator=(const SdlVoice&) = delete;

    void SetClip(std::shared_ptr<const AudioClip> value) override {
        // Stopping comes before the old clip is released, because the channel and `rest` may still
        // point into its samples.
        Stop();
        clip = std::move(value);
        samples = dynamic_cast<const SdlClip*>(clip.get());
    }
    void SetLoop(bool value) override { loop = value; }
    void SetVolume(float value) override {
        volume = Clamp01(value);
        ApplyVolume();
    }
    void SetPlaybackPosition(double seconds) override {
        // Both answers are taken before startPosition changes, since IsPlaying depends on it.
        bool sounding = IsPlaying();
        bool begun = sounding && shared->Now() >= startTime;
        startPosition = std::max(0.0, seconds);
        // Clears the flag of a clip that ran to its end, so PlaybackPosition then reports the new
        // position instead of 0. A voice still waiting out its delay keeps waiting and will start
        // from here.
        playing = sounding;
        if (begun) {
            // A sounding voice jumps there now.
            startTime = shared->Now();
            StartChannel();
        }
    }
    double PlaybackPosition() const override {
        if (!IsPlaying()) {
            // A clip that ran to its end is back at the start; a stopped one is where it was set.
            return playing ? 0 : startPosition;
        }
        if (shared->Now() <= startTime) {
            return startPosition;
        }
        // With a 2 second looping clip started at 0.5, 2 seconds later the sum is 2.5 and the
        // position is 0.5. IsPlaying has already ruled out a looping clip of zero length, so fmod
        // never divides by zero.
        double position = startPosition + Seconds(shared->Now() - startTime);
        double length = clip->Length();
        return loop ? std::fmod(position, length) : std::min(position, length);
    }
    void Play(double delaySeconds) override {
        if (!clip) {
            return;
        }
        // Halts the channel but keeps startPosition, so a position set before Play is where the
        // sound begins.
        Halt();
        playing = true;
        double delay = std::isfinite(delaySeconds) ? std::max(0.0, delaySeconds) : 0.0;
        startTime = shared->Now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(delay));
        if (delay <= 0) {
            StartChannel();
        }
    }
    void Stop() override {
        Halt();
        playing = false;
        startPosition = 0;
    }
    bool IsPlaying() const override {
        if (!playing || !clip) {
            return false;
        }
        if (loop) {
            return clip->Length() > 0;
        }
        // During a delay the elapsed time is negative, so a waiting voice counts as playing. Begun
        // at 0.5 in a 2 second clip, it ends 1.5 seconds after startTime.
        return Seconds(shared->Now() - startTime) < clip->Length() - startPosition;
    }

    void Update() {
        // `started` stays set after the sound ends, so a finished voice is not started again on
        // the next frame.
        if (playing && !started && shared->Now() >= startTime) {
            StartChannel();
        } else if (loopAfterRest && !Mix_Playing(channel)) {
            loopAfterRest = false;
            Mix_PlayChannel(channel, samples->chunk, -1);
        }
    }
    void ApplyVolume() const {
        // The voice and global volumes multiply: 0.5 and 0.5 of the mixer's 128 give 32.
        Mix_Volume(channel,
                   static_cast<int>(std::lround(volume * shared->globalVolume * MIX_MAX_VOLUME)));
    }
    bool Sounding() const { return Mix_Playing(channel) != 0; }
    int Channel() const { return channel; }

  private:
    // Plays the clip on the channel from the start position (a clip without samples keeps time
    // silently).
    void StartChannel() {
        Halt();
        started = true;
        if (!samples || !samples->chunk) {
            return;
        }
        Mix_Chunk* whole = samples->chunk;
        auto frame = static_cast<Uint32>(shared->frameBytes);
        // Rounded to whole frames before scaling to bytes, so playback never begins in the middle
        // of a sample. At 44100 Hz with 4-byte frames, 0.5 seconds is 22050 frames, or byte 88200.
        auto offset = static_cast<Uint32>(std::llround(startPosition * shared->frequency)) * frame;
        if (loop && clip->Length() > 0) {
            // A looping start beyond the end wraps round: 1.5 seconds into a 1 second clip is
            // 264600 % 176400 = 88200. The lower bound of one frame keeps the divisor above zero.
            offset %= std::max<Uint32>(whole->alen / frame * frame, frame);
        }
        if (offset >= whole->alen) {
            return;
        }
        if (offset == 0) {
            Mix_PlayChannel(channel, whole, loop ? -1 : 0);
            return;
        }
        // The rest of the clip, sharing its samples.
        rest = Mix_QuickLoad_RAW(whole->abuf + offset, whole->alen - offset);
        if (rest) {
            // A chunk made from raw memory starts at full volume, so the clip's own is carried
            // over.
            rest->volume = whole->volume;
            Mix_PlayChannel(channel, rest, 0);
            loopAfterRest = loop;
        }
    }
    void Halt() {
        // The channel is halted before `rest` is freed, so the mixer is no longer reading it.
        // Freeing `rest` leaves the samples alone, as they belong to the clip.
        Mix_HaltChannel(channel);
        started = false;
        loopAfterRest = false;
        if (rest) {
            Mix_FreeChunk(rest);
            rest = nullptr;
        }
    }

    std::shared_ptr<SdlAudio::Shared> shared;
    int channel = 0;
    std::shared_ptr<const AudioClip> clip;
    const SdlClip* samples = nullptr;
    Mix_Chunk* rest = nullptr;
    bool loop = false;
    bool playing = false;
    // The channel has been started for this play.
    bool started = false;
    bool loopAfterRest = false;
    float volume = 1;
    double startPosition = 0;
    std::chrono::steady_clock::time_point startTime;
};

std::unique_ptr<SdlAudio> SdlAudio::Open(const Content& content, std::string* error, Clock clock) {
    auto fail = [&](const std::string& what) {
        if (error) {
            *error = what + ": " + SDL_GetError();
        }
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return fail("cannot start SDL audio");
    }
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkFrames) != 0) {
        // The message is built before the subsystem is shut down, while SDL's error is still that
        // of the failed open.
        auto result = fail("cannot open the audio device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return result;
    }
    if (!clock) {
        clock = [] { return std::chrono::steady_clock::now(); };
    }
    std::unique_ptr<SdlAudio> audio(new SdlAudio(content, std::move(clock)));
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // The device may have opened with another format than requested, so sizes and times use what
    // it reports. Stereo 16-bit samples give 2 * 2 = 4 bytes a frame.
    Mix_QuerySpec(&frequency, &format, &channels);
    audio->shared->frequency = frequency > 0 ? frequency : kFrequency;
    audio->shared->frameBytes = std::max(1, channels) * std::max(1, SDL_AUDIO_BITSIZE(format) / 8);
    // Drops the mixer's default channels so its count matches channelCount, which starts at 0 and
    // grows with the voices.
    Mix_AllocateChannels(0);
    return audio;
}

SdlAudio::SdlAudio(const Content& folder, Clock clock)
    : content(folder), shared(std::make_shared<Shared>()) {
    shared->clock = std::move(clock);
}

SdlAudio::~SdlAudio() {
    Mix_HaltChannel(-1);
    // The cache lets go of its clips while the mixer is still open, since destroying a clip frees
    // its chunk.
    clips.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<const AudioClip> SdlAudio::LoadClip(const std::string& clipId) {
    if (auto known = clips.find(clipId); known != clips.end()) {
        return known->second;
    }
    std::optional<std::filesystem::path> file = content.Resolve("sounds/" + clipId + ".wav");
    std::string error = "there is no file for it";
    Mix_Chunk* chunk = nullptr;
    std::error_code ignored;
    if (file && std::filesystem::is_regular_file(*file, ignored)) {
        chunk = Mix_LoadWAV(file->string().c_str());
        error = file->string() + ": " + Mix_GetError();
    }
    // Failures are not cached, so a later request for the same id looks for the file again.
    if (!chunk) {
        Log::Error("[Audio] Cannot load the sound clip " + clipId + ": " + error);
        return nullptr;
    }
    // 88200 bytes at 4 bytes a frame and 44100 Hz give 0.5 seconds.
    double seconds = static_cast<double>(chunk->alen) / shared->frameBytes / shared->frequency;
    auto clip = std::make_shared<const SdlClip>(clipId, chunk, seconds);
    clips[clipId] = clip;
    return clip;
}

std::unique_ptr<AudioVoice> SdlAudio::CreateVoice() {
    return std::make_unique<SdlVoice>(shared);
}

void SdlAudio::SetGlobalVolume(float volume) {
    shared->globalVolume = Clamp01(volume);
    for (const SdlVoice* voice : shared->voices) {
        voice->ApplyVolume();
    }
}

float SdlAudio::GlobalVolume() const {
    return shared->globalVolume;
}

void SdlAudio::Update() {
    for (SdlVoice* voice : shared->voices) {
        voice->Update();
    }
}

int SdlAudio::SoundingVoiceCount() const {
    return static_cast<int>(std::count_if(shared->voices.begin(), shared->voices.end(),
                                          [](const SdlVoice* v) { return v->Sounding(); }));
}

int SdlAudio::MixerVolume(const AudioVoice& voice) const {
    const auto* ours = dynamic_cast<const SdlVoice*>(&voice);
    // Searching this service's own list also turns away an SdlVoice made by another SdlAudio.
    if (!ours ||
        std::find(shared->voices.begin(), shared->voices.end(), ours) == shared->voices.end()) {
        return -1;
    }
    // A volume of -1 asks the mixer for the current value without changing it.
    return Mix_Volume(ours->Channel(), -1);
}

}  // namespace Engine
