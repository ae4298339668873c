// The save file and the preference store under SIGKILL: a forked child writes them through the
// game's own SaveManager and FilePreferenceStore, a new version each round, and is killed at a
// random moment; every time, each file is whole and exactly the version before the trial or one
// the trial wrote (never torn, never a mix), and the next start cleans up.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/test_world.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "framework/i_saveable.h"
#include "framework/json_writer.h"
#include "framework/save_manager.h"

namespace Tavik::Testing {
namespace {

// Hundreds of kills, each at most 1.5 times the time a child takes to write both files once (and
// at least a few milliseconds) after its start, so kills meet every part of a round on any machine:
// the whole test takes a few seconds (a sanitizer build's slower writes make it longer).
constexpr int kTrials = 400;
constexpr int kShortestLongestDelayMicroseconds = 6000;
constexpr int kTimedRounds = 5;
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

// Each trial's rounds write texts no other trial or round writes, so what is on disk after a kill
// names the trial and round that wrote it.
std::string Version(int trial, int round) {
    std::string text = "trial " + std::to_string(trial) + " round " + std::to_string(round) + ";";
    text.resize(kPayloadBytes, round % 2 == 0 ? 'b' : 'a');
    return text;
}

// The trial and round named at the start of a version; none when the text does not start so.
std::optional<std::pair<int, int>> WrittenBy(const std::string& text) {
    int trial = 0;
    int round = 0;
    if (std::sscanf(text.c_str(), "trial %d round %d;", &trial, &round) != 2) {
        return std::nullopt;
    }
    return std::pair{trial, round};
}

std::string SaveText(Payload& payload, const std::string& version) {
    payload.text = version;
    return *Utilities::ConvertToJsonString(SaveValue(SaveMap{{"game", payload.Save()}}));
}

// Writes both files, a new version each round, `rounds` times (until killed when negative), then
// ends the process. Odd trials write the preferences first, so that each file's first write is
// the one a kill meets in half the trials.
[[noreturn]] void WriteRounds(int trial, int rounds, SaveManager& saves, Payload& payload,
                              Engine::FilePreferenceStore& prefs) {
    for (int round = 0; rounds < 0 || round < rounds; ++round) {
        std::string version = Version(trial, round);
        for (int step = 0; step < 2; ++step) {
            if ((step == 0) == (trial % 2 == 0)) {
                payload.text = version;
                saves.Save();
            } else {
                prefs.SetString("payload", version);
                prefs.Flush();
            }
        }
    }
    ::_exit(0);
}

// What a file holds after a kill in `trial`: true when a version of this trial landed, false when
// the one before the trial is still there; a failure (torn or foreign text) otherwise.
::testing::AssertionResult LandedInTrial(int trial, const std::string& found,
                                         const std::string& before,
                                         const std::function<std::string(const std::string&)>& text,
                                         bool* landed) {
    *landed = false;
    if (found == before) {
        return ::testing::AssertionSuccess();
    }
    size_t at = found.find("trial ");
    auto writer = at == std::string::npos ? std::nullopt : WrittenBy(found.substr(at));
    if (!writer || writer->first != trial || writer->second < 0 ||
        found != text(Version(writer->first, writer->second))) {
        return ::testing::AssertionFailure()
               << "neither the version before the trial nor one it wrote whole: " << found.size()
               << " bytes";
    }
    *landed = true;
    return ::testing::AssertionSuccess();
}

TEST(SaveUnderKill, EveryKillLeavesTheOldOrTheNewFileWhole) {
    ::Testing::TestWorld world;
    Engine::CapturingLog quiet;
    auto* saves = world.scene().CreateObject("saves")->AddComponent<SaveManager>();
    auto* payload = world.scene().CreateObject("payload")->AddComponent<Payload>();
    payload->text = Version(-1, 0);
    ASSERT_TRUE(saves->Save());
    world.prefs->SetString("payload", Version(-1, 0));
    ASSERT_TRUE(world.prefs->Flush());
    const std::string savePath = saves->SaveFilePath();
    const std::string prefsPath = world.files.DataPath("prefs.json").string();
    // The median of a few children that start, write one round and end: one slowed by the
    // machine's other work does not stretch every trial.
    std::vector<std::chrono::microseconds> rounds;
    for (int timed = 0; timed < kTimedRounds; ++timed) {
        auto started = std::chrono::steady_clock::now();
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WriteRounds(-1, 1, *saves, *payload, *world.prefs);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        rounds.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - started));
    }
    std::nth_element(rounds.begin(), rounds.begin() + kTimedRounds / 2, rounds.end());
    const std::chrono::microseconds round = rounds[kTimedRounds / 2];
    const int longestDelay =
        std::max(kShortestLongestDelayMicroseconds, 3 * static_cast<int>(round.count()) / 2);
    std::string saveBefore = SaveText(*payload, Version(-1, 0));
    std::string prefsBefore = Version(-1, 0);
    auto saveText = [&](const std::string& version) { return SaveText(*payload, version); };
    auto prefsText = [](const std::string& version) { return version; };

