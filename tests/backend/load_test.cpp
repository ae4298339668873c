// Many players crediting themselves at once through the HTTP server: every request is
// acknowledged and every balance is exactly what was acknowledged, on SQLite and on PostgreSQL.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/backend_server.h"
#include "backend/store.h"
#include "backend/throwaway_postgres.h"
#include "platform/headless/temporary_folder.h"

namespace Backend {
namespace {

using BackendTest::LazyPostgres;
using BackendTest::ThrowawayPostgres;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// The test parameter: SetUp turns it into a database file in the temporary folder or a newly
// created PostgreSQL database.
enum class Kind { Sqlite, Postgres };

// Also the number of threads. With 200 credits each, a run makes 50 * 200 = 10000 credits.
constexpr int kPlayers = 50;
constexpr int kCreditsPerPlayer = 200;
// A hang guard, far above what the load needs even on two slow cores.
constexpr auto kDeadline = std::chrono::seconds(120);
// Keeps a silent server from holding a thread forever: the deadline is only checked between
// requests, so a request already waiting has to end by itself.
constexpr int kRequestTimeoutSeconds = 20;

// A player on its own keep-alive connection, speaking PlayFab's Client API.
class Player {
  public:
    // Each player has its own client, used by one thread at a time: the main thread for the login,
    // the player's thread for the credits, and the main thread again after the join.
    Player(int port, std::string customIdValue)
        : client("127.0.0.1", port), customId(std::move(customIdValue)) {
        client.set_keep_alive(true);
        // As libcurl does: no small write waits for a delayed acknowledgement.
        client.set_tcp_nodelay(true);
        client.set_connection_timeout(5, 0);
        client.set_read_timeout(kRequestTimeoutSeconds, 0);
        client.set_write_timeout(kRequestTimeoutSeconds, 0);
    }

    // Each returns empty on success, otherwise what went wrong.
    std::string LogIn(const std::string& titleId) {
        json data;
        std::string error =
            Call("LoginWithCustomID",
                 {{"TitleId", titleId}, {"CustomId", customId}, {"CreateAccount", true}}, data);
        if (error.empty()) {
            // A missing field becomes an empty string instead of an exception. Without a ticket,
            // later calls go out with no X-Authorization header.
            playFabId = data.value("PlayFabId", "");
            ticket = data.value("SessionTicket", "");
        }
        return error;
    }
    // Credits exactly 1, so a player's balance can be compared directly with its number of
    // acknowledged calls.
    std::string CreditOne() {
        json data;
        std::string error = Call("ExecuteCloudScript",
                                 {{"FunctionName", "AddGameCurrency"},
                                  {"FunctionParameter",
                                   {{"rewaedType", "dimonds"},
                                    {"Amount", 1},
                                    {"PlayFabID", playFabId},
                                    {"source", "level"}}},
                                  {"GeneratePlayStreamEvent", true}},
                                 data);
        // A refused script still answers 200: its data carries the Error.
        if (error.empty() && data.contains("Error")) {
            error = "credit refused: " + data["Error"].dump();
        }
        return error;
    }
    std::string ReadDiamonds(int64_t& diamonds) {
        json data;
        std::string error = Call("GetUserInventory", json::object(), data);
        if (error.empty()) {
            // A missing balance reads as -1, which no count of credits can equal, so it cannot
            // pass for an empty account.
            diamonds = data.value("/VirtualCurrency/LC"_json_pointer, int64_t{-1});
        }
        return error;
    }

  private:
    // Sorts failures into no answer, an HTTP status other than 200, and a body without "data".
    // `data` is written only on success.
    std::string Call(const std::string& call, const json& body, json& data) {
        httplib::Headers headers;
        if (!ticket.empty()) {
            headers.emplace("X-Authorization", ticket);
        }
        httplib::Result result =
            client.Post("/Client/" + call, headers, body.dump(), "application/json");
        // Must come first: without an answer there is no response behind `result` to read a status
        // from.
        if (!result) {
            return call + ": no answer (" + httplib::to_string(result.error()) + ")";
        }
        if (result->status != 200) {
            return call + ": HTTP " + std::to_string(result->status) + " " + result->body;
        }
        // With exceptions turned off, a body that is not JSON gives a discarded value, which the
        // next line tests for.
        json envelope = json::parse(result->body, nullptr, false);
        if (envelope.is_discarded() || !envelope.contains("data")) {
            return call + ": not a success envelope: " + result->body;
        }
        data = std::move(envelope["data"]);
        return "";
    }

    httplib::Client client;
    std::string customId;
    std::string playFabId;
    std::string ticket;
};

// What one player's thread saw.
struct Tally {
    int acknowledged = 0;
    // Doubles as the stop signal: the player's loop ends once this is not empty.
    std::string error;
};

class LoadTest : public ::testing::TestWithParam<Kind> {
  protected:
    // Runs once after the suite's last test, because the PostgreSQL instance is shared while each
    // test gets its own database.
    static void TearDownTestSuite() { sharedPostgres.Stop(); }

