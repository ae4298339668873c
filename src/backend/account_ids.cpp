// Account ids, random or seeded.
#include "backend/account_ids.h"

#include <algorithm>
#include <cctype>

#include "backend/backend_crypto.h"

namespace Backend {
namespace {

std::string Upper(std::string text) {
    // The lambda takes unsigned char because toupper is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

AccountIds::AccountIds(Store& s, std::optional<std::string> idSeed)
    : store(s), seed(std::move(idSeed)) {}

std::string AccountIds::IdFor(const std::string& customId) {
    if (std::optional<Account> existing = store.AccountByCustomId(customId)) {
        return existing->playFabId;
    }
    if (seed) {
        return NewId(customId);
    }
    std::lock_guard<std::mutex> lock(mutex);
    // try_emplace inserts only when the key is absent, so asking twice for one custom id gives the
    // same random id both times.
    auto [it, fresh] = promised.try_emplace(customId);
    if (fresh) {
        // RandomHex counts bytes: 8 bytes make 16 hex characters.
        it->second = Upper(RandomHex(8));
    }
    return it->second;
}

std::string AccountIds::NewId(const std::string& customId) {
    if (seed) {
        // No promise is needed with a seed, since the same input gives the same id.
        return Upper(Sha256Hex(*seed + "\n" + customId).substr(0, 16));
    }
    std::lock_guard<std::mutex> lock(mutex);
    auto it = promised.find(customId);
    if (it == promised.end()) {
        return Upper(RandomHex(8));
    }
    std::string id = it->second;
    // The promise is used up here; once the account is stored, IdFor finds its id there.
    promised.erase(it);
    return id;
}

}  // namespace Backend
