// Fetch bookkeeping shared by the two network clocks.
#include "timers/network_time_source.h"

#include "engine/clock.h"
#include "engine/scene.h"
#include "engine/services.h"

// Turns the callback of an asynchronous time request into a shared record that a routine can wait
// on. BeginFetch gives SendFetch a callback that marks the record and, for a valid time only, sets
// `hasTime`, so a later failure never clears it. WaitFor watches the record, and Get carries the
// request to the scene's web service. SteadyNow stands apart and reads a clock for any component.
std::shared_ptr<const TimeFetch> NetworkTimeSource::BeginFetch() {
    auto fetch = std::make_shared<TimeFetch>();
    SendFetch([this, fetch](bool valid) {
        fetch->done = true;
        fetch->succeeded = valid;
        if (valid) {
            hasTime = true;
        }
    });
    return fetch;
}

Engine::WaitUntil NetworkTimeSource::WaitFor(std::shared_ptr<const TimeFetch> fetch) const {
    // The condition holds a weak token instead of `this`, so it can still be evaluated after the
    // source is gone.
    std::weak_ptr<void> source = LifeToken();
    return Engine::WaitUntil([fetch, source] { return fetch->done || source.expired(); });
}

void NetworkTimeSource::Get(const std::string& url,
                            std::function<bool(const Engine::WebResponse&)> handle,
                            std::function<void(bool valid)> finish) {
    Engine::Web* web = GetScene() ? GetServices().web : nullptr;
    if (!web) {
        Engine::WebResponse none;
        none.error = "no web service in this build";
        // The handler still sees the failure and can log it. Both callbacks run before Get
        // returns, so the fetch is already done when BeginFetch hands it out.
        finish(handle(none));
        return;
    }
    Engine::WebRequest request;
    request.url = url;
    web->Send(std::move(request), this,
              [handle = std::move(handle), finish = std::move(finish)](
                  const Engine::WebResponse& response) { finish(handle(response)); });
}

Engine::SteadyDuration SteadyNow(const Engine::Component& component) {
    Engine::Scene* scene = component.GetScene();
    if (!scene) {
        return Engine::SteadyDuration{0};
    }
    if (Engine::SteadyClock* clock = scene->GetServices().steadyClock) {
        return clock->Now();
    }
    return std::chrono::duration_cast<Engine::SteadyDuration>(
        std::chrono::duration<double>(scene->Clock().UnscaledTime()));
}
