// The sound manager's play rules, clean-up, stopping, the two switches and their save section,
// and the button click sound.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "framework/button_sound.h"
#include "framework/save_manager.h"
#include "framework/sound_manager.h"
#include "platform/headless/headless_audio.h"

namespace Tavik::Testing {
namespace {

using SoundType = SoundManager::SoundType;

// Runs a sound manager on headless audio whose time comes from the scene's clock, so sounds end
// after a known number of frames and not in real time. Tests call StartScene themselves, which
// lets them write a save file or restart the scene first.
class SoundManagerTest : public ::testing::Test {
  protected:
    SoundManagerTest()
        : audio(world.folder.Path(), [this] { return world.scene().Clock().UnscaledTicks(); }) {
        // Has to be in place before a test starts the scene, since the sound manager plays through
        // this service.
        world.services.audio = &audio;
        // Lengths in seconds; at 60 frames a second, tile lasts 30 frames and click 6.
        audio.AddClip("theme", 10.0);
        audio.AddClip("tile", 0.5);
        audio.AddClip("click", 0.1);
    }

    // The managers' object with a save manager and a sound manager, as the scene has them.
    SoundManager* StartScene() {
        auto tree = Engine::GameObject::Create("managers");
        // Both managers are attached before the object enters the scene, so the save manager is
        // there when the sound manager reads its switches.
        tree->AddComponent<SaveManager>();
        auto* sounds = tree->AddComponent<SoundManager>();
        // The fourth value makes a sound start and loop by itself, which only the music does; the
        // last is the volume.
        sounds->soundInfos = {
            {"music", audio.LoadClip("theme"), SoundType::Music, true, 0.8f},
            {"tile-placed", audio.LoadClip("tile"), SoundType::SoundEffect, false, 1},
            {"button", audio.LoadClip("click"), SoundType::SoundEffect, false, 0.5f},
        };
        // The saved switches are read during this call, so tests can check them without running a
        // frame.
        managers = world.scene().Instantiate(std::move(tree));
        return sounds;
    }
    // Must be called before StartScene to have an effect on the switches. A failed ASSERT leaves
    // only this helper, not the test that called it.
    void WriteSave(const std::string& text) {
        ASSERT_TRUE(Engine::WriteWholeFileAtomic(world.files.DataPath("save.json"), text));
    }
    // A playing sound lives on a child object named "sound_" plus its id.
    bool HasChild(const std::string& name) { return managers->FindChild(name) != nullptr; }

    ::Testing::TestWorld world;
    Engine::HeadlessAudio audio;
    Engine::GameObject* managers = nullptr;
};

TEST_F(SoundManagerTest, UnknownIdLogsTheErrorAndCreatesNothing) {
    SoundManager* sounds = StartScene();
    Engine::CapturingLog log;
    // Ids are case-sensitive, so this does not match "tile-placed".
    sounds->Play("Tile-Placed");
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Error,
                     "[SoundManager] There is no Sound Info with the given id: Tile-Placed"));
    // No frame has run, so the looping music has not made its child object yet either.
    EXPECT_EQ(managers->ChildCount(), 0u);
    EXPECT_TRUE(sounds->PlayingAudioSources().empty());
}

TEST_F(SoundManagerTest, MusicLoopsFromTheFirstFrameAndAOneShotIsCleanedUpRightAfterItEnds) {
    SoundManager* sounds = StartScene();
    world.Frames(1);
    ASSERT_EQ(sounds->LoopingAudioSources().size(), 1u);
    Engine::AudioSource* music = sounds->LoopingAudioSources()[0].audioSource.Get();
    EXPECT_TRUE(music->Loop());
    EXPECT_FLOAT_EQ(music->Volume(), 0.8f);
    EXPECT_TRUE(HasChild("sound_music"));

    sounds->Play("tile-placed");
    // Taking the list also empties it, so later calls report only newer starts.
    EXPECT_EQ(audio.TakeStartedClipIds(), (std::vector<std::string>{"theme", "tile"}));
    world.Frames(29);  // 0.5 s is 30 frames
    EXPECT_EQ(sounds->PlayingAudioSources().size(), 1u);
    // The 30th frame completes the 0.5 s clip, and both the list entry and its child object go in
    // that same frame.
    world.Frames(1);
    EXPECT_TRUE(sounds->PlayingAudioSources().empty());
    EXPECT_FALSE(HasChild("sound_tile-placed"));
    EXPECT_EQ(sounds->LoopingAudioSources().size(), 1u) << "looping sounds are never cleaned up";
}

TEST_F(SoundManagerTest, DelayedSoundCountsAsPlayingFromTheMomentItIsScheduled) {
    SoundManager* sounds = StartScene();
    world.Frames(1);
    // The arguments after the id are loop and delay in seconds. The sound is due to end after 60 +
    // 30 = 90 frames.
    sounds->Play("tile-placed", false, 1.0f);
    world.Frames(60);
    ASSERT_EQ(sounds->PlayingAudioSources().size(), 1u) << "kept through the delay";
    // 89 frames in all, one short of the end.
    world.Frames(29);
    EXPECT_EQ(sounds->PlayingAudioSources().size(), 1u);
    world.Frames(1);
    EXPECT_TRUE(sounds->PlayingAudioSources().empty());
}

