// The deep-link socket: a running game receives what `--deep-link` sends, the socket is private
// (another user cannot hand it a link), one game per data folder, stale sockets are replaced,
// oversized or odd messages are refused, and a sender that stalls cannot hold up the game.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <future>
#include <thread>

#include "engine/log.h"
#include "platform/desktop/deep_link_socket.h"
#include "platform/headless/temporary_folder.h"

namespace Testing {
namespace {

using Engine::DeepLinkSocket;

using Delivery = DeepLinkSocket::Delivery;

// Sends `url` while `socket` is polled, as the game's frames would.
Delivery SendWhilePolling(DeepLinkSocket& socket, const std::filesystem::path& path,
                      const std::string& url, std::vector<std::string>& received,
                      std::string* error = nullptr) {
    auto sent =
        std::async(std::launch::async, [&] { return DeepLinkSocket::Send(path, url, error); });
    while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        for (auto& got : socket.Receive()) {
            received.push_back(got);
        }
    }
    for (auto& got : socket.Receive()) {
        received.push_back(got);
    }
    return sent.get();
}

// Writes raw bytes to the socket as a sender that ignores the rules.
void RawSend(const std::filesystem::path& path, const std::string& bytes) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        sent += static_cast<size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    close(fd);
}

TEST(DeepLinkSocketTest, ARunningGameReceivesTheLinkOnAPrivateSocket) {
    Engine::TemporaryFolder folder;
    auto path = DeepLinkSocket::PathIn(folder.Path());
    std::string error;
    EXPECT_EQ(DeepLinkSocket::Send(path, "orbelle://zbd?code=1", &error), Delivery::NoGame);
    EXPECT_NE(error.find("no game listens"), std::string::npos) << error;

    auto socket = DeepLinkSocket::Listen(path, &error);
    ASSERT_TRUE(socket) << error;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::vector<std::string> received;
    EXPECT_EQ(SendWhilePolling(*socket, path, "orbelle://zbd?code=1&state=s", received),
              Delivery::Delivered);
    EXPECT_EQ(SendWhilePolling(*socket, path, "orbelle://zbd?code=2", received),
              Delivery::Delivered);
    EXPECT_EQ(received,
              (std::vector<std::string>{"orbelle://zbd?code=1&state=s", "orbelle://zbd?code=2"}));
    EXPECT_TRUE(socket->Receive().empty());
    socket.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(DeepLinkSocketTest, OneGamePerDataFolderAndAStaleSocketIsReplaced) {
    Engine::TemporaryFolder folder;
    auto path = DeepLinkSocket::PathIn(folder.Path());
    std::string error;
    {
        Engine::CapturingLog log;
        auto first = DeepLinkSocket::Listen(path, &error);
        ASSERT_TRUE(first);
        bool anotherGame = false;
        EXPECT_FALSE(DeepLinkSocket::Listen(path, &error, &anotherGame));
        EXPECT_TRUE(anotherGame);
        EXPECT_NE(error.find("another game already listens"), std::string::npos) << error;
        // The check leaves nothing for the running game but a silent empty connection.
        EXPECT_TRUE(first->Receive().empty());
        EXPECT_FALSE(log.Contains(Engine::LogLevel::Warning, "refused"));
    }
    // A leftover file where nobody listens (a game that crashed).
    std::ofstream(path) << "left over";
    std::string error2;
    EXPECT_EQ(DeepLinkSocket::Send(path, "orbelle://zbd?x=1", &error2), Delivery::NoGame) << error2;
    bool anotherGame = true;
    auto again = DeepLinkSocket::Listen(path, &error, &anotherGame);
    ASSERT_TRUE(again) << error;
    EXPECT_FALSE(anotherGame);
    std::vector<std::string> received;
    EXPECT_EQ(SendWhilePolling(*again, path, "orbelle://zbd?x=1", received), Delivery::Delivered);
    EXPECT_EQ(received.size(), 1u);
}

// A game that listens but takes nothing (a window that stopped its frames): the sender must not
// take it for "no game" and start a second one on the same data, and a new game must not start.
TEST(DeepLinkSocketTest, AListenerThatNeverReadsIsNotTakenForNoGame) {
    Engine::TemporaryFolder folder;
    auto path = DeepLinkSocket::PathIn(folder.Path());
    std::string error;
    auto silent = DeepLinkSocket::Listen(path, &error);
    ASSERT_TRUE(silent) << error;

    EXPECT_EQ(DeepLinkSocket::Send(path, "orbelle://zbd?code=1", &error), Delivery::Failed);
    EXPECT_NE(error.find("did not answer within 2 s"), std::string::npos) << error;

    // Its queue fills up; then a sender is told at once, without waiting.
    std::vector<int> queued;
    for (int i = 0; i < 64; ++i) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            break;
        }
        queued.push_back(fd);
    }
    ASSERT_LT(queued.size(), 64u);
    EXPECT_EQ(DeepLinkSocket::Send(path, "orbelle://zbd?code=1", &error), Delivery::Failed);
    EXPECT_NE(error.find("queue is full"), std::string::npos) << error;
    bool anotherGame = false;
    EXPECT_FALSE(DeepLinkSocket::Listen(path, &error, &anotherGame));
    EXPECT_TRUE(anotherGame);
    EXPECT_TRUE(std::filesystem::exists(path));
    for (int fd : queued) {
        close(fd);
    }
}

