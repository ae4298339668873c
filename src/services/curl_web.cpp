// Services::CurlWeb: the main thread hands requests to a worker that drives libcurl's multi
// interface; finished answers come back through a mutex-guarded queue.
#include "services/curl_web.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log.h"

namespace Services {

namespace {

static_assert(Engine::Web::kMaxAnswerBytes == 8u << 20, "the size error text names the limit");
constexpr char kTooLargeError[] = "the answer is larger than 8 MiB";
// Curl wakes the worker for its own timers and for new work; this only bounds an idle wait.
constexpr int kIdlePollMs = 1000;
constexpr long kMaxHostConnections = 6;
constexpr size_t kIdleHandlesKept = 8;
constexpr std::chrono::milliseconds kMaxConnectTimeout{10000};

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Engine::WebResponse Failure(std::string error) {
    Engine::WebResponse response;
    response.error = std::move(error);
    return response;
}

// RFC 9110 token characters: what a method or a header name may be made of.
bool IsToken(std::string_view text) {
    constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum && kSymbols.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool HasControlBreak(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Empty when the request can be handed to curl; otherwise why not. Line breaks would let a
// value smuggle extra headers, and a NUL would silently cut the URL short.
std::string RequestProblem(const Engine::WebRequest& request) {
    if (!IsToken(request.method)) {
        return "the method \"" + request.method + "\" is not a valid HTTP method";
    }
    if (request.url.find('\0') != std::string::npos) {
        return "the URL contains a NUL character";
    }
    for (const auto& [name, value] : request.headers) {
        if (!IsToken(name) || HasControlBreak(value)) {
            return "the request header \"" + name + "\" is not valid";
        }
    }
    return "";
}

std::string_view Trim(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

struct Transfer {
    uint64_t id = 0;
    Engine::WebRequest request;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Engine::WebResponse response;
    size_t headerBytes = 0;
    bool tooLarge = false;

    ~Transfer() { curl_slist_free_all(headerList); }
};

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    size_t length = size * count;
    // Headers have their own budget of the same size, so endless headers cannot grow memory.
    if (transfer.headerBytes + length > Engine::Web::kMaxAnswerBytes) {
        transfer.tooLarge = true;
        return 0;
    }
    transfer.headerBytes += length;
    auto& headers = transfer.response.headers;
    std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        // A new response begins (after a redirect, a 100 Continue or a proxy's CONNECT): only
        // the final one's headers and body are the answer.
        headers.clear();
        transfer.response.body.clear();
        return length;
    }
    if ((line.starts_with(' ') || line.starts_with('\t')) && !headers.empty()) {
        // An obsolete folded continuation of the previous header.
        headers.back().second += ' ';
        headers.back().second += Trim(line);
        return length;
    }
    size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
        headers.emplace_back(std::string(line.substr(0, colon)),
                             std::string(Trim(line.substr(colon + 1))));
    }
    return length;
}

size_t OnBodyBytes(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    size_t length = size * count;
    if (transfer.response.body.size() + length > Engine::Web::kMaxAnswerBytes) {
        // Returning short makes curl abort the transfer with a write error.
        transfer.tooLarge = true;
        return 0;
    }
    transfer.response.body.append(data, length);
    return length;
}

bool HasHeader(const Engine::WebHeaders& headers, std::string_view name) {
    auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    for (const auto& entry : headers) {
        const std::string& key = entry.first;
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(),
                       [&](char a, char b) { return lower(a) == lower(b); })) {
            return true;
        }
    }
    return false;
}

// Builds the header list: the caller's headers as given, minus curl's own defaults that the
// caller did not ask for (a form content type, the 100-continue round trip).
bool BuildHeaderList(Transfer& transfer, bool sendsBody) {
    std::vector<std::string> lines;
    for (const auto& [name, value] : transfer.request.headers) {
        // "Name;" is curl's way of sending a header with an empty value.
        lines.push_back(value.empty() ? name + ";" : name + ": " + value);
    }
    if (!HasHeader(transfer.request.headers, "Expect")) {
        lines.push_back("Expect:");
    }
    if (sendsBody && !HasHeader(transfer.request.headers, "Content-Type")) {
        lines.push_back("Content-Type:");
    }
    for (const auto& line : lines) {
        curl_slist* grown = curl_slist_append(transfer.headerList, line.c_str());
        if (!grown) {
            return false;
        }
        transfer.headerList = grown;
    }
    return true;
}

// POST, PUT and PATCH always carry a body (maybe empty, so a Content-Length: 0); other methods
// only when one is given. HEAD never does.
bool SendsBody(const Engine::WebRequest& request) {
    if (request.method == "HEAD") {
        return false;
    }
    return !request.body.empty() || request.method == "POST" || request.method == "PUT" ||
           request.method == "PATCH";
}

// Headers that say who the caller is; anything beyond the plain content negotiation counts.
bool CarriesCredentials(const Engine::WebRequest& request) {
    static const char* const kPlain[] = {"accept", "accept-language", "content-type", "user-agent"};
    for (const auto& header : request.headers) {
        std::string name = header.first;
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (std::find(std::begin(kPlain), std::end(kPlain), name) == std::end(kPlain)) {
            return true;
        }
    }
    return false;
}

