// The fault server: one thread accepts, one thread per connection reads a single request and
// answers it in the current mode, always closing the connection afterwards (so a relayed answer
// is simply read to its end).
#include "common/fault_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

namespace Testing {
namespace {

using namespace std::chrono_literals;

// Bounds a header block whose end has not arrived. ReadRequest tests it before each read, so the
// buffer can pass it by up to one 4096-byte read before the request is dropped.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxBodyBytes = 1 << 20;
constexpr auto kPollStep = 20ms;

// The one table behind FaultModeName, ParseFaultMode and EveryFault. A mode without a row here
// prints as "?", cannot be parsed and is left out of EveryFault.
const std::pair<FaultMode, const char*> kNames[] = {
    {FaultMode::Down, "down"},
    {FaultMode::Slow, "slow"},
    {FaultMode::ServerErrorHtml, "500-html"},
    {FaultMode::ServerErrorEmpty, "500-empty"},
    {FaultMode::NotJson, "not-json"},
    {FaultMode::WrongShape, "wrong-shape"},
    {FaultMode::TruncatedJson, "truncated-json"},
    {FaultMode::CutMidBody, "cut-mid-body"},
    {FaultMode::Relay, "relay"},
};

// Every field a client might read, each of the wrong type.
constexpr char kWrongShape[] =
    R"({"code":200,"status":"OK","data":{"PlayFabId":42,"SessionTicket":["not","text"],)"
    R"("InfoResultPayload":7,"Data":"nothing","Catalog":{},"News":"none","Inventory":"none",)"
    R"("VirtualCurrency":[],"FunctionName":false,"FunctionResult":{"type":1,"success":"yes"}},)"
    R"("datetime":12,"unixtime":"soon"})";
// Slow sends this in full, while TruncatedJson and CutMidBody send its first half. It has to stay
// valid JSON, so that the cut is the only thing wrong with those answers.
constexpr char kWholeAnswer[] =
    R"({"code":200,"status":"OK","data":{"PlayFabId":"17D16E6F3C99052F","NewlyCreated":false,)"
    R"("SessionTicket":"17D16E6F3C99052F-0-0-ORBELLE-0","InfoResultPayload":{}}})";
constexpr char kHtmlPage[] =
    "<html><head><title>500 Internal Server Error</title></head>"
    "<body><h1>Internal Server Error</h1></body></html>";

int BoundLoopbackSocket(int port, bool listen) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // Listen closes this port and binds it again at once. Without SO_REUSEADDR, connections still
    // in TIME_WAIT could make that second bind fail.
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (listen && ::listen(fd, 64) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads back the port the kernel chose for a bind to port 0. A result of 0 means failure, which
// the constructor turns into an exception.
int LocalPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

// Limits each single recv, not the whole exchange, so a peer that keeps sending small pieces keeps
// renewing it. For example, 1500 ms becomes 1 s and 500000 us.
void SetReadTimeout(int fd, std::chrono::milliseconds limit) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(limit.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
}

bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // client that has gone into an error return; otherwise SIGPIPE would end the whole test
        // process.
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The Content-Length of a request's header block; 0 when absent or unreadable.
size_t ContentLength(const std::string& headers) {
    std::string lower = Lower(headers);
    // The leading line break anchors the match to the start of a header line, so
    // "X-Content-Length:" is not mistaken for it. The pattern is 17 characters long, which is the
    // offset added below.
    size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) {
        return 0;
    }
    size_t value = at + 17;
    size_t length = 0;
    while (value < lower.size() && lower[value] == ' ') {
        ++value;
    }
    while (value < lower.size() && std::isdigit(static_cast<unsigned char>(lower[value]))) {
        length = length * 10 + static_cast<size_t>(lower[value] - '0');
        // Checked after every digit, so the number is capped at 1 MiB long before it could
        // overflow. "42" goes 4, then 42; a value such as 99999999 returns kMaxBodyBytes.
        if (length > kMaxBodyBytes) {
            return kMaxBodyBytes;
        }
        ++value;
    }
    return length;
}

// One whole request (headers and body); empty when the client sent none in time.
std::string ReadRequest(int fd) {
    std::string request;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    size_t wanted = 0;
    while (true) {
        if (headerEnd == std::string::npos) {
            // Searches the whole buffer again after each read, because the blank line may be split
            // between two reads. Once found, `headerEnd` points at the first body byte and
            // `wanted` is the full size of the request.
            headerEnd = request.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                headerEnd += 4;
                wanted = headerEnd + ContentLength(request.substr(0, headerEnd));
            } else if (request.size() > kMaxHeaderBytes) {
                return {};
            }
        }
        if (headerEnd != std::string::npos && request.size() >= wanted) {
            return request;
        }
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // A timeout, an error and a client that closes early all end here. A partial request is
        // discarded, and Serve then closes the connection without answering or counting it.
        if (n <= 0) {
            return {};
        }
        request.append(buffer, static_cast<size_t>(n));
    }
}

// The announced length is separate from the body, so that CutMidBody can promise more bytes than
// it sends. WholeAnswer is the honest form. An empty content type leaves that header out.
std::string HttpAnswer(int status, const std::string& reason, const std::string& contentType,
                       const std::string& body, size_t announcedLength) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    if (!contentType.empty()) {
        head += "Content-Type: " + contentType + "\r\n";
    }
    head += "Content-Length: " + std::to_string(announcedLength) + "\r\nConnection: close\r\n\r\n";
    return head + body;
}

