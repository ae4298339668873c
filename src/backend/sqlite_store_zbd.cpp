// SqliteStore's ZBD side: linked ZBD users, used authorization codes, withdrawals with their daily
// caps and settlement, and the sandbox's received payments.
#include "backend/sqlite_connection.h"
#include "backend/sqlite_rows.h"
#include "backend/sqlite_store.h"

namespace Backend {
namespace {

using namespace Sqlite;

// The withdrawals' share of the account's daily totals.
constexpr std::string_view kWithdrawSource = "withdraw";
// The currency that withdrawals draw on, used for both the balance and the daily total; balances
// in other currencies cannot be withdrawn here.
constexpr const char* kPoints = "PT";

// Points withdrawn on `day` by one ZBD user, 0 when there is no row yet. The key is the ZBD user
// and not the account, so accounts linked to the same user share this total.
int64_t ZbdUserTotal(Connection& connection, const std::string& zbdUserId, const std::string& day) {
    return SingleInt(connection,
                     "SELECT total FROM zbd_user_days WHERE zbd_user_id = ?1 AND day = ?2",
                     zbdUserId, day)
        .value_or(0);
}

// Replaces the stored total instead of adding to it, so the caller must have read the old one in
// the same write transaction or a concurrent update would be lost.
void SetZbdUserTotal(Connection& connection, const std::string& zbdUserId, const std::string& day,
                     int64_t total) {
    Run(connection,
        "INSERT INTO zbd_user_days (zbd_user_id, day, total) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (zbd_user_id, day) DO UPDATE SET total = excluded.total",
        zbdUserId, day, total);
}

// Statement texts must outlive the connections that prepare them.
#define WITHDRAWAL_COLUMNS                                                               \
    "SELECT id, reference, play_fab_id, zbd_user_id, points, amount_msat, day, status, " \
    "created_unix, settled_unix FROM withdrawals "
// reference is UNIQUE, so this finds at most one row.
constexpr std::string_view kWithdrawalByReference = WITHDRAWAL_COLUMNS "WHERE reference = ?1";
constexpr std::string_view kAllWithdrawals = WITHDRAWAL_COLUMNS "ORDER BY id";
constexpr std::string_view kAllPending = WITHDRAWAL_COLUMNS "WHERE status = 'pending' ORDER BY id";
constexpr std::string_view kAccountWithdrawals =
    WITHDRAWAL_COLUMNS "WHERE play_fab_id = ?1 ORDER BY id";
constexpr std::string_view kAccountPending =
    WITHDRAWAL_COLUMNS "WHERE play_fab_id = ?1 AND status = 'pending' ORDER BY id";
#undef WITHDRAWAL_COLUMNS

// Reads the current row by position, in the column order shared by the queries above. Next() must
// have returned true first.
Withdrawal ReadWithdrawal(const Query& query) {
    return {query.Int(0), query.Text(1), query.Text(2), query.Text(3), query.Int(4),
            query.Int(5), query.Text(6), query.Text(7), query.Int(8),  query.Int(9)};
}

// Both sandbox queries must select their columns in this order, without seq.
SandboxPayment ReadSandboxPayment(const Query& query) {
    return {query.Text(0), query.Text(1), query.Text(2), query.Text(3), query.Int(4), query.Int(5)};
}

constexpr std::string_view kSandboxByInternalId =
    "SELECT payment_id, internal_id, gamertag, zbd_user_id, amount_msat, created_unix "
    "FROM zbd_sandbox_payments WHERE internal_id = ?1";

// Takes the caller's connection so that RecordSandboxPayment can look up and insert in one
// transaction.
std::optional<SandboxPayment> SandboxPaymentWhere(Connection& connection,
                                                  const std::string& internalId) {
    Query query(connection, kSandboxByInternalId);
    query.Bind(internalId);
    if (!query.Next()) {
        return std::nullopt;
    }
    return ReadSandboxPayment(query);
}

}  // namespace

// An account has at most one link, and linking again replaces the user, gamertag, tokens and time
// together. Nothing stops several accounts from linking the same ZBD user; the per-user cap in
// BookWithdrawal then covers them jointly.
void SqliteStore::LinkZbd(const std::string& playFabId, const ZbdLink& link) {
    pool->Write([&](Connection& connection) {
        if (!AccountExists(connection, playFabId)) {
            throw StoreError("a ZBD link for an account that does not exist");
        }
        Run(connection,
            "INSERT INTO zbd_links (play_fab_id, zbd_user_id, gamertag, sealed_tokens, "
            "linked_unix) "
            "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (play_fab_id) DO UPDATE SET "
            "zbd_user_id = excluded.zbd_user_id, gamertag = excluded.gamertag, "
            "sealed_tokens = excluded.sealed_tokens, linked_unix = excluded.linked_unix",
            playFabId, link.zbdUserId, link.gamertag, link.sealedTokens, link.linkedUnix);
    });
}

// nullopt means no link, whether or not the account exists.
std::optional<ZbdLink> SqliteStore::ZbdLinkOf(const std::string& playFabId) {
    return pool->Read([&](Connection& connection) -> std::optional<ZbdLink> {
        Query query(connection,
                    "SELECT zbd_user_id, gamertag, sealed_tokens, linked_unix FROM zbd_links "
                    "WHERE play_fab_id = ?1");
        query.Bind(playFabId);
        if (!query.Next()) {
            return std::nullopt;
        }
        return ZbdLink{query.Text(0), query.Text(1), query.Text(2), query.Int(3)};
    });
}

// Returns true for the first claim of a code and false for each later one. RETURNING yields a row
// only when the insert took place, so the test and the claim are a single statement and two
// simultaneous calls cannot both get true.
bool SqliteStore::ClaimAuthCode(const std::string& codeHash, int64_t nowUnix) {
    return pool->Write([&](Connection& connection) {
        return SingleInt(connection,
                         "INSERT INTO zbd_used_codes (code_hash, used_unix) VALUES (?1, ?2) "
                         "ON CONFLICT (code_hash) DO NOTHING RETURNING 1",
                         codeHash, nowUnix)
            .has_value();
    });
}

// Debits the points at once and records a pending withdrawal, which SettleWithdrawal later closes.
// All checks come before the first write, so a refusal changes nothing. They run in the order
// balance, account cap, ZBD user cap, and the first to fail sets the outcome.
WithdrawalBooking SqliteStore::BookWithdrawal(const WithdrawalRequest& request) {
    // Zero or negative points must not get through: subtracting a negative amount would raise the
    // balance and lower the daily totals.
    if (request.points <= 0 || request.msatPerPoint <= 0) {
        throw StoreError("a withdrawal needs a positive amount and rate");
    }
    int64_t msat = 0;
    // The amount is points times rate, so 500 points at 1000 msat each give 500000 msat. The
    // product is checked before the transaction starts, and an overflow throws with nothing
    // booked.
    if (__builtin_mul_overflow(request.points, request.msatPerPoint, &msat)) {
        throw StoreError("a withdrawal of " + std::to_string(request.points) +
                         " points overflows its amount in msat");
    }
    using Outcome = WithdrawalBooking::Outcome;
    return pool->Write([&](Connection& connection) {
        WithdrawalBooking booking;
        // For a missing account the booking goes back untouched, so its default outcome is what
        // the caller sees.
        if (!AccountExists(connection, request.playFabId)) {
            return booking;
        }
        booking.balanceBefore = Balance(connection, request.playFabId, kPoints);
        // Withdrawing the entire balance is allowed; only more than that is refused.
        if (request.points > booking.balanceBefore) {
            booking.outcome = Outcome::OverBalance;
            return booking;
        }
        int64_t accountToday =
            DailyTotal(connection, request.playFabId, kPoints, kWithdrawSource, request.day);
        auto accountTotal = Sum(accountToday, request.points);
        if (!accountTotal || *accountTotal > request.accountDailyCap) {
            booking.outcome = Outcome::AccountCapReached;
            // Tells the caller how much would still fit today. With a cap of 1000 and 700 used, a
            // request for 400 is refused and capLeft is 300. The lower bound of 0 matters when the
            // cap is now below what was already withdrawn.
            booking.capLeft = std::max<int64_t>(0, request.accountDailyCap - accountToday);
            return booking;
        }
        // The same test for the ZBD user, whose total may include withdrawals from other accounts.
        int64_t userToday = ZbdUserTotal(connection, request.zbdUserId, request.day);
        auto userTotal = Sum(userToday, request.points);
        if (!userTotal || *userTotal > request.zbdUserDailyCap) {
            booking.outcome = Outcome::ZbdUserCapReached;
            booking.capLeft = std::max<int64_t>(0, request.zbdUserDailyCap - userToday);
            return booking;
        }
        // Cannot go below zero, since the points were compared with this balance under the same
        // write lock.
        SetBalance(connection, request.playFabId, kPoints, booking.balanceBefore - request.points);
        SetDailyTotal(connection, request.playFabId, kPoints, kWithdrawSource, request.day,
                      *accountTotal);
        SetZbdUserTotal(connection, request.zbdUserId, request.day, *userTotal);
        // Committed together with the debit and both totals, so no points leave a balance without
        // a pending row to settle or refund. A reference that is already in use breaks the UNIQUE
        // rule.
        Run(connection,
            "INSERT INTO withdrawals (reference, play_fab_id, zbd_user_id, points, amount_msat, "
            "day, status, created_unix) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'pending', ?7)",
            request.reference, request.playFabId, request.zbdUserId, request.points, msat,
            request.day, request.nowUnix);
        booking.outcome = Outcome::Booked;
        return booking;
    });
}

// Closes a pending withdrawal as paid or refunded. Returns true only for the call that closes it;
// an unknown reference or one already settled gives false and changes nothing, so a repeated call
// cannot refund twice.
bool SqliteStore::SettleWithdrawal(const std::string& reference, Settlement settlement,
                                   int64_t nowUnix) {
    return pool->Write([&](Connection& connection) {
        std::optional<Withdrawal> found;
        {
            // The inner block ends the query, and so resets its cached statement, before the
            // writes below. `found` keeps its own copy of the row.
            Query query(connection, kWithdrawalByReference);
            query.Bind(reference);
            if (query.Next()) {
                found = ReadWithdrawal(query);
            }
        }
        if (!found || found->status != "pending") {
            return false;
        }
        // A refund undoes all three bookings: balance, account total and ZBD user total. A paid
        // withdrawal needs none of this, because its points were debited when it was booked.
        if (settlement == Settlement::Refunded) {
            AddToBalance(connection, found->playFabId, kPoints, found->points);
            int64_t accountToday =
                DailyTotal(connection, found->playFabId, kPoints, kWithdrawSource, found->day);
            // Uses the day of the booking, not of the refund, so a withdrawal booked on one day
            // and refunded on the next frees room under the first day's cap. A total of 700 less a
            // refund of 400 becomes 300, and the result is never stored below 0.
            SetDailyTotal(connection, found->playFabId, kPoints, kWithdrawSource, found->day,
                          std::max<int64_t>(0, accountToday - found->points));
            int64_t userToday = ZbdUserTotal(connection, found->zbdUserId, found->day);
            SetZbdUserTotal(connection, found->zbdUserId, found->day,
                            std::max<int64_t>(0, userToday - found->points));
        }
        // In the same transaction as the refund, so the points cannot come back while the row
        // still says pending.
        Run(connection,
            "UPDATE withdrawals SET status = ?2, settled_unix = ?3 WHERE reference = ?1", reference,
            std::string(settlement == Settlement::Paid ? "paid" : "refunded"), nowUnix);
        return true;
    });
}

std::vector<Withdrawal> SqliteStore::Withdrawals(const std::optional<std::string>& playFabId,
                                                 bool pendingOnly) {
    return pool->Read([&](Connection& connection) {
        // Picks one of four constant texts instead of building one, because the statement cache
        // refers to the text itself. Only the two account texts have a ?1, which is why the bind
        // below depends on playFabId.
        std::string_view sql = playFabId ? (pendingOnly ? kAccountPending : kAccountWithdrawals)
                                         : (pendingOnly ? kAllPending : kAllWithdrawals);
        Query query(connection, sql);
        if (playFabId) {
            query.Bind(*playFabId);
        }
        std::vector<Withdrawal> withdrawals;
        while (query.Next()) {
            withdrawals.push_back(ReadWithdrawal(query));
        }
        return withdrawals;
    });
}

// Recording the same internalId again adds nothing and returns the payment stored first, with its
// original payment id and amount, even when the new call carries different ones. Callers should
// use the returned payment, not the one they passed in.
SandboxPayment SqliteStore::RecordSandboxPayment(const SandboxPayment& payment) {
    return pool->Write([&](Connection& connection) {
        // Lookup and insert share the write lock, so two simultaneous calls with one internalId
        // cannot both insert.
        if (auto existing = SandboxPaymentWhere(connection, payment.internalId)) {
            return *existing;
        }
        Run(connection,
            "INSERT INTO zbd_sandbox_payments (payment_id, internal_id, gamertag, zbd_user_id, "
            "amount_msat, created_unix) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            payment.paymentId, payment.internalId, payment.gamertag, payment.zbdUserId,
            payment.amountMsat, payment.createdUnix);
        return payment;
    });
}

std::optional<SandboxPayment> SqliteStore::SandboxPaymentByInternalId(
    const std::string& internalId) {
    return pool->Read(
        [&](Connection& connection) { return SandboxPaymentWhere(connection, internalId); });
}

// Lists the payments in the order they were recorded, which seq keeps even when several have the
// same created_unix.
std::vector<SandboxPayment> SqliteStore::SandboxPayments() {
    return pool->Read([&](Connection& connection) {
        Query query(connection,
                    "SELECT payment_id, internal_id, gamertag, zbd_user_id, amount_msat, "
                    "created_unix FROM zbd_sandbox_payments ORDER BY seq");
        std::vector<SandboxPayment> payments;
        while (query.Next()) {
            payments.push_back(ReadSandboxPayment(query));
        }
        return payments;
    });
}

}  // namespace Backend
