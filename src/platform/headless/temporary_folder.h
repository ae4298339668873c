// A fresh folder under the system's temporary folder, removed with everything in it when dropped.
#pragma once

#include <filesystem>

namespace Engine {

class TemporaryFolder {
  public:
    // Path() is empty when the folder could not be made.
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& Path() const { return path; }

  private:
    std::filesystem::path path;
};

}  // namespace Engine
