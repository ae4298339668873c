// Request bodies for every /Client/ route of the backend, on a SQLite store: the first byte picks
// the route, the second which ticket goes with it, the rest is the body. Every answer is an
// envelope; a 500 (the server's own failure) on any input is a finding.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <date/tz.h>

#include "backend/account_ids.h"
#include "backend/client_api.h"
#include "backend/limits.h"
#include "backend/store.h"
#include "backend/title_content.h"
#include "backend/zbd_scripts.h"
#include "platform/headless/temporary_folder.h"

namespace {

const char* const kRoutes[] = {"LoginWithCustomID", "GetTitleData",     "GetUserData",
                               "UpdateUserData",    "GetAccountInfo",   "GetUserInventory",
                               "GetCatalogItems",   "GetTitleNews",     "ExecuteCloudScript",
                               "NoSuchCall"};

struct Server {
    Engine::TemporaryFolder folder;
    std::unique_ptr<Backend::Store> store = Backend::OpenStore((folder.Path() / "fuzz.db").string());
    Backend::AccountIds accountIds{*store, std::string("fuzz")};
    Backend::ServerOptions options;
    Backend::Limits limits;
    Backend::TitleContent content;
    std::chrono::system_clock::time_point now =
        date::sys_days(date::year(2026) / 12 / 25) + std::chrono::hours(10);
    // No ZBD set up: its two scripts refuse, as on a server started without it.
    Backend::ZbdScripts zbd{*store, limits, std::nullopt, std::string(64, '0'), 600};
    std::unique_ptr<Backend::ClientApi> api;
    std::string ticket;
    int sinceLogin = 0;

    Server() {
        std::string why;
        if (!Backend::LoadTitleContent(Backend::TitleContentIn(Backend::ShippedContentDir()),
                                       &content, &why)) {
            __builtin_trap();
        }
        store->AddMissingTitleData(content.titleData);
        limits.requestsPerMinute = 0;
        api = std::make_unique<Backend::ClientApi>(*store, accountIds, options, limits,
                                                   *date::locate_zone("UTC"), content,
                                                   [this] { return now; }, zbd);
    }

    // A fresh session now and then: tickets expire as the clock moves on.
    const std::string& Ticket() {
        if (ticket.empty() || ++sinceLogin > 200) {
            Backend::ClientReply reply =
                api->Handle({"LoginWithCustomID", R"({"TitleId":"ORBELLE","CustomId":"fuzz-1","CreateAccount":true})", {}});
            ticket = reply.envelope["data"]["SessionTicket"].get<std::string>();
            sinceLogin = 0;
        }
        return ticket;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Server server;
    if (size < 2) {
        return 0;
    }
    Backend::ClientRequest request;
    request.call = kRoutes[data[0] % (sizeof kRoutes / sizeof kRoutes[0])];
    switch (data[1] % 3) {
        case 0: request.ticket = server.Ticket(); break;
        case 1: request.ticket = "garbage-ticket"; break;
        default: break;
    }
    request.body.assign(reinterpret_cast<const char*>(data + 2), size - 2);
    server.now += std::chrono::seconds(30);
    Backend::ClientReply reply = server.api->Handle(request);
    if (reply.httpStatus >= 500 || !reply.envelope.is_object()) {
        __builtin_trap();
    }
    return 0;
}
