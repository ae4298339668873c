// Whole-file reads and crash-safe whole-file writes.
#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/log.h"

namespace Engine {
namespace fs = std::filesystem;

std::optional<std::string> ReadWholeFile(const fs::path& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    // Non-blocking open and a type check first: a FIFO or device in a file's place would block
    // or stream forever, and a folder reads as empty text.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return fail("cannot open " + path.string() + ": " + std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail("cannot read " + path.string() + ": it is not a regular file");
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            int readErrno = errno;
            ::close(fd);
            return fail("cannot read " + path.string() + ": " + std::strerror(readErrno));
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

namespace {

bool WriteAllAndSync(const fs::path& path, const std::string& text, std::string* error) {
    // A fresh file only: whatever a crash left under this name (or a link planted there) is
    // unlinked, never written through.
    ::unlink(path.c_str());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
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
    // The rename would replace a link, FIFO or device node with a regular file: only a regular
    // file or a new path is written.
    std::error_code statusError;
    fs::file_type type = fs::symlink_status(path, statusError).type();
    if (type != fs::file_type::not_found && type != fs::file_type::regular) {
        if (error) {
            *error = "will not write " + path.string() + ": " +
                     (statusError ? "it cannot be looked at (" + statusError.message() + ")"
                                  : std::string("it exists and is not a regular file"));
        }
        return false;
    }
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

bool RemoveLeftoverTemporary(const fs::path& path) {
    fs::path temporary = path;
    temporary += ".tmp";
    std::error_code ec;
    if (fs::symlink_status(temporary, ec).type() == fs::file_type::not_found) {
        return false;
    }
    // A folder under this name is not ours to remove; unlink leaves it.
    if (::unlink(temporary.c_str()) != 0) {
        Log::Warning("Cannot remove the leftover " + temporary.string() + ": " +
                     std::strerror(errno));
        return false;
    }
    Log::Info("Removed " + temporary.string() + ", left by a write that was cut short");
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