TEST_F(SoundManagerTest, EffectsOffPlaysNothingAndAddsNothing) {
    SoundManager* sounds = StartScene();
    world.Frames(1);
    // Throws away the music's start, so the later check sees only what the effects did.
    audio.TakeStartedClipIds();
    sounds->SetSoundTypeOnOff(SoundType::SoundEffect, false);
    sounds->Play("tile-placed");
    // Asking for a loop does not get round the switch: a looping effect is refused like a
    // one-shot.
    sounds->Play("button", true, 0);
    EXPECT_TRUE(sounds->PlayingAudioSources().empty());
    EXPECT_EQ(sounds->LoopingAudioSources().size(), 1u) << "only the music";
    EXPECT_TRUE(audio.TakeStartedClipIds().empty());
    EXPECT_FALSE(HasChild("sound_tile-placed"));
}

TEST_F(SoundManagerTest, MusicOffStopsAtOnceAndOnRestartsFromTheBeginningWithoutACopy) {
    SoundManager* sounds = StartScene();
    world.Frames(120);
    // The music starts within the first frame, so 120 frames move it on by 119.
    ASSERT_NEAR(sounds->LoopingAudioSources()[0].audioSource->Time(), 119 / 60.0, 1e-6);

    sounds->SetSoundTypeOnOff(SoundType::Music, false);
    EXPECT_FALSE(sounds->IsMusicOn());
    EXPECT_TRUE(sounds->LoopingAudioSources().empty());
    EXPECT_EQ(audio.PlayingVoiceCount(), 0) << "silent before the frame ends";

    // The music returns at time 0 and does not resume near 1.98 s, where it was stopped.
    sounds->SetSoundTypeOnOff(SoundType::Music, true);
    ASSERT_EQ(sounds->LoopingAudioSources().size(), 1u);
    EXPECT_DOUBLE_EQ(sounds->LoopingAudioSources()[0].audioSource->Time(), 0);
    // Switching on what is already on must not start a second copy.
    sounds->SetSoundTypeOnOff(SoundType::Music, true);
    world.Frames(1);
    EXPECT_EQ(sounds->LoopingAudioSources().size(), 1u);
    EXPECT_EQ(audio.PlayingVoiceCount(), 1);
}

TEST_F(SoundManagerTest, MusicSwitchedBackOnBeforeTheFirstFrameLoopsOnce) {
    SoundManager* sounds = StartScene();
    sounds->SetSoundTypeOnOff(SoundType::Music, false);
    // Switching on and the first frame can both start the music; together they must still produce
    // one loop.
    sounds->SetSoundTypeOnOff(SoundType::Music, true);
    world.Frames(1);
    EXPECT_EQ(sounds->LoopingAudioSources().size(), 1u);
    EXPECT_EQ(audio.PlayingVoiceCount(), 1);
}

TEST_F(SoundManagerTest, StopByIdAndByTypeStopsAndDropsOnlyThoseSounds) {
    SoundManager* sounds = StartScene();
    world.Frames(1);
    sounds->Play("tile-placed");
    sounds->Play("tile-placed");
    // A looping effect, so that stopping by id and stopping by type can be told apart.
    sounds->Play("button", true, 0);
    // Removes both copies of the tile sound; the music and the looping button remain, hence two
    // voices.
    sounds->Stop("tile-placed");
    EXPECT_TRUE(sounds->PlayingAudioSources().empty());
    EXPECT_EQ(sounds->LoopingAudioSources().size(), 2u);
    EXPECT_EQ(audio.PlayingVoiceCount(), 2);
    // By type, looping sounds are stopped too: the button goes and the music stays.
    sounds->Stop(SoundType::SoundEffect);
    ASSERT_EQ(sounds->LoopingAudioSources().size(), 1u);
    EXPECT_EQ(sounds->LoopingAudioSources()[0].soundInfo.id, "music");
    // The child objects disappear only once a frame has run, though the sounds were dropped from
    // the lists at once.
    world.Frames(1);
    EXPECT_EQ(managers->ChildCount(), 1u) << "stopped sounds' objects are gone";
}

TEST_F(SoundManagerTest, SwitchesPersistThroughTheSaveFile) {
    SoundManager* sounds = StartScene();
    sounds->SetSoundTypeOnOff(SoundType::Music, false);
    sounds->SetSoundTypeOnOff(SoundType::SoundEffect, false);
    world.RestartScene();
    // Compares the exact text, so the order of the keys is part of what is checked.
    EXPECT_EQ(Engine::ReadWholeFile(world.files.DataPath("save.json")),
              R"({"sound_manager":{"is_music_on":false,"is_sound_effects_on":false}})");
    // The earlier pointer belonged to the scene that was restarted, so it must be replaced before
    // further use.
    sounds = StartScene();
    world.Frames(1);
    EXPECT_FALSE(sounds->IsMusicOn());
    EXPECT_FALSE(sounds->IsSoundEffectsOn());
    EXPECT_TRUE(sounds->LoopingAudioSources().empty()) << "the game starts without music";
}

