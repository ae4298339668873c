// Services::CurlWeb against loopback servers: round trips, delivery order and owners, exchanges
// without an answer, redirects, the answer size limit, certificate checks and teardown.
#include "services/curl_web.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/component.h"
#include "platform/headless/temporary_folder.h"

namespace {

using namespace std::chrono_literals;
using Engine::WebRequest;
using Engine::WebResponse;
using Services::CurlWeb;

constexpr size_t kLimit = Engine::Web::kMaxAnswerBytes;

// Held handlers wait here until the test opens it, at most a few seconds, so a failing test
// cannot keep the server from stopping.
class Gate {
  public:
    void Hold() {
        std::unique_lock lock(mutex);
        opened.wait_for(lock, 3s, [&] { return open; });
    }
    void Open() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }

  private:
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

// An httplib server on 127.0.0.1 and an ephemeral port, listening on its own thread once started.
class LocalServer {
  public:
    explicit LocalServer(std::unique_ptr<httplib::Server> serverPtr)
        : server(std::move(serverPtr)) {}
    ~LocalServer() {
        server->stop();
        if (listener.joinable()) {
            listener.join();
        }
    }

    httplib::Server& Routes() { return *server; }
    // Binds and listens; connections made before the thread runs wait in the backlog.
    void Start() {
        port = server->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        listener = std::thread([this] { server->listen_after_bind(); });
    }
    std::string Url(const std::string& path, const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(port) + path;
    }
    int Port() const { return port; }

  private:
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    int port = -1;
};

// A loopback port that is bound but not listening: connecting to it is refused.
class RefusingPort {
  public:
    RefusingPort() : socketFd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (socketFd >= 0 && ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
    }
    ~RefusingPort() {
        if (socketFd >= 0) {
            ::close(socketFd);
        }
    }
    int port = 0;

  private:
    int socketFd;
};

struct OwnerProbe : Engine::Component {};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Delivers answers until `done` holds or a generous deadline passes; returns whether it holds.
bool DeliverUntil(CurlWeb& web, const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        web.WaitForAnswer(100ms);
        web.DeliverAnswers();
    }
    return true;
}

// Sends one unowned request and delivers until its answer has come.
WebResponse Exchange(CurlWeb& web, WebRequest request) {
    std::optional<WebResponse> answer;
    web.Send(std::move(request), nullptr, [&](const WebResponse& response) { answer = response; });
    EXPECT_TRUE(DeliverUntil(web, [&] { return answer.has_value(); }));
    return answer.value_or(WebResponse{});
}

WebRequest Request(std::string method, std::string url) {
    WebRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    return request;
}

size_t HeaderIndex(const WebResponse& response, const std::string& name, const std::string& value) {
    auto found = std::find(response.headers.begin(), response.headers.end(),
                           std::pair<std::string, std::string>(name, value));
    return static_cast<size_t>(found - response.headers.begin());
}

class CurlWebTest : public ::testing::Test {
  protected:
    CurlWebTest() : server(std::make_unique<httplib::Server>()) {
        // Answers "method|body|[token]|content type"; the brackets show the token was sent.
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            // Appended piecewise: g++ 12 misreports "[" + value + "]" under -Wrestrict.
            std::string token;
            if (req.has_header("X-Token")) {
                token.append("[").append(req.get_header_value("X-Token")).append("]");
            }
            res.set_header("X-Multi", "one");
            res.set_header("X-Multi", "two");
            res.set_content(req.method + "|" + req.body + "|" + token + "|" +
                                req.get_header_value("Content-Type"),
                            "text/plain");
        };
        auto& routes = server.Routes();
        routes.Get("/echo", echo).Post("/echo", echo).Put("/echo", echo).Delete("/echo", echo);
        routes.Patch("/echo", echo);
        routes.Get("/fast", [](const auto&, auto& res) { res.set_content("fast", "text/plain"); });
        routes.Get("/hold", [this](const auto&, auto& res) {
            gate.Hold();
            res.set_content("held", "text/plain");
        });
        auto redirect = [](const httplib::Request& req, httplib::Response& res) {
            int left = std::stoi(req.matches[1]);
            if (left > 0) {
                res.set_redirect("/redirect/" + std::to_string(left - 1));
            } else {
                res.set_content("landed", "text/plain");
            }
        };
        routes.Get(R"(/redirect/(\d+))", redirect).Post(R"(/redirect/(\d+))", redirect);
        routes.Get("/loop", [](const auto&, auto& res) { res.set_redirect("/loop"); });
        routes.Get(R"(/sized/(\d+))", [](const auto& req, auto& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
        });
        routes.Get(R"(/chunked/(\d+))", [](const auto& req, auto& res) {
            size_t total = std::stoul(req.matches[1]);
            res.set_chunked_content_provider(
                "text/plain", [total](size_t offset, httplib::DataSink& sink) {
                    if (offset >= total) {
                        sink.done();
                        return true;
                    }
                    std::string piece(std::min<size_t>(64 * 1024, total - offset), 'x');
                    return sink.write(piece.data(), piece.size());
                });
        });
        server.Start();
    }
    ~CurlWebTest() override { gate.Open(); }

    Gate gate;
    LocalServer server;
};

