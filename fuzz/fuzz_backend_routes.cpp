// Request bodies for every /Client/ route of the backend, on a SQLite store, with the ZBD scripts
// talking to the in-process ZBD sandbox (on loopback) and the fuzzing account linked to its ZBD
// user, so that "getUserData" and "withdraw" read their arguments. The first byte picks the route,
// the second which ticket goes with it, the rest is the body; "@CODE@" in a body is replaced by a
// code the sandbox has just approved, so the code exchange can succeed. Every answer is an
// envelope; a 500 (the server's own failure) on any input is a finding.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <date/tz.h>

#include "backend/account_ids.h"
#include "backend/client_api.h"
#include "backend/limits.h"
#include "backend/store.h"
#include "backend/title_content.h"
#include "backend/zbd_client.h"
#include "backend/zbd_sandbox.h"
#include "backend/zbd_scripts.h"
#include "platform/headless/temporary_folder.h"

namespace {

const char* const kRoutes[] = {"LoginWithCustomID", "GetTitleData",     "GetUserData",
                               "UpdateUserData",    "GetAccountInfo",   "GetUserInventory",
                               "GetCatalogItems",   "GetTitleNews",     "ExecuteCloudScript",
                               "NoSuchCall"};

constexpr const char* kClientId = "orbelle-fuzz";
constexpr const char* kRedirect = "orbelle://zbd/callback";
// RFC 7636 Appendix B: the seeds carry this verifier.
constexpr const char* kChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
constexpr const char* kVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
constexpr const char* kCodeMark = "@CODE@";

struct Server {
    Engine::TemporaryFolder folder;
    std::unique_ptr<Backend::Store> store = Backend::OpenStore((folder.Path() / "fuzz.db").string());
    Backend::AccountIds accountIds{*store, std::string("fuzz")};
    Backend::ServerOptions options;
    Backend::Limits limits;
    Backend::TitleContent content;
    std::chrono::system_clock::time_point now =
        date::sys_days(date::year(2026) / 12 / 25) + std::chrono::hours(10);
    // The sandbox answers on the listener's thread while this one waits for it.
    std::atomic<int64_t> nowUnix{0};
    Backend::ZbdSandbox sandbox{*store,
                                {kClientId, "fuzz-secret", kRedirect, "fuzz-api-key"},
                                [this] { return nowUnix.load(); }};
    httplib::Server http;
    httplib::ThreadPool* worker = nullptr;
    std::thread serving;
    int port = 0;
    std::unique_ptr<Backend::ZbdScripts> zbd;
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
        Tick(0);
        sandbox.Register(http);
        // One worker, so that Settle can wait behind the connections it has served.
        http.new_task_queue = [this] { return worker = new httplib::ThreadPool(1); };
        port = http.bind_to_any_port("127.0.0.1");
        if (port <= 0) {
            __builtin_trap();
        }
        serving = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) {
            std::this_thread::yield();
        }
        Backend::ZbdEndpoint endpoint;
        endpoint.baseUrl = "http://127.0.0.1:" + std::to_string(port) + "/zbd/";
        endpoint.clientId = kClientId;
        endpoint.clientSecret = "fuzz-secret";
        endpoint.redirectUri = kRedirect;
        endpoint.apiKey = "fuzz-api-key";
        endpoint.timeout = std::chrono::milliseconds(2000);
        zbd = std::make_unique<Backend::ZbdScripts>(*store, limits, Backend::ZbdClient(endpoint),
                                                    std::string(64, '0'), 600);
        api = std::make_unique<Backend::ClientApi>(*store, accountIds, options, limits,
                                                   *date::locate_zone("UTC"), content,
                                                   [this] { return now; }, *zbd);
        LinkZbd();
    }
    ~Server() {
        http.stop();
        serving.join();
    }

    // Waits until the sandbox has finished with every connection made so far: memory it still
    // held when an input ends would look like a leak, and each suspected leak costs a full scan.
    void Settle() {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> settled = done->get_future();
        worker->enqueue([done] { done->set_value(); });
        settled.wait_for(std::chrono::seconds(5));
    }

    void Tick(int seconds) {
        now += std::chrono::seconds(seconds);
        nowUnix = std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count();
    }

    // A code the sandbox has approved for its default user; empty when it refused.
    std::string ApprovedCode() {
        httplib::Client client("127.0.0.1", port);
        std::string query = std::string("/zbd/v0/oauth2/authorize?redirect_uri=") +
                            Backend::PercentEncode(kRedirect) + "&scope=user&client_id=" +
                            kClientId + "&response_type=code&code_challenge=" + kChallenge +
                            "&code_challenge_method=S256&state=fuzz&decision=approve";
        httplib::Result result = client.Get(query.c_str());
        if (!result || result->status != 302) {
            return "";
        }
        std::string location = result->get_header_value("Location");
        size_t start = location.find("code=");
        if (start == std::string::npos) {
            return "";
        }
        start += 5;
        return location.substr(start, location.find('&', start) - start);
    }

    // The real "getUserData" exchange, so that "withdraw" finds the account linked.
    void LinkZbd() {
        std::string body = std::string(R"({"FunctionName":"getUserData","FunctionParameter":)") +
                           R"({"grant_type":"authorization_code","code":")" + ApprovedCode() +
                           R"(","code_verifier":")" + kVerifier + R"("}})";
        Backend::ClientReply reply = api->Handle({"ExecuteCloudScript", body, Ticket()});
        if (reply.httpStatus != 200 ||
            reply.envelope["data"]["FunctionResult"]["success"] != true) {
            __builtin_trap();
        }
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
    if (size_t mark = request.body.find(kCodeMark); mark != std::string::npos) {
        request.body.replace(mark, std::string(kCodeMark).size(), server.ApprovedCode());
    }
    server.Tick(30);
    Backend::ClientReply reply = server.api->Handle(request);
    server.Settle();
    if (reply.httpStatus >= 500 || !reply.envelope.is_object()) {
        __builtin_trap();
    }
    return 0;
}
