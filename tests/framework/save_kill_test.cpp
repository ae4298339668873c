// The save file and the preference store under SIGKILL: a child process writes them over and
// over, alternating two versions, and is killed at random moments; every time, each file is whole
// and exactly one of the two versions (never torn, never a mix), and the next start cleans up.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "common/test_world.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "framework/i_saveable.h"
#include "framework/json_writer.h"
#include "framework/save_manager.h"

namespace Tavik::Testing {
namespace {

// Hundreds of kills, each within a few milliseconds of the child's start: the whole test takes
// a few seconds.
constexpr int kTrials = 400;
constexpr int kLongestDelayMicroseconds = 6000;
// Large enough that a write spans many pages and the kill often lands inside it.
constexpr size_t kPayloadBytes = 256 * 1024;

class Payload : public Engine::Component, public ISaveable {
  public:
    std::string text;
    std::string SaveId() const override { return "game"; }
    SaveMap Save() override { return SaveMap{{"payload", text}}; }

  protected:
    void Awake() override { SaveManager::Instance()->Register(this); }
};

std::string Version(char fill) {
    return std::string(kPayloadBytes, fill);
}

// Writes both files alternately until killed; never returns.
[[noreturn]] void WriteForever(SaveManager& saves, Payload& payload,
                               Engine::FilePreferenceStore& prefs) {
    for (int round = 0;; ++round) {
        std::string version = Version(round % 2 == 0 ? 'b' : 'a');
        payload.text = version;
        saves.Save();
        prefs.SetString("payload", version);
        prefs.Flush();
    }
}

TEST(SaveUnderKill, EveryKillLeavesTheOldOrTheNewFileWhole) {
    ::Testing::TestWorld world;
    Engine::CapturingLog quiet;
    auto* saves = world.scene().CreateObject("saves")->AddComponent<SaveManager>();
    auto* payload = world.scene().CreateObject("payload")->AddComponent<Payload>();
    payload->text = Version('a');
    ASSERT_TRUE(saves->Save());
    world.prefs->SetString("payload", Version('a'));
    ASSERT_TRUE(world.prefs->Flush());
    const std::string savePath = saves->SaveFilePath();
    const std::string prefsPath = world.files.DataPath("prefs.json").string();
    const std::string saveA =
        *Utilities::ConvertToJsonString(SaveValue(SaveMap{{"game", payload->Save()}}));
    payload->text = Version('b');
    const std::string saveB =
        *Utilities::ConvertToJsonString(SaveValue(SaveMap{{"game", payload->Save()}}));

    std::mt19937 random(20261225);
    std::uniform_int_distribution<int> delay(0, kLongestDelayMicroseconds);
    int cutMidWrite = 0;
    int sawNew = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WriteForever(*saves, *payload, *world.prefs);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own";

        cutMidWrite += std::filesystem::exists(savePath + ".tmp") ||
                       std::filesystem::exists(prefsPath + ".tmp");
        std::optional<std::string> save = Engine::ReadWholeFile(savePath);
        ASSERT_TRUE(save) << "trial " << trial << ": the save file is gone";
        ASSERT_TRUE(*save == saveA || *save == saveB)
            << "trial " << trial << ": a torn save of " << save->size() << " bytes";
        sawNew += *save == saveB;

        Engine::CapturingLog log;
        Engine::FilePreferenceStore prefs(prefsPath, "T");
        ASSERT_EQ(log.Count(Engine::LogLevel::Error), 0)
            << "trial " << trial << ": " << log.entries.front().text;
        std::string value = prefs.GetString("payload");
        ASSERT_TRUE(value == Version('a') || value == Version('b'))
            << "trial " << trial << ": a torn preference of " << value.size() << " bytes";
        // The next start removes what the killed write left behind.
        EXPECT_FALSE(std::filesystem::exists(prefsPath + ".tmp"));
    }
    // The kills must have landed inside writes and after some, or the test proves nothing.
    EXPECT_GT(cutMidWrite, kTrials / 10) << "kills that cut a write short";
    EXPECT_GT(sawNew, kTrials / 10) << "kills after a new version was in place";
    ::testing::Test::RecordProperty("kills", kTrials);
    ::testing::Test::RecordProperty("cut_mid_write", cutMidWrite);
    std::cout << kTrials << " kills, " << cutMidWrite << " during a write, " << sawNew
              << " after the new version landed; none torn\n";
}

}  // namespace
}  // namespace Tavik::Testing
