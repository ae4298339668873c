// Services::CurlWeb: the engine's web service over libcurl. One worker thread runs every transfer;
// answers wait in a queue until the main thread delivers them during the frame loop.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <unordered_map>

#include "engine/web.h"

namespace Services {

class CurlWeb final : public Engine::Web {
  public:
    // Starts the worker thread. Transfers verify TLS against the system store and speak only
    // http and https. `defaultLimit` bounds each exchange whose request names no timeout.
    explicit CurlWeb(std::chrono::milliseconds defaultLimit = kDefaultTimeout);
    // Stops the worker, aborts transfers in flight and drops every callback not yet run.
    ~CurlWeb() override;
    CurlWeb(const CurlWeb&) = delete;
    CurlWeb& operator=(const CurlWeb&) = delete;

    // Main thread only. Invalid requests (a bad method, a header with a line break) are answered
    // with status 0 and an error, like any other failure.
    void Send(Engine::WebRequest request, const Engine::Component* owner,
              Callback callback) override;
    // Main thread only. Delivers the answers queued before the call, in completion order, skipping
    // those whose owner is gone; then drops the remaining callbacks of gone owners and stops their
    // transfers.
    void DeliverAnswers() override;
    size_t PendingCount() const override;

    // Main thread only. Blocks until an answer waits for DeliverAnswers or `timeout` has passed;
    // returns whether one waits (it may still belong to an owner that is gone).
    bool WaitForAnswer(std::chrono::milliseconds timeout);

  private:
    // The queues and the curl multi handle shared with the worker; defined in the .cpp.
    struct Shared;
    // The worker thread's loop over the multi handle; defined in the .cpp.
    class TransferLoop;
    struct Pending {
        Engine::WebOwner owner;
        Callback callback;
    };

    void DropOrphans();

    std::chrono::milliseconds defaultTimeout;
    std::unique_ptr<Shared> shared;
    // Main thread only: the callbacks not yet run or dropped, by request id.
    std::unordered_map<uint64_t, Pending> pending;
    uint64_t nextId = 1;
    std::thread worker;
};

}  // namespace Services
