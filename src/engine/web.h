// Web requests: the engine's HTTP service. Implementations send on a worker and answer on the main
// thread, during the frame loop, so components never see another thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/weak.h"

namespace Engine {

class Component;

using WebHeaders = std::vector<std::pair<std::string, std::string>>;

struct WebRequest {
    std::string method = "GET";
    std::string url;
    WebHeaders headers;
    std::string body;
    // The whole exchange, connection included; past it the answer is status 0. None: the web
    // service's own limit (15 s unless the game's settings choose another).
    std::optional<std::chrono::milliseconds> timeout;
};

struct WebResponse {
    // The HTTP status; 0 when no answer came (refused, DNS, timeout, TLS, cut off, network off).
    int status = 0;
    WebHeaders headers;
    std::string body;
    // Why there is no usable answer; empty when the exchange completed.
    std::string error;

    bool Answered() const { return status != 0; }
    bool Succeeded() const { return status >= 200 && status < 300 && error.empty(); }
    // The first header of that name (compared without letter case); none when absent.
    std::optional<std::string> Header(const std::string& name) const;
};

class Web {
  public:
    using Callback = std::function<void(const WebResponse&)>;

    // Answers larger than this are cut off and reported as an error.
    static constexpr size_t kMaxAnswerBytes = 8u << 20;
    // Redirects are followed for GET only (and not for a GET carrying credentials in its headers,
    // which a redirect could hand to another host), at most this many, never from https to http.
    static constexpr int kMaxRedirects = 5;
    // How long an exchange may take when its request names no limit.
    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

    virtual ~Web() = default;

    // Starts a request. `callback` runs exactly once, on the main thread inside DeliverAnswers,
    // unless `owner` (when given) is destroyed first: then it is dropped, never run.
    virtual void Send(WebRequest request, const Component* owner, Callback callback) = 0;
    // Runs the callbacks of the answers that have arrived, in arrival order. Called once per frame
    // by the scene; a callback may send further requests (answered in a later call). A callback
    // that throws is logged and the others still run.
    virtual void DeliverAnswers() = 0;
    // Requests sent whose callback has not yet run or been dropped.
    virtual size_t PendingCount() const = 0;
};

// What a caller holds to run its callback only while the owner lives.
struct WebOwner {
    WebOwner() = default;
    explicit WebOwner(const Component* owner);
    // True when there was no owner, or the owner exists and its removal has not been requested.
    bool Alive() const;

  private:
    bool hasOwner = false;
    Weak<const Component> owner;
};

// "https://host:port/path?query" → "/path" (empty when the URL has no path).
std::string UrlPath(const std::string& url);

}  // namespace Engine