// Only a real false turns a switch off. A missing file, section or key, a 0, a "no", or a section
// that is not a map all leave it on.
TEST_F(SoundManagerTest, SectionReadingKeepsASwitchOnUnlessItSaysFalse) {
    struct Case {
        const char* file;
        bool music;
        bool effects;
    } cases[] = {
        {nullptr, true, true},
        {R"({"sound_manager":{}})", true, true},
        {R"({"sound_manager":{"is_music_on":false}})", false, true},
        {R"({"sound_manager":{"is_sound_effects_on":false}})", true, false},
        {R"({"sound_manager":{"is_music_on":0,"is_sound_effects_on":"no"}})", true, true},
        {R"({"sound_manager":{"is_music_on":true,"is_sound_effects_on":false}})", true, false},
        {R"({"sound_manager":false})", true, true},
    };
    for (const Case& c : cases) {
        world.RestartScene();
        // Done after the restart, since by then the previous scene's switches may be in the file.
        // Removing a file that is not there is no error.
        std::filesystem::remove(world.files.DataPath("save.json"));
        if (c.file) {
            WriteSave(c.file);
        }
        SoundManager* sounds = StartScene();
        EXPECT_EQ(sounds->IsMusicOn(), c.music) << (c.file ? c.file : "no file");
        EXPECT_EQ(sounds->IsSoundEffectsOn(), c.effects) << (c.file ? c.file : "no file");
    }
}

TEST_F(SoundManagerTest, DuplicateManagerStillReadsTheSwitchesButDoesNotRegister) {
    WriteSave(R"({"sound_manager":{"is_music_on":false,"is_sound_effects_on":true}})");
    StartScene();
    Engine::CapturingLog log;
    // Added straight to the running scene, so it reads the switches at once. The first manager
    // stays the only saveable, which avoids two writers for one section.
    auto* duplicate = world.scene().CreateObject("extra")->AddComponent<SoundManager>();
    EXPECT_FALSE(duplicate->IsMusicOn());
    EXPECT_TRUE(duplicate->IsSoundEffectsOn());
    EXPECT_EQ(SaveManager::Instance()->Saveables().size(), 1u);
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Warning, "registered twice"));
}

TEST_F(SoundManagerTest, ButtonSoundPlaysOnClickAndStopsListeningWhenRemoved) {
    SoundManager* sounds = StartScene();
    Engine::GameObject* object = world.scene().CreateObject("ok");
    auto* button = object->AddComponent<Engine::Button>();
    auto* clickSound = object->AddComponent<ButtonSound>();
    clickSound->soundId = "button";
    // Lets the component start and attach itself to the button before the click.
    world.Frames(1);
    button->Click();
    ASSERT_EQ(sounds->PlayingAudioSources().size(), 1u);
    EXPECT_EQ(sounds->PlayingAudioSources()[0].soundInfo.id, "button");
    Engine::Scene::Destroy(clickSound);
    // Completes the removal; until a frame has run the component could still be listening.
    world.Frames(1);
    button->Click();
    // The first click lasts 6 frames and one has passed, so it still counts; a second sound would
    // make this 2.
    EXPECT_EQ(sounds->PlayingAudioSources().size(), 1u);
}

TEST_F(SoundManagerTest, ButtonSoundUsesAButtonAddedAfterIt) {
    SoundManager* sounds = StartScene();
    Engine::GameObject* object = world.scene().CreateObject("ok");
    // The sound component comes first here, so it must not create a button as soon as it is added.
    object->AddComponent<ButtonSound>()->soundId = "button";
    auto* button = object->AddComponent<Engine::Button>();
    world.Frames(1);
    std::vector<Engine::Button*> buttons;
    // The search includes the object itself, so a second button on it would be counted.
    object->GetComponentsInChildren(buttons);
    EXPECT_EQ(buttons.size(), 1u) << "no second button";
    button->Click();
    EXPECT_EQ(sounds->PlayingAudioSources().size(), 1u);
}

TEST(ButtonSound, AddsItsButtonAndIsQuietWithoutASoundManager) {
    ::Testing::TestWorld world;
    Engine::CapturingLog log;
    Engine::GameObject* object = world.scene().CreateObject("ok");
    object->AddComponent<ButtonSound>()->soundId = "button";
    world.Frames(1);
    auto* button = object->GetComponent<Engine::Button>();
    ASSERT_NE(button, nullptr);
    button->Click();
    // A click without a manager must not even trigger the singleton's warning about a missing
    // instance.
    EXPECT_TRUE(log.entries.empty());
}

}  // namespace
}  // namespace Tavik::Testing