void SetMethodAndBody(Transfer& transfer) {
    CURL* easy = transfer.easy;
    const auto& request = transfer.request;
    if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.method == "GET" && request.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        if (SendsBody(request)) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body.size()));
        }
        if (request.method != "POST") {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
    }
    // Other methods get a 3xx as their answer: replaying a body elsewhere is the caller's call. A
    // GET with credentials does too: curl would hand its custom headers to whatever host the
    // redirect names.
    if (request.method == "GET" && !CarriesCredentials(request)) {
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(Engine::Web::kMaxRedirects));
    }
}

// Empty on success; otherwise why the handle could not be set up.
std::string Configure(Transfer& transfer) {
    CURL* easy = transfer.easy;
    const auto& request = transfer.request;
    auto timeout = std::max(request.timeout.value_or(Engine::Web::kDefaultTimeout),
                            std::chrono::milliseconds(1));
    auto connectTimeout = std::min(timeout, kMaxConnectTimeout);
    if (!BuildHeaderList(transfer, SendsBody(request))) {
        return "out of memory for the request headers";
    }
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never leaves https for plain http.
    bool secure = request.url.rfind("https://", 0) == 0;
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
    // Refuses early when the Content-Length already says too much; the write callback catches
    // answers without one.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(Engine::Web::kMaxAnswerBytes));
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBodyBytes);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);
    SetMethodAndBody(transfer);
    if (curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()) != CURLE_OK) {
        return "the URL could not be used";
    }
    return "";
}

std::string DescribeFailure(CURLcode code, const Transfer& transfer) {
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        return kTooLargeError;
    }
    std::string text = curl_easy_strerror(code);
    std::string_view detail = Trim(transfer.errorBuffer);
    if (!detail.empty() && detail != text) {
        text += ": ";
        text += detail;
    }
    return text;
}

}  // namespace

struct CurlWeb::Shared {
    struct Outgoing {
        uint64_t id;
        Engine::WebRequest request;
    };
    struct Answer {
        uint64_t id;
        Engine::WebResponse response;
    };

    Shared() : multi(curl_multi_init()) {}
    // Runs after the worker has been joined and has removed every easy handle.
    ~Shared() { curl_multi_cleanup(multi); }

    void PushAnswer(uint64_t id, Engine::WebResponse response) {
        {
            std::lock_guard lock(mutex);
            answers.push_back({id, std::move(response)});
        }
        answerReady.notify_all();
    }

    CURLM* const multi;
    std::mutex mutex;
    std::condition_variable answerReady;
    // Guarded by `mutex`.
    std::vector<Outgoing> outgoing;
    std::vector<uint64_t> cancelled;
    std::deque<Answer> answers;
    bool stopping = false;
};

