// A fresh folder under the system's temporary folder, removed with everything in it when dropped.
#pragma once

#include <filesystem>

namespace Engine {

class TemporaryFolder {
  public:
    // Path() is empty when the folder could not be made. The name carries this process's id,
    // "orbelle-<pid>-XXXXXX", so a folder a killed process left behind can be told apart.
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& Path() const { return path; }

    // Removes the folders of processes that are gone; folders of live processes (parallel runs
    // share the temporary folder) and names of any other form are left alone. Returns how many.
    static int RemoveLeftovers();

  private:
    std::filesystem::path path;
};

}  // namespace Engine
