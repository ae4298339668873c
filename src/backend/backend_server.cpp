// BackendServer over cpp-httplib: the routes, the body limit, the thread pool and keep-alive
// sizing, request ids, and the one log line per request.
#include "backend/backend_server.h"

#include <httplib.h>

#include <sys/socket.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

#include "backend/account_ids.h"
#include "backend/backend_crypto.h"
#include "backend/client_api.h"
#include "backend/playfab_envelope.h"
#include "backend/title_content.h"
#include "backend/world_time.h"
#include "backend/zbd_sandbox.h"
#include "backend/zbd_scripts.h"

namespace Backend {
namespace {

using nlohmann::json;

constexpr size_t kMaxBodyBytes = 64 * 1024;
// A body sent without a length is read (and dropped) up to this much past the limit, so the
// connection stays in step; beyond it the connection is given up.
constexpr size_t kMaxDrainBytes = 16 * 1024 * 1024;

constexpr const char* kPicturesRoute = "/catalog/images/";

// What the log line needs to know about the request this thread is serving. httplib runs the
// pre-routing handler, the route and the logger of one request on the same thread.
struct RequestTrace {
    std::chrono::steady_clock::time_point start;
    bool started = false;
    std::string accountId;
    // The envelope's code when it differs from the HTTP status (X-ReportErrorAsSuccess).
    int envelopeCode = 0;
    // The first line of an internal failure's reason.
    std::string internalError;
};
thread_local RequestTrace trace;

bool ReportErrorAsSuccess(const httplib::Request& req) {
    std::string value = req.get_header_value("X-ReportErrorAsSuccess");
    return value == "true" || value == "True" || value == "TRUE";
}

// Only routes this server knows are logged by path: anything else a client sends could carry a
// secret in its path.
std::string LoggedRoute(const httplib::Request& req) {
    const std::string& path = req.path;
    if (path == "/api/ip" || path == "/timemanager.php" || path == "/healthz") {
        return path;
    }
    if (path.rfind(kPicturesRoute, 0) == 0) {
        return kPicturesRoute;
    }
    if (path.rfind("/Client/", 0) == 0 && ClientApi::IsCall(path.substr(8))) {
        return path;
    }
    std::string sandboxRoute = ZbdSandbox::LoggedRoute(path);
    return sandboxRoute.empty() ? "(unknown route)" : sandboxRoute;
}

std::string LoggedMethod(const std::string& method) {
    for (const char* known : {"GET", "POST", "HEAD", "PUT", "DELETE", "OPTIONS", "PATCH"}) {
        if (method == known) {
            return method;
        }
    }
    return "OTHER";
}

}  // namespace

struct BackendServer::Impl {
    Impl(std::unique_ptr<Store> s, ServerOptions o);

    void Configure();
    void ServeClientCall(const httplib::Request& req, httplib::Response& res,
                         const httplib::ContentReader& reader);
    void ServePicture(const httplib::Request& req, httplib::Response& res);
    void SendEnvelope(const httplib::Request& req, httplib::Response& res, int httpStatus,
                      const json& envelope);
    void SendError(const httplib::Request& req, httplib::Response& res, const ApiError& error);
    // Ends the connection once the answer already in `res` is sent, so that bytes the client sent
    // after a refused body are never read as requests.
    void CloseAfter(httplib::Response& res);
    // Fills the body of an error httplib raised itself (unread body, no route, bad request line).
    void FillHttplibError(const httplib::Request& req, httplib::Response& res);
    // The limits in force: the options' own, or the internal title data over the derived
    // defaults (seeding what is missing). Throws StoreError.
    Limits LoadLimits();
    void LogRequest(const httplib::Request& req, const httplib::Response& res);
    void SettleEveryInterval();
    void Log(const std::string& line);

