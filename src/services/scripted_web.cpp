// Scripted web: fixed game-time latency over real exchanges, and the script's network switches.
#include "services/scripted_web.h"

#include <algorithm>
#include <thread>

namespace Services {

struct ScriptedWeb::Pending {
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

std::string InjectedFailureBody(int status) {
    return "{\"code\":" + std::to_string(status) +
           ",\"status\":\"InternalServerError\",\"error\":\"InternalServerError\","
           "\"errorCode\":1110,\"errorMessage\":\"failure injected by the script\"}";
}

void ScriptedWeb::Send(Engine::WebRequest request, const Engine::Component* owner,
                       Callback callback) {
    auto entry = std::make_shared<Pending>();
    entry->method = request.method;
    entry->url = request.url;
    entry->owner = Engine::WebOwner(owner);
    entry->callback = std::move(callback);
    entry->sentTick = gameTicks();
    entry->dueTick = entry->sentTick + conditions.delayTicks;
    pending.push_back(entry);
    if (conditions.off) {
        entry->ready = true;
        entry->response.error = "the network is off";
        entry->dueTick = entry->sentTick;
        return;
    }
    std::string path = Engine::UrlPath(request.url);
    for (auto it = conditions.failures.begin(); it != conditions.failures.end(); ++it) {
        const std::string& suffix = it->pathSuffix;
        if (path.size() >= suffix.size() &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
            // The request never reaches the server, so nothing changes there.
            entry->ready = true;
            entry->response.status = it->status;
            entry->response.headers = {{"Content-Type", "application/json"}};
            entry->response.body = InjectedFailureBody(it->status);
            conditions.failures.erase(it);
            return;
        }
    }
    std::weak_ptr<Pending> slot = entry;
    inner.Send(std::move(request), nullptr, [slot](const Engine::WebResponse& response) {
        if (auto target = slot.lock()) {
            target->response = response;
            target->ready = true;
        }
    });
}

void ScriptedWeb::DeliverAnswers() {
    int64_t now = gameTicks();
    inner.DeliverAnswers();
    // In request order: a later answer never overtakes an earlier one.
    while (!pending.empty()) {
        std::shared_ptr<Pending> entry = pending.front();
        if (entry->sentTick >= now || entry->dueTick > now) {
            break;
        }
        auto deadline = std::chrono::steady_clock::now() + realTimeLimit;
        while (!entry->ready) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left <= std::chrono::milliseconds(0)) {
                entry->ready = true;
                entry->response = {};
                entry->response.error =
                    "no answer within " + std::to_string(realTimeLimit.count()) + " ms";
                break;
            }
            waitForInner(std::min(left, std::chrono::milliseconds(50)));
            inner.DeliverAnswers();
        }
        pending.pop_front();
        Deliver(*entry);
    }
}

void ScriptedWeb::Deliver(Pending& entry) {
    answered.push_back({entry.method, entry.url, entry.response.status});
    if (entry.owner.Alive() && entry.callback) {
        entry.callback(entry.response);
    }
}

std::vector<AnsweredRequest> ScriptedWeb::TakeAnswered() {
    auto taken = std::move(answered);
    answered.clear();
    return taken;
}

}  // namespace Services
