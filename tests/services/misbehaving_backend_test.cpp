// The real libcurl transport and the REST client against a backend that misbehaves: down, slow,
// erring, answering nonsense or cutting the answer off. Each must end in the caller's error path,
// once, with a reason naming what went wrong, within a bounded time; and a backend that behaves
// again is used again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/fault_server.h"
#include "services/curl_web.h"
#include "services/playfab_rest_client.h"

namespace {

using namespace std::chrono_literals;
using Testing::FaultMode;
using Testing::FaultServer;

// Short enough for a test; the slow server holds its answer far longer.
constexpr auto kClientTimeout = 400ms;
// What any fault may cost at most, the timeout included.
constexpr auto kBound = 3s;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool DeliverUntil(Services::CurlWeb& web, const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        web.WaitForAnswer(50ms);
        web.DeliverAnswers();
    }
    return true;
}

struct TransportCase {
    FaultMode mode;
    int status;
    // Expected in the error (without letter case) when the status is 0, else in the body.
    std::string fragment;
};

TEST(MisbehavingBackend, TheTransportReportsEachFaultAsStatusAndReason) {
    const std::vector<TransportCase> cases = {
        {FaultMode::Down, 0, "connect"},
        {FaultMode::Slow, 0, "timed out"},
        {FaultMode::ServerErrorHtml, 500, "<h1>internal server error</h1>"},
        {FaultMode::ServerErrorEmpty, 500, ""},
        {FaultMode::NotJson, 200, "not json"},
        {FaultMode::WrongShape, 200, "\"playfabid\":42"},
        {FaultMode::TruncatedJson, 200, "\"playfabid\""},
        {FaultMode::CutMidBody, 0, "partial"},
    };
    Services::CurlWeb web;
    for (const auto& c : cases) {
        SCOPED_TRACE(Testing::FaultModeName(c.mode));
        FaultServer server(c.mode);
        Engine::WebRequest request;
        request.method = "POST";
        request.url = server.BaseUrl() + "/Client/LoginWithCustomID";
        request.body = "{}";
        request.timeout = kClientTimeout;
        std::optional<Engine::WebResponse> answer;
        auto started = std::chrono::steady_clock::now();
        web.Send(request, nullptr, [&](const Engine::WebResponse& response) { answer = response; });
        ASSERT_TRUE(DeliverUntil(web, [&] { return answer.has_value(); }));
        EXPECT_LT(std::chrono::steady_clock::now() - started, kBound);
        EXPECT_EQ(answer->status, c.status) << answer->error;
        if (c.status == 0) {
            EXPECT_FALSE(answer->Succeeded());
            EXPECT_NE(Lower(answer->error).find(c.fragment), std::string::npos) << answer->error;
        } else {
            EXPECT_EQ(answer->error, "");
            EXPECT_NE(Lower(answer->body).find(c.fragment), std::string::npos) << answer->body;
        }
        EXPECT_EQ(server.RequestsSeen(), c.mode == FaultMode::Down ? 0u : 1u);
    }
    EXPECT_EQ(web.PendingCount(), 0u);
}

// How one call ended: each must end exactly once.
struct Ending {
    int done = 0;
    std::optional<Engine::PlayFabError> error;
};

struct ClientCall {
    std::string name;
    std::function<void(Services::PlayFabRestClient&, Ending&)> start;
};