std::string WholeAnswer(int status, const std::string& reason, const std::string& contentType,
                        const std::string& body) {
    return HttpAnswer(status, reason, contentType, body, body.size());
}

// The request as the upstream should see it: the same, asking to close after the answer.
std::string ClosingRequest(const std::string& request) {
    size_t lineEnd = request.find("\r\n");
    size_t headerEnd = request.find("\r\n\r\n");
    std::string out = request.substr(0, lineEnd + 2);
    size_t at = lineEnd + 2;
    // The bound keeps the last header line and stops before the blank one. With no headers at all,
    // `at` already equals the bound and the loop is skipped. Connection lines are dropped in any
    // letter case, and the others keep their order.
    while (at < headerEnd + 2) {
        size_t next = request.find("\r\n", at);
        std::string line = request.substr(at, next - at);
        if (Lower(line).rfind("connection:", 0) != 0) {
            out += line + "\r\n";
        }
        at = next + 2;
    }
    out += "Connection: close\r\n\r\n";
    return out + request.substr(headerEnd + 4);
}

}  // namespace

std::string FaultModeName(FaultMode mode) {
    for (const auto& [each, name] : kNames) {
        if (each == mode) {
            return name;
        }
    }
    return "?";
}

std::optional<FaultMode> ParseFaultMode(const std::string& name) {
    for (const auto& [each, text] : kNames) {
        if (name == text) {
            return each;
        }
    }
    return std::nullopt;
}

std::vector<FaultMode> EveryFault() {
    std::vector<FaultMode> modes;
    for (const auto& entry : kNames) {
        if (entry.first != FaultMode::Relay) {
            modes.push_back(entry.first);
        }
    }
    return modes;
}

// Binds first, because the port must be known before BaseUrl can be used. The accept thread starts
// last, once the listener is settled, so a throw here leaves no thread running.
FaultServer::FaultServer(FaultMode startMode, std::chrono::milliseconds slowAnswerAfter)
    : slowAnswer(slowAnswerAfter), mode(startMode) {
    listener = BoundLoopbackSocket(0, false);
    port = listener >= 0 ? LocalPort(listener) : 0;
    if (port == 0) {
        if (listener >= 0) {
            ::close(listener);
        }
        throw std::runtime_error("the fault server found no loopback port");
    }
    Listen(startMode != FaultMode::Down);
    acceptor = std::thread([this] { AcceptLoop(); });
}

FaultServer::~FaultServer() {
    // The order matters. Joining the acceptor first means no further connection threads can be
    // added. The list is then swapped out and joined without the lock, because those threads take
    // `mutex` in ModeForRequest and Relay and would deadlock. The listener closes last, after its
    // readers are gone.
    stopping = true;
    if (acceptor.joinable()) {
        acceptor.join();
    }
    std::vector<std::thread> open;
    {
        std::lock_guard lock(mutex);
        open.swap(connections);
    }
    for (auto& thread : open) {
        thread.join();
    }
    if (listener >= 0) {
        ::close(listener);
    }
}

