// Bytes a local process writes to the game's deep-link socket, then the URL's query read the way
// the ZBD login reads its redirect.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/log.h"
#include "platform/desktop/deep_link_socket.h"
#include "platform/headless/temporary_folder.h"
#include "rewards/zbd_login_controller.h"

namespace {

void SendRaw(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        for (size_t sent = 0; sent < size;) {
            ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<size_t>(n);
        }
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine::CapturingLog quiet;
    static Engine::TemporaryFolder folder;
    static std::unique_ptr<Engine::DeepLinkSocket> socket = [] {
        std::string error;
        auto listening = Engine::DeepLinkSocket::Listen(
            Engine::DeepLinkSocket::PathIn(folder.Path()), &error);
        if (!listening) {
            __builtin_trap();
        }
        return listening;
    }();
    quiet.Clear();
    SendRaw(Engine::DeepLinkSocket::PathIn(folder.Path()), data, size);
    for (const std::string& url : socket->Receive()) {
        if (!Engine::DeepLinkSocket::IsAcceptableUrl(url)) {
            __builtin_trap();
        }
    }
    std::string url(reinterpret_cast<const char*>(data), size);
    for (const char* key : {"code", "state", "error", "Code"}) {
        if (auto value = ZBDLoginController::getParam(url, key)) {
            ZBDLoginController::IsValidCodeVerifier(*value);
            ZBDLoginController::PercentEncode(*value);
        }
    }
    return 0;
}