    std::unique_ptr<Store> store;
    ServerOptions options;
    WallClock clock;
    Limits limits;
    AccountIds accountIds;
    TitleContent content;
    const date::time_zone* zone = nullptr;
    // The ZBD credentials in force (the sandbox's made up when not given).
    ZbdOptions zbd;
    std::string zbdBaseUrl;
    std::unique_ptr<ZbdSandbox> sandbox;
    std::unique_ptr<ZbdScripts> zbdScripts;
    std::unique_ptr<ClientApi> api;
    // Settles pending withdrawals every `zbd.settleInterval` until Stop.
    std::thread settler;
    std::mutex settlerMutex;
    std::condition_variable settlerWake;
    bool settlerStop = false;
    httplib::Server http;
    std::thread listener;
    std::atomic<bool> listenerDone{false};
    int port = 0;
    // The listening socket, caught while httplib makes it, to widen its accept queue.
    socket_t listenSocket = INVALID_SOCKET;
    std::string requestIdPrefix;
    std::atomic<uint64_t> requestCount{0};
    std::mutex logMutex;
    std::mutex stateMutex;
    std::condition_variable stateChanged;
    bool started = false;
    bool stopped = false;
};

BackendServer::Impl::Impl(std::unique_ptr<Store> s, ServerOptions o)
    : store(std::move(s)),
      options(std::move(o)),
      clock(options.clock ? options.clock : [] { return std::chrono::system_clock::now(); }),
      accountIds(*store, options.accountIdSeed) {}

void BackendServer::Impl::ServePicture(const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    const std::string extension = req.matches[2];
    std::optional<std::string> bytes;
    for (const std::filesystem::path& folder : options.content.catalogImages) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(folder / name, ec)) {
            continue;
        }
        std::ifstream in(folder / name, std::ios::binary);
        if (in) {
            bytes = std::string(std::istreambuf_iterator<char>(in), {});
        }
        break;
    }
    if (!bytes) {
        res.status = 404;
        res.set_content("no picture " + name, "text/plain");
        return;
    }
    res.set_content(*bytes, extension == "png" ? "image/png" : "image/jpeg");
}

void BackendServer::Impl::Configure() {
    int threads = std::max(1, options.threads);
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_keep_alive_max_count(static_cast<size_t>(std::max(1, options.keepAliveRequests)));
    http.set_keep_alive_timeout(std::max(1, options.keepAliveSeconds));
    // Bodies with a length above the limit are skipped by httplib and answered 413 here.
    http.set_payload_max_length(kMaxBodyBytes);
    // httplib writes headers and body separately: without this every answer waits ~40 ms for the
    // client's delayed acknowledgement.
    http.set_tcp_nodelay(true);
    http.set_socket_options([this](socket_t sock) {
        httplib::default_socket_options(sock);
        listenSocket = sock;
    });

    http.set_pre_routing_handler([this](const httplib::Request&, httplib::Response& res) {
        trace = RequestTrace{std::chrono::steady_clock::now(), true, "", 0};
        res.set_header("X-RequestId", requestIdPrefix + "-" + std::to_string(++requestCount));
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.Post(R"(/Client/([^/]*))",
              [this](const httplib::Request& req, httplib::Response& res,
                     const httplib::ContentReader& reader) { ServeClientCall(req, res, reader); });
    // Any other method on a call is the client's mistake, answered in the call's own envelope.
    auto wrongMethod = [this](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Allow", "POST");
        SendError(req, res, Errors::MethodNotAllowed(LoggedMethod(req.method)));
    };
    const std::string anyCall = R"(/Client/(.*))";
    http.Get(anyCall, wrongMethod);
    http.Put(anyCall, wrongMethod);
    http.Patch(anyCall, wrongMethod);
    http.Delete(anyCall, wrongMethod);
    http.Options(anyCall, wrongMethod);
    // Picture names are plain file names (the pattern leaves no way out of the folder).
    http.Get(R"(/catalog/images/([A-Za-z0-9_-]+\.(png|jpg|jpeg)))",
             [this](const httplib::Request& req, httplib::Response& res) { ServePicture(req, res); });
    http.Get("/api/ip", [this](const httplib::Request& req, httplib::Response& res) {
        res.set_content(JsonText(WorldTimeRecord(*zone, clock(), req.remote_addr)),
                        "application/json");
    });
    http.Get("/timemanager.php", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(TimeManagerLine(*zone, clock()), "text/plain");
    });
    if (sandbox) {
        sandbox->Register(http);
    }
    http.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
        try {
            store->NewsCount();
            res.set_content("ok", "text/plain");
        } catch (const std::exception&) {
            res.status = 503;
            res.set_content("store unavailable", "text/plain");
        }
    });
    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request& req, httplib::Response& res) {
            if (res.body.empty()) {
                FillHttplibError(req, res);
            }
            return httplib::Server::HandlerResponse::Handled;
        }));
    http.set_exception_handler(
        [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
            SendError(req, res, Errors::InternalServerError());
        });
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        LogRequest(req, res);
    });
}

