// Audio sources over the headless audio service: WAV lengths, clip loading, and voices that keep
// the clip's real time on the unscaled clock.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "common/test_world.h"
#include "engine/audio_source.h"
#include "engine/content.h"
#include "engine/log.h"
#include "platform/headless/headless_audio.h"

namespace Engine::Testing {
namespace {

// Builds small WAV files in memory, writes them to temporary folders and checks the lengths and
// clips the headless audio service makes of them. The source tests then use a clip registered by
// name with a fixed length, so they need no file. Stepping the world's frames moves a voice's
// position, and 60 frames make one second. A source gets its clip from the service and its voice
// is counted there, so the tests check both ends.
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

// A RIFF/WAVE file: 8000 Hz mono 16-bit (16000 bytes a second), with an extra chunk before the
// samples as real files often have.
std::string Wav(uint32_t dataBytes, bool withFormat = true) {
    // The layout fixes the cut points used below: the RIFF header takes bytes 0 to 7, "WAVE" 8 to
    // 11, the format chunk 12 to 35, LIST 36 to 47 and the data header 48 to 55. Samples start at
    // byte 56.
    std::string body = "WAVE";
    if (withFormat) {
        body += "fmt ";
        Put32(body, 16);
        // The explicit length is needed because the literal holds NUL bytes, at which the plain
        // constructor would stop.
        body += std::string("\x01\x00\x01\x00", 4);
        Put32(body, 8000);
        Put32(body, 16000);
        body += std::string("\x02\x00\x10\x00", 4);
    }
    body += "LIST";
    // The size field gives 3 although 4 bytes follow. A reader that skips 3 without the padding
    // byte lands one byte early and misses the data chunk.
    Put32(body, 3);
    body += std::string("abc\0", 4);  // odd size, padded
    body += "data";
    Put32(body, dataBytes);
    body += std::string(dataBytes, '\0');
    std::string file = "RIFF";
    Put32(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // test reads them. Binary mode keeps newline bytes unchanged on Windows.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(HeadlessAudio, ReadsWavLengthsFromTheHeaderAndRefusesOtherFiles) {
    TemporaryFolder folder;
    WriteBytes(folder.Path() / "tile.wav", Wav(8000));
    // 8000 data bytes at 16000 bytes a second give 0.5 s.
    EXPECT_DOUBLE_EQ(*ReadWavLength(folder.Path() / "tile.wav"), 0.5);
    std::string truncated = Wav(16000);
    // The header still claims 16000 bytes, which would be 1 s, but 8000 of them are cut off.
    WriteBytes(folder.Path() / "streamed.wav", truncated.substr(0, truncated.size() - 8000));
    EXPECT_DOUBLE_EQ(*ReadWavLength(folder.Path() / "streamed.wav"), 0.5) << "only what is there";

    // Cutting at 44 ends right after the LIST size field, before any data chunk. Cutting at 24
    // leaves 4 of the 16 bytes the format chunk declares.
    const std::pair<const char*, std::string> bad[] = {
        {"text.wav", "not a sound at all"},
        {"no_format.wav", Wav(8000, false)},
        {"no_data.wav", Wav(8000).substr(0, 44)},
        {"short_format.wav", Wav(8000).substr(0, 24)},
    };
    for (const auto& [name, bytes] : bad) {
        WriteBytes(folder.Path() / name, bytes);
        std::string error;
        EXPECT_FALSE(ReadWavLength(folder.Path() / name, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    EXPECT_FALSE(ReadWavLength(folder.Path() / "missing.wav"));
}

TEST(HeadlessAudio, LoadsClipsByIdOnceAndLogsMissingOnes) {
    TemporaryFolder folder;
    WriteBytes(folder.Path() / "tile-placed.wav", Wav(4000));
    HeadlessAudio audio(folder.Path(), [] { return int64_t{0}; });
    CapturingLog log;
    std::shared_ptr<const AudioClip> clip = audio.LoadClip("tile-placed");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Id(), "tile-placed");
    EXPECT_DOUBLE_EQ(clip->Length(), 0.25);
    // Comparing the shared pointers shows that the second load returns the same clip object, not
    // an equal copy.
    EXPECT_EQ(audio.LoadClip("tile-placed"), clip);
    EXPECT_EQ(audio.LoadClip("nope"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[Audio] Cannot load the sound clip nope"));
}

TEST(HeadlessAudio, FindsClipsThroughTheContentOverlayFirst) {
    TemporaryFolder installed;
    TemporaryFolder overlay;
    std::filesystem::create_directories(installed.Path() / "sounds");
    std::filesystem::create_directories(overlay.Path() / "sounds");
    WriteBytes(installed.Path() / "sounds" / "tile-placed.wav", Wav(4000));
    WriteBytes(installed.Path() / "sounds" / "music.wav", Wav(16000));
    // The overlay's file is twice as long as the installed one of the same name, so the length
    // tells which was loaded.
    WriteBytes(overlay.Path() / "sounds" / "tile-placed.wav", Wav(8000));
    Content content(installed.Path(), overlay.Path());
    HeadlessAudio audio(HeadlessAudio::InContent(content), [] { return int64_t{0}; });
    CapturingLog log;
    EXPECT_DOUBLE_EQ(audio.LoadClip("tile-placed")->Length(), 0.5) << "the overlay's file";
    EXPECT_DOUBLE_EQ(audio.LoadClip("music")->Length(), 1.0) << "the installed file";
    EXPECT_EQ(audio.LoadClip("../escape"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[Audio] Cannot load the sound clip ../escape"));
}

class AudioSourceTest : public ::testing::Test {
  protected:
    // The audio service is built from the world's folder, so world must stay declared before
    // audio: members are initialised in declaration order.
    AudioSourceTest() : audio(world.folder.Path()) {
        world.services.audio = &audio;
        audio.AddClip("tone", 1.0);
        source = world.scene().CreateObject("s")->AddComponent<AudioSource>();
        source->SetClip(audio.LoadClip("tone"));
        world.Frames(1);
    }
    ::Testing::TestWorld world;
    HeadlessAudio audio;
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, OneShotPlaysForTheClipLengthFromItsStartPosition) {
    source->SetTime(0.5);
    source->Play();
    world.Frames(15);
    EXPECT_TRUE(source->IsPlaying());
    // 15 frames are 0.25 s, added to the start at 0.5. The next 15 reach the clip's end at 1.0,
    // where playing stops and the position reads 0 again.
    EXPECT_NEAR(source->Time(), 0.75, 1e-9);
    world.Frames(15);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_DOUBLE_EQ(source->Time(), 0);
}

TEST_F(AudioSourceTest, LoopWrapsDelayCountsAsPlayingAndStopSilencesAtOnce) {
    source->SetLoop(true);
    source->PlayDelayed(0.5);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(audio.PlayingVoiceCount(), 1);
    // The first 30 frames use up the 0.5 s delay and the other 90 play 1.5 s.
    world.Frames(30 + 90);
    EXPECT_NEAR(source->Time(), 0.5, 1e-9) << "1.5 s into a 1 s loop";
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(audio.PlayingVoiceCount(), 0);
}

TEST_F(AudioSourceTest, DisablingOrDestroyingASourceSilencesIt) {
    source->SetLoop(true);
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());
    source->SetEnabled(true);
    source->Play();
    Scene::Destroy(source->GetGameObject());
    // Destruction is carried out at the end of a frame. The check then asks the service, since the
    // source itself is gone.
    world.Frames(1);
    EXPECT_EQ(audio.PlayingVoiceCount(), 0);
}

TEST_F(AudioSourceTest, StartThatNeverComesKeepsPlayingWithoutWrappingAround) {
    // Neither delay fits the 64-bit integer the service's clock returns, so an unchecked
    // conversion could put the start in the past.
    for (double delay : {1e300, std::numeric_limits<double>::infinity()}) {
        source->PlayDelayed(delay);
        world.Frames(2);
        EXPECT_TRUE(source->IsPlaying()) << delay;
        EXPECT_DOUBLE_EQ(source->Time(), 0) << delay;
        source->Stop();
    }
}

TEST_F(AudioSourceTest, VolumeIsKeptInRangeAndNaNIsSilence) {
    const std::pair<float, float> cases[] = {
        {0.25f, 0.25f}, {-1, 0}, {2, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    // NaN needs its own case because comparisons with it are false, so a plain clamp would let it
    // through.
    for (const auto& [given, kept] : cases) {
        source->SetVolume(given);
        EXPECT_FLOAT_EQ(source->Volume(), kept) << given;
    }
    audio.SetGlobalVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(audio.GlobalVolume(), 0);
}

TEST(AudioSource, WithoutAnAudioServiceKeepsSettingsAndNeverPlays) {
    ::Testing::TestWorld world;
    auto* source = world.scene().CreateObject("s")->AddComponent<AudioSource>();
    // Range limiting does not depend on the service: 3 is still stored as 1.
    source->SetVolume(3);
    source->SetTime(0.25);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Volume(), 1);
    EXPECT_DOUBLE_EQ(source->Time(), 0.25);
}

}  // namespace
}  // namespace Engine::Testing