TEST(DeepLinkSocketTest, MessagesThatBreakTheRulesAreRefused) {
    Engine::CapturingLog log;
    Engine::TemporaryFolder folder;
    auto path = DeepLinkSocket::PathIn(folder.Path());
    std::string error;
    auto socket = DeepLinkSocket::Listen(path, &error);
    ASSERT_TRUE(socket) << error;
    const std::string tooLong(DeepLinkSocket::kMaxUrlBytes + 1, 'a');
    for (const std::string& bad : {tooLong, std::string("orbelle://zbd?\ncode=1"),
                                   std::string("orbelle://zbd?\0x", 16), std::string()}) {
        EXPECT_FALSE(DeepLinkSocket::IsAcceptableUrl(bad));
        std::vector<std::string> received;
        EXPECT_EQ(SendWhilePolling(*socket, path, bad, received), Delivery::Failed);
        RawSend(path, bad);
        for (auto& got : socket->Receive()) {
            received.push_back(got);
        }
        EXPECT_TRUE(received.empty());
    }
    EXPECT_TRUE(DeepLinkSocket::IsAcceptableUrl(std::string(DeepLinkSocket::kMaxUrlBytes, 'a')));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "longer than 4096 bytes is refused"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "control characters is refused"));
}

TEST(DeepLinkSocketTest, APathTooLongForASocketIsAClearError) {
    std::string error;
    auto path = std::filesystem::path("/tmp") / std::string(200, 'd') / "deeplink.sock";
    EXPECT_FALSE(DeepLinkSocket::Listen(path, &error));
    EXPECT_NE(error.find("longer than a local socket allows"), std::string::npos) << error;
    EXPECT_EQ(DeepLinkSocket::Send(path, "orbelle://zbd", &error), Delivery::Failed);
}

// A connection that never sends its URL is cut off after the read time, the frame goes on, and
// the next sender is served.
TEST(DeepLinkSocketTest, AStalledSenderIsCutOffAndTheNextLinkStillArrives) {
    Engine::CapturingLog log;
    Engine::TemporaryFolder folder;
    auto path = DeepLinkSocket::PathIn(folder.Path());
    std::string error;
    auto socket = DeepLinkSocket::Listen(path, &error);
    ASSERT_TRUE(socket) << error;
    int stalled = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(stalled, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(connect(stalled, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(socket->Receive().empty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "did not arrive in time is refused"));
    std::vector<std::string> received;
    EXPECT_EQ(SendWhilePolling(*socket, path, "orbelle://zbd?code=3", received),
              Delivery::Delivered);
    EXPECT_EQ(received, (std::vector<std::string>{"orbelle://zbd?code=3"}));
    close(stalled);
}

// Only root can become another user for the test; the child does nothing but try to connect.
TEST(DeepLinkSocketTest, AnotherUserCannotHandALink) {
    if (getuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    Engine::TemporaryFolder folder;
    auto path = DeepLinkSocket::PathIn(folder.Path());
    std::string error;
    auto socket = DeepLinkSocket::Listen(path, &error);
    ASSERT_TRUE(socket) << error;
    // The folder itself must not be what stops the other user.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            _exit(3);
        }
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (connected) {
            const char link[] = "orbelle://zbd?code=4";
            send(fd, link, sizeof link - 1, MSG_NOSIGNAL);
        }
        _exit(connected ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another user connected to the socket";
    EXPECT_TRUE(socket->Receive().empty());
}

}  // namespace
}  // namespace Testing
