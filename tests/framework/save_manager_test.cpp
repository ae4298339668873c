// The save manager: registration, the lazy read, when the file is written and what it holds,
// and how damaged files and bad snapshots are handled.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "common/save_file_example.h"
#include "common/test_world.h"
#include "engine/files.h"
#include "engine/log.h"
#include "framework/json_writer.h"
#include "framework/save_manager.h"
#include "framework/sound_manager.h"

namespace Tavik::Testing {
namespace {

// Restores its state from its section at Awake and hands it back as its snapshot, so whatever a
// file holds in the section is carried through unchanged.
class TestSaveable : public Engine::Component, public ISaveable {
  public:
    // The id names the section this saveable owns. Without a journal nothing is recorded, and with
    // readsSection false it registers but never asks for its section, so its Awake does not make
    // the manager read the file.
    TestSaveable(std::string id, std::vector<std::string>* journalRef = nullptr,
                 bool readsSection = true)
        : saveId(std::move(id)), journal(journalRef), reads(readsSection) {}

    std::string saveId;
    // Save returns a copy of this map, so a test can change it at any point after Awake and the
    // next save writes the change.
    SaveMap state;
    // True only when Awake got a section that is a map. A missing section and one of another kind
    // both leave it false, with the state untouched.
    bool foundSection = false;
    int snapshots = 0;

    std::string SaveId() const override { return saveId; }
    SaveMap Save() override {
        ++snapshots;
        Record("save");
        return state;
    }

  protected:
    // Registers first and reads second, so a saveable with no section in the file still takes part
    // in later saves.
    void Awake() override {
        SaveManager* saves = SaveManager::Instance();
        // With no manager in the scene there is nothing to join, and the state stays as it was.
        if (!saves) {
            return;
        }
        saves->Register(this);
        if (!reads) {
            return;
        }
        // The pointer is null when the file has no such section, and the map check must come
        // before AsMap is dereferenced. The section is copied, so later changes to the state do
        // not touch what the manager holds.
        if (const SaveValue* section = saves->LoadSave(*this); section && section->IsMap()) {
            state = *section->AsMap();
            foundSection = true;
        }
    }
    // Destroy entries carry the id but save entries do not, so the journal shows when saves ran
    // relative to destruction, not whose snapshot came first.
    void OnDestroy() override { Record("destroy " + saveId); }

  private:
    void Record(const std::string& what) {
        if (journal) {
            journal->push_back(what);
        }
    }
    std::vector<std::string>* journal;
    bool reads;
};

// GoogleTest builds a new fixture for each test, so no test sees another's world or journal. Loops
// inside one test share them and must restart the scene and reset the files themselves.
class SaveManagerTest : public ::testing::Test {
  protected:
    std::string SavePath() { return world.files.DataPath("save.json").string(); }
    // Empty when the file cannot be read, so comparing it with an expected text also fails when no
    // file was written.
    std::optional<std::string> SavedText() { return Engine::ReadWholeFile(SavePath()); }
    // A failed ASSERT leaves only this helper. The test is marked as failed but carries on after
    // the call.
    void WriteSave(const std::string& text) {
        ASSERT_TRUE(Engine::WriteWholeFileAtomic(SavePath(), text));
    }

    SaveManager* AddManager() {
        return world.scene().CreateObject("save_manager")->AddComponent<SaveManager>();
    }
    // Call it after AddManager when the section should be read, since Awake has already run when
    // AddComponent returns. The file wins over the given state: with {"game":{"a":1}} on disk,
    // passing a = 3 for "game" still leaves a = 1.
    TestSaveable* AddSaveable(const std::string& id, SaveMap state = {}) {
        auto* saveable = world.scene().CreateObject(id)->AddComponent<TestSaveable>(id, &journal);
        if (!saveable->foundSection) {
            saveable->state = std::move(state);
        }
        return saveable;
    }
    void Pause() { world.scene().SendApplicationPause(true); }