// The worker's side: owns the easy handles and the transfers in flight.
class CurlWeb::TransferLoop {
  public:
    explicit TransferLoop(Shared& sharedState) : shared(sharedState), multi(sharedState.multi) {
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxHostConnections);
    }

    void Run() {
        std::vector<Shared::Outgoing> starting;
        std::vector<uint64_t> cancelling;
        while (true) {
            {
                std::lock_guard lock(shared.mutex);
                if (shared.stopping) {
                    break;
                }
                starting.swap(shared.outgoing);
                cancelling.swap(shared.cancelled);
            }
            // Starts first: a cancel may name a request handed over in the same batch.
            for (auto& item : starting) {
                Start(item.id, std::move(item.request));
            }
            for (uint64_t id : cancelling) {
                Cancel(id);
            }
            starting.clear();
            cancelling.clear();
            int running = 0;
            curl_multi_perform(multi, &running);
            CollectFinished();
            curl_multi_poll(multi, nullptr, 0, kIdlePollMs, nullptr);
        }
        Shutdown();
    }

  private:
    void Start(uint64_t id, Engine::WebRequest request) {
        auto transfer = std::make_unique<Transfer>();
        transfer->id = id;
        transfer->request = std::move(request);
        if (std::string problem = RequestProblem(transfer->request); !problem.empty()) {
            shared.PushAnswer(id, Failure(std::move(problem)));
            return;
        }
        transfer->easy = TakeHandle();
        if (!transfer->easy) {
            shared.PushAnswer(id, Failure("could not make a curl handle"));
            return;
        }
        std::string problem = Configure(*transfer);
        if (problem.empty()) {
            CURLMcode added = curl_multi_add_handle(multi, transfer->easy);
            if (added != CURLM_OK) {
                problem = curl_multi_strerror(added);
            }
        }
        if (!problem.empty()) {
            ReturnHandle(transfer->easy);
            shared.PushAnswer(id, Failure(std::move(problem)));
            return;
        }
        active.emplace(id, std::move(transfer));
    }

    // Messages come out in the order transfers finished, which is the delivery order.
    void CollectFinished() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            // The message dies with the handle's removal: copy what is needed first.
            CURL* easy = message->easy_handle;
            CURLcode code = message->data.result;
            char* privateData = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &privateData);
            auto* transfer = reinterpret_cast<Transfer*>(privateData);
            Engine::WebResponse response;
            if (code == CURLE_OK) {
                long status = 0;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                response = std::move(transfer->response);
                response.status = static_cast<int>(status);
                if (status == 0) {
                    response.error = "the server sent no HTTP status";
                }
            } else {
                response.error = DescribeFailure(code, *transfer);
            }
            uint64_t id = transfer->id;
            Remove(id);
            shared.PushAnswer(id, std::move(response));
        }
    }

    void Cancel(uint64_t id) {
        if (active.count(id)) {
            Remove(id);
        }
    }

    void Remove(uint64_t id) {
        auto found = active.find(id);
        curl_multi_remove_handle(multi, found->second->easy);
        ReturnHandle(found->second->easy);
        active.erase(found);
    }

    // Reused handles keep curl's per-handle caches warm; connections live in the multi handle.
    CURL* TakeHandle() {
        if (idle.empty()) {
            return curl_easy_init();
        }
        CURL* easy = idle.back();
        idle.pop_back();
        return easy;
    }

    void ReturnHandle(CURL* easy) {
        if (idle.size() < kIdleHandlesKept) {
            curl_easy_reset(easy);
            idle.push_back(easy);
        } else {
            curl_easy_cleanup(easy);
        }
    }

    void Shutdown() {
        for (auto& [id, transfer] : active) {
#if LIBCURL_VERSION_NUM >= 0x075700
            // Do not wait for a name lookup still running: the app is going away.
            curl_easy_setopt(transfer->easy, CURLOPT_QUICK_EXIT, 1L);
#endif
            curl_multi_remove_handle(multi, transfer->easy);
            curl_easy_cleanup(transfer->easy);
        }
        active.clear();
        for (CURL* easy : idle) {
            curl_easy_cleanup(easy);
        }
        idle.clear();
    }

    Shared& shared;
    CURLM* multi;
    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> active;
    std::vector<CURL*> idle;
};

CurlWeb::CurlWeb(std::chrono::milliseconds defaultLimit) : defaultTimeout(defaultLimit) {
    InitCurlOnce();
    shared = std::make_unique<Shared>();
    if (shared->multi) {
        worker = std::thread([state = shared.get()] { TransferLoop(*state).Run(); });
    }
}

CurlWeb::~CurlWeb() {
    {
        std::lock_guard lock(shared->mutex);
        shared->stopping = true;
    }
    if (worker.joinable()) {
        curl_multi_wakeup(shared->multi);
        worker.join();
    }
}

void CurlWeb::Send(Engine::WebRequest request, const Engine::Component* owner, Callback callback) {
    uint64_t id = nextId++;
    pending.emplace(id, Pending{Engine::WebOwner(owner), std::move(callback)});
    if (!shared->multi) {
        shared->PushAnswer(id, Failure("the web service could not start"));
        return;
    }
    if (!request.timeout) {
        request.timeout = defaultTimeout;
    }
    {
        std::lock_guard lock(shared->mutex);
        shared->outgoing.push_back({id, std::move(request)});
    }
    curl_multi_wakeup(shared->multi);
}

void CurlWeb::DeliverAnswers() {
    std::deque<Shared::Answer> ready;
    {
        std::lock_guard lock(shared->mutex);
        ready.swap(shared->answers);
    }
    for (auto& answer : ready) {
        auto found = pending.find(answer.id);
        if (found == pending.end()) {
            continue;  // dropped earlier, its owner gone
        }
        // Taken out first so a callback that sends again finds a consistent count.
        Pending entry = std::move(found->second);
        pending.erase(found);
        if (entry.owner.Alive() && entry.callback) {
            // One faulty handler must not lose the answers queued behind it.
            try {
                entry.callback(answer.response);
            } catch (const std::exception& e) {
                Engine::Log::Error("A web answer's handler failed: " + std::string(e.what()));
            }
        }
    }
    // Owners that went away with no answer yet: their transfers need not finish.
    DropOrphans();
}

size_t CurlWeb::PendingCount() const {
    return pending.size();
}

bool CurlWeb::WaitForAnswer(std::chrono::milliseconds timeout) {
    std::unique_lock lock(shared->mutex);
    return shared->answerReady.wait_for(lock, timeout, [&] { return !shared->answers.empty(); });
}

void CurlWeb::DropOrphans() {
    std::vector<uint64_t> orphans;
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->second.owner.Alive()) {
            ++it;
        } else {
            orphans.push_back(it->first);
            it = pending.erase(it);
        }
    }
    if (orphans.empty() || !shared->multi) {
        return;
    }
    {
        std::lock_guard lock(shared->mutex);
        shared->cancelled.insert(shared->cancelled.end(), orphans.begin(), orphans.end());
    }
    curl_multi_wakeup(shared->multi);
}

}  // namespace Services