TEST_F(CurlWebTest, MethodsBodiesAndHeadersRoundTrip) {
    struct Case {
        std::string method;
        std::string body;
        Engine::WebHeaders headers;
        std::string expectedBody;
    };
    const std::string binary("a\0b", 3);
    const std::vector<Case> cases = {
        {"GET", "", {{"X-Token", "t1"}}, "GET||[t1]|"},
        {"POST",
         binary,
         {{"X-Token", "t2"}, {"Content-Type", "application/json"}},
         "POST|" + binary + "|[t2]|application/json"},
        {"POST", "", {}, "POST|||"},
        {"PUT", "put body", {}, "PUT|put body||"},
        {"DELETE", "", {}, "DELETE|||"},
        {"PATCH", "p", {}, "PATCH|p||"},
        {"HEAD", "", {}, ""},
    };
    CurlWeb web;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.body);
        WebRequest request = Request(c.method, server.Url("/echo"));
        request.body = c.body;
        request.headers = c.headers;
        WebResponse response = Exchange(web, request);
        EXPECT_EQ(response.status, 200) << response.error;
        EXPECT_TRUE(response.Succeeded());
        EXPECT_EQ(response.body, c.expectedBody);
        EXPECT_EQ(response.Header("content-type"), "text/plain");
        // Repeated headers arrive separately, in the order sent.
        size_t one = HeaderIndex(response, "X-Multi", "one");
        size_t two = HeaderIndex(response, "X-Multi", "two");
        EXPECT_LT(one, two);
        EXPECT_LT(two, response.headers.size());
    }
    EXPECT_EQ(web.PendingCount(), 0u);
}

TEST_F(CurlWebTest, CallbacksRunOnlyInsideDeliverAnswersInCompletionOrder) {
    CurlWeb web;
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> order;
    int deliverCalls = 0;
    int fastDeliveredIn = -1;
    auto record = [&](const std::string& name) {
        return [&, name](const WebResponse& response) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            EXPECT_EQ(response.status, 200) << response.error;
            order.push_back(name);
        };
    };
    web.Send(Request("GET", server.Url("/hold")), nullptr, record("hold"));
    web.Send(Request("GET", server.Url("/fast")), nullptr, [&](const WebResponse& response) {
        record("fast")(response);
        fastDeliveredIn = deliverCalls;
        // Sent from a callback: answered in a later delivery.
        web.Send(Request("GET", server.Url("/fast")), nullptr, [&](const WebResponse& again) {
            record("again")(again);
            EXPECT_GT(deliverCalls, fastDeliveredIn);
        });
    });
    EXPECT_EQ(web.PendingCount(), 2u);

    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!web.WaitForAnswer(100ms) && std::chrono::steady_clock::now() < deadline) {
    }
    EXPECT_TRUE(order.empty()) << "a callback ran outside DeliverAnswers";

    auto deliverUntil = [&](size_t count) {
        auto until = std::chrono::steady_clock::now() + 10s;
        while (order.size() < count && std::chrono::steady_clock::now() < until) {
            web.WaitForAnswer(100ms);
            ++deliverCalls;
            web.DeliverAnswers();
        }
    };
    deliverUntil(2);
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "again"}));
    EXPECT_EQ(web.PendingCount(), 1u);
    gate.Open();
    deliverUntil(3);
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "again", "hold"}));
    EXPECT_EQ(web.PendingCount(), 0u);

    // Requests refused before any exchange complete in the order sent, often several to one
    // delivery; they must come out in that order too.
    std::vector<int> refused;
    constexpr int kRefusedCount = 50;
    for (int i = 0; i < kRefusedCount; ++i) {
        web.Send(Request("NOT A METHOD", ""), nullptr,
                 [&refused, i](const WebResponse&) { refused.push_back(i); });
    }
    EXPECT_TRUE(DeliverUntil(web, [&] { return refused.size() == kRefusedCount; }));
    EXPECT_TRUE(std::is_sorted(refused.begin(), refused.end()));
}