    ::Testing::TestWorld world;
    std::vector<std::string> journal;
};

// Tries pause, a direct Save and teardown in turn. With nothing registered each must leave the
// folder without a save file, and Save reports false.
TEST_F(SaveManagerTest, LogsThePathOnceAtStartAndWritesNothingWithoutSaveables) {
    Engine::CapturingLog log;
    SaveManager* manager = AddManager();
    AddManager();
    EXPECT_EQ(manager->SaveFilePath(), (world.folder.Path() / "save.json").string());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Save file path: " + SavePath()));
    EXPECT_EQ(log.Count(Engine::LogLevel::Info), 1) << "a second manager does not log it";
    Pause();
    EXPECT_FALSE(manager->Save());
    world.scene().Teardown();
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
}

// The whole text is compared, so the same two sections in the other order would fail.
TEST_F(SaveManagerTest, SectionsFollowRegistrationOrder) {
    const SaveMap game{{"star_amount", 2}};
    const SaveMap sound{{"is_music_on", true}};
    struct Case {
        std::vector<std::string> order;
        const char* expected;
    } cases[] = {
        {{"game", "sound_manager"},
         R"({"game":{"star_amount":2},"sound_manager":{"is_music_on":true}})"},
        {{"sound_manager", "game"},
         R"({"sound_manager":{"is_music_on":true},"game":{"star_amount":2}})"},
    };
    for (const Case& c : cases) {
        world.RestartScene();
        // Removed after the restart, so that a save made while the old scene goes away is removed
        // too. Otherwise the second case would read its state from the first case's file.
        std::filesystem::remove(SavePath());
        AddManager();
        for (const std::string& id : c.order) {
            AddSaveable(id, id == "game" ? game : sound);
        }
        Pause();
        EXPECT_EQ(SavedText(), c.expected);
    }
}

TEST_F(SaveManagerTest, WrittenFileReadsBackIntoTheSameStateAndWritesBackIdentical) {
    // Covers what a writer or reader easily gets wrong: list order that is not sorted, a negative
    // number, a quote and a newline to escape, and an empty list that must not vanish.
    const SaveMap game{
        {"packs", SaveList{SaveMap{{"pack_id", "b"}, {"n", -3}}, SaveMap{{"pack_id", "a"}}}},
        {"quote", "say \"hi\"\n"},
        {"empty", SaveList{}}};
    AddManager();
    AddSaveable("game", game);
    AddSaveable("sound_manager", SaveMap{{"is_music_on", false}});
    Pause();
    std::optional<std::string> first = SavedText();
    ASSERT_TRUE(first);

    world.RestartScene();
    AddManager();
    // No state is passed, so what the comparison below finds can only have come from the file.
    TestSaveable* restored = AddSaveable("game");
    AddSaveable("sound_manager");
    EXPECT_TRUE(restored->foundSection);
    EXPECT_EQ(restored->state, game);
    world.scene().Teardown();
    EXPECT_EQ(SavedText(), first);
}

TEST_F(SaveManagerTest, ExampleFileReadsAndWritesBackByteIdentical) {
    WriteSave(::Testing::kExampleSaveFile);
    AddManager();
    EXPECT_TRUE(AddSaveable("game")->foundSection);
    EXPECT_TRUE(AddSaveable("sound_manager")->foundSection);
    // With the file gone, a match at the end proves that teardown wrote it, not merely that nobody
    // touched it.
    std::filesystem::remove(SavePath());
    world.scene().Teardown();
    EXPECT_EQ(SavedText(), ::Testing::kExampleSaveFile);
}

TEST_F(SaveManagerTest, ExampleFileThroughARealSoundManagerWritesBackByteIdentical) {
    WriteSave(::Testing::kExampleSaveFile);
    AddManager();
    EXPECT_TRUE(AddSaveable("game")->foundSection) << "the game section passes through";
    auto* sounds = world.scene().CreateObject("sound_manager")->AddComponent<SoundManager>();
    // The example has one setting on and the other off, so mixed-up keys or plain defaults for
    // both would show.
    EXPECT_TRUE(sounds->IsMusicOn());
    EXPECT_FALSE(sounds->IsSoundEffectsOn());
    std::filesystem::remove(SavePath());
    world.scene().Teardown();
    EXPECT_EQ(SavedText(), ::Testing::kExampleSaveFile);
}

TEST_F(SaveManagerTest, PauseWritesAndResumeDoesNot) {
    AddManager();
    TestSaveable* saveable = AddSaveable("game", SaveMap{{"a", 1}});
    Pause();
    EXPECT_EQ(saveable->snapshots, 1);
    EXPECT_TRUE(SavedText());
    // Deletes the file the pause wrote, so that any write on resume or in the frames after it
    // would be visible.
    std::filesystem::remove(SavePath());
    world.scene().SendApplicationPause(false);
    world.Frames(3);
    EXPECT_EQ(saveable->snapshots, 1);
    EXPECT_FALSE(std::filesystem::exists(SavePath())) << "nothing is written while playing";
}

TEST_F(SaveManagerTest, TeardownSavesOnceBeforeAnySaveableIsDestroyed) {
    // "early" joins before the manager, so its teardown hooks run first.
    auto tree = Engine::GameObject::Create("managers");
    // Components in a detached tree wake only when the tree is instantiated, which is what lets
    // "early" come before the manager.
    tree->CreateChild("early")->AddComponent<TestSaveable>("early", &journal);
    tree->CreateChild("save_manager")->AddComponent<SaveManager>();
    tree->CreateChild("late")->AddComponent<TestSaveable>("late", &journal);
    world.scene().Instantiate(std::move(tree));
    world.scene().Teardown();
    // Exactly two saves, one for each saveable, both ahead of the first destroy. A second write
    // when the manager itself goes would add more entries.
    std::vector<std::string> expected{"save", "save", "destroy early", "destroy late"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(SavedText(), R"({"early":{},"late":{}})");
}

TEST_F(SaveManagerTest, UnloadingTheSceneSavesWhileSaveablesOnEarlierRootsAreStillAlive) {
    std::vector<std::unique_ptr<Engine::GameObject>> roots;
    roots.push_back(Engine::GameObject::Create("game"));
    // Set before the roots are instantiated. No file exists, so Awake finds no section and leaves
    // this state alone.
    roots.back()->AddComponent<TestSaveable>("game", &journal)->state = SaveMap{{"a", 1}};
    roots.push_back(Engine::GameObject::Create("save_manager"));
    roots.back()->AddComponent<SaveManager>();
    roots.push_back(Engine::GameObject::Create("sound_manager"));
    roots.back()->AddComponent<TestSaveable>("sound_manager", &journal)->state = SaveMap{{"b", 2}};
    world.scene().InstantiateRoots(std::move(roots));
    // The "game" root comes before the manager's. Were it destroyed before the save ran, its
    // section would be missing from the text below.
    world.scene().UnloadSceneObjects();
    EXPECT_EQ(SavedText(), R"({"game":{"a":1},"sound_manager":{"b":2}})");
}

TEST_F(SaveManagerTest, ManagerDestroyedWithoutTeardownStillSaves) {
    SaveManager* manager = AddManager();
    AddSaveable("game", SaveMap{{"a", 1}});
    // Only the manager's object goes. The saveable is still alive, so its snapshot can be taken
    // during the frame that follows.
    Engine::Scene::Destroy(manager->GetGameObject());
    world.Frames(1);
    EXPECT_EQ(SavedText(), R"({"game":{"a":1}})");
}

TEST_F(SaveManagerTest, SaveableAwakeBeforeTheManagerStillRegistersAndReads) {
    WriteSave(R"({"game":{"a":5}})");
    Engine::CapturingLog log;
    auto tree = Engine::GameObject::Create("managers");
    auto* saveable = tree->CreateChild("game")->AddComponent<TestSaveable>("game");
    tree->CreateChild("save_manager")->AddComponent<SaveManager>();
    // "game" wakes first, so its Awake needs Instance to find a manager whose own Awake has not
    // run yet, and that manager must already be able to register it and read the file.
    world.scene().Instantiate(std::move(tree));
    EXPECT_TRUE(saveable->foundSection);
    EXPECT_EQ(SaveManager::Instance()->Saveables().size(), 1u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Save file path: "));
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
}

TEST_F(SaveManagerTest, ReadIsLazyRetriedWhileAbsentAndThenKeptForTheRun) {
    SaveManager* manager = AddManager();
    // Finding no file is not remembered: the same call succeeds below once a file exists.
    EXPECT_EQ(manager->LoadSave("game"), nullptr);
    WriteSave(R"({"game":{"a":1}})");
    ASSERT_NE(manager->LoadSave("game"), nullptr);
    // The first successful read fixes the content for the run, so the lookup below still gives 1
    // although the file now says 2.
    WriteSave(R"({"game":{"a":2}})");
    EXPECT_EQ(manager->LoadSave("game")->Find("a")->AsInt(), 1) << "never refreshed";
    EXPECT_EQ(manager->LoadSave("other"), nullptr);
}

TEST_F(SaveManagerTest, RegisteringTheSameSaveableTwiceKeepsOneSection) {
    Engine::CapturingLog log;
    SaveManager* manager = AddManager();
    TestSaveable* saveable = AddSaveable("game", SaveMap{{"a", 1}});
    // Awake has already registered it, so this is the second registration. It earns a warning but
    // no second entry, and so no clash of section names that would refuse the save.
    manager->Register(saveable);
    EXPECT_EQ(manager->Saveables().size(), 1u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "registered twice"));
    EXPECT_TRUE(manager->Save());
}

TEST_F(SaveManagerTest, DestroyedSaveableDropsOutAndLaterSavesHoldTheRest) {
    Engine::CapturingLog log;
    SaveManager* manager = AddManager();
    TestSaveable* game = AddSaveable("game", SaveMap{{"a", 1}});
    AddSaveable("sound_manager", SaveMap{{"b", 2}});
    Engine::Scene::Destroy(game->GetGameObject());
    world.Frames(1);
    EXPECT_EQ(manager->Saveables().size(), 1u);
    EXPECT_TRUE(manager->Save());
    EXPECT_EQ(SavedText(), R"({"sound_manager":{"b":2}})");

    // The file no longer has a "game" section, so the given state counts. The new saveable
    // registered after sound_manager and is therefore written last.
    AddSaveable("game", SaveMap{{"a", 3}});
    EXPECT_TRUE(manager->Save());
    EXPECT_EQ(SavedText(), R"({"sound_manager":{"b":2},"game":{"a":3}})");
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
}

// Not a component: its storage is reused, so a new saveable takes the address of a freed one.
class PlainSaveable : public ISaveable {
  public:
    // The value tells the two objects apart in the written file, as they share an address and a
    // section name.
    explicit PlainSaveable(int32_t stateValue) : value(stateValue) {}
    std::string SaveId() const override { return "plain"; }
    SaveMap Save() override { return SaveMap{{"v", value}}; }

  private:
    int32_t value;
};

TEST_F(SaveManagerTest, NewSaveableAtTheAddressOfADestroyedOneIsANewRegistration) {
    Engine::CapturingLog log;
    SaveManager* manager = AddManager();
    // An optional keeps its value in its own storage, so a second emplace builds the new object at
    // the same address.
    std::optional<PlainSaveable> slot;
    slot.emplace(1);
    ISaveable* first = &*slot;
    manager->Register(first);
    slot.reset();
    slot.emplace(2);
    // The test means nothing unless the addresses match, so this is checked before going on.
    ASSERT_EQ(static_cast<ISaveable*>(&*slot), first);
    manager->Register(&*slot);
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Warning, "registered twice"));
    EXPECT_TRUE(manager->Save());
    EXPECT_EQ(SavedText(), R"({"plain":{"v":2}})");
    slot.reset();
}

// One way to make a save fail: arrange spoils a scene that could otherwise be saved, and error is
// a piece of the message expected in the log.
struct RefusedSave {
    const char* name;
    std::function<void(SaveManager&, TestSaveable&, ::Testing::TestWorld&)> arrange;
    const char* error;
};

TEST_F(SaveManagerTest, ASaveThatCannotGetEverySectionLeavesTheOldFileUntouched) {
    const RefusedSave cases[] = {
        {"unknown value",
         [](SaveManager&, TestSaveable& s, ::Testing::TestWorld&) {
             // Element 0 is a valid number and element 1 a value of no kind, so the error must
             // point to game.bad[1], naming section, key and index.
             s.state.Set("bad", SaveList{1, SaveValue()});
         },
         "game.bad[1]"},
        {"two sections of one name",
         [](SaveManager& m, TestSaveable&, ::Testing::TestWorld& w) {
             // Registration accepts the duplicate name, hence three saveables. The clash is
             // reported only when a save is attempted.
             w.scene().CreateObject("x")->AddComponent<TestSaveable>("sound_manager");
             EXPECT_EQ(m.Saveables().size(), 3u);
         },
         "share the section sound_manager"},
    };
    for (const RefusedSave& c : cases) {
        world.RestartScene();
        WriteSave("{\"old\":{}}");
        SaveManager* manager = AddManager();
        AddSaveable("sound_manager", SaveMap{{"is_music_on", true}});
        TestSaveable* game = AddSaveable("game", SaveMap{{"a", 1}});
        c.arrange(*manager, *game, world);
        // Opened after the scene is arranged, so the error found below comes from the save itself.
        Engine::CapturingLog log;
        Pause();
        EXPECT_EQ(SavedText(), "{\"old\":{}}") << c.name;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.error)) << c.name;
    }
}

