// A misbehaving HTTP server for tests: plain POSIX sockets on 127.0.0.1 and an ephemeral port,
// one way of failing at a time, so clients can be tried against a backend that is down, slow,
// erring, talking nonsense or cutting answers off. It can also pass requests on to a real server,
// from the start or once a number of requests have been answered badly (the backend recovering).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Testing {

enum class FaultMode {
    // Connections are refused: the port is bound but nobody listens.
    Down,
    // The request is read, then the answer waits `slowAnswer` (longer than any client's timeout).
    Slow,
    // HTTP 500 with an HTML page.
    ServerErrorHtml,
    // HTTP 500 with an empty body.
    ServerErrorEmpty,
    // HTTP 200 with bytes that are not JSON.
    NotJson,
    // HTTP 200 with a success envelope whose fields have the wrong types.
    WrongShape,
    // HTTP 200 with a JSON document cut short (the HTTP framing itself is complete).
    TruncatedJson,
    // The headers announce a Content-Length, half of the body follows, then the connection closes.
    CutMidBody,
    // Every request goes on to the upstream server and its answer comes back unchanged.
    Relay,
};

// The mode's name on a command line ("down", "slow", "500-html", "500-empty", "not-json",
// "wrong-shape", "truncated-json", "cut-mid-body", "relay").
std::string FaultModeName(FaultMode mode);
std::optional<FaultMode> ParseFaultMode(const std::string& name);
// Every mode but Relay, for tables of cases.
std::vector<FaultMode> EveryFault();

class FaultServer {
  public:
    // Binds 127.0.0.1 on an ephemeral port and serves in `mode` on its own threads. Throws
    // std::runtime_error when no port can be had.
    explicit FaultServer(FaultMode mode,
                         std::chrono::milliseconds slowAnswer = std::chrono::seconds(30));
    // Stops at once: held answers are abandoned, every thread is joined.
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    // Thread-safe. Connections already being answered keep the mode they started with.
    void SetMode(FaultMode mode);
    FaultMode Mode() const;
    // Where Relay sends requests: "http://127.0.0.1:PORT" (a loopback http URL only).
    void SetUpstream(const std::string& baseUrl);
    // After `count` more requests answered in a faulty mode, the server switches to Relay.
    void RecoverAfter(size_t count);

    int Port() const { return port; }
    // "http://127.0.0.1:PORT".
    std::string BaseUrl() const;
    // Requests read so far (in any mode; refused connections are none).
    size_t RequestsSeen() const { return requestsSeen.load(); }

  private:
    void Listen(bool on);
    void AcceptLoop();
    void Serve(int connection);
    // The mode for the request just read, counting it towards a recovery.
    FaultMode ModeForRequest();
    void Answer(int connection, FaultMode mode, const std::string& request);
    void Relay(int connection, const std::string& request);
    void HoldThenAnswer(int connection);

    const std::chrono::milliseconds slowAnswer;
    int port = 0;
    int listener = -1;
    bool listening = false;
    std::atomic<bool> stopping{false};
    std::atomic<size_t> requestsSeen{0};
    mutable std::mutex mutex;
    // Guarded by `mutex`.
    FaultMode mode;
    std::string upstreamHost;
    int upstreamPort = 0;
    std::optional<size_t> faultsBeforeRecovery;
    std::vector<std::thread> connections;
    std::thread acceptor;
};

}  // namespace Testing
