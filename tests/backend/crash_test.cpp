// The orbelle-backend process killed with SIGKILL in the middle of a load and started again on the
// same database: every acknowledged credit is still there and no credit is invented.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/throwaway_postgres.h"
#include "platform/headless/temporary_folder.h"

namespace {

using BackendTest::LazyPostgres;
using BackendTest::ThrowawayPostgres;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

enum class Kind { Sqlite, Postgres };

// The full load: 50 players, each its own account, crediting 1 again and again.
constexpr int kClients = 50;
// Kills per store, each once a random number of credits (up to kMostCreditsPerKill) was
// acknowledged in its round: together a few seconds of load.
constexpr int kKills = 9;
constexpr int kMostCreditsPerKill = 500;
constexpr auto kStartTimeout = std::chrono::seconds(20);
// A hang guard for reaching a kill point; the load gets there in well under a second.
constexpr auto kLoadTimeout = std::chrono::seconds(60);
constexpr char kTitleId[] = "ORBELLE";

// One orbelle-backend process of this test's own, serving on an ephemeral loopback port.
class BackendProcess {
  public:
    BackendProcess() = default;
    ~BackendProcess() { Kill(); }
    BackendProcess(const BackendProcess&) = delete;
    BackendProcess& operator=(const BackendProcess&) = delete;

    // Starts `binary serve --listen 127.0.0.1:0 --db location` with its standard error appended
    // to `log`, and waits for the line naming its URL; false with the reason in `error`.
    bool Start(const std::string& binary, const std::string& location,
               const std::filesystem::path& log, std::string* error) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            *error = "pipe2 failed";
            return false;
        }
        // Everything the child needs is made before fork: after it only exec-safe calls.
        std::vector<std::string> arguments = {binary,        "serve", "--listen",
                                              "127.0.0.1:0", "--db",  location};
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        const std::string logPath = log.string();
        const pid_t parent = getpid();
        pid = fork();
        if (pid == 0) {
            // A test that dies must not leave its server behind.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) {
                _exit(126);
            }
            int errors = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            int nothing = open("/dev/null", O_RDONLY);
            if (errors < 0 || nothing < 0 || dup2(nothing, 0) < 0 || dup2(out[1], 1) < 0 ||
                dup2(errors, 2) < 0) {
                _exit(126);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        if (pid < 0) {
            close(out[0]);
            *error = "fork failed";
            return false;
        }
        output = out[0];
        if (!ReadPort(error)) {
            Kill();
            return false;
        }
        // Keeps reading whatever else it prints, so a full pipe never blocks or kills it.
        drain = std::thread([fd = output] {
            char buffer[4096];
            for (;;) {
                ssize_t count = read(fd, buffer, sizeof buffer);
                if (count == 0 || (count < 0 && errno != EINTR)) {
                    return;
                }
            }
        });
        return true;
    }

    // SIGKILL, then reaps it; does nothing when it is not running.
    void Kill() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            pid = -1;
        }
        // The pipe ends when the process is gone, which ends the drain.
        if (drain.joinable()) {
            drain.join();
        }
        if (output >= 0) {
            close(output);
            output = -1;
        }
    }

    int Port() const { return port; }

  private:
    bool ReadPort(std::string* error) {
        const std::string marker = "listening on http://";
        std::string printed;
        const Clock::time_point deadline = Clock::now() + kStartTimeout;
        while (Clock::now() < deadline) {
            size_t found = printed.find(marker);
            size_t lineEnd = found == std::string::npos ? found : printed.find('\n', found);
            if (lineEnd != std::string::npos) {
                std::string address =
                    printed.substr(found + marker.size(), lineEnd - found - marker.size());
                port = std::atoi(address.substr(address.rfind(':') + 1).c_str());
                if (port > 0) {
                    return true;
                }
                *error = "no port in: " + printed;
                return false;
            }
            pollfd ready{output, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0) {
                continue;
            }
            char buffer[512];
            ssize_t count = read(output, buffer, sizeof buffer);
            if (count == 0) {
                *error = "it exited before listening; it printed: " + printed;
                return false;
            }
            if (count > 0) {
                printed.append(buffer, count);
            }
        }
        *error = "no listening line within the time allowed; it printed: " + printed;
        return false;
    }

    pid_t pid = -1;
    int output = -1;
    int port = 0;
    std::thread drain;
};

enum class Outcome { Acknowledged, NoAnswer, Failed };

// A player on its own keep-alive connection, speaking PlayFab's Client API.
class Player {
  public:
    explicit Player(std::string customIdValue) : customId(std::move(customIdValue)) {}

