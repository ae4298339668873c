// Answers to every call of the PlayFab REST client: the first byte picks the call, the second the
// HTTP status, the rest is the body. Each call must end in exactly one of done or failed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/fake_web.h"
#include "engine/log.h"
#include "services/playfab_rest_client.h"

namespace {

constexpr int kStatuses[] = {200, 200, 200, 400, 401, 429, 500, 503, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine::CapturingLog quiet;
    quiet.Clear();
    if (size < 2) {
        return 0;
    }
    int call = data[0] % 10;
    int status = kStatuses[data[1] % (sizeof kStatuses / sizeof kStatuses[0])];
    std::string body(reinterpret_cast<const char*>(data + 2), size - 2);

    Testing::FakeWeb web;
    web.responder = [&](const Engine::WebRequest&) {
        Engine::WebResponse response;
        response.status = status;
        response.body = body;
        if (status == 0) {
            response.error = "cut off";
        }
        return response;
    };
    Services::PlayFabRestClient client(web, {"http://127.0.0.1:1", "ORBELLE"});
    int endings = 0;
    auto failed = [&](const Engine::PlayFabError&) { ++endings; };
    auto done = [&](const auto&) { ++endings; };
    Engine::LoginWithCustomIDRequest login{"fuzz-device", true, std::nullopt};
    if (call == 9) {
        login.infoRequestParameters.emplace().getUserVirtualCurrency = true;
    }
    switch (call) {
        case 0: case 9: client.LoginWithCustomID(login, nullptr, done, failed); break;
        case 1: client.GetTitleData(nullptr, done, failed); break;
        case 2: client.GetUserData(nullptr, done, failed); break;
        case 3: client.UpdateUserData({{"k", "v"}}, "Public", nullptr, done, failed); break;
        case 4: client.GetAccountInfo("0123456789ABCDEF", nullptr, done, failed); break;
        case 5: client.GetUserInventory(nullptr, done, failed); break;
        case 6: client.GetCatalogItems("Tasks", nullptr, done, failed); break;
        case 7: client.GetTitleNews(5, nullptr, done, failed); break;
        case 8:
            client.ExecuteCloudScript({"GetCashOut", "{\"a\":1}", false}, nullptr, done, failed);
            break;
    }
    // An expired session is renewed (a login) and the call resent: a few rounds at most.
    for (int round = 0; round < 8 && web.PendingCount() > 0; ++round) {
        web.DeliverAnswers();
    }
    if (endings != 1) {
        __builtin_trap();
    }
    return 0;
}
