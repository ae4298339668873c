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
    // A second manager never writes (nothing registers with it), so only the registered one
    // reports where the file is.
    if (Instance() != this) {
        return;
    }
    std::string path = SaveFilePath();
    if (path.empty()) {
        Engine::Log::Error("[SaveManager] There is no data folder: progress will not be saved");
        return;
    }
    Engine::Log::Info("Save file path: " + path);
    Engine::RemoveLeftoverTemporary(path);
}

std::vector<ISaveable*> SaveManager::Saveables() const {
    std::vector<ISaveable*> alive;
    alive.reserve(saveables.size());
    for (const Registration& registration : saveables) {
        if (!registration.life.expired()) {
            alive.push_back(registration.saveable);
        }
    }
    return alive;
}

void SaveManager::DropDestroyed() {
    std::erase_if(saveables, [](const Registration& r) { return r.life.expired(); });
}

void SaveManager::Register(ISaveable* saveable) {
    if (!saveable) {
        return;
    }
    // Once the destroyed are gone, an address in the list is a live object: the same one.
    DropDestroyed();
    auto same = [saveable](const Registration& r) { return r.saveable == saveable; };
    if (std::any_of(saveables.begin(), saveables.end(), same)) {
        Engine::Log::Warning("[SaveManager] Saveable registered twice, ignored: " +
                             saveable->SaveId());
        return;
    }
    saveables.push_back(Registration{saveable, saveable->SaveableLifeToken()});
    claimedIds.insert(saveable->SaveId());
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
    std::error_code statusError;
    // Not following a link: the atomic write would replace the link itself with a file.
    std::filesystem::file_status status = std::filesystem::symlink_status(path, statusError);
    if (status.type() == std::filesystem::file_type::not_found) {
        // Asked again at the next lookup: the file may be written in the meantime.
        return false;
    }
    if (statusError) {
        RefuseWrites(path, "it cannot be looked at (" + statusError.message() + ")");
        return false;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        RefuseWrites(path, "it is not a regular file");
        return false;
    }
    std::string readError;
    std::optional<std::string> text = Engine::ReadWholeFile(path, &readError);
    if (!text) {
        RefuseWrites(path, "it cannot be read (" + readError + ")");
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

void SaveManager::RefuseWrites(const std::string& path, const std::string& reason) {
    writesRefused = true;
    Engine::Log::Error("[SaveManager] The save file " + path + " cannot be used: " + reason +
                       "; the game starts afresh and the file will not be written over");
}

void SaveManager::SetAsideCorrupt(const std::string& path, const std::string& reason) {
    // Without a device clock the machine's own clock still gives the kept copy a telling name.
    Engine::SystemDeviceClock systemClock;
    Engine::DeviceClock* deviceClock = GetServices().deviceClock;
    const Engine::DeviceClock& clock = deviceClock ? *deviceClock : systemClock;
    std::optional<std::filesystem::path> keptAs =
        Engine::MoveAsideCorrupt(path, Engine::UtcTimestamp(clock.Now()));
    if (!keptAs) {
        RefuseWrites(path, reason + ", and it could not be moved aside");
        return;
    }
    Engine::Log::Error("[SaveManager] The save file " + path + " cannot be used: " + reason +
                       "; it was kept as " + keptAs->string() + " and the game starts afresh");
}

std::optional<SaveMap> SaveManager::CollectSections() {
    SaveMap live;
    for (const Registration& registration : saveables) {
        std::string saveId = registration.saveable->SaveId();
        if (live.Contains(saveId)) {
            Engine::Log::Error("[SaveManager] Not saved: two saveables share the section " +
                               saveId);
            return std::nullopt;
        }
        live.Set(std::move(saveId), registration.saveable->Save());
    }
    const SaveMap* file = loadedSave ? loadedSave->AsMap() : nullptr;
    if (!file) {
        return live;
    }
    // A section of the file that nothing in this run has claimed (a newer build's, or a
    // component not in this scene) is written back verbatim, in its place.
    SaveMap root;
    for (const SaveMap::Member& member : file->Members()) {
        if (const SaveValue* mine = live.Find(member.key)) {
            root.Set(member.key, *mine);
        } else if (!claimedIds.contains(member.key)) {
            root.Set(member.key, member.value);
            if (keptIds.insert(member.key).second) {
                Engine::Log::Info("[SaveManager] Kept the save section " + member.key +
                                  ", which nothing in this run reads");
            }
        }
    }
    for (const SaveMap::Member& member : live.Members()) {
        if (!root.Contains(member.key)) {
            root.Set(member.key, member.value);
        }
    }
    return root;
}

bool SaveManager::Save() {
    DropDestroyed();
    if (saveables.empty()) {
        return false;
    }
    std::string path = SaveFilePath();
    // Until this run has written the file, looking at it first moves a damaged one aside (or
    // refuses to write over one that cannot be read) rather than writing over it.
    if (!wroteThisRun) {
        EnsureLoaded();
    }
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
    wroteThisRun = true;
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