    std::mt19937 random(20261225);
    std::uniform_int_distribution<int> delay(0, longestDelay);
    int inSaveWrite = 0;
    int inPrefsWrite = 0;
    int newSave = 0;
    int newPrefs = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        // Nothing of an earlier trial's killed write may be taken for this one's.
        ASSERT_FALSE(std::filesystem::exists(savePath + ".tmp"));
        ASSERT_FALSE(std::filesystem::exists(prefsPath + ".tmp"));
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WriteRounds(trial, -1, *saves, *payload, *world.prefs);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own";

        std::optional<std::string> save = Engine::ReadWholeFile(savePath);
        ASSERT_TRUE(save) << "the save file is gone";
        bool landed = false;
        ASSERT_TRUE(LandedInTrial(trial, *save, saveBefore, saveText, &landed)) << "the save";
        newSave += landed;
        saveBefore = *save;
        // The game's start removes the save's temporary (SaveManager::Awake does just this).
        inSaveWrite += Engine::RemoveLeftoverTemporary(savePath);

        inPrefsWrite += std::filesystem::exists(prefsPath + ".tmp");
        Engine::CapturingLog log;
        Engine::FilePreferenceStore prefs(prefsPath, "T");
        ASSERT_EQ(log.Count(Engine::LogLevel::Error), 0) << log.entries.front().text;
        std::string value = prefs.GetString("payload");
        ASSERT_TRUE(LandedInTrial(trial, value, prefsBefore, prefsText, &landed))
            << "the preference";
        newPrefs += landed;
        prefsBefore = value;
        // The next start removes what the killed write left behind.
        EXPECT_FALSE(std::filesystem::exists(prefsPath + ".tmp"));
    }
    std::cout << kTrials << " kills up to " << longestDelay << " us after the start (one round "
              << round.count() << " us): " << inSaveWrite << " inside a save write, " << inPrefsWrite
              << " inside a preference write; a new save landed in " << newSave
              << " trials, a new preference in " << newPrefs << "; none torn\n";
    ::testing::Test::RecordProperty("kills", kTrials);
    ::testing::Test::RecordProperty("kills_in_save_write", inSaveWrite);
    ::testing::Test::RecordProperty("kills_in_prefs_write", inPrefsWrite);
    ::testing::Test::RecordProperty("trials_with_new_save", newSave);
    ::testing::Test::RecordProperty("trials_with_new_prefs", newPrefs);
    // Kills that never cut a save write short, or that always came before the first one landed,
    // would leave the checks above nothing to catch.
    EXPECT_GT(inSaveWrite + inPrefsWrite, kTrials / 10) << "kills that cut a write short";
    EXPECT_GT(newSave + newPrefs, kTrials / 10) << "trials in which a new version landed";
    EXPECT_GT(inSaveWrite, 0) << "no kill landed inside a save write";
    EXPECT_GT(inPrefsWrite, 0) << "no kill landed inside a preference write";
    EXPECT_GT(newSave, 0) << "no trial landed a new save";
    EXPECT_GT(newPrefs, 0) << "no trial landed a new preference";
}

}  // namespace
}  // namespace Tavik::Testing
