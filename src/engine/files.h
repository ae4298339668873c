// Files: the persistent data folder, whole-text reads and atomic whole-text writes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Engine {

// Reads a whole file; none (and `error` set when given) when it does not exist, cannot be read or
// is not a regular file (a FIFO or device is refused without blocking).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         std::string* error = nullptr);

// Writes through "<path>.tmp", flushes it to disk and renames it over `path`, so a failure at any
// point leaves the previous file whole. Only a regular file or a new path is written: a link, FIFO,
// device or folder at `path` is refused. Returns false (and `error` set when given) on failure.
bool WriteWholeFileAtomic(const std::filesystem::path& path, const std::string& text,
                          std::string* error = nullptr);

// Removes the "<path>.tmp" a write cut short (a killed process) left behind; true when one was
// there and is gone.
bool RemoveLeftoverTemporary(const std::filesystem::path& path);

// Moves a file that cannot be used to "<path>.corrupt-<UTC timestamp>" beside it, so its content is
// kept for inspection. Returns the new path, or none when the move failed.
std::optional<std::filesystem::path> MoveAsideCorrupt(const std::filesystem::path& path,
                                                      const std::string& utcTimestamp);

// The default persistent data folder: $XDG_DATA_HOME/orbelle, else ~/.local/share/orbelle.
std::filesystem::path DefaultDataFolder();

// The app's data folder service; the folder is created on first use.
class Files {
  public:
    explicit Files(std::filesystem::path dataFolder);
    const std::filesystem::path& DataFolder() const { return dataFolder; }
    // The path of a file inside the data folder.
    std::filesystem::path DataPath(const std::string& fileName) const;
    // Creates the data folder if missing; false (with the reason logged) when it cannot be made.
    bool EnsureDataFolder() const;

  private:
    std::filesystem::path dataFolder;
};

}  // namespace Engine
