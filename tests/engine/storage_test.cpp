// Atomic writes, the preference store and the corrupt-file rule.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "platform/headless/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// The write goes to a sibling named after the target plus ".tmp" and is then renamed over the
// target, so a failure before the rename leaves the old contents whole.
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
    // The message names the temporary path, the one that actually failed, and not the target.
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
    // Copied because setenv may invalidate the string getenv returned. Afterwards the old pointer
    // serves only to tell an unset variable from an empty one, so that the right state is
    // restored.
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
        // The inner scope ends this store before the second one opens the file, so the values
        // checked below come from disk and not from memory.
        Engine::FilePreferenceStore prefs(file, "T");
        prefs.SetInt("LevelComplete_", 7);
        prefs.SetString("TargetDate", "2026-12-23 10:00:00");
        prefs.SetInt("replaced", 1);
        // A key holds one value of one type: the string takes the place of the integer, and GetInt
        // then falls back to its default.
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
    // The second argument becomes the suffix of the set-aside file, after ".corrupt-". A fixed
    // value makes that name predictable here.
    Engine::FilePreferenceStore prefs(file, "20261223T100000Z");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "is corrupt"));
    // Nothing is salvaged from a broken file, not even a pair that was complete before the break.
    EXPECT_FALSE(prefs.HasKey("TotalCoins"));
    fs::path kept = folder.Path() / "prefs.json.corrupt-20261223T100000Z";
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_EQ(Engine::ReadWholeFile(kept).value(), "{\"TotalCoins\": 12, \"broken");
    // Saving creates a new prefs.json under the original name. The copy set aside must still hold
    // the broken bytes afterwards, so they remain available for recovery.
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
    // The file is valid JSON, but an array is not a value the store can hold. One such value
    // condemns the whole file, and the log names its key.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "\"a\""));
    EXPECT_TRUE(fs::exists(folder.Path() / "prefs.json.corrupt-X"));
}

// Things a careless user or a hostile folder can put where a file is expected.
struct Obstacle {
    const char* name;
    // Expects a path where nothing exists yet, so the loops below clear the previous obstacle
    // first.
    std::function<void(const fs::path&)> make;
};

// The link points at elsewhere, which lets a test detect reading or writing through it. The path
// is captured by value, so the returned functions do not depend on the argument's lifetime.
std::vector<Obstacle> Obstacles(const fs::path& elsewhere) {
    return {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to a regular file",
         [elsewhere](const fs::path& p) { fs::create_symlink(elsewhere, p); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
}

TEST(Files, ReadingSomethingThatIsNotARegularFileFailsAtOnce) {
    Engine::TemporaryFolder folder;
    // A FIFO nobody writes to would block an ordinary read forever.
    for (const char* name : {"fifo", "folder"}) {
        fs::path path = folder.Path() / name;
        if (std::string(name) == "fifo") {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            fs::create_directory(path);
        }
        std::string error;
        EXPECT_FALSE(Engine::ReadWholeFile(path, &error).has_value()) << name;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << name << ": " << error;
    }
    // Checking the size would not help with a device like this; the kind of file has to be checked
    // before reading.
    EXPECT_FALSE(Engine::ReadWholeFile("/dev/zero").has_value()) << "a device streams forever";
}

TEST(Files, AtomicWriteRefusesToReplaceAnythingButARegularFile) {
    Engine::TemporaryFolder folder;
    fs::path elsewhere = folder.Path() / "elsewhere.txt";
    ASSERT_TRUE(Engine::WriteWholeFileAtomic(elsewhere, "untouched"));
    for (const Obstacle& obstacle : Obstacles(elsewhere)) {
        fs::path target = folder.Path() / "out";
        // remove_all deletes a link itself and does not follow it, so elsewhere survives from one
        // round to the next.
        fs::remove_all(target);
        obstacle.make(target);
        // symlink_status reports the link's own type. Plain status would follow it and report a
        // regular file, hiding a link that had been replaced.
        fs::file_type before = fs::symlink_status(target).type();
        std::string error;
        EXPECT_FALSE(Engine::WriteWholeFileAtomic(target, "new", &error)) << obstacle.name;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << obstacle.name << error;
        EXPECT_EQ(fs::symlink_status(target).type(), before) << obstacle.name << " was replaced";
        // A refused write must not leave its temporary file behind either.
        EXPECT_FALSE(fs::exists(folder.Path() / "out.tmp")) << obstacle.name;
    }
    // Catches a write that went through the link while leaving the link in place.
    EXPECT_EQ(Engine::ReadWholeFile(elsewhere).value(), "untouched");
}

TEST(Files, ALinkPlantedAtTheTemporaryNameIsNotWrittenThrough) {
    Engine::TemporaryFolder folder;
    fs::path victim = folder.Path() / "victim.txt";
    ASSERT_TRUE(Engine::WriteWholeFileAtomic(victim, "keep me"));
    fs::path target = folder.Path() / "save.json";
    fs::create_symlink(victim, folder.Path() / "save.json.tmp");
    // Unlike the folder at this name in the first test, a link does not make the write fail. It
    // must not be followed, though: opening the name and truncating it would destroy victim.txt.
    ASSERT_TRUE(Engine::WriteWholeFileAtomic(target, "saved"));
    EXPECT_EQ(Engine::ReadWholeFile(target).value(), "saved");
    EXPECT_EQ(Engine::ReadWholeFile(victim).value(), "keep me");
}

TEST(PreferenceStore, AFileThatIsNotRegularIsLeftAloneWithoutBlocking) {
    Engine::TemporaryFolder folder;
    fs::path elsewhere = folder.Path() / "elsewhere.json";
    ASSERT_TRUE(Engine::WriteWholeFileAtomic(elsewhere, "{\"a\": 1}"));
    for (const Obstacle& obstacle : Obstacles(elsewhere)) {
        fs::path file = folder.Path() / "prefs.json";
        fs::remove_all(file);
        obstacle.make(file);
        Engine::CapturingLog log;
        // Opening a FIFO for reading normally waits for a writer, so the constructor has to check
        // the file type before it reads.
        Engine::FilePreferenceStore prefs(file, "T");
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "not a regular file")) << obstacle.name;
        // For the link this matters most: elsewhere holds a valid "a", and the store must not pick
        // it up.
        EXPECT_FALSE(prefs.HasKey("a")) << obstacle.name;
        // Gives the flush something to write. The store accepts the value in memory, but saving
        // has to fail because the obstacle still occupies the path.
        prefs.SetInt("b", 2);
        EXPECT_FALSE(prefs.Flush()) << obstacle.name;
        EXPECT_NE(fs::symlink_status(file).type(), fs::file_type::regular) << obstacle.name;
    }
    EXPECT_EQ(Engine::ReadWholeFile(elsewhere).value(), "{\"a\": 1}");
}

