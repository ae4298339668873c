// Creating and removing the temporary data folder, and sweeping the ones killed runs left.
#include "platform/headless/temporary_folder.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

namespace Engine {
namespace {

// Ties a scratch folder to an object's lifetime and to the process that made it. The constructor
// writes the process id into the name, the destructor deletes the tree, and the sweep reads the id
// back through OwnerOf to ask the system whether that process still runs. The constructor's
// pattern and OwnerOf's parsing must therefore change together.
constexpr std::string_view kPrefix = "orbelle-";

// The process id in "orbelle-<pid>-XXXXXX"; 0 for any other name.
pid_t OwnerOf(std::string_view name) {
    if (!name.starts_with(kPrefix)) {
        return 0;
    }
    name.remove_prefix(kPrefix.size());
    size_t dash = name.find('-');
    // mkdtemp swaps the six X's for six characters: in "123-AbC9xZ" the dash is at 3 and 10 - 3 -
    // 1 = 6.
    if (dash == std::string_view::npos || dash == 0 || name.size() - dash - 1 != 6) {
        return 0;
    }
    pid_t pid = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
    // Zero and negative ids must not get through, since kill() takes them as process groups.
    return error == std::errc() && end == name.data() + dash && pid > 0 ? pid : 0;
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() /
                           (std::string(kPrefix) + std::to_string(::getpid()) + "-XXXXXX"))
                              .string();
    // mkdtemp rewrites the pattern in place; on failure it returns null and `path` stays empty.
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

int TemporaryFolder::RemoveLeftovers() {
    std::error_code ec;
    std::filesystem::directory_iterator entries(std::filesystem::temp_directory_path(ec), ec);
    int removed = 0;
    for (; !ec && entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
        const std::filesystem::directory_entry& entry = *entries;
        pid_t owner = OwnerOf(entry.path().filename().string());
        std::error_code typeError;
        if (owner == 0 || owner == ::getpid() || !entry.is_directory(typeError)) {
            continue;
        }
        // ESRCH: no such process. EPERM means it lives under another user: leave it.
        if (::kill(owner, 0) == 0 || errno != ESRCH) {
            continue;
        }
        std::error_code removeError;
        // A failed remove_all returns the largest count, hence the second test; 0 means the folder
        // was already gone.
        if (std::filesystem::remove_all(entry.path(), removeError) > 0 && !removeError) {
            ++removed;
        }
    }
    return removed;
}

}  // namespace Engine
