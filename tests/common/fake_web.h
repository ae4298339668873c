// A web service for tests: records every request and answers only when told (or through a
// responder), delivering in DeliverAnswers like the real one.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/web.h"

namespace Testing {

class FakeWeb : public Engine::Web {
  public:
    struct Open {
        Engine::WebRequest request;
        Engine::WebOwner owner;
        Callback callback;
    };

    void Send(Engine::WebRequest request, const Engine::Component* owner,
              Callback callback) override {
        requests.push_back(request);
        Open entry{std::move(request), Engine::WebOwner(owner), std::move(callback)};
        if (responder) {
            Engine::WebResponse answer = responder(entry.request);
            answered.push_back({std::move(entry), std::move(answer)});
        } else {
            open.push_back(std::move(entry));
        }
    }
    void DeliverAnswers() override {
        auto due = std::move(answered);
        answered.clear();
        for (auto& [entry, response] : due) {
            if (entry.owner.Alive() && entry.callback) {
                entry.callback(response);
            }
        }
    }
    size_t PendingCount() const override { return open.size() + answered.size(); }

    // Answers the oldest open request; its callback runs at the next DeliverAnswers.
    void Reply(int status, std::string body, std::string error = {}) {
        if (open.empty()) {
            throw std::logic_error("FakeWeb::Reply with no open request");
        }
        Engine::WebResponse response;
        response.status = status;
        response.body = std::move(body);
        response.error = std::move(error);
        answered.push_back({std::move(open.front()), std::move(response)});
        open.pop_front();
    }
    // When set, answers each request as it is sent (the callback still waits for DeliverAnswers).
    std::function<Engine::WebResponse(const Engine::WebRequest&)> responder;

    // Every request sent, oldest first.
    std::vector<Engine::WebRequest> requests;
    std::deque<Open> open;

  private:
    std::vector<std::pair<Open, Engine::WebResponse>> answered;
};

}  // namespace Testing