TEST(PreferenceStore, BytesAfterANulAreNotIgnored) {
    Engine::TemporaryFolder folder;
    fs::path file = folder.Path() / "prefs.json";
    // The explicit length is needed because building the string from a plain literal would stop at
    // the NUL: 8 bytes, the NUL, then 8 more make 17.
    ASSERT_TRUE(Engine::WriteWholeFileAtomic(file, std::string("{\"a\": 1}\0{\"b\": 2}", 17)));
    Engine::CapturingLog log;
    Engine::FilePreferenceStore prefs(file, "N");
    // Offsets count from 0. The first 8 bytes are a complete object on their own, so a parser
    // working on C strings would accept the file and silently lose the rest.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "a NUL byte at byte 8"));
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_TRUE(fs::exists(folder.Path() / "prefs.json.corrupt-N"));
}

TEST(PreferenceStore, ALeftoverTemporaryIsRemovedAndTheStoreReadsWhole) {
    Engine::TemporaryFolder folder;
    fs::path file = folder.Path() / "prefs.json";
    ASSERT_TRUE(Engine::WriteWholeFileAtomic(file, "{\"a\": 1}"));
    // Imitates a write cut short before its rename. The main file is the last complete version, so
    // a must read as 1 and not 2.
    ASSERT_TRUE(Engine::WriteWholeFileAtomic(folder.Path() / "prefs.json.tmp", "{\"a\": 2, \""));
    Engine::FilePreferenceStore prefs(file, "T");
    EXPECT_EQ(prefs.GetInt("a"), 1);
    EXPECT_FALSE(fs::exists(folder.Path() / "prefs.json.tmp"));
}

TEST(TemporaryFolder, OnlyFoldersOfProcessesThatAreGoneAreSwept) {
    Engine::TemporaryFolder root;
    const char* old = std::getenv("TMPDIR");
    std::string saved = old ? old : "";
    // Points temporary folders at root, so the sweep below meets only what this test puts there.
    setenv("TMPDIR", root.Path().c_str(), 1);
    pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    // Until it is reaped, an exited child keeps its pid as a zombie and could still pass for a
    // running process.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    std::string gone = "orbelle-" + std::to_string(child) + "-aB3dE9";
    std::string mine = "orbelle-" + std::to_string(::getpid()) + "-aB3dE9";
    // Only gone qualifies for removal. The others carry the pid of this process, pid 1, which is
    // always running, no pid at all, or an unrelated name.
    for (const std::string& name : {gone, mine, std::string("orbelle-1-aB3dE9"),
                                    std::string("orbelle-aB3dE9"), std::string("other")}) {
        // The nested folder means that removal has to be recursive.
        fs::create_directories(root.Path() / name / "inside");
    }
    {
        Engine::TemporaryFolder made;
        EXPECT_TRUE(made.Path().filename().string().starts_with(
            "orbelle-" + std::to_string(::getpid()) + "-"));
        // Exactly one folder goes. made carries the pid of this running process, so it is kept
        // even though it matches the naming pattern.
        EXPECT_EQ(Engine::TemporaryFolder::RemoveLeftovers(), 1);
        EXPECT_TRUE(fs::exists(made.Path()));
    }
    EXPECT_FALSE(fs::exists(root.Path() / gone));
    for (const char* kept : {"orbelle-1-aB3dE9", "orbelle-aB3dE9", "other"}) {
        EXPECT_TRUE(fs::exists(root.Path() / kept)) << kept;
    }
    EXPECT_TRUE(fs::exists(root.Path() / mine));
    if (old) {
        setenv("TMPDIR", saved.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

}  // namespace
