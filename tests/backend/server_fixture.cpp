// The loopback server fixture shared by the server tests.
#include "server_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "backend/sqlite_store.h"

namespace BackendTest {

// Runs a BackendServer inside the test process and talks to it over real loopback sockets. A
// StartServer overload must run before the call helpers, because they read the port from the
// running server. Call turns JSON into text for CallRaw, which posts it and parses the answer;
// LogIn and Script build on Call, SendRaw works below HTTP, and Balance reads the store directly.
// The server's log callback and LogLines share logLines under logMutex, with logGrew waking the
// waiting test.
TempFolder::TempFolder() {
    std::random_device seed;
    path = std::filesystem::temp_directory_path() /
           ("orbelle-backend-test-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, since an exception leaving a
    // destructor would end the process.
    std::filesystem::remove_all(path, ignored);
}

std::filesystem::path ContentDir() {
    const char* fromEnvironment = std::getenv("ORBELLE_CONTENT_DIR");
    return fromEnvironment ? std::filesystem::path(fromEnvironment)
                           : std::filesystem::path(ORBELLE_SOURCE_DIR) / "content";
}

ServerFixture::~ServerFixture() {
    // Stopping here comes before any member is destroyed. The log callback uses logMutex, logGrew
    // and logLines, which are declared after server and so are destroyed before it. The pointer is
    // null when a test never started a server.
    if (server) {
        server->Stop();
    }
}

Backend::ServerOptions ServerFixture::Options() {
    Backend::ServerOptions options;
    options.listenAddress = "127.0.0.1";
    // Port 0 lets the system pick a free port, so test processes can run side by side; Port()
    // gives the real one.
    options.port = 0;
    options.content = Backend::TitleContentIn(ContentDir());
    options.clock = [this] { return clock.Now(); };
    options.requestLog = [this](const std::string& line) {
        {
            // The inner scope releases the lock before notifying, so a woken LogLines can take it
            // at once.
            std::lock_guard<std::mutex> lock(logMutex);
            logLines.push_back(line);
        }
        logGrew.notify_all();
    };
    options.threads = 8;
    return options;
}

void ServerFixture::StartServer(Backend::ServerOptions options) {
    StartServer(std::move(options), std::make_unique<Backend::SqliteStore>(
                                        (folder.Path() / "backend.sqlite").string()));
}

void ServerFixture::StartServer(Backend::ServerOptions options,
                                std::unique_ptr<Backend::Store> store) {
    server = std::make_unique<Backend::BackendServer>(std::move(store), std::move(options));
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
}

Answer ServerFixture::Call(const std::string& call, const json& body, const std::string& ticket) {
    return CallRaw(call, body.dump(), ticket);
}

Answer ServerFixture::CallRaw(const std::string& call, const std::string& rawBody,
                              const std::string& ticket, const httplib::Headers& extraHeaders,
                              const std::string& contentType) {
    httplib::Client client("127.0.0.1", server->Port());
    client.set_read_timeout(10, 0);
    httplib::Headers headers = extraHeaders;
    // An empty ticket sends no header at all, which the server answers differently from a wrong
    // ticket.
    if (!ticket.empty()) {
        headers.emplace("X-Authorization", ticket);
    }
    httplib::Result result =
        client.Post(("/Client/" + call).c_str(), headers, rawBody, contentType.c_str());
    Answer answer;
    // Without any HTTP answer the test fails and the caller gets httpStatus 0.
    if (!result) {
        ADD_FAILURE() << "no answer to " << call << ": " << httplib::to_string(result.error());
        return answer;
    }
    answer.httpStatus = result->status;
    answer.headers = result->headers;
    // With exceptions off, a body that is not JSON becomes a discarded value instead of throwing.
    answer.body = json::parse(result->body, nullptr, false);
    return answer;
}

RawExchange ServerFixture::SendRaw(const std::string& bytes, std::chrono::seconds guard) {
    RawExchange exchange;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server->Port()));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "cannot connect";
        if (fd >= 0) {
            close(fd);
        }
        return exchange;
    }
    // With sending and receiving on one thread, a send blocked on full buffers would keep recv
    // from ever running.
    std::thread writer([&] {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
            // SIGPIPE that would kill the process.
            ssize_t count = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            // The server may close before it has read everything: that is what is tested.
            if (count <= 0) {
                return;
            }
            sent += static_cast<size_t>(count);
        }
    });
    auto deadline = std::chrono::steady_clock::now() + guard;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        // The 100 ms timeout makes the loop look at the deadline again even when nothing arrives.
        if (poll(&ready, 1, 100) <= 0) {
            continue;
        }
        char buffer[4096];
        ssize_t count = recv(fd, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative count an error such as a reset; both count as
        // closed.
        if (count <= 0) {
            exchange.closedByServer = true;
            break;
        }
        exchange.received.append(buffer, static_cast<size_t>(count));
    }
    // Unblocks a writer still sending to a server that stopped reading.
    shutdown(fd, SHUT_RDWR);
    // The descriptor is closed only after the join, because the writer may still be using it.
    writer.join();
    close(fd);
    return exchange;
}

Login ServerFixture::LogIn(const std::string& customId) {
    Answer answer = Call("LoginWithCustomID",
                         {{"TitleId", "ORBELLE"}, {"CustomId", customId}, {"CreateAccount", true}});
    EXPECT_EQ(answer.httpStatus, 200) << answer.body.dump();
    if (answer.httpStatus != 200) {
        return {};
    }
    return {answer.body["data"]["PlayFabId"], answer.body["data"]["SessionTicket"]};
}

json ServerFixture::Script(const Login& who, const std::string& functionName,
                           const json& parameter) {
    json body = {{"FunctionName", functionName}};
    // A null parameter leaves the key out instead of sending a JSON null.
    if (!parameter.is_null()) {
        body["FunctionParameter"] = parameter;
    }
    Answer answer = Call("ExecuteCloudScript", body, who.ticket);
    EXPECT_EQ(answer.httpStatus, 200) << answer.body.dump();
    return answer.body.value("data", json::object());
}

int64_t ServerFixture::Balance(const std::string& playFabId, const std::string& currency) {
    auto balances = server->GetStore().Balances(playFabId);
    auto it = balances.find(currency);
    return it == balances.end() ? 0 : it->second;
}

std::vector<std::string> ServerFixture::LogLines(size_t atLeast) {
    std::unique_lock<std::mutex> lock(logMutex);
    // The condition is tested before waiting, so atLeast 0 returns at once. After five seconds the
    // result may be shorter than asked, so callers check its size.
    logGrew.wait_for(lock, std::chrono::seconds(5), [&] { return logLines.size() >= atLeast; });
    return logLines;
}

}  // namespace BackendTest
