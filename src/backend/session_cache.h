// Sessions this process has already looked up, kept in memory so that a request's ticket check
// does not reach the database again. A session never changes once made and is removed only after
// it expires, so a remembered one stays right until its expiry, which every lookup checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "backend/store.h"

namespace Backend {

inline constexpr size_t kSessionCacheCapacity = 100000;

class SessionCache {
  public:
    // Remembers up to `capacity` sessions; past that it forgets all of them and starts again.
    explicit SessionCache(size_t capacity = kSessionCacheCapacity);

    // The account of the remembered session `ticketHash` while it has not expired at `nowUnix`;
    // none when it is not remembered or has expired (then it is forgotten). Safe from any thread.
    std::optional<std::string> Find(const std::string& ticketHash, int64_t nowUnix);
    // Safe from any thread.
    void Remember(const std::string& ticketHash, const SessionRecord& session);
    size_t Size();

  private:
    size_t capacity;
    std::mutex mutex;
    std::unordered_map<std::string, SessionRecord> sessions;
};

}  // namespace Backend