TEST_F(SaveManagerTest, DamagedFilesAreKeptAsideAndTheGameStartsFromDefaults) {
    // The first three are not complete JSON. The last three are valid JSON whose top level is not
    // an object, so they hold no sections and count as damaged too.
    const std::string damaged[] = {"{\"game\":{\"a\":1}", "not json", "", "[1,2]", "\"text\"", "7"};
    const std::string keptPath = SavePath() + ".corrupt-20260101T000000Z";
    for (const std::string& text : damaged) {
        world.RestartScene();
        // Frees the name for this case. The test clock gives the same time in every round, so a
        // copy from the round before would still hold it.
        std::filesystem::remove(keptPath);
        WriteSave(text);
        Engine::CapturingLog log;
        AddManager();
        TestSaveable* saveable = AddSaveable("game", SaveMap{{"fresh", true}});
        EXPECT_FALSE(saveable->foundSection) << text;
        EXPECT_EQ(Engine::ReadWholeFile(keptPath), text) << "the old bytes are kept";
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "kept as " + keptPath)) << text;
        Pause();
        EXPECT_EQ(SavedText(), R"({"game":{"fresh":true}})") << text;
    }
}

TEST_F(SaveManagerTest, DamagedFileNobodyReadIsStillKeptAsideBeforeTheWrite) {
    WriteSave("{broken");
    AddManager();
    // Registers without reading, so the save is the first to look at the file and must set the
    // damaged bytes aside before replacing them.
    world.scene().CreateObject("x")->AddComponent<TestSaveable>("late", nullptr, false);
    Pause();
    EXPECT_EQ(SavedText(), R"({"late":{}})");
    EXPECT_EQ(Engine::ReadWholeFile(SavePath() + ".corrupt-20260101T000000Z"), "{broken");
}

