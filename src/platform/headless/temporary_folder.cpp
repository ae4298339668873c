// Creating and removing the temporary data folder.
#include "platform/headless/temporary_folder.h"

#include <cstdlib>
#include <string>

namespace Engine {

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbelle-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) {
        path = made;
    }
}

TemporaryFolder::~TemporaryFolder() {
    if (!path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

}  // namespace Engine