void BackendServer::Impl::ServeClientCall(const httplib::Request& req, httplib::Response& res,
                                          const httplib::ContentReader& reader) {
    std::string body;
    bool tooLarge = false;
    size_t dropped = 0;
    auto receive = [&](const char* data, size_t length) {
        if (!tooLarge && body.size() + length <= kMaxBodyBytes) {
            body.append(data, length);
            return true;
        }
        if (!tooLarge) {
            tooLarge = true;
            std::string().swap(body);
        }
        dropped += length;
        return dropped <= kMaxDrainBytes;
    };
    bool read = req.is_multipart_form_data()
                    ? reader([](const httplib::MultipartFormData&) { return true; },
                             [&](const char* data, size_t length) { return receive(data, length); })
                    : reader(receive);
    // httplib marks 413 when the declared length is above the limit.
    if (tooLarge || res.status == 413) {
        SendError(req, res, Errors::BodyTooLarge(kMaxBodyBytes));
        CloseAfter(res);
        return;
    }
    if (!read) {
        SendError(req, res, Errors::InvalidParams("The request body could not be read."));
        return;
    }
    if (req.is_multipart_form_data()) {
        SendError(req, res, Errors::InvalidParams("The request body must be a JSON object."));
        return;
    }
    ClientRequest request;
    request.call = req.matches[1];
    request.body = std::move(body);
    if (req.has_header("X-Authorization")) {
        request.ticket = req.get_header_value("X-Authorization");
    }
    ClientReply reply = api->Handle(request);
    trace.accountId = reply.accountId;
    trace.internalError = reply.internalError.substr(0, reply.internalError.find('\n'));
    SendEnvelope(req, res, reply.httpStatus, reply.envelope);
}

void BackendServer::Impl::SendEnvelope(const httplib::Request& req, httplib::Response& res,
                                       int httpStatus, const json& envelope) {
    bool asSuccess = httpStatus != 200 && ReportErrorAsSuccess(req);
    res.status = asSuccess ? 200 : httpStatus;
    trace.envelopeCode = asSuccess ? httpStatus : 0;
    if (envelope.contains("retryAfterSeconds")) {
        res.set_header("Retry-After", std::to_string(envelope["retryAfterSeconds"].get<int>()));
    }
    res.set_content(JsonText(envelope), "application/json");
}

void BackendServer::Impl::SendError(const httplib::Request& req, httplib::Response& res,
                                    const ApiError& error) {
    SendEnvelope(req, res, error.httpStatus, ErrorEnvelope(error));
}

void BackendServer::Impl::CloseAfter(httplib::Response& res) {
    // httplib 0.11 keeps the connection whatever Connection header the handler sets, but ends it
    // when a content provider fails: this one sends the whole answer, then fails.
    std::string body = std::move(res.body);
    res.body.clear();
    std::string type = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type");
    res.set_header("Connection", "close");
    res.set_chunked_content_provider(type, [body](size_t, httplib::DataSink& sink) {
        sink.write(body.data(), body.size());
        sink.done();
        return false;
    });
}

void BackendServer::Impl::FillHttplibError(const httplib::Request& req, httplib::Response& res) {
    ApiError error;
    if (res.status == 413) {
        error = Errors::BodyTooLarge(kMaxBodyBytes);
    } else if (res.status == 404) {
        error = Errors::UnknownCall(req.path.rfind("/Client/", 0) == 0 ? "this call" : "this path");
    } else if (res.status < 500) {
        error = {res.status, "InvalidRequest", 1071, "The request could not be read.", {}};
    } else {
        error = Errors::InternalServerError();
        error.httpStatus = res.status;
    }
    if (req.path.rfind("/Client/", 0) == 0) {
        SendError(req, res, error);
    } else {
        // The world-time service's error shape.
        res.set_content(JsonText({{"error", error.message}}), "application/json");
    }
    // A body httplib refused for its size may not have been read to its end.
    if (res.status == 413) {
        CloseAfter(res);
    }
}

Limits BackendServer::Impl::LoadLimits() {
    if (options.limits) {
        return *options.limits;
    }
    ContentAwards awards = AwardsIn(options.content);
    Limits derived;
    CoverContentAwards(awards, &derived, nullptr);
    store->AddMissingTitleData(LimitsAsTitleData(derived));
    std::vector<std::string> problems;
    Limits stored = LimitsFromTitleData(store->TitleData(), derived, &problems);
    // A stored value from before the content grew must not refuse the new honest awards.
    CoverContentAwards(awards, &stored, &problems);
    for (const std::string& problem : problems) {
        Log("limits: " + problem);
    }
    return stored;
}

