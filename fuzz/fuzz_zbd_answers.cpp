// ZBD's answers to the server's calls (the token exchange, the user, a payment and its lookup),
// served on loopback: the first byte picks the HTTP status, the second the call, the rest is the
// body. A payment's state must follow the rules: Paid only on a 2xx answer.
#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "backend/zbd_client.h"

namespace {

// Plays the payment service on a loopback server and makes one client call per input. The entry
// function stores a status and body in the shared FakeZbd, and the server's handler answers from
// them. Server and client live for the whole process. The token and user calls must end in either
// a value or a problem, never both or neither. Since 200 is listed twice, it is picked more often.
constexpr int kStatuses[] = {200, 200, 201, 400, 401, 404, 408, 409, 429, 500, 502};

struct FakeZbd {
    httplib::Server http;
    std::thread serving;
    int port = 0;
    std::mutex mutex;
    int status = 200;
    std::string body;

    FakeZbd() {
        auto answer = [this](const httplib::Request&, httplib::Response& res) {
            // The handler runs on a server thread, while the fields are written by the fuzzing
            // thread.
            std::lock_guard<std::mutex> lock(mutex);
            res.status = status;
            res.set_content(body, "application/json");
        };
        http.Get(".*", answer);
        http.Post(".*", answer);
        // Binding comes before the thread starts, so the port is known when the client's base URL
        // is built.
        port = http.bind_to_any_port("127.0.0.1");
        serving = std::thread([this] { http.listen_after_bind(); });
        // Waits for the server to run, so the first request finds it listening.
        while (!http.is_running()) {
            std::this_thread::yield();
        }
    }
    ~FakeZbd() {
        // Stopping makes listen_after_bind return, which lets the join finish; destroying a thread
        // that is still joinable would terminate the process.
        http.stop();
        serving.join();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FakeZbd zbd;
    static const Backend::ZbdClient client([] {
        Backend::ZbdEndpoint endpoint;
        endpoint.baseUrl = "http://127.0.0.1:" + std::to_string(zbd.port) + "/";
        endpoint.clientId = "orbelle-game";
        endpoint.clientSecret = "secret";
        endpoint.redirectUri = "orbelle://zbd";
        endpoint.apiKey = "key";
        endpoint.timeout = std::chrono::milliseconds(2000);
        return endpoint;
    }());
    if (size < 2) {
        return 0;
    }
    // The remainder keeps the index in range: byte 13 with 11 entries gives index 2, status 201.
    int status = kStatuses[data[0] % (sizeof kStatuses / sizeof kStatuses[0])];
    {
        // The lock ends with this block, before the client call: the handler needs the same mutex
        // to answer.
        std::lock_guard<std::mutex> lock(zbd.mutex);
        zbd.status = status;
        zbd.body.assign(reinterpret_cast<const char*>(data + 2), size - 2);
    }
    switch (data[1] % 4) {
        case 0: {
            auto tokens = client.ExchangeCode("code", std::string(43, 'v'));
            // Equal sides mean both a value and a problem, or neither.
            if (tokens.value.has_value() == !tokens.problem.empty()) {
                __builtin_trap();
            }
            break;
        }
        case 1: {
            auto user = client.FetchUser("token");
            if (user.value.has_value() == !user.problem.empty()) {
                __builtin_trap();
            }
            break;
        }
        case 2: {
            Backend::PaymentReport paid = client.Pay("ref-1", "user-1", 1000, "payout");
            if (paid.state == Backend::PaymentState::Paid && (status < 200 || status > 299)) {
                __builtin_trap();
            }
            break;
        }
        default: {
            Backend::PaymentReport looked = client.Lookup("ref-1");
            if (looked.state == Backend::PaymentState::Paid && (status < 200 || status > 299)) {
                __builtin_trap();
            }
            break;
        }
    }
    return 0;
}
