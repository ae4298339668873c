// Session tickets: 256 random bits written as 64 hex characters. The store keeps only a ticket's
// SHA-256, so a copy of the database cannot be used to log in; this process also remembers the
// sessions it has seen, so most checks need no database round trip.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "backend/session_cache.h"
#include "backend/store.h"

namespace Backend {

// How long a ticket stays valid, on the world clock.
inline constexpr int64_t kSessionLifetimeSeconds = 24 * 3600;

class SessionTickets {
  public:
    // Keeps `store` by reference: it must outlive this object.
    explicit SessionTickets(Store& store, size_t cacheCapacity = kSessionCacheCapacity);

    // Makes a ticket for `playFabId`, valid until `nowUnix` + kSessionLifetimeSeconds, and records
    // it. Safe from any thread; throws StoreError.
    std::string Issue(const std::string& playFabId, int64_t nowUnix);

    // The account of `ticket` when it was issued by this backend (any of its processes) and has
    // not expired at `nowUnix`. Safe from any thread; throws StoreError.
    std::optional<std::string> Resolve(const std::string& ticket, int64_t nowUnix);

  private:
    Store& store;
    SessionCache cache;
};

}  // namespace Backend