    // A fresh connection to a (re)started server; the session ticket is kept, since sessions
    // live in the database.
    void ConnectTo(int port) {
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_keep_alive(true);
        // As libcurl does: no small write waits for a delayed acknowledgement.
        client->set_tcp_nodelay(true);
        client->set_connection_timeout(5, 0);
        client->set_read_timeout(20, 0);
        client->set_write_timeout(20, 0);
    }
    Outcome LogIn(std::string* error) {
        json data;
        Outcome outcome = Call(
            "LoginWithCustomID",
            {{"TitleId", kTitleId}, {"CustomId", customId}, {"CreateAccount", true}}, data, error);
        if (outcome == Outcome::Acknowledged) {
            playFabId = data.value("PlayFabId", "");
            ticket = data.value("SessionTicket", "");
        }
        return outcome;
    }
    Outcome CreditOne(std::string* error) {
        json data;
        Outcome outcome = Call("ExecuteCloudScript",
                               {{"FunctionName", "AddGameCurrency"},
                                {"FunctionParameter",
                                 {{"rewaedType", "dimonds"},
                                  {"Amount", 1},
                                  {"PlayFabID", playFabId},
                                  {"source", "level"}}},
                                {"GeneratePlayStreamEvent", true}},
                               data, error);
        // A refused script still answers 200: its data carries the Error.
        if (outcome == Outcome::Acknowledged && data.contains("Error")) {
            *error = "credit refused: " + data["Error"].dump();
            return Outcome::Failed;
        }
        return outcome;
    }
    // The player's LC; none, with the reason in `error`, when the server did not tell.
    std::optional<int64_t> Diamonds(std::string* error) {
        json data;
        if (Call("GetUserInventory", json::object(), data, error) != Outcome::Acknowledged) {
            return std::nullopt;
        }
        return data.value("/VirtualCurrency/LC"_json_pointer, int64_t{-1});
    }

  private:
    Outcome Call(const std::string& call, const json& body, json& data, std::string* error) {
        httplib::Headers headers;
        if (!ticket.empty()) {
            headers.emplace("X-Authorization", ticket);
        }
        httplib::Result result =
            client->Post("/Client/" + call, headers, body.dump(), "application/json");
        if (!result) {
            *error = call + ": no answer (" + httplib::to_string(result.error()) + ")";
            return Outcome::NoAnswer;
        }
        json envelope = json::parse(result->body, nullptr, false);
        if (result->status != 200 || envelope.is_discarded() || !envelope.contains("data")) {
            *error = call + ": HTTP " + std::to_string(result->status) + " " + result->body;
            return Outcome::Failed;
        }
        data = std::move(envelope["data"]);
        return Outcome::Acknowledged;
    }

    std::unique_ptr<httplib::Client> client;
    std::string customId;
    std::string playFabId;
    std::string ticket;
};

// What one player's thread saw in one round.
struct Tally {
    int acknowledged = 0;
    // The request that got no answer because the server died: it may or may not have landed.
    int unanswered = 0;
    std::string error;
};

class CrashTest : public ::testing::TestWithParam<Kind> {
  protected:
    static void TearDownTestSuite() { sharedPostgres.Stop(); }

    void SetUp() override {
#ifndef ORBELLE_BACKEND_BINARY
        GTEST_SKIP() << "built without the orbelle-backend executable";
#else
        binary = ORBELLE_BACKEND_BINARY;
        location = (folder.Path() / "crash.db").string();
        if (GetParam() == Kind::Postgres) {
            ThrowawayPostgres* postgres = sharedPostgres.Get();
            if (!postgres) {
                if (sharedPostgres.Missing()) {
                    GTEST_SKIP() << sharedPostgres.Problem();
                }
                FAIL() << sharedPostgres.Problem();
            }
            database = postgres->NewDatabase();
            location = postgres->ConnectionString(*database);
        }
#endif
    }
    void TearDown() override {
        server.reset();
        if (database) {
            sharedPostgres.Get()->DropDatabase(*database);
        }
    }

    // A new server process on the test's database; the old one, if any, must be gone.
    void StartServer() {
        server = std::make_unique<BackendProcess>();
        std::string error;
        ASSERT_TRUE(server->Start(binary, location, folder.Path() / "server.log", &error))
            << error << "\n"
            << ServerLog();
        for (Player& player : players) {
            player.ConnectTo(server->Port());
        }
    }
    std::string ServerLog() const {
        std::ifstream in(folder.Path() / "server.log");
        std::ostringstream text;
        text << in.rdbuf();
        std::string all = text.str();
        return all.size() <= 4000 ? all : all.substr(all.size() - 4000);
    }
    void ReadDiamonds(std::vector<int64_t>& diamonds) {
        diamonds.assign(players.size(), -1);
        for (size_t i = 0; i < players.size(); ++i) {
            std::string error;
            std::optional<int64_t> lc = players[i].Diamonds(&error);
            ASSERT_TRUE(lc) << "player " << i << ": " << error << "\n" << ServerLog();
            diamonds[i] = *lc;
        }
    }