TEST_F(CurlWebTest, CallbacksOfDestroyedOwnersAreDroppedNeverRun) {
    CurlWeb web;
    auto doomedInFlight = std::make_unique<OwnerProbe>();
    auto doomedQueued = std::make_unique<OwnerProbe>();
    OwnerProbe living;
    bool inFlightRan = false, queuedRan = false, livingRan = false, unownedRan = false;

    // Gone while its transfer still runs: dropped at the next delivery, without waiting.
    web.Send(Request("GET", server.Url("/hold")), doomedInFlight.get(),
             [&](const WebResponse&) { inFlightRan = true; });
    doomedInFlight.reset();
    web.DeliverAnswers();
    EXPECT_EQ(web.PendingCount(), 0u);

    // Gone after its answer was queued but before delivery.
    web.Send(Request("GET", server.Url("/fast")), doomedQueued.get(),
             [&](const WebResponse&) { queuedRan = true; });
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!web.WaitForAnswer(100ms) && std::chrono::steady_clock::now() < deadline) {
    }
    doomedQueued.reset();
    web.Send(Request("GET", server.Url("/fast")), &living,
             [&](const WebResponse&) { livingRan = true; });
    web.Send(Request("GET", server.Url("/fast")), nullptr,
             [&](const WebResponse&) { unownedRan = true; });
    gate.Open();
    EXPECT_TRUE(DeliverUntil(web, [&] { return web.PendingCount() == 0; }));
    EXPECT_FALSE(inFlightRan);
    EXPECT_FALSE(queuedRan);
    EXPECT_TRUE(livingRan);
    EXPECT_TRUE(unownedRan);
}

TEST_F(CurlWebTest, ExchangesWithoutAnAnswerReportStatusZeroAndTheCause) {
    struct Case {
        std::string name;
        WebRequest request;
        std::string fragment;  // expected in the error, compared without letter case
    };
    RefusingPort refusing;
    ASSERT_GT(refusing.port, 0);
    WebRequest slow = Request("GET", server.Url("/hold"));
    slow.timeout = 200ms;
    WebRequest injected = Request("GET", server.Url("/echo"));
    injected.headers = {{"X-Token", "a\r\nX-Evil: 1"}};
    const std::vector<Case> cases = {
        {"refused", Request("GET", "http://127.0.0.1:" + std::to_string(refusing.port) + "/"),
         "connect"},
        {"timeout", slow, "time"},
        {"https to a plain server", Request("GET", server.Url("/echo", "https")), "ssl"},
        {"scheme not allowed", Request("GET", server.Url("/echo", "ftp")), "protocol"},
        {"empty URL", Request("GET", ""), "url"},
        {"bad method", Request("GE T", server.Url("/echo")), "method"},
        {"line break in a header", injected, "header"},
    };
    CurlWeb web;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebResponse response = Exchange(web, c.request);
        EXPECT_EQ(response.status, 0);
        EXPECT_FALSE(response.Answered());
        EXPECT_TRUE(response.body.empty());
        EXPECT_NE(Lower(response.error).find(c.fragment), std::string::npos) << response.error;
    }
}

// Past the limit a GET ends in an error (status 0), not in the last 3xx.
TEST_F(CurlWebTest, RedirectsAreFollowedForGetOnlyUpToTheLimit) {
    struct Case {
        std::string method;
        std::string path;
        int status;
        std::string body;
        std::optional<std::string> location;
    };
    const std::vector<Case> cases = {
        {"GET", "/redirect/2", 200, "landed", std::nullopt},
        {"GET", "/redirect/5", 200, "landed", std::nullopt},
        {"GET", "/redirect/6", 0, "", std::nullopt},
        {"GET", "/loop", 0, "", std::nullopt},
        {"POST", "/redirect/1", 302, "", "/redirect/0"},
    };
    CurlWeb web;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path);
        WebResponse response = Exchange(web, Request(c.method, server.Url(c.path)));
        EXPECT_EQ(response.status, c.status) << response.error;
        EXPECT_EQ(response.body, c.body);
        // Only the final response's headers are kept.
        EXPECT_EQ(response.Header("Location"), c.location);
        if (c.status == 0) {
            EXPECT_NE(Lower(response.error).find("redirect"), std::string::npos) << response.error;
        }
    }
}

