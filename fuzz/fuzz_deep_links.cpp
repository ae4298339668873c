// Bytes a local process writes to the game's deep-link socket, then the same bytes as a redirect
// URL: its query read the way the ZBD login reads it, and handed to the ZBD login's link handler in
// a headless scene with a login pending (the seeds' state and an RFC 7636 verifier stored). The
// handler must send "getUserData" exactly when the link is our redirect with the stored state,
// with the link's code, and forget the state and verifier once it did.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/fake_backend.h"
#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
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

constexpr const char* kRedirect = "orbelle://zbd";
constexpr const char* kState = "0e9f3c1a-0000-4000-8000-000000000000";
constexpr const char* kVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";

struct PendingLogin {
    Testing::TestWorld world;
    Testing::FakeBackend backend;
    ZBDLoginController* zbd = nullptr;

    PendingLogin() {
        world.services.backend = &backend;
        auto object = Engine::GameObject::Create("ZBDLoginController");
        zbd = object->AddComponent<ZBDLoginController>();
        zbd->baseUrl = "http://127.0.0.1:9/zbd/";
        zbd->clientId = "orbelle-fuzz";
        zbd->redirectUrl = kRedirect;
        world.scene().Instantiate(std::move(object));
        world.Frames(1);
    }

    void Follow(const std::string& url) {
        world.prefs->SetString(ZBDLoginController::kStateKey, kState);
        world.prefs->SetString(ZBDLoginController::kVerifierKey, kVerifier);
        backend.scripts.clear();
        zbd->LoggedIn = false;
        zbd->ContinueLogin(url);
        std::optional<std::string> state = ZBDLoginController::getParam(url, "state");
        bool ours = url.find(kRedirect) != std::string::npos && state && *state == kState;
        std::optional<std::string> code = ZBDLoginController::getParam(url, "code");
        bool sendable = !code || std::all_of(code->begin(), code->end(), [](char c) {
            return c >= 0x21 && c <= 0x7e;
        });
        // Taken (state and verifier gone) exactly when ours; sent only with a sendable code.
        if (backend.scripts.size() != (ours && sendable ? 1u : 0u) ||
            world.prefs->HasKey(ZBDLoginController::kStateKey) == ours) {
            __builtin_trap();
        }
        if (backend.scripts.empty()) {
            return;
        }
        nlohmann::json args = nlohmann::json::parse(backend.scripts[0].functionParameterJson);
        if (args["code_verifier"] != kVerifier ||
            args["code"] != (code ? nlohmann::json(*code) : nlohmann::json())) {
            __builtin_trap();
        }
        backend.Succeed("ExecuteCloudScript",
                        Engine::ExecuteCloudScriptResult{
                            "", R"({"type":"getUserData","success":true,)"
                                R"("data":{"email":"p@example.org","gamertag":"fuzz"}})"});
        if (!zbd->LoggedIn) {
            __builtin_trap();
        }
    }
};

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
    static PendingLogin login;
    login.Follow(url);
    return 0;
}
