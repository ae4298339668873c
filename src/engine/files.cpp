// Whole-file reads and crash-safe whole-file writes.
#include "engine/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/log.h"

namespace Engine {
namespace fs = std::filesystem;

std::optional<std::string> ReadWholeFile(const fs::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) {
            *error = "cannot open " + path.string() + ": " + std::strerror(errno);
        }
        return std::nullopt;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        if (error) {
            *error = "cannot read " + path.string();
        }
        return std::nullopt;
    }
    return buffer.str();
}

namespace {

bool WriteAllAndSync(const fs::path& path, const std::string& text, std::string* error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) {
            *error = "cannot create " + path.string() + ": " + std::strerror(errno);
        }
        return false;
    }
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (error) {
                *error = "cannot write " + path.string() + ": " + std::strerror(errno);
            }
            ::close(fd);
            return false;
        }
        written += static_cast<size_t>(n);
    }
    bool synced = ::fsync(fd) == 0;
    bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        if (error) {
            *error = "cannot flush " + path.string() + ": " + std::strerror(errno);
        }
        return false;
    }
    return true;
}

}  // namespace

bool WriteWholeFileAtomic(const fs::path& path, const std::string& text, std::string* error) {
    fs::path temporary = path;
    temporary += ".tmp";
    if (!WriteAllAndSync(temporary, text, error)) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        if (error) {
            *error = "cannot replace " + path.string() + ": " + ec.message();
        }
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

std::optional<fs::path> MoveAsideCorrupt(const fs::path& path, const std::string& utcTimestamp) {
    fs::path target = path;
    target += ".corrupt-" + utcTimestamp;
    std::error_code ec;
    // Never overwrite an earlier kept copy taken in the same second.
    for (int suffix = 1; fs::exists(target, ec) && suffix < 100; ++suffix) {
        target = path;
        target += ".corrupt-" + utcTimestamp + "-" + std::to_string(suffix);
    }
    // With every name taken the file stays where it is rather than replace a kept copy.
    if (ec || fs::exists(target, ec)) {
        Log::Error("Cannot move " + path.string() +
                   " aside: " + (ec ? ec.message() : "every name for the copy is taken"));
        return std::nullopt;
    }
    fs::rename(path, target, ec);
    if (ec) {
        Log::Error("Cannot move " + path.string() + " aside: " + ec.message());
        return std::nullopt;
    }
    return target;
}

fs::path DefaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg != '\0') {
        return fs::path(xdg) / "orbelle";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return fs::path(home) / ".local" / "share" / "orbelle";
    }
    return fs::current_path() / ".orbelle-data";
}

Files::Files(fs::path folder) : dataFolder(std::move(folder)) {}

fs::path Files::DataPath(const std::string& fileName) const {
    return dataFolder / fileName;
}

bool Files::EnsureDataFolder() const {
    std::error_code ec;
    fs::create_directories(dataFolder, ec);
    if (ec) {
        Log::Error("Cannot create the data folder " + dataFolder.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace Engine
