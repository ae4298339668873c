// The in-memory session cache.
#include "backend/session_cache.h"

#include <algorithm>

namespace Backend {

SessionCache::SessionCache(size_t sessionCapacity)
    : capacity(std::max<size_t>(sessionCapacity, 1)) {}

std::optional<std::string> SessionCache::Find(const std::string& ticketHash, int64_t nowUnix) {
    std::lock_guard<std::mutex> lock(mutex);
    auto found = sessions.find(ticketHash);
    if (found == sessions.end()) {
        return std::nullopt;
    }
    // The store's rule: a session is valid while its expiry is still ahead.
    if (found->second.expiresUnix <= nowUnix) {
        sessions.erase(found);
        return std::nullopt;
    }
    return found->second.playFabId;
}

void SessionCache::Remember(const std::string& ticketHash, const SessionRecord& session) {
    std::lock_guard<std::mutex> lock(mutex);
    // Clearing is crude but bounded and cheap; the store still answers what is forgotten.
    if (sessions.size() >= capacity && sessions.count(ticketHash) == 0) {
        sessions.clear();
    }
    sessions[ticketHash] = session;
}

size_t SessionCache::Size() {
    std::lock_guard<std::mutex> lock(mutex);
    return sessions.size();
}

}  // namespace Backend
