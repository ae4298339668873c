// PostgresStore's ZBD side: linked ZBD users, used authorization codes, withdrawals with their
// daily caps and settlement, and the sandbox's received payments. A withdrawal locks the account's
// row, then the ZBD user's day row, so racing servers keep both caps.
#include "backend/postgres_connection.h"
#include "backend/postgres_rows.h"
#include "backend/postgres_store.h"

namespace Backend {
namespace {

using namespace Pg;

// The source name for withdrawals in daily_totals. BookWithdrawal raises the total under it and a
// refund in SettleWithdrawal lowers it, so both must use the same name or refunds would not free
// the cap.
constexpr std::string_view kWithdrawSource = "withdraw";
// The currency that withdrawals are debited from, counted in and refunded to.
constexpr const char* kPoints = "PT";

// The ZBD user's total on `day`, its row locked until commit (made at 0 when missing).
int64_t LockZbdUserTotal(Connection& connection, const std::string& zbdUserId,
                         const std::string& day) {
    // FOR UPDATE can lock just a row that exists. Without this insert, two first withdrawals of a
    // day would both find nothing, lock nothing and each count from 0.
    connection.Query(
        "INSERT INTO zbd_user_days (zbd_user_id, day, total) VALUES ($1, $2, 0) "
        "ON CONFLICT (zbd_user_id, day) DO NOTHING",
        zbdUserId, day);
    return SingleInt(connection,
                     "SELECT total FROM zbd_user_days WHERE zbd_user_id = $1 AND day = $2 "
                     "FOR UPDATE",
                     zbdUserId, day)
        .value_or(0);
}

// A bare UPDATE, which changes nothing when the row is missing. Call LockZbdUserTotal first: it
// makes the row and keeps the total it returned valid until this write.
void SetZbdUserTotal(Connection& connection, const std::string& zbdUserId, const std::string& day,
                     int64_t total) {
    connection.Query("UPDATE zbd_user_days SET total = $3 WHERE zbd_user_id = $1 AND day = $2",
                     zbdUserId, day, total);
}

// A macro, so that the column list joins the literals below at compile time. The five queries
// share one column order, the one ReadWithdrawal expects.
#define WITHDRAWAL_COLUMNS                                                               \
    "SELECT id, reference, play_fab_id, zbd_user_id, points, amount_msat, day, status, " \
    "created_unix, settled_unix FROM withdrawals "
// Locks the withdrawal's row, so that its status cannot change between the check and the update in
// SettleWithdrawal.
constexpr std::string_view kWithdrawalByReference =
    WITHDRAWAL_COLUMNS "WHERE reference = $1 FOR UPDATE";
constexpr std::string_view kAllWithdrawals = WITHDRAWAL_COLUMNS "ORDER BY id";
constexpr std::string_view kAllPending = WITHDRAWAL_COLUMNS "WHERE status = 'pending' ORDER BY id";
constexpr std::string_view kAccountWithdrawals =
    WITHDRAWAL_COLUMNS "WHERE play_fab_id = $1 ORDER BY id";
constexpr std::string_view kAccountPending =
    WITHDRAWAL_COLUMNS "WHERE play_fab_id = $1 AND status = 'pending' ORDER BY id";
#undef WITHDRAWAL_COLUMNS
// Takes no lock: SettleWithdrawal needs the account's id before it may lock the withdrawal.
constexpr std::string_view kAccountOfWithdrawal =
    "SELECT play_fab_id FROM withdrawals WHERE reference = $1";

// Fills the fields by position from WITHDRAWAL_COLUMNS. A column added in the middle there shifts
// every index after it here.
Withdrawal ReadWithdrawal(const Result& result, int row) {
    return {result.Int(row, 0), result.Text(row, 1), result.Text(row, 2), result.Text(row, 3),
            result.Int(row, 4), result.Int(row, 5),  result.Text(row, 6), result.Text(row, 7),
            result.Int(row, 8), result.Int(row, 9)};
}

// Reads the six columns that kSandboxColumns and the query in SandboxPayments both select, in that
// order.
SandboxPayment ReadSandboxPayment(const Result& result, int row) {
    return {result.Text(row, 0), result.Text(row, 1), result.Text(row, 2),
            result.Text(row, 3), result.Int(row, 4),  result.Int(row, 5)};
}

// A whole query, not just columns: it finds the one payment with a given internal id.
constexpr std::string_view kSandboxColumns =
    "SELECT payment_id, internal_id, gamertag, zbd_user_id, amount_msat, created_unix "
    "FROM zbd_sandbox_payments WHERE internal_id = $1";

}  // namespace

// Stores the account's ZBD link, replacing an earlier one entirely. Repeating it with the same
// link leaves the same row, so Single will do.
void PostgresStore::LinkZbd(const std::string& playFabId, const ZbdLink& link) {
    pool->Single([&](Connection& connection) {
        // Selecting from accounts makes the existence check part of the insert: an unknown id
        // gives no source row and so nothing to insert. RETURNING gives a row for an insert and
        // for an update alike, so no row means no account.
        Result linked = connection.Query(
            "INSERT INTO zbd_links (play_fab_id, zbd_user_id, gamertag, sealed_tokens, "
            "linked_unix) SELECT play_fab_id, $2, $3, $4, $5 FROM accounts WHERE play_fab_id = $1 "
            "ON CONFLICT (play_fab_id) DO UPDATE SET zbd_user_id = EXCLUDED.zbd_user_id, "
            "gamertag = EXCLUDED.gamertag, sealed_tokens = EXCLUDED.sealed_tokens, "
            "linked_unix = EXCLUDED.linked_unix RETURNING 1",
            playFabId, link.zbdUserId, link.gamertag, link.sealedTokens, link.linkedUnix);
        if (linked.Rows() == 0) {
            throw StoreError("a ZBD link for an account that does not exist");
        }
    });
}

// Returns the link with its tokens still in the sealed form in which LinkZbd received them.
std::optional<ZbdLink> PostgresStore::ZbdLinkOf(const std::string& playFabId) {
    return pool->Single([&](Connection& connection) -> std::optional<ZbdLink> {
        Result result = connection.Query(
            "SELECT zbd_user_id, gamertag, sealed_tokens, linked_unix FROM zbd_links "
            "WHERE play_fab_id = $1",
            playFabId);
        if (result.Rows() == 0) {
            return std::nullopt;
        }
        return ZbdLink{result.Text(0, 0), result.Text(0, 1), result.Text(0, 2), result.Int(0, 3)};
    });
}

bool PostgresStore::ClaimAuthCode(const std::string& codeHash, int64_t nowUnix) {
    // Once, not Single: after a lost connection the claim may have committed, and a repeat would
    // then call the code used by this very request.
    return pool->Once([&](Connection& connection) {
        // The insert is check and claim in one. Of two racing requests with the same code, the
        // second waits for the first on the primary key, then inserts nothing and gets no row
        // back, so one of them returns true.
        return connection
                   .Query(
                       "INSERT INTO zbd_used_codes (code_hash, used_unix) VALUES ($1, $2) "
                       "ON CONFLICT (code_hash) DO NOTHING RETURNING 1",
                       codeHash, nowUnix)
                   .Rows() == 1;
    });
}

// Debits points and records a pending withdrawal if the balance, the account's daily cap and the
// ZBD user's daily cap all allow it. The points leave the balance here, before any settlement;
// SettleWithdrawal later confirms them as paid or gives them back.
WithdrawalBooking PostgresStore::BookWithdrawal(const WithdrawalRequest& request) {
    if (request.points <= 0 || request.msatPerPoint <= 0) {
        throw StoreError("a withdrawal needs a positive amount and rate");
    }
    // The amount is fixed at booking, so a later change of rate does not affect it: 500 points at
    // 1000 msat each are 500000 msat. Checked before the transaction, so an overflow takes no
    // locks.
    int64_t msat = 0;
    if (__builtin_mul_overflow(request.points, request.msatPerPoint, &msat)) {
        throw StoreError("a withdrawal of " + std::to_string(request.points) +
                         " points overflows its amount in msat");
    }
    using Outcome = WithdrawalBooking::Outcome;
    return pool->Transaction([&](Connection& connection) {
        WithdrawalBooking booking;
        // An unknown account gets the booking back with its default outcome.
        if (!LockAccount(connection, request.playFabId)) {
            return booking;
        }
        booking.balanceBefore = Balance(connection, request.playFabId, kPoints);
        if (request.points > booking.balanceBefore) {
            booking.outcome = Outcome::OverBalance;
            return booking;
        }
        int64_t accountToday =
            DailyTotal(connection, request.playFabId, kPoints, kWithdrawSource, request.day);
        auto accountTotal = Sum(accountToday, request.points);
        // With a cap of 1000 and 800 withdrawn that day, a request for 300 makes 1100 and is
        // refused with capLeft 200. A sum past INT64_MAX is refused the same way.
        if (!accountTotal || *accountTotal > request.accountDailyCap) {
            booking.outcome = Outcome::AccountCapReached;
            // The day's total can be above the cap if the cap was lowered meanwhile; the caller
            // then sees 0, not a negative rest.
            booking.capLeft = std::max<int64_t>(0, request.accountDailyCap - accountToday);
            return booking;
        }
        // Several accounts may be linked to the same ZBD user, and their account locks do not
        // exclude each other. This second lock makes their withdrawals wait, so the user's cap
        // holds across accounts.
        int64_t userToday = LockZbdUserTotal(connection, request.zbdUserId, request.day);
        auto userTotal = Sum(userToday, request.points);
        if (!userTotal || *userTotal > request.zbdUserDailyCap) {
            booking.outcome = Outcome::ZbdUserCapReached;
            booking.capLeft = std::max<int64_t>(0, request.zbdUserDailyCap - userToday);
            return booking;
        }
        // Writing starts after the last check, so a refusal leaves the balance and totals alone.
        // Both totals were read under locks still held, so storing the computed sums loses no
        // other update.
        SetBalance(connection, request.playFabId, kPoints, booking.balanceBefore - request.points);
        SetDailyTotal(connection, request.playFabId, kPoints, kWithdrawSource, request.day,
                      *accountTotal);
        SetZbdUserTotal(connection, request.zbdUserId, request.day, *userTotal);
        // The reference is unique, so booking one twice fails here and rolls back the debit and
        // both totals. settled_unix keeps its default of 0 while the withdrawal is pending.
        connection.Query(
            "INSERT INTO withdrawals (reference, play_fab_id, zbd_user_id, points, amount_msat, "
            "day, status, created_unix) VALUES ($1, $2, $3, $4, $5, $6, 'pending', $7)",
            request.reference, request.playFabId, request.zbdUserId, request.points, msat,
            request.day, request.nowUnix);
        booking.outcome = Outcome::Booked;
        return booking;
    });
}

// Ends a pending withdrawal as paid or refunded. It returns true for the one call that does so,
// and false for an unknown reference or one already settled, so a repeated call cannot refund
// twice.
bool PostgresStore::SettleWithdrawal(const std::string& reference, Settlement settlement,
                                     int64_t nowUnix) {
    return pool->Transaction([&](Connection& connection) {
        // The account's row first, as every other change to its balance takes it.
        std::optional<Withdrawal> found;
        {
            // Read without a lock, just to learn which account to lock. Locking the withdrawal
            // first would reverse the order used here and invite deadlocks between settlements and
            // other changes.
            Result result = connection.Query(kAccountOfWithdrawal, reference);
            if (result.Rows() == 0) {
                return false;
            }
            LockAccount(connection, result.Text(0, 0));
            // Read afresh under both locks. Another server may have settled the withdrawal while
            // this one waited for the account, and the status has to be the current one.
            Result locked = connection.Query(kWithdrawalByReference, reference);
            found = ReadWithdrawal(locked, 0);
        }
        if (found->status != "pending") {
            return false;
        }
        // A paid withdrawal needs no change to balance or totals, as the booking has already made
        // them.
        if (settlement == Settlement::Refunded) {
            AddToBalance(connection, found->playFabId, kPoints, found->points);
            int64_t accountToday =
                DailyTotal(connection, found->playFabId, kPoints, kWithdrawSource, found->day);
            // The refund lowers the total of the day the withdrawal was booked on, not of the day
            // it is settled. If that day stood at 800 and 300 points come back, it falls to 500.
            // The lower bound of 0 keeps a total from going negative and so raising the cap.
            SetDailyTotal(connection, found->playFabId, kPoints, kWithdrawSource, found->day,
                          std::max<int64_t>(0, accountToday - found->points));
            // The ZBD user's row is locked after the account's, the same order as in
            // BookWithdrawal, so the two cannot deadlock over this pair.
            int64_t userToday = LockZbdUserTotal(connection, found->zbdUserId, found->day);
            SetZbdUserTotal(connection, found->zbdUserId, found->day,
                            std::max<int64_t>(0, userToday - found->points));
        }
        connection.Query(
            "UPDATE withdrawals SET status = $2, settled_unix = $3 WHERE reference = $1", reference,
            std::string(settlement == Settlement::Paid ? "paid" : "refunded"), nowUnix);
        return true;
    });
}

std::vector<Withdrawal> PostgresStore::Withdrawals(const std::optional<std::string>& playFabId,
                                                   bool pendingOnly) {
    return pool->Single([&](Connection& connection) {
        // Picks one of four fixed queries by the two filters, each sorted by id. Only the
        // per-account ones take a parameter.
        Result result =
            playFabId
                ? connection.Query(pendingOnly ? kAccountPending : kAccountWithdrawals, *playFabId)
                : connection.Query(pendingOnly ? kAllPending : kAllWithdrawals);
        std::vector<Withdrawal> withdrawals;
        for (int row = 0; row < result.Rows(); ++row) {
            withdrawals.push_back(ReadWithdrawal(result, row));
        }
        return withdrawals;
    });
}

// Records a payment once per internal id and returns the stored one. A repeat with the same
// internal id gets the first payment back, with its original payment id and amount, whatever the
// new call carries.
SandboxPayment PostgresStore::RecordSandboxPayment(const SandboxPayment& payment) {
    return pool->Transaction([&](Connection& connection) {
        // The conflict rule covers internal_id alone. A payment_id already used under another
        // internal id is an error and stores nothing.
        connection.Query(
            "INSERT INTO zbd_sandbox_payments (payment_id, internal_id, gamertag, zbd_user_id, "
            "amount_msat, created_unix) VALUES ($1, $2, $3, $4, $5, $6) "
            "ON CONFLICT (internal_id) DO NOTHING",
            payment.paymentId, payment.internalId, payment.gamertag, payment.zbdUserId,
            payment.amountMsat, payment.createdUnix);
        // Needed because DO NOTHING returns no row on a conflict. After the insert a payment with
        // this internal id exists either way, so row 0 can be read.
        Result result = connection.Query(kSandboxColumns, payment.internalId);
        return ReadSandboxPayment(result, 0);
    });
}

// The lookup for a payment that may not have been recorded; none tells the caller that it was not.
std::optional<SandboxPayment> PostgresStore::SandboxPaymentByInternalId(
    const std::string& internalId) {
    return pool->Single([&](Connection& connection) -> std::optional<SandboxPayment> {
        Result result = connection.Query(kSandboxColumns, internalId);
        if (result.Rows() == 0) {
            return std::nullopt;
        }
        return ReadSandboxPayment(result, 0);
    });
}

// Lists the payments in the order of seq, which the database assigns on insert, so equal
// created_unix values do not blur it.
std::vector<SandboxPayment> PostgresStore::SandboxPayments() {
    return pool->Single([&](Connection& connection) {
        Result result = connection.Query(
            "SELECT payment_id, internal_id, gamertag, zbd_user_id, amount_msat, created_unix "
            "FROM zbd_sandbox_payments ORDER BY seq");
        std::vector<SandboxPayment> payments;
        for (int row = 0; row < result.Rows(); ++row) {
            payments.push_back(ReadSandboxPayment(result, row));
        }
        return payments;
    });
}

}  // namespace Backend
