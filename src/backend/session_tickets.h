// Session tickets: 256 random bits written as 64 hex characters. The store keeps only a ticket's
// SHA-256, so a copy of the database cannot be used to log in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "backend/store.h"

namespace Backend {

// How long a ticket stays valid, on the world clock.
inline constexpr int64_t kSessionLifetimeSeconds = 24 * 3600;

// Makes a ticket for `playFabId`, valid until `nowUnix` + kSessionLifetimeSeconds, and records it.
std::string IssueSessionTicket(Store& store, const std::string& playFabId, int64_t nowUnix);

// The account of `ticket` when it was issued by this backend and has not expired at `nowUnix`.
std::optional<std::string> ResolveSessionTicket(Store& store, const std::string& ticket,
                                                int64_t nowUnix);

}  // namespace Backend
