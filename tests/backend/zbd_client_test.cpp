// ZbdClient against a scripted ZBD on loopback: which answers make a payment sure (paid or
// failed) and which leave it unknown, what a lookup may call "no such payment", and TLS that is
// verified.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "backend/zbd_client.h"
#include "platform/headless/temporary_folder.h"

namespace Backend {
namespace {

// A ZBD whose payment and lookup answers the test sets.
class FakeZbd {
  public:
    explicit FakeZbd(std::unique_ptr<httplib::Server> made = std::make_unique<httplib::Server>())
        : http(std::move(made)) {
        http->Get(R"(/v0/gamertag/user-id/([^/]+))", [](const httplib::Request&,
                                                        httplib::Response& res) {
            res.set_content(R"({"success":true,"data":{"gamertag":"alice"}})", "application/json");
        });
        http->Post("/v0/gamertag/send-payment",
                   [this](const httplib::Request& req, httplib::Response& res) {
                       lastPayment = req.body;
                       std::this_thread::sleep_for(delay);
                       res.status = status;
                       res.set_content(body, "application/json");
                   });
        http->Get(R"(/v0/gamertag/send-payment/([^/]+))",
                  [this](const httplib::Request&, httplib::Response& res) {
                      res.status = status;
                      res.set_content(body, contentType);
                  });
        port = http->bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http->listen_after_bind(); });
        while (!http->is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~FakeZbd() {
        http->stop();
        thread.join();
    }
    ZbdClient Client(const std::string& scheme = "http") const {
        ZbdEndpoint endpoint;
        endpoint.baseUrl = scheme + "://127.0.0.1:" + std::to_string(port) + "/";
        endpoint.apiKey = "key";
        endpoint.timeout = std::chrono::milliseconds(300);
        return ZbdClient(endpoint);
    }

    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::chrono::milliseconds delay{0};
    std::string lastPayment;

  private:
    std::unique_ptr<httplib::Server> http;
    int port = 0;
    std::thread thread;
};

TEST(ZbdClientTest, APaymentIsSureOnlyWhenZbdSaysSo) {
    FakeZbd zbd;
    struct Case {
        const char* what;
        int status;
        std::string body;
        int delayMs;
        PaymentState expected;
    };
    const Case cases[] = {
        {"settled", 200, R"({"success":true,"data":{"status":"settled"}})", 0, PaymentState::Paid},
        {"still processing", 200, R"({"success":true,"data":{"status":"processing"}})", 0,
         PaymentState::Unknown},
        {"a refusal", 400, R"({"success":false,"message":"Insufficient balance"})", 0,
         PaymentState::Failed},
        {"rate limited", 429, R"({"success":false,"message":"Slow down"})", 0,
         PaymentState::Failed},
        {"a clash with an earlier payment of the id", 409, R"({"success":false})", 0,
         PaymentState::Unknown},
        {"a server error", 500, "oops", 0, PaymentState::Unknown},
        {"a gateway timeout", 504, "", 0, PaymentState::Unknown},
        {"a settled answer with bytes after a NUL", 200,
         std::string(R"({"success":true,"data":{"status":"settled"}})") + std::string("\0}", 2), 0,
         PaymentState::Unknown},
        {"no answer in time", 200, R"({"success":true,"data":{"status":"settled"}})", 900,
         PaymentState::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zbd.status = c.status;
        zbd.body = c.body;
        zbd.delay = std::chrono::milliseconds(c.delayMs);
        PaymentReport report = zbd.Client().Pay("ref-1", "user-1", 7000, "Orbelle withdrawal");
        EXPECT_EQ(report.state, c.expected) << report.detail;
    }
    // The payment names the looked-up gamertag, the amount in msat as text, and our id.
    nlohmann::json sent = nlohmann::json::parse(zbd.lastPayment);
    EXPECT_EQ(sent["gamertag"], "alice");
    EXPECT_EQ(sent["amount"], "7000");
    EXPECT_EQ(sent["internalId"], "ref-1");
}

TEST(ZbdClientTest, ALookupCallsAPaymentMissingOnlyOnZbdsOwnWord) {
    FakeZbd zbd;
    struct Case {
        const char* what;
        int status;
        std::string body;
        const char* contentType;
        PaymentState expected;
    };
    const Case cases[] = {
        {"settled", 200, R"({"success":true,"data":{"status":"completed"}})", "application/json",
         PaymentState::Paid},
        {"failed", 200, R"({"success":true,"data":{"status":"failed"}})", "application/json",
         PaymentState::Failed},
        {"unknown to ZBD", 404, R"({"success":false,"message":"No payment"})", "application/json",
         PaymentState::NotFound},
        // A 404 page from something on the way is not ZBD's word.
        {"a proxy's 404 page", 404, "<html>Not Found</html>", "text/html", PaymentState::Unknown},
        {"a server error", 503, "", "text/plain", PaymentState::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zbd.status = c.status;
        zbd.body = c.body;
        zbd.contentType = c.contentType;
        EXPECT_EQ(zbd.Client().Lookup("ref-1").state, c.expected);
    }
}

TEST(ZbdClientTest, APaymentNeverSentIsASureFailure) {
    // A port nothing listens on (bound for a moment, then closed): nothing can have left.
    ZbdEndpoint endpoint;
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(probe, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);
    endpoint.baseUrl = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    endpoint.timeout = std::chrono::milliseconds(300);
    EXPECT_EQ(ZbdClient(endpoint).Pay("ref", "user", 1000, "x").state, PaymentState::Failed);
    EXPECT_FALSE(ZbdClient(endpoint).ExchangeCode("code", std::string(43, 'a')).value);
}

// A certificate no trusted authority signed is refused: nothing is sent to it.
TEST(ZbdClientTest, AnUntrustedCertificateIsRefusedAndNothingIsPaid) {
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
    auto certificatePath = folder.Path() / "certificate.pem";
    auto keyPath = folder.Path() / "key.pem";
    std::ofstream(certificatePath) << kCertificate;
    std::ofstream(keyPath) << kPrivateKey;
    auto tls = std::make_unique<httplib::SSLServer>(certificatePath.c_str(), keyPath.c_str());
    ASSERT_TRUE(tls->is_valid());
    FakeZbd zbd(std::move(tls));
    zbd.body = R"({"success":true,"data":{"status":"settled"}})";

    ZbdAnswer<ZbdTokens> tokens = zbd.Client("https").ExchangeCode("code", std::string(43, 'a'));
    EXPECT_FALSE(tokens.value);
    EXPECT_NE(tokens.problem.find("could not be reached"), std::string::npos) << tokens.problem;
    EXPECT_EQ(zbd.Client("https").Pay("ref", "user", 1000, "x").state, PaymentState::Failed);
    EXPECT_TRUE(zbd.lastPayment.empty());
}

}  // namespace
}  // namespace Backend
