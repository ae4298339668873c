// Issuing and checking session tickets.
#include "backend/session_tickets.h"

#include "backend/backend_crypto.h"

namespace Backend {
namespace {

constexpr size_t kTicketBytes = 32;

bool IsTicketShaped(const std::string& ticket) {
    if (ticket.size() != kTicketBytes * 2) {
        return false;
    }
    for (char c : ticket) {
        bool digit = c >= '0' && c <= '9';
        bool lowerHex = c >= 'a' && c <= 'f';
        if (!digit && !lowerHex) {
            return false;
        }
    }
    return true;
}

}  // namespace

SessionTickets::SessionTickets(Store& s, size_t cacheCapacity) : store(s), cache(cacheCapacity) {}

std::string SessionTickets::Issue(const std::string& playFabId, int64_t nowUnix) {
    std::string ticket = RandomHex(kTicketBytes);
    std::string hash = Sha256Hex(ticket);
    SessionRecord session{playFabId, nowUnix + kSessionLifetimeSeconds};
    store.AddSession(hash, playFabId, session.expiresUnix, nowUnix);
    cache.Remember(hash, session);
    return ticket;
}

std::optional<std::string> SessionTickets::Resolve(const std::string& ticket, int64_t nowUnix) {
    // Anything not shaped like one of our tickets is refused without a store lookup.
    if (!IsTicketShaped(ticket)) {
        return std::nullopt;
    }
    std::string hash = Sha256Hex(ticket);
    if (std::optional<std::string> account = cache.Find(hash, nowUnix)) {
        return account;
    }
    // Only sessions that exist are remembered: made-up tickets cannot fill the cache.
    std::optional<SessionRecord> session = store.FindSession(hash, nowUnix);
    if (!session) {
        return std::nullopt;
    }
    cache.Remember(hash, *session);
    return session->playFabId;
}

}  // namespace Backend
