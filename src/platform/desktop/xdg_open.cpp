// xdg-open through posix_spawnp.
#include "platform/desktop/xdg_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace Engine {

bool OpenWithXdgOpen(const std::string& url, std::string* error) {
    // A URL that starts with "-" would read as an option.
    if (url.empty() || url[0] == '-') {
        if (error) {
            *error = "not a URL: " + url;
        }
        return false;
    }
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    int failed = posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ);
    if (failed != 0) {
        if (error) {
            *error = std::string("cannot run xdg-open: ") + std::strerror(failed);
        }
        return false;
    }
    // xdg-open hands the URL on and ends; waiting for it must not hold up a frame.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

}  // namespace Engine
