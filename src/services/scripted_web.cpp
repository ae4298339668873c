// Scripted web: fixed game-time latency over real exchanges, and the script's network switches.
#include "services/scripted_web.h"

#include <algorithm>
#include <exception>

#include "engine/log.h"

namespace Services {

// Requests are exchanged with the inner web while the caller waits, and the answers are then held
// back until enough game time has passed. Send queues a Pending entry and makes it ready in one of
// three ways: the network is off, an injected failure matches, or FinishExchange drives the real
// exchange to an answer or a timeout. DeliverAnswers later takes out the entries that are due,
// records each in the shared network conditions and runs its callback. An entry is already ready
// when Send returns, which is why delivery compares ticks and does not look at the ready flag.
struct ScriptedWeb::Pending {
    uint64_t sequence = 0;
    std::string method;
    std::string url;
    Engine::WebOwner owner;
    Callback callback;
    int64_t sentTick = 0;
    int64_t dueTick = 0;
    // Set once the real exchange has finished (or when no exchange is made).
    bool ready = false;
    Engine::WebResponse response;
};

namespace {

struct ErrorName {
    int status;
    const char* statusText;
    const char* error;
    int errorCode;
};

// What the service answers for the statuses a script is likely to inject.
ErrorName ErrorFor(int status) {
    static const ErrorName kNames[] = {
        {400, "BadRequest", "InvalidParams", 1000},
        {401, "Unauthorized", "NotAuthenticated", 1074},
        {403, "Forbidden", "NotAuthorized", 1089},
        {404, "NotFound", "InvalidRequest", 1071},
        {429, "TooManyRequests", "APIClientRequestRateLimitExceeded", 1199},
        {500, "InternalServerError", "InternalServerError", 1110},
        {502, "BadGateway", "DownstreamServiceUnavailable", 1127},
        {503, "ServiceUnavailable", "ServiceUnavailable", 1123},
    };
    for (const ErrorName& name : kNames) {
        if (name.status == status) {
            return name;
        }
    }
    // A status without a row of its own takes the general server error from 500 up and the general
    // client error below that: 504 gives InternalServerError with 1110, 418 gives BadRequest with
    // InvalidRequest and 1071.
    return {status, status >= 500 ? "InternalServerError" : "BadRequest",
            status >= 500 ? "InternalServerError" : "InvalidRequest", status >= 500 ? 1110 : 1071};
}

// The size test comes first because the unsigned subtraction would wrap for a suffix longer than
// the text. An empty suffix matches every text.
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string InjectedFailureBody(int status) {
    ErrorName name = ErrorFor(status);
    // The texts are joined without JSON escaping, which holds as long as the names in ErrorFor
    // contain no quotes or backslashes.
    return "{\"code\":" + std::to_string(status) + ",\"status\":\"" + name.statusText +
           "\",\"error\":\"" + name.error + "\",\"errorCode\":" + std::to_string(name.errorCode) +
           ",\"errorMessage\":\"failure injected by the script\"}";
}

ScriptedWeb::ScriptedWeb(Engine::Web& innerWeb,
                         std::function<void(std::chrono::milliseconds)> waitForInnerWeb,
                         NetworkConditions& networkConditions,
                         std::function<int64_t()> gameTicksNow, std::chrono::milliseconds limit)
    : inner(innerWeb),
      waitForInner(std::move(waitForInnerWeb)),
      conditions(networkConditions),
      gameTicks(std::move(gameTicksNow)),
      realTimeLimit(limit) {}

ScriptedWeb::~ScriptedWeb() = default;

void ScriptedWeb::Send(Engine::WebRequest request, const Engine::Component* owner,
                       Callback callback) {
    auto entry = std::make_shared<Pending>();
    entry->sequence = nextSequence++;
    entry->method = request.method;
    entry->url = request.url;
    entry->owner = Engine::WebOwner(owner);
    entry->callback = std::move(callback);
    entry->sentTick = gameTicks();
    // The delay is read once, at sending, so a later change of it does not move requests already
    // queued. Sent at tick 100 with a delay of 30, the answer is due at tick 130.
    entry->dueTick = entry->sentTick + conditions.delayTicks;
    pending.push_back(entry);
    if (conditions.off) {
        // No answer at all, at once: the next frame, whatever the delay.
        entry->ready = true;
        entry->response.error = "the network is off";
        entry->dueTick = entry->sentTick;
        return;
    }
    std::string path = Engine::UrlPath(request.url);
    for (auto it = conditions.failures.begin(); it != conditions.failures.end(); ++it) {
        if (EndsWith(path, it->pathSuffix)) {
            // The request never reaches the server, so nothing changes there.
            entry->ready = true;
            entry->response.status = it->status;
            entry->response.headers = {{"Content-Type", "application/json"}};
            entry->response.body = InjectedFailureBody(it->status);
            // Erasing invalidates the iterator, so the status is read before it and the loop is
            // left right after. Two queued failures with the same suffix therefore hit two
            // successive matching requests.
            conditions.failures.erase(it);
            return;
        }
    }
    // The inner web's callback holds only a weak pointer, so an answer that comes after the entry
    // was delivered and dropped finds nothing to write to.
    std::weak_ptr<Pending> slot = entry;
    inner.Send(std::move(request), nullptr, [slot](const Engine::WebResponse& response) {
        // One given up as a timeout stays one: its late answer must not turn it into a success.
        auto target = slot.lock();
        if (target && !target->ready) {
            target->response = response;
            target->ready = true;
        }
    });
    FinishExchange(*entry);
}

void ScriptedWeb::FinishExchange(Pending& entry) {
    auto deadline = std::chrono::steady_clock::now() + realTimeLimit;
    inner.DeliverAnswers();
    while (!entry.ready) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast drops fractions, so less than one whole millisecond left already counts as a
        // timeout.
        if (left <= std::chrono::milliseconds(0)) {
            entry.ready = true;
            entry.response = {};
            entry.response.error =
                "no answer within " + std::to_string(realTimeLimit.count()) + " ms";
            return;
        }
        // Waiting in slices of at most 50 ms brings the loop back to the deadline test; with 20 ms
        // left the slice is 20 ms.
        waitForInner(std::min(left, std::chrono::milliseconds(50)));
        inner.DeliverAnswers();
    }
}

void ScriptedWeb::DeliverAnswers() {
    // Read once, so that all entries are judged against the same tick.
    int64_t now = gameTicks();
    std::vector<std::shared_ptr<Pending>> due;
    for (const auto& entry : pending) {
        // Never in the frame that sent it.
        if (entry->sentTick < now && entry->dueTick <= now) {
            due.push_back(entry);
        }
    }
    // std::sort does not keep the order of equal elements, so the sequence number has to settle
    // equal due ticks.
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a->dueTick != b->dueTick ? a->dueTick < b->dueTick : a->sequence < b->sequence;
    });
    // Taken out first: a callback may send again, which appends.
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const auto& entry) {
                                     return std::find(due.begin(), due.end(), entry) != due.end();
                                 }),
                  pending.end());
    for (const auto& entry : due) {
        // Recorded before the owner is looked at, so a request whose owner is gone still appears
        // in the list.
        conditions.answered.push_back({entry->method, entry->url, entry->response.status});
        if (!entry->owner.Alive() || !entry->callback) {
            continue;
        }
        try {
            entry->callback(entry->response);
        } catch (const std::exception& e) {
            Engine::Log::Error("A web answer's handler failed: " + std::string(e.what()));
        }
    }
}

}  // namespace Services
