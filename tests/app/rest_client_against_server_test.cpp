// The game's backend client over real HTTP against the backend server: login, credits, a refusal
// that arrives inside a normal answer, an injected failure, a session that expires, and the
// server reached through a misbehaving front that recovers.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "backend/backend_server.h"
#include "common/fault_server.h"
#include "platform/headless/temporary_folder.h"
#include "services/curl_web.h"
#include "services/playfab_rest_client.h"
#include "services/scripted_web.h"

namespace {

using nlohmann::json;

class RestClientAgainstServer : public ::testing::Test {
  protected:
    void SetUp() override {
        Backend::ServerOptions options;
        options.clock = [this] {
            return std::chrono::system_clock::time_point(std::chrono::seconds(worldUnix.load()));
        };
        options.requestLog = [](const std::string&) {};
        server = std::make_unique<Backend::BackendServer>(
            Backend::OpenStore((folder.Path() / "backend.sqlite").string()), options);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        client = std::make_unique<Services::PlayFabRestClient>(
            scripted, Services::PlayFabSettings{server->BaseUrl(), options.titleId});
    }

    // Runs frames of the scripted web until `done` holds (or a generous deadline passes).
    void Until(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            ticks += 1'200'000;
            scripted.DeliverAnswers();
        }
        ASSERT_TRUE(done());
    }

    Engine::LoginResult LogIn() {
        std::optional<Engine::LoginResult> result;
        client->LoginWithCustomID(
            {"device-7", true, std::nullopt}, nullptr,
            [&](const Engine::LoginResult& r) { result = r; }, Fail());
        Until([&] { return result.has_value(); });
        return result.value_or(Engine::LoginResult{});
    }

    // Runs one cloud script; true when it succeeded.
    bool Script(const std::string& name, const json& argument) {
        std::optional<bool> succeeded;
        client->ExecuteCloudScript(
            {name, argument.dump(), true}, nullptr, [&](const auto&) { succeeded = true; },
            [&](const Engine::PlayFabError& error) {
                lastError = error;
                succeeded = false;
            });
        Until([&] { return succeeded.has_value(); });
        return succeeded.value_or(false);
    }

    int64_t Diamonds() {
        std::optional<int64_t> amount;
        client->GetUserInventory(
            nullptr,
            [&](const std::map<std::string, int64_t>& c) {
                amount = c.count("LC") ? c.at("LC") : 0;
            },
            Fail());
        Until([&] { return amount.has_value(); });
        return amount.value_or(-1);
    }

    Services::PlayFabRestClient::Failed Fail() {
        return [this](const Engine::PlayFabError& error) {
            ADD_FAILURE() << error.GenerateErrorReport();
            lastError = error;
        };
    }

    Engine::TemporaryFolder folder;
    std::atomic<int64_t> worldUnix{1798192800};  // 2026-12-25 10:00 UTC
    // The server stops after the client's connections are closed, or it waits out their keep-alive.
    std::unique_ptr<Backend::BackendServer> server;
    Services::CurlWeb curl;
    Services::NetworkConditions network;
    int64_t ticks = 0;
    Services::ScriptedWeb scripted{
        curl, [this](std::chrono::milliseconds wait) { curl.WaitForAnswer(wait); }, network,
        [this] { return ticks; }};
    std::unique_ptr<Services::PlayFabRestClient> client;
    std::optional<Engine::PlayFabError> lastError;
};

TEST_F(RestClientAgainstServer, LoginCreatesTheAccountOnceAndCreditsReachIt) {
    Engine::LoginResult first = LogIn();
    EXPECT_TRUE(first.newlyCreated);
    Engine::LoginResult second = LogIn();
    EXPECT_FALSE(second.newlyCreated);
    EXPECT_EQ(second.playFabId, first.playFabId);

    json credit = {{"rewaedType", "dimonds"},
                   {"Amount", 25},
                   {"PlayFabID", first.playFabId},
                   {"source", "level"}};
    EXPECT_TRUE(Script("AddGameCurrency", credit));
    EXPECT_EQ(Diamonds(), 25);

    // Refusals come back inside a normal answer and still take the error path.
    credit["Amount"] = -5;
    EXPECT_FALSE(Script("AddGameCurrency", credit));
    ASSERT_TRUE(lastError);
    EXPECT_EQ(lastError->httpCode, 200);
    EXPECT_FALSE(Script("GetCashOut", {{"coinemail", "player@example.com"}}));
    EXPECT_EQ(Diamonds(), 25);
}

TEST_F(RestClientAgainstServer, AnInjectedFailureIsAFailureAndChangesNothing) {
    Engine::LoginResult login = LogIn();
    network.failures.push_back({"/Client/ExecuteCloudScript", 500});
    EXPECT_FALSE(
        Script("AddGameCurrency",
               {{"rewaedType", "dimonds"}, {"Amount", 10}, {"PlayFabID", login.playFabId}}));
    ASSERT_TRUE(lastError);
    EXPECT_EQ(lastError->httpCode, 500);
    EXPECT_EQ(Diamonds(), 0);
}

TEST_F(RestClientAgainstServer, AnExpiredSessionIsRenewedWithoutTheCallerNoticing) {
    LogIn();
    EXPECT_EQ(Diamonds(), 0);
    worldUnix += 24 * 3600 + 1;
    lastError.reset();
    network.answered.clear();
    EXPECT_EQ(Diamonds(), 0);
    EXPECT_FALSE(lastError);
    std::vector<std::string> calls;
    for (const auto& answered : network.answered) {
        calls.push_back(Engine::UrlPath(answered.url) + " " + std::to_string(answered.status));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"/Client/GetUserInventory 401",
                                               "/Client/LoginWithCustomID 200",
                                               "/Client/GetUserInventory 200"}));
}

// Whatever the front did wrong, the failed login invented no session, and once it passes requests
// on again the same client logs in and its credit lands on the real account.
TEST_F(RestClientAgainstServer, AFaultyFrontThatRecoversIsUsedAgain) {
    int64_t expected = 0;
    for (Testing::FaultMode mode : Testing::EveryFault()) {
        SCOPED_TRACE(Testing::FaultModeName(mode));
        Testing::FaultServer front(mode);
        front.SetUpstream(server->BaseUrl());
        front.RecoverAfter(1);
        client = std::make_unique<Services::PlayFabRestClient>(
            scripted, Services::PlayFabSettings{front.BaseUrl(), "ORBELLE",
                                                std::chrono::milliseconds(400)});
        std::optional<Engine::PlayFabError> failure;
        client->LoginWithCustomID(
            {"device-7", true, std::nullopt}, nullptr,
            [](const Engine::LoginResult&) { ADD_FAILURE() << "a faulty answer logged in"; },
            [&](const Engine::PlayFabError& error) { failure = error; });
        Until([&] { return failure.has_value(); });
        EXPECT_FALSE(client->HasSession());
        if (mode == Testing::FaultMode::Down) {
            // A refused connection is never seen, so it counts for nothing: the front comes up.
            front.SetMode(Testing::FaultMode::Relay);
        }
        Engine::LoginResult login = LogIn();
        EXPECT_TRUE(client->HasSession());
        EXPECT_TRUE(Script("AddGameCurrency", {{"rewaedType", "dimonds"},
                                               {"Amount", 10},
                                               {"PlayFabID", login.playFabId},
                                               {"source", "level"}}));
        expected += 10;
        EXPECT_EQ(Diamonds(), expected);
    }
}

}  // namespace
