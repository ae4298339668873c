// The save file "save.json" in the data folder: one section per registered saveable, read lazily
// once per run and rewritten whole when the app is paused and at teardown.
//
// Damaged files: a file that is not valid JSON, or whose top level is not an object, is moved
// aside to "save.json.corrupt-<UTC timestamp>" (an error is logged) and treated as absent, so the
// game starts from defaults and the old bytes stay on disk. Writes replace the file atomically.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/i_saveable.h"
#include "framework/save_value.h"
#include "framework/singleton_component.h"

namespace Tavik {

class SaveManager : public SingletonComponent<SaveManager> {
public:
    // The data folder's "save.json"; empty when the scene has no files service.
    std::string SaveFilePath() const;
    // Registered saveables in registration order.
    const std::vector<ISaveable*>& Saveables() const { return saveables; }

    // Appends `saveable` (a saveable registers in its Awake, before reading its section). The
    // same object registered again is ignored with a warning.
    void Register(ISaveable* saveable);
    // The section `saveId` of the file; null when there is no file, the file was unusable, or it
    // has no such member. The file is read at the first lookup that finds it and kept for the
    // run; the pointer stays valid as long as this manager.
    const SaveValue* LoadSave(const std::string& saveId);
    const SaveValue* LoadSave(const ISaveable& saveable) { return LoadSave(saveable.SaveId()); }

    // Writes every registered saveable's snapshot, in registration order. Writes nothing and
    // returns false when nothing is registered, when a registered saveable no longer exists or
    // two share a section name, when a snapshot holds a value the writer does not know, or
    // when the write fails (the previous file stays whole in each case; errors are logged).
    bool Save();

protected:
    void Awake() override;
    void OnApplicationPause(bool paused) override;
    // The teardown save runs here, while every saveable is still alive.
    void OnApplicationQuit() override;
    // Saves when the manager goes without a teardown (its object destroyed, the scene unloaded).
    void OnDestroy() override;

private:
    // Reads and parses the file unless done; false when there is nothing usable to read.
    bool EnsureLoaded();
    // Keeps a damaged file aside; when it cannot be moved, writes are refused for the run.
    void SetAsideCorrupt(const std::string& path, const std::string& reason);
    std::optional<SaveMap> CollectSections();

    std::vector<ISaveable*> saveables;
    std::vector<std::weak_ptr<void>> saveableLives;
    std::optional<SaveValue> loadedSave;
    // A damaged file that could not be moved aside is never written over.
    bool writesRefused = false;
    bool savedAtQuit = false;
};

}  // namespace Tavik
