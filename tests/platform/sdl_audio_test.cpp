// The SDL2_mixer audio service on the dummy driver: clip loading through the content folder,
// voices on a test clock (delays, positions, ends, loops) and volumes reaching the mixer.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/content.h"
#include "engine/log.h"
#include "platform/headless/temporary_folder.h"

namespace {

using namespace std::chrono_literals;

// A 16-bit mono PCM WAVE file of `seconds` of a quiet square wave.
void WriteWav(const std::filesystem::path& path, double seconds) {
    constexpr uint32_t kRate = 22050;
    auto frames = static_cast<uint32_t>(seconds * kRate);
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        // The sign flips every 50 frames, so one period is 100 frames, about 220 Hz at this rate.
        samples[i] = (i / 50) % 2 ? 2000 : -2000;
    }
    // Writes the bytes in the machine's own order. WAVE fields are little-endian, so the helpers
    // rely on a little-endian host.
    auto put32 = [](std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<char*>(&v), 4); };
    auto put16 = [](std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<char*>(&v), 2); };
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    // Two bytes per mono frame: 2 seconds make 44100 frames and 88200 bytes.
    uint32_t dataBytes = frames * 2;
    out.write("RIFF", 4);
    // The size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and 8 for
    // the data chunk's header make 36, plus the samples.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    // The format fields in order: PCM, one channel, frame rate, bytes per second, bytes per frame,
    // bits per sample.
    put16(out, 1);
    put16(out, 1);
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

class SdlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to be set before Open, because SDL picks its driver when audio is initialised.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        WriteWav(installed.Path() / "sounds/tone.wav", 2.0);
        WriteWav(installed.Path() / "sounds/replaced.wav", 2.0);
        // The overlay's copy is half as long as the installed one, so a clip's length tells which
        // of them was loaded.
        WriteWav(overlay.Path() / "sounds/replaced.wav", 1.0);
        std::ofstream(installed.Path() / "sounds/broken.wav") << "RIFF but not really";
        std::string error;
        // The service reads time through this lambda, so a test moves playback on by changing
        // `now` and never has to sleep.
        audio = Engine::SdlAudio::Open(content, &error, [this] { return now; });
        ASSERT_TRUE(audio) << error;
    }

    // Members are destroyed in reverse order, so the audio service goes first, while the clock
    // value, the content and the folders it was opened with still exist.
    Engine::TemporaryFolder installed;
    Engine::TemporaryFolder overlay;
    Engine::Content content{installed.Path(), overlay.Path()};
    std::chrono::steady_clock::time_point now{};
    std::unique_ptr<Engine::SdlAudio> audio;
};