TEST_F(CurlWebTest, AnswersOverTheLimitAreCutOff) {
    struct Case {
        std::string route;
        size_t size;
        bool fits;
    };
    const std::vector<Case> cases = {
        {"/sized/", kLimit, true},
        {"/sized/", kLimit + 1, false},
        {"/chunked/", kLimit, true},
        {"/chunked/", kLimit + 1, false},
    };
    CurlWeb web;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route + std::to_string(c.size));
        WebResponse response =
            Exchange(web, Request("GET", server.Url(c.route + std::to_string(c.size))));
        if (c.fits) {
            EXPECT_EQ(response.status, 200) << response.error;
            EXPECT_EQ(response.body.size(), c.size);
        } else {
            EXPECT_EQ(response.status, 0);
            EXPECT_EQ(response.error, "the answer is larger than 8 MiB");
            EXPECT_TRUE(response.body.empty());
        }
    }
}

TEST_F(CurlWebTest, DestructionWithRequestsInFlightRunsNoCallback) {
    auto web = std::make_unique<CurlWeb>();
    int ran = 0;
    for (int i = 0; i < 3; ++i) {
        web->Send(Request("GET", server.Url("/hold")), nullptr, [&](const WebResponse&) { ++ran; });
    }
    web->Send(Request("GET", server.Url("/fast")), nullptr, [&](const WebResponse&) { ++ran; });
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!web->WaitForAnswer(100ms) && std::chrono::steady_clock::now() < deadline) {
    }
    web.reset();
    EXPECT_EQ(ran, 0);
}

// A certificate no trusted authority signed is refused: verification is on.
TEST(CurlWebTls, UntrustedCertificateIsRefused) {
    constexpr char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBkTCCATagAwIBAgIUWlCbu1k+8g/g5BUWspOyCR8tRT8wCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIyNTE5NDQyOFoYDzIxMjYxMjAx
MTk0NDI4WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAASzrYzYT5/kjg+XfQEn0TiLm9M7ToVbXq/A811tPQOelQpYZAxMd43t
qDRJZZtisI6OWUtplDsgVv8qqpXlL8Buo2QwYjAdBgNVHQ4EFgQUiBfKpfXGWo7S
NSqS9+d4hDYMm1swHwYDVR0jBBgwFoAUiBfKpfXGWo7SNSqS9+d4hDYMm1swDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0kAMEYC
IQDp3OKRyG9EnsidAfQmii96yX+mFAHHLaL2AL0yuaryYwIhAJ3Fm5SFF6oSJitm
MY/swbKDoy3gPtCOBPdw5+xz16wI
-----END CERTIFICATE-----
)";
    // A throwaway key for the self-signed loopback certificate above; it guards nothing.
    constexpr char kPrivateKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgQeYb/GaZNHzVtwXn
ygXIJRPVnhP21svcbObUUXUSxfehRANCAASzrYzYT5/kjg+XfQEn0TiLm9M7ToVb
Xq/A811tPQOelQpYZAxMd43tqDRJZZtisI6OWUtplDsgVv8qqpXlL8Bu
-----END PRIVATE KEY-----
)";
    Engine::TemporaryFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    auto certificatePath = folder.Path() / "certificate.pem";
    auto keyPath = folder.Path() / "key.pem";
    std::ofstream(certificatePath) << kCertificate;
    std::ofstream(keyPath) << kPrivateKey;
    auto tlsServer = std::make_unique<httplib::SSLServer>(certificatePath.c_str(), keyPath.c_str());
    ASSERT_TRUE(tlsServer->is_valid());
    LocalServer server(std::move(tlsServer));
    server.Routes().Get("/echo",
                        [](const auto&, auto& res) { res.set_content("ok", "text/plain"); });
    server.Start();

    CurlWeb web;
    WebResponse response = Exchange(web, Request("GET", server.Url("/echo", "https")));
    EXPECT_EQ(response.status, 0);
    EXPECT_NE(Lower(response.error).find("certificate"), std::string::npos) << response.error;
}

}  // namespace