// Mode and listening state change under one lock, so AcceptLoop and ModeForRequest never see one
// without the other. Going from one answering mode to another leaves the socket alone.
void FaultServer::SetMode(FaultMode newMode) {
    std::lock_guard lock(mutex);
    mode = newMode;
    Listen(newMode != FaultMode::Down);
}

FaultMode FaultServer::Mode() const {
    std::lock_guard lock(mutex);
    return mode;
}

void FaultServer::SetUpstream(const std::string& baseUrl) {
    const std::string prefix = "http://127.0.0.1:";
    if (baseUrl.rfind(prefix, 0) != 0) {
        throw std::invalid_argument("the fault server relays to http://127.0.0.1:PORT only, got " +
                                    baseUrl);
    }
    std::string rest = baseUrl.substr(prefix.size());
    int value = 0;
    for (char c : rest) {
        if (c == '/') {
            break;
        }
        // Testing the size before the next digit keeps `value` below 655360, so it cannot
        // overflow. "8080/" gives 8, 80, 808, 8080 and stops at the slash. An empty port stays 0
        // and fails the check after the loop.
        if (!std::isdigit(static_cast<unsigned char>(c)) || value > 65535) {
            throw std::invalid_argument("the upstream's port is not a number: " + baseUrl);
        }
        value = value * 10 + (c - '0');
    }
    if (value <= 0 || value > 65535) {
        throw std::invalid_argument("the upstream's port is not a port: " + baseUrl);
    }
    // Locked only after the URL has passed, so a rejected one leaves the earlier upstream in
    // place.
    std::lock_guard lock(mutex);
    upstreamHost = "127.0.0.1";
    upstreamPort = value;
}

void FaultServer::RecoverAfter(size_t count) {
    std::lock_guard lock(mutex);
    faultsBeforeRecovery = count;
    // Zero means recovered already: the mode changes now instead of at the next request, and a
    // server that was Down starts listening.
    if (count == 0) {
        mode = FaultMode::Relay;
        Listen(true);
    }
}

std::string FaultServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port);
}

// Caller holds `mutex` (or is the constructor). A refusing port stays bound, so no other program
// takes it in between; leaving the listening state needs a fresh socket on the same port.
void FaultServer::Listen(bool on) {
    if (on == listening) {
        return;
    }
    if (on) {
        // If listen fails, the flag stays false and AcceptLoop keeps idling instead of polling a
        // socket that cannot accept.
        listening = ::listen(listener, 64) == 0;
        return;
    }
    ::close(listener);
    // The old socket has to be closed first to free the port. Binding the same number again keeps
    // URLs already handed out by BaseUrl valid.
    listener = BoundLoopbackSocket(port, false);
    listening = false;
}

void FaultServer::AcceptLoop() {
    while (!stopping) {
        int fd = -1;
        bool on = false;
        {
            // Takes a snapshot so that the poll below runs without the lock and does not hold up
            // SetMode. Both waits last one poll step, 20 ms, which bounds how long a mode change
            // or `stopping` goes unnoticed.
            std::lock_guard lock(mutex);
            fd = listener;
            on = listening;
        }
        if (!on || fd < 0) {
            std::this_thread::sleep_for(kPollStep);
            continue;
        }
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(kPollStep.count())) <= 0) {
            continue;
        }
        // Held through accept and the list insertion, so SetMode cannot close the listener between
        // the check and the accept. The flag is checked as well as the number, because a
        // replacement socket may get the same descriptor.
        std::lock_guard lock(mutex);
        if (fd != listener || !listening) {
            continue;  // went down while polling
        }
        int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            connections.emplace_back([this, connection] { Serve(connection); });
        }
    }
}

FaultMode FaultServer::ModeForRequest() {
    std::lock_guard lock(mutex);
    ++requestsSeen;
    FaultMode chosen = mode;
    // Requests answered by Relay do not use up the count. With a count of 2, the first request
    // lowers it to 1, the second lowers it to 0 and is still answered badly while `mode` becomes
    // Relay, and the third is relayed.
    if (chosen != FaultMode::Relay && faultsBeforeRecovery) {
        if (*faultsBeforeRecovery == 0) {
            chosen = mode = FaultMode::Relay;
        } else if (--*faultsBeforeRecovery == 0) {
            mode = FaultMode::Relay;
        }
    }
    return chosen;
}

