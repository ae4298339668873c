// The save file's reading, writing and the moments it is written.
#include "framework/save_manager.h"

#include <algorithm>
#include <filesystem>

#include "engine/device_clock.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/services.h"
#include "framework/json_reader.h"
#include "framework/json_writer.h"

namespace Tavik {

std::string SaveManager::SaveFilePath() const {
    Engine::Files* files = GetScene() ? GetServices().files : nullptr;
    return files ? files->DataPath("save.json").string() : std::string();
}

void SaveManager::Awake() {
    SingletonComponent<SaveManager>::Awake();
    std::string path = SaveFilePath();
    if (path.empty()) {
        Engine::Log::Error("[SaveManager] There is no data folder: progress will not be saved");
        return;
    }
    Engine::Log::Info("Save file path: " + path);
}

void SaveManager::Register(ISaveable* saveable) {
    if (!saveable) {
        return;
    }
    if (std::find(saveables.begin(), saveables.end(), saveable) != saveables.end()) {
        Engine::Log::Warning("[SaveManager] Saveable registered twice, ignored: " +
                             saveable->SaveId());
        return;
    }
    saveables.push_back(saveable);
    saveableLives.push_back(saveable->SaveableLifeToken());
}

const SaveValue* SaveManager::LoadSave(const std::string& saveId) {
    if (!EnsureLoaded()) {
        return nullptr;
    }
    return loadedSave->Find(saveId);
}

bool SaveManager::EnsureLoaded() {
    if (loadedSave) {
        return true;
    }
    std::string path = SaveFilePath();
    if (path.empty() || writesRefused) {
        return false;
    }
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) {
        // Asked again at the next lookup: the file may be written in the meantime.
        return false;
    }
    std::string readError;
    std::optional<std::string> text = Engine::ReadWholeFile(path, &readError);
    if (!text) {
        Engine::Log::Error("[SaveManager] Could not read the save file " + path + ": " + readError);
        return false;
    }
    std::string parseError;
    std::optional<SaveValue> root = Utilities::ParseJsonString(*text, &parseError);
    if (!root) {
        SetAsideCorrupt(path, "it is not valid JSON (" + parseError + ")");
        return false;
    }
    if (!root->IsMap()) {
        SetAsideCorrupt(path, "its top level is not an object");
        return false;
    }
    loadedSave = std::move(root);
    return true;
}

void SaveManager::SetAsideCorrupt(const std::string& path, const std::string& reason) {
    Engine::DeviceClock* clock = GetServices().deviceClock;
    std::string stamp = Engine::UtcTimestamp(clock ? clock->Now() : Engine::WallTime{});
    std::optional<std::filesystem::path> keptAs = Engine::MoveAsideCorrupt(path, stamp);
    if (!keptAs) {
        writesRefused = true;
        Engine::Log::Error("[SaveManager] The save file " + path + " cannot be used: " + reason +
                           "; it could not be moved aside, so it will not be written over");
        return;
    }
    Engine::Log::Error("[SaveManager] The save file " + path + " cannot be used: " + reason +
                       "; it was kept as " + keptAs->string() + " and the game starts afresh");
}

std::optional<SaveMap> SaveManager::CollectSections() {
    SaveMap root;
    for (size_t i = 0; i < saveables.size(); ++i) {
        if (saveableLives[i].expired()) {
            Engine::Log::Error("[SaveManager] Not saved: a registered saveable no longer exists");
            return std::nullopt;
        }
        std::string saveId = saveables[i]->SaveId();
        if (root.Contains(saveId)) {
            Engine::Log::Error("[SaveManager] Not saved: two saveables share the section " +
                               saveId);
            return std::nullopt;
        }
        root.Set(std::move(saveId), saveables[i]->Save());
    }
    return root;
}

bool SaveManager::Save() {
    if (saveables.empty()) {
        return false;
    }
    std::string path = SaveFilePath();
    // Looking at the file first moves a damaged one aside rather than writing over it.
    EnsureLoaded();
    if (path.empty() || writesRefused) {
        return false;
    }
    std::optional<SaveMap> sections = CollectSections();
    if (!sections) {
        return false;
    }
    std::string writeError;
    std::optional<std::string> text =
        Utilities::ConvertToJsonString(SaveValue(std::move(*sections)), false, &writeError);
    if (!text) {
        Engine::Log::Error("[SaveManager] Not saved: the snapshot holds " + writeError);
        return false;
    }
    GetServices().files->EnsureDataFolder();
    if (!Engine::WriteWholeFileAtomic(path, *text, &writeError)) {
        Engine::Log::Error("[SaveManager] Could not write the save file " + path + ": " +
                           writeError);
        return false;
    }
    return true;
}

void SaveManager::OnApplicationPause(bool paused) {
    if (paused) {
        Save();
    }
}

void SaveManager::OnApplicationQuit() {
    savedAtQuit = true;
    Save();
}

void SaveManager::OnDestroy() {
    if (!savedAtQuit) {
        Save();
    }
}

}  // namespace Tavik
