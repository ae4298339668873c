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

std::string IssueSessionTicket(Store& store, const std::string& playFabId, int64_t nowUnix) {
    std::string ticket = RandomHex(kTicketBytes);
    store.AddSession(Sha256Hex(ticket), playFabId, nowUnix + kSessionLifetimeSeconds, nowUnix);
    return ticket;
}

std::optional<std::string> ResolveSessionTicket(Store& store, const std::string& ticket,
                                                int64_t nowUnix) {
    // Anything not shaped like one of our tickets is refused without a store lookup.
    if (!IsTicketShaped(ticket)) {
        return std::nullopt;
    }
    return store.SessionAccount(Sha256Hex(ticket), nowUnix);
}

}  // namespace Backend
