// Atomic writes, the preference store and the corrupt-file rule.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "platform/headless/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(Files, AtomicWriteReplacesWholeAndLeavesTheOldFileWhenItFails) {
    Engine::TemporaryFolder folder;
    fs::path target = folder.Path() / "save.json";
    ASSERT_TRUE(Engine::WriteWholeFileAtomic(target, "first"));
    ASSERT_TRUE(Engine::WriteWholeFileAtomic(target, "second"));
    EXPECT_EQ(Engine::ReadWholeFile(target).value(), "second");

    // A directory where the temporary file must go makes the write fail before the rename.
    fs::create_directory(folder.Path() / "save.json.tmp");
    std::string error;
    EXPECT_FALSE(Engine::WriteWholeFileAtomic(target, "third", &error));
    EXPECT_NE(error.find("save.json.tmp"), std::string::npos);
    EXPECT_EQ(Engine::ReadWholeFile(target).value(), "second");
}

TEST(Files, MissingFileReadsAsNoneWithAReason) {
    std::string error;
    EXPECT_FALSE(Engine::ReadWholeFile("/nonexistent/orbelle/file", &error).has_value());
    EXPECT_NE(error.find("/nonexistent/orbelle/file"), std::string::npos);
}

TEST(Files, DataFolderFollowsXdgDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(Engine::DefaultDataFolder(), fs::path("/tmp/xdg-test/orbelle"));
    if (old) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

TEST(PreferenceStore, ValuesRoundTripThroughTheFile) {
    Engine::TemporaryFolder folder;
    fs::path file = folder.Path() / "prefs.json";
    {
        Engine::FilePreferenceStore prefs(file, "T");
        prefs.SetInt("LevelComplete_", 7);
        prefs.SetString("TargetDate", "2026-12-23 10:00:00");
        prefs.SetInt("replaced", 1);
        prefs.SetString("replaced", "now text");
        EXPECT_TRUE(prefs.Flush());
    }
    Engine::FilePreferenceStore again(file, "T");
    EXPECT_EQ(again.GetInt("LevelComplete_"), 7);
    EXPECT_EQ(again.GetString("TargetDate"), "2026-12-23 10:00:00");
    EXPECT_EQ(again.GetInt("replaced", -1), -1) << "a string key reads as absent for GetInt";
    EXPECT_EQ(again.GetString("replaced"), "now text");
    EXPECT_FALSE(again.HasKey("never"));
    EXPECT_EQ(again.ValueText("never"), std::nullopt);
}

TEST(PreferenceStore, CorruptFileIsKeptAsideAndNeverOverwritten) {
    Engine::TemporaryFolder folder;
    fs::path file = folder.Path() / "prefs.json";
    ASSERT_TRUE(Engine::WriteWholeFileAtomic(file, "{\"TotalCoins\": 12, \"broken"));
    Engine::CapturingLog log;
    Engine::FilePreferenceStore prefs(file, "20261223T100000Z");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "is corrupt"));
    EXPECT_FALSE(prefs.HasKey("TotalCoins"));
    fs::path kept = folder.Path() / "prefs.json.corrupt-20261223T100000Z";
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_EQ(Engine::ReadWholeFile(kept).value(), "{\"TotalCoins\": 12, \"broken");
    prefs.SetInt("TotalCoins", 1);
    EXPECT_TRUE(prefs.Flush());
    EXPECT_EQ(Engine::ReadWholeFile(kept).value(), "{\"TotalCoins\": 12, \"broken");
}

TEST(PreferenceStore, WrongValueTypesCountAsCorrupt) {
    Engine::TemporaryFolder folder;
    fs::path file = folder.Path() / "prefs.json";
    ASSERT_TRUE(Engine::WriteWholeFileAtomic(file, "{\"a\": [1, 2]}"));
    Engine::CapturingLog log;
    Engine::FilePreferenceStore prefs(file, "X");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "\"a\""));
    EXPECT_TRUE(fs::exists(folder.Path() / "prefs.json.corrupt-X"));
}

}  // namespace