void BackendServer::Impl::SettleEveryInterval() {
    std::unique_lock<std::mutex> lock(settlerMutex);
    while (!settlerWake.wait_for(lock, zbd.settleInterval, [this] { return settlerStop; })) {
        lock.unlock();
        try {
            int64_t now =
                std::chrono::floor<std::chrono::seconds>(clock()).time_since_epoch().count();
            if (int settled = zbdScripts->SettlePending(std::nullopt, now); settled > 0) {
                Log("zbd: settled " + std::to_string(settled) + " pending withdrawal(s)");
            }
        } catch (const std::exception& e) {
            Log(std::string("zbd: settling pending withdrawals failed: ") + e.what());
        }
        lock.lock();
    }
}

void BackendServer::Impl::LogRequest(const httplib::Request& req, const httplib::Response& res) {
    std::string millis = "0.0";
    if (trace.started) {
        std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - trace.start;
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", took.count());
        millis = text;
    }
    std::string status = std::to_string(res.status);
    if (trace.envelopeCode != 0) {
        status += " (reported " + std::to_string(trace.envelopeCode) + ")";
    }
    std::string account = trace.accountId.empty() ? "-" : trace.accountId;
    std::string failure = trace.internalError.empty() ? "" : " failed: " + trace.internalError;
    trace = RequestTrace{};
    Log(LoggedMethod(req.method) + " " + LoggedRoute(req) + " " + account + " " + status + " " +
        millis + "ms" + failure);
}

void BackendServer::Impl::Log(const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex);
    if (options.requestLog) {
        options.requestLog(line);
    } else {
        std::cerr << line << '\n';
    }
}

BackendServer::BackendServer(std::unique_ptr<Store> store, ServerOptions options)
    : impl(std::make_unique<Impl>(std::move(store), std::move(options))) {}

BackendServer::~BackendServer() {
    Stop();
}