    // Runs the load until `killAfter` credits are acknowledged, then kills the server with its
    // requests in flight. Every player credits until a request fails, which the kill makes
    // happen at once. Returns what each player saw.
    std::vector<Tally> CreditUntilKilled(int killAfter) {
        std::vector<Tally> tallies(players.size());
        std::atomic<int> acknowledged{0};
        std::atomic<size_t> finished{0};
        std::vector<std::thread> threads;
        for (size_t i = 0; i < players.size(); ++i) {
            threads.emplace_back([&, i] {
                Tally& tally = tallies[i];
                Outcome outcome;
                while ((outcome = players[i].CreditOne(&tally.error)) == Outcome::Acknowledged) {
                    ++tally.acknowledged;
                    ++acknowledged;
                }
                tally.unanswered = outcome == Outcome::NoAnswer;
                ++finished;
            });
        }
        // Bounded; players that all stopped early (a refusal, a server error) end the wait too.
        const Clock::time_point deadline = Clock::now() + kLoadTimeout;
        while (acknowledged < killAfter && finished < players.size() && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        server->Kill();
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_GE(acknowledged, killAfter) << "the load stalled before the kill point\n"
                                           << ServerLog();
        return tallies;
    }

    std::vector<Player> players;

  private:
    static inline LazyPostgres sharedPostgres;
    Engine::TemporaryFolder folder;
    std::string binary;
    std::string location;
    std::optional<std::string> database;
    std::unique_ptr<BackendProcess> server;
};

TEST_P(CrashTest, AKilledServerKeepsEveryAcknowledgedCreditAndInventsNone) {
    for (int i = 0; i < kClients; ++i) {
        players.emplace_back("crash-player-" + std::to_string(i));
    }
    ASSERT_NO_FATAL_FAILURE(StartServer());
    for (size_t i = 0; i < players.size(); ++i) {
        std::string error;
        ASSERT_EQ(players[i].LogIn(&error), Outcome::Acknowledged) << error;
    }

    // A new seed each run widens what the runs cover; ORBELLE_KILL_SEED replays one.
    const char* replay = std::getenv("ORBELLE_KILL_SEED");
    const uint32_t seed = replay ? static_cast<uint32_t>(std::strtoul(replay, nullptr, 10))
                                 : std::random_device()();
    SCOPED_TRACE("ORBELLE_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> creditsBeforeKill(1, kMostCreditsPerKill);
    std::string killPoints;
    for (int kill = 0; kill < kKills; ++kill) {
        const int killAfter = creditsBeforeKill(random);
        killPoints += (kill ? " " : "") + std::to_string(killAfter);
        SCOPED_TRACE("kill " + std::to_string(kill) + ", after " + std::to_string(killAfter) +
                     " credits");
        std::vector<int64_t> before;
        ASSERT_NO_FATAL_FAILURE(ReadDiamonds(before));
        std::vector<Tally> tallies = CreditUntilKilled(killAfter);
        ASSERT_NO_FATAL_FAILURE(StartServer());
        std::vector<int64_t> after;
        ASSERT_NO_FATAL_FAILURE(ReadDiamonds(after));
        for (size_t i = 0; i < players.size(); ++i) {
            SCOPED_TRACE("player " + std::to_string(i) + ": " + tallies[i].error);
            // Only the dead server may end a player's round, never a refusal or a server error.
            EXPECT_EQ(tallies[i].unanswered, 1);
            EXPECT_GE(after[i], before[i] + tallies[i].acknowledged);
            EXPECT_LE(after[i], before[i] + tallies[i].acknowledged + tallies[i].unanswered);
        }
    }
    ::testing::Test::RecordProperty("kill_seed", std::to_string(seed));
    ::testing::Test::RecordProperty("kills", kKills);
    std::cout << kKills << " kills with seed " << seed << ", after " << killPoints
              << " acknowledged credits; every acknowledged credit was kept\n";
}

INSTANTIATE_TEST_SUITE_P(Stores, CrashTest, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const ::testing::TestParamInfo<Kind>& instance) {
                             return instance.param == Kind::Sqlite ? "Sqlite" : "Postgres";
                         });

}  // namespace
