// Web requests for scripted headless runs: each answer is delivered a fixed game time after its
// request, however long the real exchange took, so a script prints the same lines every run. The
// network's state (off, delay, injected failures) belongs to the world and outlives the app.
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
};

// One answered request, as `print net` shows it.
struct AnsweredRequest {
    std::string method;
    std::string url;
    int status = 0;
};

class ScriptedWeb : public Engine::Web {
  public:
    // Real answers come from `inner`, whose callbacks run inside its DeliverAnswers; `waitForInner`
    // blocks until `inner` may have an answer to deliver, or the time passes. `gameTicks` is the
    // scene's unscaled game time. All references outlive this object.
    // A due answer not back within `realTimeLimit` of real time is a timeout.
    ScriptedWeb(Engine::Web& inner, std::function<void(std::chrono::milliseconds)> waitForInner,
                NetworkConditions& conditions, std::function<int64_t()> gameTicks,
                std::chrono::milliseconds realTimeLimit = std::chrono::seconds(10));
    ~ScriptedWeb() override;

    void Send(Engine::WebRequest request, const Engine::Component* owner,
              Callback callback) override;
    // Delivers, in request order, every answer that is due; waits (up to the real-time limit,
    // then a timeout) for a due answer whose real exchange has not finished.
    void DeliverAnswers() override;
    size_t PendingCount() const override { return pending.size(); }

    // The requests answered since the last call, in delivery order.
    std::vector<AnsweredRequest> TakeAnswered();

  private:
    struct Pending;
    void Deliver(Pending& entry);

    Engine::Web& inner;
    std::function<void(std::chrono::milliseconds)> waitForInner;
    NetworkConditions& conditions;
    std::function<int64_t()> gameTicks;
    std::chrono::milliseconds realTimeLimit;
    std::deque<std::shared_ptr<Pending>> pending;
    std::vector<AnsweredRequest> answered;
};

// The error body of an injected failure: a PlayFab-style error envelope.
std::string InjectedFailureBody(int status);

}  // namespace Services