TEST_F(SdlAudioTest, ClipsComeFromTheContentWithItsOverlayFirst) {
    Engine::CapturingLog log;
    std::shared_ptr<const Engine::AudioClip> tone = audio->LoadClip("tone");
    ASSERT_TRUE(tone);
    EXPECT_EQ(tone->Id(), "tone");
    EXPECT_NEAR(tone->Length(), 2.0, 0.01);
    // A second load returns the same object, not merely an equal clip.
    EXPECT_EQ(audio->LoadClip("tone"), tone);
    ASSERT_TRUE(audio->LoadClip("replaced"));
    EXPECT_NEAR(audio->LoadClip("replaced")->Length(), 1.0, 0.01);

    EXPECT_FALSE(audio->LoadClip("missing"));
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Error,
                     "[Audio] Cannot load the sound clip missing: there is no file for it"));
    EXPECT_FALSE(audio->LoadClip("broken"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Cannot load the sound clip broken"));
}

TEST_F(SdlAudioTest, VoicePlaysStopsAndSetsTheMixerVolume) {
    std::unique_ptr<Engine::AudioVoice> voice = audio->CreateVoice();
    std::unique_ptr<Engine::AudioVoice> other = audio->CreateVoice();
    voice->Play(0);
    EXPECT_FALSE(voice->IsPlaying()) << "no clip, nothing plays";
    voice->SetClip(audio->LoadClip("tone"));
    voice->SetVolume(0.5f);
    audio->SetGlobalVolume(0.5f);
    // SDL2_mixer's full volume is 128, and the voice and global volumes multiply: 0.5 * 0.5 * 128
    // = 32. The other voice was left at its default of 1 and gets 64.
    EXPECT_EQ(audio->MixerVolume(*voice), 32);
    EXPECT_EQ(audio->MixerVolume(*other), 64);
    // A volume that is not a number is stored as 0, so it silences the mixer instead of reaching
    // the product.
    audio->SetGlobalVolume(std::nanf(""));
    EXPECT_EQ(audio->GlobalVolume(), 0.0f);
    EXPECT_EQ(audio->MixerVolume(*voice), 0);
    audio->SetGlobalVolume(1);

    voice->Play(0);
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_EQ(audio->SoundingVoiceCount(), 1);
    now += 500ms;
    EXPECT_NEAR(voice->PlaybackPosition(), 0.5, 1e-6);
    voice->Stop();
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_EQ(audio->SoundingVoiceCount(), 0);
    EXPECT_EQ(voice->PlaybackPosition(), 0);
}

TEST_F(SdlAudioTest, DelayedStartSoundsOnceTheDelayHasPassed) {
    std::unique_ptr<Engine::AudioVoice> voice = audio->CreateVoice();
    voice->SetClip(audio->LoadClip("tone"));
    voice->SetPlaybackPosition(0.25);
    voice->Play(0.2);
    EXPECT_TRUE(voice->IsPlaying()) << "a scheduled voice counts as playing";
    audio->Update();
    EXPECT_EQ(audio->SoundingVoiceCount(), 0);
    now += 100ms;
    audio->Update();
    EXPECT_EQ(audio->SoundingVoiceCount(), 0);
    // While the voice waits, its position rests at the chosen start.
    EXPECT_NEAR(voice->PlaybackPosition(), 0.25, 1e-6);
    // Now 250 ms have passed against a delay of 200. The position counts from the scheduled start
    // and not from the Update that notices it: 0.25 + 0.05 = 0.30.
    now += 150ms;
    audio->Update();
    EXPECT_EQ(audio->SoundingVoiceCount(), 1);
    EXPECT_NEAR(voice->PlaybackPosition(), 0.30, 1e-6);
}

TEST_F(SdlAudioTest, ClipEndsUnlessLoopedAndLoopsWrapTheirPosition) {
    std::unique_ptr<Engine::AudioVoice> once = audio->CreateVoice();
    std::unique_ptr<Engine::AudioVoice> looped = audio->CreateVoice();
    once->SetClip(audio->LoadClip("tone"));
    looped->SetClip(audio->LoadClip("tone"));
    looped->SetLoop(true);
    once->SetPlaybackPosition(1.5);
    looped->SetPlaybackPosition(1.5);
    once->Play(0);
    looped->Play(0);
    EXPECT_EQ(audio->SoundingVoiceCount(), 2);
    // Both voices reach 1.5 + 1 = 2.5 seconds in a clip of 2. The single one has ended and reports
    // 0; the looped one wraps to 0.5.
    now += 1s;
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_EQ(once->PlaybackPosition(), 0);
    EXPECT_TRUE(looped->IsPlaying());
    EXPECT_NEAR(looped->PlaybackPosition(), 0.5, 1e-3);
    // Jumping while sounding restarts the channel there.
    looped->SetPlaybackPosition(0.1);
    EXPECT_NEAR(looped->PlaybackPosition(), 0.1, 1e-6);
    // Only the test clock jumped, so the mixer's channel for the ended voice is still busy and is
    // counted until it runs dry in real time.
    EXPECT_EQ(audio->SoundingVoiceCount(), 2) << "the mixer has not yet run out of samples";
}

TEST_F(SdlAudioTest, ChangingTheClipStopsTheVoice) {
    std::unique_ptr<Engine::AudioVoice> voice = audio->CreateVoice();
    voice->SetClip(audio->LoadClip("tone"));
    voice->Play(0);
    // Replaces the clip in mid-play; the voice does not carry on with the new one, and its channel
    // is freed at once.
    voice->SetClip(audio->LoadClip("replaced"));
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_EQ(audio->SoundingVoiceCount(), 0);
}

TEST(SdlAudioOpenTest, UnavailableDriverGivesTheReason) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Engine::TemporaryFolder folder;
    Engine::Content content(folder.Path());
    std::string error;
    EXPECT_FALSE(Engine::SdlAudio::Open(content, &error));
    EXPECT_NE(error.find("cannot"), std::string::npos) << error;
    // The environment belongs to the whole process, so the working driver is put back for tests
    // that run later.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
