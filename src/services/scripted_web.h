// Web requests for scripted headless runs: each answer is delivered a fixed game time after its
// request, however long the real exchange took, so a script prints the same lines every run. The
// network's state (off, delay, injected failures, what was answered) belongs to the world and
// outlives the app.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/web.h"

namespace Services {

// One answered request, as `print net` shows it.
struct AnsweredRequest {
    std::string method;
    std::string url;
    int status = 0;
};

struct NetworkConditions {
    // Every request fails at once with no answer (status 0).
    bool off = false;
    // Game time between a request and its answer; 0 is the next frame.
    int64_t delayTicks = 0;
    struct InjectedFailure {
        std::string pathSuffix;
        int status = 500;
    };
    // Each is used once, by the next request whose URL path ends with its suffix.
    std::deque<InjectedFailure> failures;
    // Every answer delivered, in delivery order, until `print net` takes them (across restarts).
    std::vector<AnsweredRequest> answered;
};

class ScriptedWeb : public Engine::Web {
  public:
    // Real answers come from `inner`, whose callbacks run inside its DeliverAnswers; `waitForInner`
    // blocks until `inner` may have an answer to deliver, or the time passes. `gameTicks` is the
    // scene's unscaled game time. All references outlive this object. An exchange not finished
    // within `realTimeLimit` of real time is a timeout (status 0).
    ScriptedWeb(Engine::Web& inner, std::function<void(std::chrono::milliseconds)> waitForInner,
                NetworkConditions& conditions, std::function<int64_t()> gameTicks,
                std::chrono::milliseconds realTimeLimit = std::chrono::seconds(10));
    ~ScriptedWeb() override;

    // The real exchange is finished before this returns, so the server sees the request at the
    // world time it was sent, whatever the threads do; only the delivery waits for game time.
    void Send(Engine::WebRequest request, const Engine::Component* owner,
              Callback callback) override;
    // Delivers every answer that is due, earliest due first (requests due together in the order
    // they were sent). A callback that throws is logged; the others still run.
    void DeliverAnswers() override;
    size_t PendingCount() const override { return pending.size(); }

  private:
    struct Pending;
    void FinishExchange(Pending& entry);

    Engine::Web& inner;
    std::function<void(std::chrono::milliseconds)> waitForInner;
    NetworkConditions& conditions;
    std::function<int64_t()> gameTicks;
    std::chrono::milliseconds realTimeLimit;
    std::vector<std::shared_ptr<Pending>> pending;
    uint64_t nextSequence = 0;
};

// The error envelope of an injected failure with this HTTP status.
std::string InjectedFailureBody(int status);

}  // namespace Services
