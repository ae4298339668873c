// The save file "save.json" in the data folder: one section per registered saveable, read lazily
// once per run and rewritten whole when the app is paused and at teardown.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/i_saveable.h"
#include "framework/save_value.h"
#include "framework/singleton_component.h"

namespace Tavik {

// Damaged files: a file that is not valid JSON, or whose top level is not an object, is moved
// aside to "save.json.corrupt-<UTC timestamp>" (an error is logged) and treated as absent, so the
// game starts from defaults and the old bytes stay on disk. A file that exists but cannot be read,
// or a damaged one that cannot be moved aside, is never written over: writes are refused for the
// rest of the run. Writes replace the file atomically.
//
// Destroyed saveables: a saveable drops out of the list once it is destroyed (freed), so the
// saves that follow hold the sections of the saveables still alive; one that is alive but cannot
// give its section stops the whole save.
//
// Sections nobody claims: a section of the file that no saveable of this run registered for (one
// written by a newer build, or by a component not in this scene) is written back verbatim in its
// place, and logged once as kept. A section whose saveable registered and was then destroyed
// drops out as above.
class SaveManager : public SingletonComponent<SaveManager> {
  public:
    // The data folder's "save.json"; empty when the scene has no files service.
    std::string SaveFilePath() const;
    // The registered saveables still alive, in registration order.
    std::vector<ISaveable*> Saveables() const;

    // Appends `saveable` (a saveable registers in its Awake, before reading its section). The
    // same live object registered again is ignored with a warning, since its section would
    // otherwise appear twice and stop every save; another object at the address of a destroyed
    // one is a new registration.
    void Register(ISaveable* saveable);
    // The section `saveId` of the file; null when there is no file, the file was unusable, or it
    // has no such member. The file is read at the first lookup that finds it and kept for the
    // run; the pointer stays valid as long as this manager.
    const SaveValue* LoadSave(const std::string& saveId);
    const SaveValue* LoadSave(const ISaveable& saveable) { return LoadSave(saveable.SaveId()); }

    // Writes every live registered saveable's snapshot: sections the file already had keep their
    // place, new ones follow in registration order. Writes nothing
    // and returns false when none is registered, when two share a section name, when a snapshot
    // holds a value the writer does not know, when writes are refused for the run, or when the
    // write fails (the previous file stays whole in each case; errors are logged).
    bool Save();

  protected:
    // Logs "Save file path: " and the path, once, for the registered instance.
    void Awake() override;
    void OnApplicationPause(bool paused) override;
    // The teardown save runs here, while every saveable is still alive.
    void OnApplicationQuit() override;
    // Saves when the manager goes without a teardown (its object destroyed, the scene unloaded).
    void OnDestroy() override;

  private:
    struct Registration {
        ISaveable* saveable;
        std::weak_ptr<void> life;
    };

    // Reads and parses the file unless done; false when there is nothing usable to read.
    bool EnsureLoaded();
    // Keeps a damaged file aside; when it cannot be moved, writes are refused for the run.
    void SetAsideCorrupt(const std::string& path, const std::string& reason);
    void RefuseWrites(const std::string& path, const std::string& reason);
    void DropDestroyed();
    std::optional<SaveMap> CollectSections();

    std::vector<Registration> saveables;
    std::optional<SaveValue> loadedSave;
    // Every section id a saveable registered for this run, and the unclaimed ones already logged.
    std::set<std::string> claimedIds;
    std::set<std::string> keptIds;
    // A file that could not be read, or a damaged one that could not be moved aside.
    bool writesRefused = false;
    // After this run's first write the file on disk is our own, so it is not checked again.
    bool wroteThisRun = false;
    bool savedAtQuit = false;
};

}  // namespace Tavik
