// The save file's text two ways. As JSON: every level record through its own reader, and what
// was read written back out (the writer must accept whatever the reader gives). As the game's
// "save.json": a headless scene with the save manager, the progress manager (over a small
// catalogue), the sound switches and the display settings loads it, the way a start does (type
// checks, moving a damaged file aside, sections nobody claims kept); then the scene saves, and a
// second start from what it wrote must save the very same text.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/test_world.h"
#include "engine/files.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/text_asset.h"
#include "framework/display_settings.h"
#include "framework/json_reader.h"
#include "framework/json_writer.h"
#include "framework/save_manager.h"
#include "framework/sound_manager.h"
#include "platform/headless/headless_audio.h"
#include "puzzle/game_event_manager.h"
#include "puzzle/game_manager.h"
#include "puzzle/bundle_info.h"
#include "puzzle/level_save_data.h"
#include "puzzle/pack_info.h"

namespace {

using Tavik::Lintra::GameManager;

void ReadRecords(const Tavik::SaveValue& value, int depth) {
    if (depth > 8) {
        return;
    }
    if (const Tavik::SaveMap* map = value.AsMap()) {
        std::string error;
        Tavik::Lintra::LevelSaveData::FromSave(value, &error);
        for (const auto& member : map->Members()) {
            ReadRecords(member.value, depth + 1);
        }
    } else if (const Tavik::SaveList* list = value.AsList()) {
        for (const Tavik::SaveValue& item : *list) {
            ReadRecords(item, depth + 1);
        }
    }
}

void JsonRoundTrip(const std::string& text) {
    std::string error;
    auto value = Tavik::Utilities::ParseJsonString(text, &error);
    if (!value) {
        return;
    }
    ReadRecords(*value, 0);
    std::string writeError;
    // None is the one value the writer refuses; anything else read must write and read back.
    auto written = Tavik::Utilities::ConvertToJsonString(*value, false, &writeError);
    if (written) {
        auto again = Tavik::Utilities::ParseJsonString(*written);
        if (!again || !(*again == *value)) {
            __builtin_trap();
        }
    }
}

// Two-line levels on a 2 x 3 board, ids "<pack>_<index>" (the seeds' records use these ids).
std::unique_ptr<Tavik::Lintra::PackInfo> Pack(const std::string& packId, int levels) {
    auto pack = std::make_unique<Tavik::Lintra::PackInfo>();
    pack->packId = packId;
    pack->packName = packId;
    for (int i = 0; i < levels; ++i) {
        std::string id = packId + "_" + std::to_string(i);
        pack->levelFiles.push_back(std::make_shared<Engine::InMemoryTextAsset>(
            "levels/" + id + ".txt",
            id + "\n{\"rows\":2,\"cols\":3,\"cells\":[[0,0,0],[0,0,0]],"
                 "\"line_coords\":[[0,0,0,1,0,2],[1,0,1,1,1,2]]}"));
    }
    return pack;
}

struct World {
    Testing::TestWorld world;
    Engine::HeadlessAudio audio{world.folder.Path(),
                                [this] { return world.scene().Clock().UnscaledTicks(); }};
    std::filesystem::path savePath = world.files.DataPath("save.json");

    World() {
        world.services.audio = &audio;
        audio.AddClip("theme", 10.0);
    }

    // The managers as a scene has them; their Awake reads the file.
    void Start() {
        Engine::Scene& scene = world.scene();
        auto tree = Engine::GameObject::Create("Managers");
        tree->AddComponent<Tavik::SaveManager>();
        tree->AddComponent<Tavik::Lintra::GameEventManager>();
        auto* sounds = tree->AddComponent<Tavik::SoundManager>();
        sounds->soundInfos = {{"music", audio.LoadClip("theme"),
                               Tavik::SoundManager::SoundType::Music, true, 0.8f}};
        tree->AddComponent<Tavik::DisplaySettings>();
        auto* game = tree->AddComponent<GameManager>();
        auto bundle = std::make_unique<Tavik::Lintra::BundleInfo>();
        bundle->bundleName = "Bundle";
        bundle->packInfos.push_back(Pack("pack_a", 3));
        bundle->packInfos.push_back(Pack("pack_b", 2));
        game->bundleInfos.push_back(std::move(bundle));
        scene.Instantiate(std::move(tree));
        world.Frames(1);
    }

    // Saves now; the file's text, or none when the save was refused.
    std::optional<std::string> Save() {
        Tavik::SaveManager* saves = Tavik::SaveManager::Instance();
        if (!saves || !saves->Save()) {
            return std::nullopt;
        }
        return Engine::ReadWholeFile(savePath);
    }

    // Ends the scene and empties the data folder (the moved-aside files too).
    void Reset() {
        world.RestartScene();
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(savePath.parent_path(), ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine::CapturingLog quiet;
    static World world;
    quiet.Clear();
    std::string text(reinterpret_cast<const char*>(data), size);
    JsonRoundTrip(text);

    world.Reset();
    if (!Engine::WriteWholeFileAtomic(world.savePath, text)) {
        __builtin_trap();
    }
    world.Start();
    std::optional<std::string> first = world.Save();
    // Whatever the file held, the game writes a file it reads back whole: the same text again.
    if (first) {
        world.Reset();
        if (!Engine::WriteWholeFileAtomic(world.savePath, *first)) {
            __builtin_trap();
        }
        world.Start();
        std::optional<std::string> second = world.Save();
        if (second != first) {
            __builtin_trap();
        }
    }
    quiet.Clear();
    return 0;
}