bool BackendServer::Start(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    Impl& s = *impl;
    if (s.started) {
        return fail("the server was already started");
    }
    try {
        s.zone = date::locate_zone(s.options.titleZone);
    } catch (const std::exception&) {
        return fail("unknown time zone \"" + s.options.titleZone + "\" (an IANA name is needed)");
    }
    std::string why;
    if (!LoadTitleContent(s.options.content, &s.content, &why)) {
        return fail("title content: " + why);
    }
    try {
        s.store->AddMissingTitleData(s.content.titleData);
        if (s.store->NewsCount() == 0) {
            int64_t now =
                std::chrono::floor<std::chrono::seconds>(s.clock()).time_since_epoch().count();
            for (NewsItem item : s.content.news) {
                item.timestampUnix = item.timestampUnix != 0 ? item.timestampUnix : now;
                s.store->AddNews(item);
            }
        }
        s.limits = s.LoadLimits();
        s.requestIdPrefix = RandomHex(4);
    } catch (const std::exception& e) {
        return fail(std::string("store: ") + e.what());
    }
    s.zbd = s.options.zbd;
    try {
        if (s.zbd.sandbox) {
            s.zbd.clientSecret = s.zbd.clientSecret.empty() ? RandomHex(32) : s.zbd.clientSecret;
            s.zbd.apiKey = s.zbd.apiKey.empty() ? RandomHex(32) : s.zbd.apiKey;
        }
        s.zbd.tokenKeyHex = s.zbd.tokenKeyHex.empty() ? RandomHex(32) : s.zbd.tokenKeyHex;
        // A malformed key must stop the start, not the first login.
        Seal(s.zbd.tokenKeyHex, "");
    } catch (const std::exception& e) {
        return fail(std::string("ZBD token key: ") + e.what());
    }
    if (s.zbd.sandbox) {
        Store& sandboxStore = *s.store;
        WallClock clock = s.clock;
        s.sandbox = std::make_unique<ZbdSandbox>(
            sandboxStore,
            SandboxCredentials{s.zbd.clientId, s.zbd.clientSecret, s.zbd.redirectUri, s.zbd.apiKey},
            [clock] {
                return std::chrono::floor<std::chrono::seconds>(clock()).time_since_epoch().count();
            });
        s.sandbox->SetHangTime(s.zbd.timeout + std::chrono::milliseconds(1000));
    }
    s.Configure();
    if (s.options.port == 0) {
        s.port = s.http.bind_to_any_port(s.options.listenAddress);
    } else {
        s.port = s.http.bind_to_port(s.options.listenAddress, s.options.port) ? s.options.port : -1;
    }
    if (s.port <= 0) {
        return fail("cannot listen on " + s.options.listenAddress + ":" +
                    std::to_string(s.options.port));
    }
    if (s.options.publicBaseUrl.empty()) {
        s.options.publicBaseUrl = BaseUrl();
    }
    // httplib listens with a backlog of 5, which drops connects when many clients come back at
    // once (after a restart); listening again on the bound socket widens the queue.
    if (s.listenSocket != INVALID_SOCKET) {
        ::listen(s.listenSocket, SOMAXCONN);
    }
    // Only now is the sandbox's address known; nothing is served before the listener runs.
    s.zbdBaseUrl = s.sandbox ? BaseUrl() + "/zbd/" : s.zbd.baseUrl;
    if (!s.zbdBaseUrl.empty() && s.zbdBaseUrl.back() != '/') {
        s.zbdBaseUrl += '/';
    }
    std::optional<ZbdClient> zbdClient;
    if (!s.zbdBaseUrl.empty()) {
        zbdClient.emplace(ZbdEndpoint{s.zbdBaseUrl, s.zbd.oauthPath, s.zbd.clientId,
                                      s.zbd.clientSecret, s.zbd.redirectUri, s.zbd.apiKey,
                                      s.zbd.timeout});
    }
    // Only the sandbox's "not found" is known to mean the payment never arrived.
    std::optional<int64_t> unfoundRefund;
    if (s.sandbox) {
        unfoundRefund = s.zbd.unknownPaymentGraceSeconds;
    }
    s.zbdScripts = std::make_unique<ZbdScripts>(*s.store, s.limits, std::move(zbdClient),
                                                s.zbd.tokenKeyHex, unfoundRefund);
    s.api = std::make_unique<ClientApi>(*s.store, s.accountIds, s.options, s.limits, *s.zone,
                                        s.content, s.clock, *s.zbdScripts);
    s.listener = std::thread([&s] {
        s.http.listen_after_bind();
        s.listenerDone = true;
    });
    // httplib's stop() does nothing until its loop runs: wait for it, so Stop never hangs.
    while (!s.http.is_running() && !s.listenerDone) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A loop that ended before it ever served (its socket failed) would leave a server that
    // answers nothing while Start reported success.
    if (s.listenerDone && !s.http.is_running()) {
        s.listener.join();
        return fail("the listener on " + s.options.listenAddress + ":" + std::to_string(s.port) +
                    " stopped as soon as it started");
    }
    if (s.zbd.settleInterval.count() > 0 && !s.zbdBaseUrl.empty()) {
        s.settler = std::thread([&s] { s.SettleEveryInterval(); });
    }
    std::lock_guard<std::mutex> lock(s.stateMutex);
    s.started = true;
    return true;
}

void BackendServer::Wait() {
    std::unique_lock<std::mutex> lock(impl->stateMutex);
    impl->stateChanged.wait(lock, [this] { return impl->stopped || !impl->started; });
}

void BackendServer::Stop() {
    Impl& s = *impl;
    if (s.settler.joinable()) {
        {
            std::lock_guard<std::mutex> settlerLock(s.settlerMutex);
            s.settlerStop = true;
        }
        s.settlerWake.notify_all();
        s.settler.join();
    }
    std::lock_guard<std::mutex> lock(s.stateMutex);
    if (s.started && !s.stopped) {
        s.http.stop();
        if (s.listener.joinable()) {
            s.listener.join();
        }
        s.stopped = true;
    }
    s.stateChanged.notify_all();
}

int BackendServer::Port() const {
    return impl->port;
}

std::string BackendServer::BaseUrl() const {
    const std::string& host = impl->options.listenAddress;
    bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(impl->port);
}

Store& BackendServer::GetStore() {
    return *impl->store;
}

const Limits& BackendServer::GetLimits() const {
    return impl->limits;
}

std::string BackendServer::ZbdBaseUrl() const {
    return impl->zbdBaseUrl;
}

ZbdSandbox* BackendServer::Sandbox() {
    return impl->sandbox.get();
}

int BackendServer::SettlePendingWithdrawals() {
    if (!impl->zbdScripts) {
        return 0;
    }
    int64_t now =
        std::chrono::floor<std::chrono::seconds>(impl->clock()).time_since_epoch().count();
    return impl->zbdScripts->SettlePending(std::nullopt, now);
}

std::string BackendServer::AccountIdFor(const std::string& customId) {
    return impl->accountIds.IdFor(customId);
}

}  // namespace Backend
