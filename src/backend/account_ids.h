// PlayFab ids for new accounts: 16 upper-case hex characters, random, or derived from a seed and
// the custom id so scripted runs repeat.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "backend/store.h"

namespace Backend {

class AccountIds {
  public:
    // Keeps `store` by reference. With a seed, an id is the first 16 hex characters of
    // SHA-256(seed + "\n" + customId), upper-cased; without one, 64 random bits.
    AccountIds(Store& store, std::optional<std::string> seed);

    // The id of the account with `customId`, or the one a login would create. A random id handed
    // out here is kept, so the login that follows creates the account with it. Safe from any
    // thread.
    std::string IdFor(const std::string& customId);
    // The id to create an account for `customId` with (the one IdFor promised, if any).
    std::string NewId(const std::string& customId);

  private:
    Store& store;
    std::optional<std::string> seed;
    std::mutex mutex;
    std::map<std::string, std::string> promised;
};

}  // namespace Backend