TEST_F(SaveManagerTest, FileThatExistsButCannotBeReadIsNeverWrittenOver) {
    // Both put something at the path that cannot be read as a file. The link's target is its own
    // name, so following it never ends at a file.
    const std::pair<const char*, std::function<void(const std::filesystem::path&)>> cases[] = {
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        {"a link to itself",
         [](const std::filesystem::path& p) { std::filesystem::create_symlink(p.filename(), p); }},
    };
    for (const auto& [name, make] : cases) {
        world.RestartScene();
        std::filesystem::remove_all(SavePath());
        make(SavePath());
        Engine::CapturingLog log;
        SaveManager* manager = AddManager();
        EXPECT_FALSE(AddSaveable("game", SaveMap{{"fresh", true}})->foundSection) << name;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "will not be written over")) << name;
        // Even once the obstacle is gone, this run keeps its hands off the file.
        std::filesystem::remove_all(SavePath());
        // The failed read, not the state of the disk now, decides this: the path is free again,
        // yet the save is refused until a new run.
        EXPECT_FALSE(manager->Save()) << name;
        Pause();
        EXPECT_FALSE(std::filesystem::exists(SavePath())) << name;
    }
}

TEST_F(SaveManagerTest, DamagedFileIsLeftInPlaceWhenEveryNameForItsCopyIsTaken) {
    const std::string base = SavePath() + ".corrupt-20260101T000000Z";
    ASSERT_TRUE(Engine::WriteWholeFileAtomic(base, "kept 0"));
    // Together with the plain name this takes 100 names, up to the suffix -99.
    for (int i = 1; i < 100; ++i) {
        ASSERT_TRUE(Engine::WriteWholeFileAtomic(base + "-" + std::to_string(i),
                                                 "kept " + std::to_string(i)));
    }
    WriteSave("{broken");
    Engine::CapturingLog log;
    AddManager();
    AddSaveable("game", SaveMap{{"fresh", true}});
    Pause();
    // With no free name the damaged file can't be set aside, and keeping its bytes matters more
    // than saving the new state.
    EXPECT_EQ(SavedText(), "{broken");
    EXPECT_EQ(Engine::ReadWholeFile(base + "-99"), "kept 99") << "no kept copy is replaced";
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "will not be written over"));
}