// The calls whose answers carry data the client must check (a cloud script's result is checked
// by its caller).
std::vector<ClientCall> CallsThatReadTheirData() {
    auto done = [](Ending& ending) { return [&ending](const auto&) { ++ending.done; }; };
    auto failed = [](Ending& ending) {
        return [&ending](const Engine::PlayFabError& error) { ending.error = error; };
    };
    return {
        {"LoginWithCustomID",
         [=](auto& client, Ending& e) {
             client.LoginWithCustomID({"device-1", true, std::nullopt}, nullptr, done(e),
                                      failed(e));
         }},
        {"GetTitleData", [=](auto& client, Ending& e) { client.GetTitleData(nullptr, done(e), failed(e)); }},
        {"GetUserData", [=](auto& client, Ending& e) { client.GetUserData(nullptr, done(e), failed(e)); }},
        {"GetCatalogItems",
         [=](auto& client, Ending& e) {
             client.GetCatalogItems("Tasks", nullptr, done(e), failed(e));
         }},
        {"GetTitleNews",
         [=](auto& client, Ending& e) { client.GetTitleNews(5, nullptr, done(e), failed(e)); }},
        {"GetUserInventory",
         [=](auto& client, Ending& e) { client.GetUserInventory(nullptr, done(e), failed(e)); }},
    };
}

struct ClientCase {
    FaultMode mode;
    int httpCode;
    std::string error;
    // Expected in the error message, without letter case.
    std::string fragment;
};

TEST(MisbehavingBackend, EveryRestCallTakesItsErrorPathOnceWithTheReason) {
    const std::vector<ClientCase> cases = {
        {FaultMode::Down, 0, "ConnectionError", "connect"},
        {FaultMode::Slow, 0, "ConnectionError", "timed out"},
        {FaultMode::ServerErrorHtml, 500, "InvalidResponse", "is not a json object (http 500)"},
        {FaultMode::ServerErrorEmpty, 500, "InvalidResponse", "is not a json object (http 500)"},
        {FaultMode::NotJson, 200, "InvalidResponse", "is not a json object (http 200)"},
        {FaultMode::WrongShape, 200, "InvalidResponse", "not"},
        {FaultMode::TruncatedJson, 200, "InvalidResponse", "is not a json object (http 200)"},
        {FaultMode::CutMidBody, 0, "ConnectionError", "partial"},
    };
    Services::CurlWeb web;
    for (const auto& c : cases) {
        FaultServer server(c.mode);
        Services::PlayFabRestClient client(web, {server.BaseUrl(), "ORBELLE", kClientTimeout});
        for (const auto& call : CallsThatReadTheirData()) {
            SCOPED_TRACE(Testing::FaultModeName(c.mode) + " " + call.name);
            Ending ending;
            auto started = std::chrono::steady_clock::now();
            call.start(client, ending);
            ASSERT_TRUE(DeliverUntil(web, [&] { return web.PendingCount() == 0; }));
            EXPECT_LT(std::chrono::steady_clock::now() - started, kBound);
            EXPECT_EQ(ending.done, 0);
            ASSERT_TRUE(ending.error.has_value());
            const Engine::PlayFabError* error = &*ending.error;
            EXPECT_EQ(error->httpCode, c.httpCode);
            EXPECT_EQ(error->error, c.error);
            EXPECT_NE(Lower(error->errorMessage).find(c.fragment), std::string::npos)
                << error->errorMessage;
            if (c.error == "InvalidResponse") {
                EXPECT_NE(error->errorMessage.find(call.name), std::string::npos)
                    << error->errorMessage;
            }
        }
    }
}

// A wrong-typed field is named: the caller's log says which.
TEST(MisbehavingBackend, AWrongShapedLoginNamesTheField) {
    Services::CurlWeb web;
    FaultServer server(FaultMode::WrongShape);
    Services::PlayFabRestClient client(web, {server.BaseUrl(), "ORBELLE", kClientTimeout});
    std::optional<Engine::PlayFabError> error;
    client.LoginWithCustomID({"device-1", true, std::nullopt}, nullptr,
                             [](const Engine::LoginResult&) { ADD_FAILURE() << "a login"; },
                             [&](const Engine::PlayFabError& e) { error = e; });
    ASSERT_TRUE(DeliverUntil(web, [&] { return error.has_value(); }));
    EXPECT_EQ(error->errorMessage, "LoginWithCustomID: PlayFabId is not a string");
    EXPECT_FALSE(client.HasSession());
}

}  // namespace
