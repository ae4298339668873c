// A BackendServer on 127.0.0.1 (ephemeral port) over a SQLite store in a temporary folder, with a
// world clock the test moves and a captured request log; plus small helpers to call it.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/backend_server.h"

namespace BackendTest {

using nlohmann::json;

// A world clock that moves only when told to. Safe from any thread.
class ManualWorldClock {
  public:
    explicit ManualWorldClock(int64_t startUnix) : micros(startUnix * 1'000'000) {}
    std::chrono::system_clock::time_point Now() const {
        return std::chrono::system_clock::time_point{std::chrono::microseconds{micros.load()}};
    }
    void Advance(std::chrono::seconds by) { micros += by.count() * 1'000'000; }
    void Set(int64_t unix) { micros = unix * 1'000'000; }

  private:
    std::atomic<int64_t> micros;
};

// A folder under the system's temporary folder, removed with its contents at destruction.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return path; }

  private:
    std::filesystem::path path;
};

struct Answer {
    int httpStatus = 0;
    json body;
    httplib::Headers headers;
};

// What a raw connection received before it ended.
struct RawExchange {
    std::string received;
    // True when the server closed the connection; false when the read guard ran out first.
    bool closedByServer = false;
};

struct Login {
    std::string playFabId;
    std::string ticket;
};

// 2025-01-15 12:00:00 UTC, a Wednesday.
inline constexpr int64_t kStartUnix = 1736942400;

class ServerFixture : public ::testing::Test {
  protected:
    ServerFixture() : clock(kStartUnix) {}
    ~ServerFixture() override;

    // Options the test may change before StartServer.
    Backend::ServerOptions Options();
    void StartServer(Backend::ServerOptions options);
    // On `store` instead of the fixture's SQLite file.
    void StartServer(Backend::ServerOptions options, std::unique_ptr<Backend::Store> store);
    void StartServer() { StartServer(Options()); }

    // POST /Client/{call} with `body` (its text as given when `rawBody`).
    Answer Call(const std::string& call, const json& body, const std::string& ticket = "");
    Answer CallRaw(const std::string& call, const std::string& rawBody, const std::string& ticket,
                   const httplib::Headers& extraHeaders = {},
                   const std::string& contentType = "application/json");
    // Writes `bytes` on a fresh connection (on another thread, as a client streaming a body
    // would) and reads until the server closes it, or for at most `guard` when it does not.
    RawExchange SendRaw(const std::string& bytes,
                        std::chrono::seconds guard = std::chrono::seconds(10));
    Login LogIn(const std::string& customId);
    // ExecuteCloudScript's data (the answer must be a success envelope).
    json Script(const Login& who, const std::string& functionName, const json& parameter);
    int64_t Balance(const std::string& playFabId, const std::string& currency);
    // The request log so far, once it holds at least `atLeast` lines (or after a few seconds): the
    // server logs a request after its answer is written, so a client may read the log first.
    std::vector<std::string> LogLines(size_t atLeast = 0);

    ManualWorldClock clock;
    TempFolder folder;
    std::unique_ptr<Backend::BackendServer> server;
    std::mutex logMutex;
    std::condition_variable logGrew;
    std::vector<std::string> logLines;
};

// The shipped content folder.
std::filesystem::path ContentDir();

}  // namespace BackendTest