TEST_F(SaveManagerTest, WithoutADeviceClockTheKeptCopyIsNamedFromTheSystemClock) {
    world.services.deviceClock = nullptr;
    WriteSave("{broken");
    AddManager();
    AddSaveable("game");
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(world.folder.Path())) {
        // Matched by prefix only, as the rest of the name depends on the time at which the test
        // runs.
        if (entry.path().filename().string().starts_with("save.json.corrupt-")) {
            kept.push_back(entry.path().filename().string());
        }
    }
    ASSERT_EQ(kept.size(), 1u);
    // A time of zero would be written as 1 January 1970, so this shows that a real time was used.
    EXPECT_EQ(kept[0].find("19700101"), std::string::npos) << kept[0];
}

TEST_F(SaveManagerTest, AfterItsFirstWriteTheRunNoLongerLooksAtTheFile) {
    SaveManager* manager = AddManager();
    AddSaveable("game", SaveMap{{"a", 1}});
    ASSERT_TRUE(manager->Save());
    // Whatever lies there now was written by this run; it is replaced, not parsed again.
    WriteSave("{not read");
    Engine::CapturingLog log;
    ASSERT_TRUE(manager->Save());
    EXPECT_EQ(SavedText(), R"({"game":{"a":1}})");
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(SaveManagerTest, SectionsNothingClaimsAreWrittenBackVerbatimInTheirPlace) {
    // "later" stands for a newer build's section, "menu" for a component not in this scene.
    WriteSave(R"({"later":{"x":[1,{"y":"z"}]},"game":{"a":1},"menu":{"m":true}})");
    Engine::CapturingLog log;
    SaveManager* manager = AddManager();
    TestSaveable* game = AddSaveable("game");
    ASSERT_TRUE(game->foundSection);
    // Differs from the file's 1, so the text below shows that a claimed section is written from
    // its snapshot and not from what was read.
    game->state.Set("a", 2);
    AddSaveable("sound_manager", SaveMap{{"b", 3}});
    ASSERT_TRUE(manager->Save());
    ASSERT_TRUE(manager->Save());
    // "game" keeps its place between the two unclaimed sections, while sound_manager, which the
    // file did not have, goes to the end.
    EXPECT_EQ(SavedText(),
              R"({"later":{"x":[1,{"y":"z"}]},"game":{"a":2},"menu":{"m":true},)"
              R"("sound_manager":{"b":3}})");
    // Counts matching entries, because Contains can't tell one message from two.
    auto times = [&](const std::string& text) {
        return std::count_if(log.entries.begin(), log.entries.end(), [&](const auto& entry) {
            return entry.text.find(text) != std::string::npos;
        });
    };
    EXPECT_EQ(times("Kept the save section later,"), 1) << "logged once across two saves";
    EXPECT_EQ(times("Kept the save section menu,"), 1);
    EXPECT_EQ(times("Kept the save section game,"), 0);
}

TEST_F(SaveManagerTest, ALeftoverTemporaryFromAKilledWriteIsRemovedAtStart) {
    WriteSave(R"({"game":{"a":1}})");
    std::string temporary = SavePath() + ".tmp";
    // The unnamed stream closes at the end of this statement, so the cut-off text is on disk
    // before the manager starts.
    std::ofstream(temporary) << R"({"game":{"a")";
    Engine::CapturingLog log;
    AddManager();
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "left by a write that was cut short"));
    // The cleanup takes only the temporary: the real save beside it is still there and still read.
    EXPECT_TRUE(AddSaveable("game")->foundSection);
}

}  // namespace
}  // namespace Tavik::Testing