void FaultServer::Serve(int connection) {
    // The destructor joins this thread, so a client that connects and stays silent must not block
    // it forever.
    SetReadTimeout(connection, 5s);
    std::string request = ReadRequest(connection);
    if (!request.empty() && !stopping) {
        // The mode is picked once the request is complete and passed by value, so a later SetMode
        // does not alter an answer under way.
        Answer(connection, ModeForRequest(), request);
    }
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
}

void FaultServer::Answer(int connection, FaultMode answerMode, const std::string& request) {
    const std::string whole = kWholeAnswer;
    switch (answerMode) {
        case FaultMode::Down:  // answered before it went down
        case FaultMode::ServerErrorEmpty:
            SendAll(connection, WholeAnswer(500, "Internal Server Error", "", ""));
            break;
        case FaultMode::Slow:
            HoldThenAnswer(connection);
            break;
        case FaultMode::ServerErrorHtml:
            SendAll(connection,
                    WholeAnswer(500, "Internal Server Error", "text/html", kHtmlPage));
            break;
        case FaultMode::NotJson:
            // The explicit length of 26 keeps the NUL byte and the two characters after it;
            // without it the string would end after 23 bytes.
            SendAll(connection, WholeAnswer(200, "OK", "application/json",
                                            std::string("\x89PNG not JSON at all <<\0>>", 26)));
            break;
        case FaultMode::WrongShape:
            SendAll(connection, WholeAnswer(200, "OK", "application/json", kWrongShape));
            break;
        case FaultMode::TruncatedJson: {
            // Sends 79 of the 159 bytes, ending right after the key "NewlyCreated". Content-Length
            // is 79 too, so only the JSON parser notices. CutMidBody sends the same half but
            // announces 159, so the HTTP client itself sees a short body.
            std::string cut = whole.substr(0, whole.size() / 2);
            SendAll(connection, WholeAnswer(200, "OK", "application/json", cut));
            break;
        }
        case FaultMode::CutMidBody:
            SendAll(connection, HttpAnswer(200, "OK", "application/json",
                                           whole.substr(0, whole.size() / 2), whole.size()));
            break;
        case FaultMode::Relay:
            Relay(connection, request);
            break;
    }
}

void FaultServer::HoldThenAnswer(int connection) {
    auto until = std::chrono::steady_clock::now() + slowAnswer;
    // Waits in short steps instead of one long sleep, so the destructor is not held for the whole
    // of `slowAnswer`. When stopping, the connection closes with no answer.
    while (!stopping && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(kPollStep);
    }
    if (!stopping) {
        SendAll(connection, WholeAnswer(200, "OK", "application/json", kWholeAnswer));
    }
}

void FaultServer::Relay(int connection, const std::string& request) {
    std::string host;
    int upstream = 0;
    {
        // Copies the target and releases the lock before any network call, so a slow upstream does
        // not block SetMode or other requests.
        std::lock_guard lock(mutex);
        host = upstreamHost;
        upstream = upstreamPort;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(upstream));
    ::inet_pton(AF_INET, host.empty() ? "127.0.0.1" : host.c_str(), &address.sin_addr);
    // With no upstream set the port is 0, so nothing is dialled and the client gets a 502.
    bool connected = fd >= 0 && upstream > 0 &&
                     ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (!connected || !SendAll(fd, ClosingRequest(request))) {
        SendAll(connection, WholeAnswer(502, "Bad Gateway", "text/plain", "no upstream"));
    } else {
        SetReadTimeout(fd, 10s);
        char buffer[4096];
        ssize_t n = 0;
        // Bytes pass through unparsed until the upstream closes, fails or stays silent for 10 s. A
        // client that stops reading ends the loop early.
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            if (!SendAll(connection, std::string(buffer, static_cast<size_t>(n)))) {
                break;
            }
        }
    }
    if (fd >= 0) {
        ::close(fd);
    }
}

}  // namespace Testing