    void SetUp() override {
        std::string location = (folder.Path() / "load.db").string();
        if (GetParam() == Kind::Postgres) {
            ThrowawayPostgres* postgres = sharedPostgres.Get();
            // A missing PostgreSQL skips the test; any other reason for having no instance fails
            // it.
            if (!postgres) {
                if (sharedPostgres.Missing()) {
                    GTEST_SKIP() << sharedPostgres.Problem();
                }
                FAIL() << sharedPostgres.Problem();
            }
            database = postgres->NewDatabase();
            location = postgres->ConnectionString(*database);
        }
        ServerOptions options;
        // Ten thousand log lines would bury the test's own output.
        options.requestLog = [](const std::string&) {};
        // Copied before the options are moved into the server on the next line.
        titleId = options.titleId;
        server = std::make_unique<BackendServer>(OpenStore(location), std::move(options));
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, when there may be no server. The
        // server goes before the database is dropped, so that it is no longer using it.
        if (server) {
            server->Stop();
            server.reset();
        }
        if (database) {
            sharedPostgres.Get()->DropDatabase(*database);
        }
    }

    std::unique_ptr<BackendServer> server;
    std::string titleId;

  private:
    static inline LazyPostgres sharedPostgres;
    Engine::TemporaryFolder folder;
    std::optional<std::string> database;
};

TEST_P(LoadTest, EveryConcurrentCreditIsAcknowledgedAndLandsExactlyOnce) {
    // Logins one at a time: the load under test is the credits, not a burst of connects.
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < kPlayers; ++i) {
        players.push_back(
            std::make_unique<Player>(server->Port(), "load-player-" + std::to_string(i)));
        ASSERT_EQ(players.back()->LogIn(titleId), "") << "player " << i;
    }
    // Sized before the threads start and never resized, so the reference each thread holds stays
    // valid. Each thread writes only its own element, so no lock is needed.
    std::vector<Tally> tallies(kPlayers);
    // One place for each of the 50 players and one for the main thread, which lets all 51 go
    // together and starts the clock at that moment.
    std::latch ready(kPlayers + 1);
    std::atomic<bool> deadlinePassed{false};
    const Clock::time_point deadline = Clock::now() + kDeadline;

    std::vector<std::thread> threads;
    for (int i = 0; i < kPlayers; ++i) {
        // `i` is captured by value because the loop goes on changing it. The references stay valid
        // since every thread is joined within this test.
        threads.emplace_back([&, i] {
            Tally& tally = tallies[i];
            ready.arrive_and_wait();
            for (int n = 0; n < kCreditsPerPlayer && tally.error.empty(); ++n) {
                if (Clock::now() > deadline) {
                    deadlinePassed = true;
                    return;
                }
                tally.error = players[i]->CreditOne();
                // Adds 1 for an empty error and 0 otherwise, so the credit that failed is not
                // counted.
                tally.acknowledged += tally.error.empty();
            }
        });
    }
    ready.arrive_and_wait();
    const Clock::time_point start = Clock::now();
    // Bounded: each thread stops at the deadline and each request times out.
    for (std::thread& thread : threads) {
        thread.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Asserted only after the joins: returning early with joinable threads would terminate the
    // whole program.
    ASSERT_FALSE(deadlinePassed) << "the load did not finish within " << kDeadline.count() << " s";

    int acknowledged = 0;
    for (int i = 0; i < kPlayers; ++i) {
        SCOPED_TRACE("player " + std::to_string(i));
        EXPECT_EQ(tallies[i].error, "");
        EXPECT_EQ(tallies[i].acknowledged, kCreditsPerPlayer);
        int64_t diamonds = -1;
        ASSERT_EQ(players[i]->ReadDiamonds(diamonds), "");
        // Equality catches both faults: after 200 acknowledged credits, 199 means one was lost and
        // 201 means one landed twice.
        EXPECT_EQ(diamonds, tallies[i].acknowledged);
        acknowledged += tallies[i].acknowledged;
    }
    EXPECT_EQ(acknowledged, kPlayers * kCreditsPerPlayer);

    // For the record only: speed is the benchmark's business.
    const double perSecond = acknowledged / seconds;
    RecordProperty("credits_per_second", std::to_string(static_cast<int64_t>(perSecond)));
    std::cout << "[ record   ] " << acknowledged << " credits from " << kPlayers << " players in "
              << seconds << " s: " << static_cast<int64_t>(perSecond) << " credits/s\n";
}

INSTANTIATE_TEST_SUITE_P(Stores, LoadTest, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const ::testing::TestParamInfo<Kind>& instance) {
                             // Names the variants Sqlite and Postgres in place of the indices 0
                             // and 1, so a test filter can pick a store.
                             return instance.param == Kind::Sqlite ? "Sqlite" : "Postgres";
                         });

}  // namespace
}  // namespace Backend
