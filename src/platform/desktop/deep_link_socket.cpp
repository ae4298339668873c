// The deep-link socket over POSIX local sockets.
#include "platform/desktop/deep_link_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/log.h"

namespace Engine {
namespace {

// Carries one URL per connection from a sending process to the running game over a Unix stream
// socket. Send writes the URL, closes its writing half to mark the end, and waits for a one-byte
// answer; Receive accepts the waiting connections, has ReadOne check and read them, and replies
// '1' or '0'. Connect is shared: Send uses it to deliver, Listen to find out whether another game
// already holds the path. The game has to call Receive regularly, because a sender gives up after
// kAnswerSeconds without a reply.
constexpr int kReadTimeoutMs = 200;
// Used as a socket timeout, so it limits a single blocking send or recv call, not the whole
// exchange.
constexpr int kAnswerSeconds = 2;

// Callers may pass a null error when they do not want the reason.
void Say(std::string* error, const std::string& text) {
    if (error) {
        *error = text;
    }
}

// False when the path does not fit a socket address.
bool Address(const std::filesystem::path& path, sockaddr_un& address, std::string* error) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The comparison is >= because the terminating zero must fit too: with a 108-byte sun_path,
    // 107 characters pass and 108 are refused.
    if (text.size() >= sizeof address.sun_path) {
        Say(error, "the socket path " + text + " is longer than a local socket allows (" +
                       std::to_string(sizeof address.sun_path - 1) + " bytes)");
        return false;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// Callers act on the difference. NoListener lets Listen replace the file and Send report NoGame;
// Connected and Busy both mean a game is there; Error proves neither, so Listen leaves the file
// alone.
enum class Reach { Connected, NoListener, Busy, Error };

// A connection to whatever listens at `path`; -1 otherwise, with `reach` saying why. Connecting
// never blocks: a game whose queue is full (it stopped taking links) answers Busy at once.
int Connect(const std::filesystem::path& path, Reach& reach, std::string* error) {
    // Set first, so the early returns below need not set it; just the branches that know better
    // change it.
    reach = Reach::Error;
    sockaddr_un address;
    if (!Address(path, address, error)) {
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        Say(error, std::string("no local socket: ") + std::strerror(errno));
        return -1;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Saved at once, because close may overwrite errno.
        const int failure = errno;
        close(fd);
        // ENOENT means there is no socket file; ECONNREFUSED means the file exists but nobody
        // listens on it.
        if (failure == ENOENT || failure == ECONNREFUSED) {
            reach = Reach::NoListener;
            Say(error, "no game listens at " + path.string() + ": " + std::strerror(failure));
        } else if (failure == EAGAIN) {
            // A non-blocking connect to a local socket reports a full backlog as EAGAIN.
            reach = Reach::Busy;
            Say(error, "the game listening at " + path.string() +
                           " takes no deep links (its queue is full)");
        } else {
            Say(error, "cannot reach " + path.string() + ": " + std::strerror(failure));
        }
        return -1;
    }
    // Back to blocking mode: the send and receive timeouts that Send sets have an effect on
    // blocking calls, while a non-blocking recv would fail at once instead of waiting for the
    // answer.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    reach = Reach::Connected;
    return fd;
}

}  // namespace

std::filesystem::path DeepLinkSocket::PathIn(const std::filesystem::path& dataFolder) {
    return dataFolder / kFileName;
}

bool DeepLinkSocket::IsAcceptableUrl(const std::string& url) {
    return !url.empty() && url.size() <= kMaxUrlBytes &&
           std::none_of(url.begin(), url.end(), [](char c) {
               // Plain char may be signed. Without the cast, a UTF-8 byte such as 0xC3 would be
               // -61, fall below 0x20 and be taken for a control character.
               auto byte = static_cast<unsigned char>(c);
               return byte < 0x20 || byte == 0x7F;
           });
}

DeepLinkSocket::Delivery DeepLinkSocket::Send(const std::filesystem::path& path,
                                               const std::string& url, std::string* error) {
    if (!IsAcceptableUrl(url)) {
        Say(error, "a deep link must be 1 to " + std::to_string(kMaxUrlBytes) +
                       " bytes without control characters");
        return Delivery::Failed;
    }
    Reach reach;
    int fd = Connect(path, reach, error);
    if (fd < 0) {
        // Just NoListener may become NoGame, since a caller may start a game on that result.
        return reach == Reach::NoListener ? Delivery::NoGame : Delivery::Failed;
    }
    // A game that hangs must not hang the sender too.
    timeval wait{kAnswerSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    size_t sent = 0;
    while (sent < url.size()) {
        // send may take part of the data, so the loop continues from sent. MSG_NOSIGNAL turns a
        // connection closed by the game into an error return instead of a SIGPIPE that would end
        // the process.
        ssize_t n = send(fd, url.data() + sent, url.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            Say(error, std::string("the deep link could not be sent: ") + std::strerror(errno));
            close(fd);
            return Delivery::Failed;
        }
        sent += static_cast<size_t>(n);
    }
    // The end of the message is the end of the connection.
    shutdown(fd, SHUT_WR);
    char ack = 0;
    ssize_t n = recv(fd, &ack, 1, 0);
    close(fd);
    // 0 means the game closed without answering, -1 that the wait ran out or failed.
    if (n != 1) {
        Say(error, "the game listening at " + path.string() + " did not answer within " +
                       std::to_string(kAnswerSeconds) + " s");
        return Delivery::Failed;
    }
    if (ack != '1') {
        Say(error, "the running game refused the deep link");
        return Delivery::Failed;
    }
    return Delivery::Delivered;
}

std::unique_ptr<DeepLinkSocket> DeepLinkSocket::Listen(const std::filesystem::path& path,
                                                       std::string* error,
                                                       bool* anotherGameListens) {
    if (anotherGameListens) {
        *anotherGameListens = false;
    }
    sockaddr_un address;
    if (!Address(path, address, error)) {
        return nullptr;
    }
    Reach reach;
    // Kept apart from error because "no game listens" is the good outcome here and must not reach
    // the caller as a failure.
    std::string unreachable;
    int live = Connect(path, reach, &unreachable);
    if (live >= 0) {
        // The probe sends nothing. The game at the other end reads an empty message and drops it
        // without a warning.
        close(live);
    }
    if (reach == Reach::Connected || reach == Reach::Busy) {
        if (anotherGameListens) {
            *anotherGameListens = true;
        }
        Say(error, "another game already listens at " + path.string());
        return nullptr;
    }
    if (reach == Reach::Error) {
        Say(error, unreachable);
        return nullptr;
    }
    // Nobody answers there: whatever the file is, it is a leftover of a game that ended.
    std::error_code removeError;
    // bind fails while a file exists at the path. A failed removal is not checked here, as bind
    // then reports the problem.
    std::filesystem::remove(path, removeError);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        Say(error, std::string("no local socket: ") + std::strerror(errno));
        return nullptr;
    }
    // Made private from the start: the mask covers the moment between bind and chmod.
    mode_t previous = umask(0177);
    int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The mask belongs to the whole process, so it is restored right after bind, whether that
    // succeeded or not. 0777 without 0177 leaves 0600.
    umask(previous);
    if (bound != 0 || chmod(path.c_str(), 0600) != 0 || listen(fd, 8) != 0) {
        Say(error, "cannot listen at " + path.string() + ": " + std::strerror(errno));
        close(fd);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it. From here the object owns
    // the descriptor.
    return std::unique_ptr<DeepLinkSocket>(new DeepLinkSocket(fd, path));
}

DeepLinkSocket::DeepLinkSocket(int fd, std::filesystem::path socketPath)
    : listenFd(fd), path(std::move(socketPath)) {}

// Closes the socket before removing its file, so a sender arriving in between is refused and sees
// NoListener. The error_code overload keeps a failed removal from throwing out of the destructor.
DeepLinkSocket::~DeepLinkSocket() {
    close(listenFd);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

std::vector<std::string> DeepLinkSocket::Receive() {
    std::vector<std::string> urls;
    while (true) {
        // The listening socket is non-blocking, so accept4 fails as soon as the queue is empty,
        // which ends the loop.
        int connection = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            break;
        }
        std::string url = ReadOne(connection);
        // '1' tells the sender that the URL passed the checks and will be returned, not that the
        // game has acted on it.
        const char answer = url.empty() ? '0' : '1';
        send(connection, &answer, 1, MSG_NOSIGNAL);
        close(connection);
        if (!url.empty()) {
            urls.push_back(std::move(url));
        }
    }
    return urls;
}

std::string DeepLinkSocket::ReadOne(int connection) {
    ucred peer{};
    socklen_t length = sizeof peer;
    // The kernel supplies the peer's credentials, so the check does not rest on anything the
    // sender writes.
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        peer.uid != getuid()) {
        Log::Warning("[DeepLink] a deep link from another user is refused");
        return {};
    }
    std::string url;
    char buffer[1024];
    // One deadline covers the whole message. If the first bytes arrive after 150 ms, the next poll
    // gets about 50 ms, so a slow trickle cannot extend the wait.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{connection, POLLIN, 0};
        // The remaining time is tested first because poll takes a negative timeout as "wait
        // forever".
        if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
            Log::Warning("[DeepLink] a deep link that did not arrive in time is refused");
            return {};
        }
        ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return {};
        }
        // Zero bytes means the sender has closed its writing half: the message is complete.
        if (n == 0) {
            break;
        }
        url.append(buffer, static_cast<size_t>(n));
        // Checked after each piece, so the string holds at most 4096 + 1024 bytes before an
        // oversized message is dropped.
        if (url.size() > kMaxUrlBytes) {
            Log::Warning("[DeepLink] a deep link longer than " + std::to_string(kMaxUrlBytes) +
                         " bytes is refused");
            return {};
        }
    }
    if (url.empty()) {
        // A game checking whether this one still listens.
        return {};
    }
    // Empty and overlong messages have already been turned away, so a control character is the one
    // reason left to fail here.
    if (!IsAcceptableUrl(url)) {
        Log::Warning("[DeepLink] a deep link with control characters is refused");
        return {};
    }
    return url;
}

}  // namespace Engine
