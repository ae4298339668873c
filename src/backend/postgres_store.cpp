// PostgresStore: the schema (made under an advisory lock) and each operation as one transaction of
// prepared statements on a pooled connection; account rows are the locks.
#include "backend/postgres_store.h"

#include <algorithm>
#include <string_view>

#include "backend/postgres_connection.h"
#include "backend/postgres_rows.h"

namespace Backend {
namespace {

using Pg::Connection;
using Pg::Result;
using namespace Pg;

// The source name under which referral credits are counted in daily_totals. Refer reads and writes
// the referrer's total under it, so referral income has a row of its own beside the sources that
// Credit is given by its callers. Renaming it would start each referrer's count for the day at
// zero again.
constexpr std::string_view kReferralSource = "referral";

// The advisory lock makes concurrent first starts wait for each other: CREATE TABLE IF NOT EXISTS
// alone can still collide in the catalogue.
constexpr const char* kSchema = R"sql(
SELECT pg_advisory_xact_lock(7308604897066265957);
CREATE TABLE IF NOT EXISTS accounts (
    play_fab_id TEXT PRIMARY KEY,
    custom_id TEXT NOT NULL UNIQUE,
    created_unix BIGINT NOT NULL,
    data_version BIGINT NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sessions (
    ticket_hash TEXT PRIMARY KEY,
    play_fab_id TEXT NOT NULL,
    expires_unix BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_by_account ON sessions (play_fab_id);
CREATE TABLE IF NOT EXISTS balances (
    play_fab_id TEXT NOT NULL,
    currency TEXT NOT NULL,
    amount BIGINT NOT NULL CHECK (amount >= 0),
    PRIMARY KEY (play_fab_id, currency));
CREATE TABLE IF NOT EXISTS daily_totals (
    play_fab_id TEXT NOT NULL,
    currency TEXT NOT NULL,
    source TEXT NOT NULL,
    day TEXT NOT NULL,
    total BIGINT NOT NULL,
    PRIMARY KEY (play_fab_id, currency, source, day));
CREATE TABLE IF NOT EXISTS user_data (
    play_fab_id TEXT NOT NULL,
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    permission TEXT NOT NULL,
    updated_unix BIGINT NOT NULL,
    PRIMARY KEY (play_fab_id, key));
CREATE TABLE IF NOT EXISTS title_data (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS news (
    seq BIGSERIAL PRIMARY KEY,
    news_id TEXT NOT NULL,
    title TEXT NOT NULL,
    body TEXT NOT NULL,
    timestamp_unix BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS referrals (
    caller_id TEXT PRIMARY KEY,
    referrer_id TEXT NOT NULL,
    currency TEXT NOT NULL,
    amount BIGINT NOT NULL,
    day TEXT NOT NULL,
    created_unix BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS payouts (
    id BIGSERIAL PRIMARY KEY,
    play_fab_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    amount BIGINT NOT NULL,
    unit TEXT NOT NULL,
    to_address TEXT NOT NULL,
    day TEXT NOT NULL,
    created_unix BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS payouts_by_account ON payouts (play_fab_id, id);
CREATE TABLE IF NOT EXISTS cashout_days (
    play_fab_id TEXT NOT NULL,
    day TEXT NOT NULL,
    PRIMARY KEY (play_fab_id, day));
CREATE TABLE IF NOT EXISTS zbd_links (
    play_fab_id TEXT PRIMARY KEY,
    zbd_user_id TEXT NOT NULL,
    gamertag TEXT NOT NULL,
    sealed_tokens TEXT NOT NULL,
    linked_unix BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS zbd_used_codes (
    code_hash TEXT PRIMARY KEY,
    used_unix BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS withdrawals (
    id BIGSERIAL PRIMARY KEY,
    reference TEXT NOT NULL UNIQUE,
    play_fab_id TEXT NOT NULL,
    zbd_user_id TEXT NOT NULL,
    points BIGINT NOT NULL,
    amount_msat BIGINT NOT NULL,
    day TEXT NOT NULL,
    status TEXT NOT NULL,
    created_unix BIGINT NOT NULL,
    settled_unix BIGINT NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS withdrawals_by_account ON withdrawals (play_fab_id, id);
CREATE INDEX IF NOT EXISTS withdrawals_by_status ON withdrawals (status, id);
CREATE TABLE IF NOT EXISTS zbd_user_days (
    zbd_user_id TEXT NOT NULL,
    day TEXT NOT NULL,
    total BIGINT NOT NULL,
    PRIMARY KEY (zbd_user_id, day));
CREATE TABLE IF NOT EXISTS zbd_sandbox_payments (
    seq BIGSERIAL PRIMARY KEY,
    payment_id TEXT NOT NULL UNIQUE,
    internal_id TEXT NOT NULL UNIQUE,
    gamertag TEXT NOT NULL,
    zbd_user_id TEXT NOT NULL,
    amount_msat BIGINT NOT NULL,
    created_unix BIGINT NOT NULL);
)sql";

// Runs one of the two account queries below with its single parameter. Both look up a unique
// column, so there is at most one row to read.
std::optional<Account> AccountWhere(Connection& connection, std::string_view sql,
                                    const std::string& value) {
    Result result = connection.Query(sql, value);
    if (result.Rows() == 0) {
        return std::nullopt;
    }
    // Columns are read by position: play_fab_id, custom_id, created_unix. A query passed here must
    // select them in this order.
    return Account{result.Text(0, 0), result.Text(0, 1), result.Int(0, 2)};
}

constexpr std::string_view kAccountById =
    "SELECT play_fab_id, custom_id, created_unix FROM accounts WHERE play_fab_id = $1";
constexpr std::string_view kAccountByCustomId =
    "SELECT play_fab_id, custom_id, created_unix FROM accounts WHERE custom_id = $1";

}  // namespace

// Opens the pool and runs the schema script before the store can be used. The script's advisory
// lock belongs to the transaction and is released when it ends, so a second process waiting on it
// continues once the tables are committed and then finds them in place.
PostgresStore::PostgresStore(const std::string& connectionString)
    : pool(std::make_unique<Pg::Pool>(connectionString)) {
    // Simple rather than Query, because the script holds many statements and a prepared statement
    // can hold just one.
    pool->Transaction(
        [](Connection& connection) { connection.Simple(kSchema, "creating tables"); });
}

// Defined here and not in the header, where Pg::Pool is only declared: unique_ptr needs the
// complete type to delete it.
PostgresStore::~PostgresStore() = default;

// Returns the account of a custom id, making it under newPlayFabId when there is none; the flag in
// the result tells whether this call made it. It goes from a plain read to an insert to a second
// read, so that racing first logins with one custom id end up with the same account.
LoginRecord PostgresStore::FindOrCreateAccount(const std::string& customId,
                                               const std::string& newPlayFabId, int64_t nowUnix) {
    // A returning player is answered by this read alone, without a write. It decides nothing final
    // when it finds no row: another server may insert between here and the transaction.
    if (auto found = AccountByCustomId(customId)) {
        return {*found, false};
    }
    return pool->Transaction([&](Connection& connection) {
        // ON CONFLICT names no column, so a clash on either play_fab_id or custom_id gives no row
        // instead of an error. RETURNING yields a row just for a real insert, which is how the
        // next check knows who made the account.
        Result made = connection.Query(
            "INSERT INTO accounts (play_fab_id, custom_id, created_unix) VALUES ($1, $2, $3) "
            "ON CONFLICT DO NOTHING RETURNING play_fab_id",
            newPlayFabId, customId, nowUnix);
        if (made.Rows() == 1) {
            return LoginRecord{{newPlayFabId, customId, nowUnix}, true};
        }
        // Another server made it meanwhile; this statement's snapshot sees its commit.
        if (auto found = AccountWhere(connection, kAccountByCustomId, customId)) {
            return LoginRecord{*found, false};
        }
        // The insert clashed, yet no account has this custom id, so the clash was on play_fab_id.
        // Returning that row would log the player in to somebody else's account.
        throw StoreError("PostgreSQL: the new account id is already taken");
    });
}

// Plain read without a row lock: the account's rows may change right after it. Operations that
// check and then write use LockAccount instead.
std::optional<Account> PostgresStore::AccountById(const std::string& playFabId) {
    return pool->Single(
        [&](Connection& connection) { return AccountWhere(connection, kAccountById, playFabId); });
}

// Also the first step of FindOrCreateAccount, which relies on custom_id being unique to get one
// definite answer.
std::optional<Account> PostgresStore::AccountByCustomId(const std::string& customId) {
    return pool->Single([&](Connection& connection) {
        return AccountWhere(connection, kAccountByCustomId, customId);
    });
}

void PostgresStore::AddSession(const std::string& ticketHash, const std::string& playFabId,
                               int64_t expiresUnix, int64_t nowUnix) {
    // One statement: the clean-up and the new session commit together, and repeating it is
    // harmless.
    pool->Single([&](Connection& connection) {
        // The DELETE runs although nothing selects from it, as PostgreSQL carries out a
        // data-modifying WITH in full. It removes expired sessions of this one account, so old
        // rows go away at its next login and other live sessions stay. With nowUnix 1000, a row
        // expiring at 1000 goes and one expiring at 1001 stays.
        connection.Query(
            "WITH expired AS (DELETE FROM sessions WHERE play_fab_id = $2 AND expires_unix <= $4) "
            "INSERT INTO sessions (ticket_hash, play_fab_id, expires_unix) VALUES ($1, $2, $3) "
            "ON CONFLICT (ticket_hash) DO UPDATE SET play_fab_id = EXCLUDED.play_fab_id, "
            "expires_unix = EXCLUDED.expires_unix",
            ticketHash, playFabId, expiresUnix, nowUnix);
    });
}

// Finds a session by the hash of its ticket. An expired session is reported just like an unknown
// one, and its row is left for AddSession to delete.
std::optional<SessionRecord> PostgresStore::FindSession(const std::string& ticketHash,
                                                        int64_t nowUnix) {
    return pool->Single([&](Connection& connection) -> std::optional<SessionRecord> {
        // The strict comparison matches the clean-up in AddSession: a session whose expires_unix
        // equals nowUnix has ended in both.
        Result result = connection.Query(
            "SELECT play_fab_id, expires_unix FROM sessions "
            "WHERE ticket_hash = $1 AND expires_unix > $2",
            ticketHash, nowUnix);
        if (result.Rows() == 0) {
            return std::nullopt;
        }
        return SessionRecord{result.Text(0, 0), result.Int(0, 1)};
    });
}

// Gives the currencies that have a row in balances. One that was never credited is absent, not
// zero, and an unknown account gives an empty map; the primary key on account and currency keeps
// rows from overwriting each other here.
std::map<std::string, int64_t> PostgresStore::Balances(const std::string& playFabId) {
    return pool->Single([&](Connection& connection) {
        Result result = connection.Query(
            "SELECT currency, amount FROM balances WHERE play_fab_id = $1", playFabId);
        std::map<std::string, int64_t> balances;
        for (int row = 0; row < result.Rows(); ++row) {
            balances[result.Text(row, 0)] = result.Int(row, 1);
        }
        return balances;
    });
}

// The whole credit is one statement, so one round trip: the account's row lock orders it after
// any cash-out or referral on the account, and both upserts work on the newest committed rows
// (ON CONFLICT DO UPDATE does even when the statement's snapshot is older), so the budget check,
// the daily total and the balance stay exact under concurrency. No total row is written when the
// budget refuses, and no balance when the total was not counted. A balance past INT64_MAX fails
// the statement ("bigint out of range"), which undoes all of it.
constexpr std::string_view kCredit =
    "WITH account AS ("
    "  SELECT play_fab_id FROM accounts WHERE play_fab_id = $1::text FOR UPDATE), "
    "counted AS ("
    "  INSERT INTO daily_totals AS d (play_fab_id, currency, source, day, total)"
    "  SELECT play_fab_id, $2::text, $4::text, $5::text, $3::bigint FROM account"
    "  WHERE $3::bigint <= $6::bigint"
    "  ON CONFLICT (play_fab_id, currency, source, day)"
    "  DO UPDATE SET total = d.total + EXCLUDED.total"
    "  WHERE d.total <= $6::bigint - EXCLUDED.total"
    "  RETURNING d.play_fab_id), "
    "credited AS ("
    "  INSERT INTO balances AS b (play_fab_id, currency, amount)"
    "  SELECT play_fab_id, $2::text, $3::bigint FROM counted"
    "  ON CONFLICT (play_fab_id, currency) DO UPDATE SET amount = b.amount + EXCLUDED.amount"
    "  RETURNING b.amount) "
    "SELECT EXISTS (SELECT 1 FROM account), (SELECT amount FROM credited)";

// Credits an amount if the day's total for this account, currency and source stays within the
// budget. With a budget of 100 and 70 already counted, a credit of 30 passes (70 <= 100 - 30) and
// makes the total 100, while 40 is refused (70 > 60). The first credit of a day has no row to
// compare with, so the amount itself is checked against the budget. Subtracting from the budget
// instead of adding to the total keeps the comparison from overflowing.
CreditResult PostgresStore::Credit(const CreditRequest& request) {
    RequireNotNegative(request.amount, "credit");
    // Once, because a credit is not repeatable: if the connection is lost after the commit, a
    // second run would add the amount again.
    return pool->Once([&](Connection& connection) -> CreditResult {
        Result result =
            connection.Query(kCredit, request.playFabId, request.currency, request.amount,
                             request.source, request.day, request.dailyBudget);
        // The statement gives one row in each case: whether the account exists, as PostgreSQL's
        // text "t" or "f", then the new balance. The account has to be tested first, since the
        // balance is NULL for a missing account too.
        if (result.Text(0, 0) != "t") {
            return {CreditOutcome::NoAccount, 0};
        }
        // The account exists but no balance was written, which happens when the budget kept the
        // total from being counted. A credit of 0 that fits still returns a balance, so NULL
        // cannot be mistaken for it.
        if (result.IsNull(0, 1)) {
            return {CreditOutcome::OverDailyBudget, 0};
        }
        // The balance after the credit, taken from the upsert's RETURNING and not from a later
        // read that could include other credits.
        return {CreditOutcome::Credited, result.Int(0, 1)};
    });
}

// Adds to a balance without touching daily_totals, so a grant uses up no daily budget. Returns
// false, with nothing written, when the account does not exist.
bool PostgresStore::Grant(const std::string& playFabId, const std::string& currency,
                          int64_t amount) {
    RequireNotNegative(amount, "grant");
    return pool->Transaction([&](Connection& connection) {
        // AddToBalance reads the balance and then writes the sum, so two grants without this lock
        // could read the same value and one would be lost.
        if (!LockAccount(connection, playFabId)) {
            return false;
        }
        AddToBalance(connection, playFabId, currency, amount);
        return true;
    });
}

// Credits the referrer once per caller, if the caller's account is new enough and the referrer's
// daily cap allows it. The checks run in a fixed order, so when several fail the first decides the
// outcome. The referral row, the balance and the daily total are written in one transaction, after
// the last check.
ReferralOutcome PostgresStore::Refer(const ReferralRequest& request) {
    RequireNotNegative(request.amount, "referral amount");
    // Tested before the locks, which also means the two ids below differ and min and max pick two
    // separate rows.
    if (request.callerId == request.referrerId) {
        return ReferralOutcome::SelfReferral;
    }
    return pool->Transaction([&](Connection& connection) {
        // Both rows, always in the same order, so that crossing referrals cannot deadlock.
        const std::string& first = std::min(request.callerId, request.referrerId);
        // If A refers B while B refers A, both transactions ask for the smaller id first, so one
        // waits there while it holds neither row.
        const std::string& second = std::max(request.callerId, request.referrerId);
        auto firstCreated = LockAccount(connection, first);
        auto secondCreated = LockAccount(connection, second);
        // Turns the results from lock order back into roles. For caller "B" and referrer "A", "A"
        // was locked first, so callerFirst is false and the caller's creation time is in
        // secondCreated.
        bool callerFirst = first == request.callerId;
        auto callerCreated = callerFirst ? firstCreated : secondCreated;
        auto referrerCreated = callerFirst ? secondCreated : firstCreated;
        // A missing account has no row to lock, and LockAccount returns none for it. The referrer
        // is tested before the caller, so two unknown ids give ReferrerMissing.
        if (!referrerCreated) {
            return ReferralOutcome::ReferrerMissing;
        }
        // A caller without an account cannot be young enough.
        if (!callerCreated || *callerCreated < request.callerCreatedNotBeforeUnix) {
            return ReferralOutcome::CallerTooOld;
        }
        // The caller's row lock makes this check hold until commit: a second referral of the same
        // caller waits in LockAccount and then finds the row. The primary key on caller_id backs
        // it up.
        if (SingleInt(connection, "SELECT 1 FROM referrals WHERE caller_id = $1",
                      request.callerId)) {
            return ReferralOutcome::AlreadyReferred;
        }
        // The cap counts the referrer's referral credits in this currency on this day. With a cap
        // of 500 and 450 counted, an amount of 50 passes and 51 is refused. A sum that would
        // overflow is refused as over the cap.
        auto total = Sum(DailyTotal(connection, request.referrerId, request.currency,
                                    kReferralSource, request.day),
                         request.amount);
        if (!total || *total > request.referrerDailyCap) {
            return ReferralOutcome::ReferrerCapReached;
        }
        connection.Query(
            "INSERT INTO referrals (caller_id, referrer_id, currency, amount, day, created_unix) "
            "VALUES ($1, $2, $3, $4, $5, $6)",
            request.callerId, request.referrerId, request.currency, request.amount, request.day,
            request.nowUnix);
        // Can still throw if the balance would pass INT64_MAX; the referral row inserted above is
        // then rolled back, and the caller can be referred later.
        AddToBalance(connection, request.referrerId, request.currency, request.amount);
        // Stores the total computed for the cap check. It is still current, because Credit and
        // Refer both lock the referrer's account row before they change a total.
        SetDailyTotal(connection, request.referrerId, request.currency, kReferralSource,
                      request.day, *total);
        return ReferralOutcome::Credited;
    });
}

// The primary key on caller_id allows one referrer per caller, so the first row is the whole
// answer.
std::optional<std::string> PostgresStore::ReferrerOf(const std::string& callerId) {
    return pool->Single([&](Connection& connection) -> std::optional<std::string> {
        Result result =
            connection.Query("SELECT referrer_id FROM referrals WHERE caller_id = $1", callerId);
        if (result.Rows() == 0) {
            return std::nullopt;
        }
        return result.Text(0, 0);
    });
}

// Turns as many whole units of the balance as possible into satoshi, at most once per account and
// day, and books the payout. A refusal writes nothing.
CashOutResult PostgresStore::CashOut(const CashOutRequest& request) {
    // The unit is the divisor below, so zero must not get through, and a negative one would turn
    // the debit into nonsense.
    if (request.unit <= 0) {
        throw StoreError("cash-out unit must be positive: " + std::to_string(request.unit));
    }
    return pool->Transaction([&](Connection& connection) {
        CashOutResult result;
        // For an unknown account the result goes back with its default outcome and amounts.
        if (!LockAccount(connection, request.playFabId)) {
            return result;
        }
        // Read before the checks, so that both refusals below report the balance too.
        result.balanceBefore = Balance(connection, request.playFabId, request.currency);
        // A cash-out earlier that day is reported even when the balance is now too small, which it
        // often is after one.
        if (SingleInt(connection, "SELECT 1 FROM cashout_days WHERE play_fab_id = $1 AND day = $2",
                      request.playFabId, request.day)) {
            result.outcome = CashOutResult::Outcome::AlreadyToday;
            return result;
        }
        if (result.balanceBefore < request.unit) {
            result.outcome = CashOutResult::Outcome::TooLittle;
            return result;
        }
        // Integer division drops the remainder, and the debit is computed back from the quotient.
        // With a balance of 1250 and a unit of 100, satoshi is 12, debited is 1200 and 50 stays in
        // the account. The debit cannot exceed the balance, and the check above makes satoshi at
        // least 1.
        result.satoshi = result.balanceBefore / request.unit;
        result.debited = result.satoshi * request.unit;
        SetBalance(connection, request.playFabId, request.currency,
                   result.balanceBefore - result.debited);
        // The payout is written in the same transaction as the debit, so neither is committed
        // without the other.
        connection.Query(
            "INSERT INTO payouts (play_fab_id, kind, amount, unit, to_address, day, created_unix) "
            "VALUES ($1, 'cashout', $2, 'sat', $3, $4, $5)",
            request.playFabId, result.satoshi, request.email, request.day, request.nowUnix);
        // Marks the day as used. A plain INSERT on purpose-built keys: a second row for the
        // account and day would fail on the primary key and undo the debit and the payout with it.
        connection.Query("INSERT INTO cashout_days (play_fab_id, day) VALUES ($1, $2)",
                         request.playFabId, request.day);
        result.outcome = CashOutResult::Outcome::Booked;
        return result;
    });
}

// Returns the account's entries with their permission and leaves it to the caller to act on that.
// An account without data, or an unknown one, gives an empty map.
std::map<std::string, UserDataEntry> PostgresStore::UserData(const std::string& playFabId) {
    return pool->Single([&](Connection& connection) {
        Result result = connection.Query(
            "SELECT key, value, updated_unix, permission FROM user_data WHERE play_fab_id = $1",
            playFabId);
        std::map<std::string, UserDataEntry> entries;
        for (int row = 0; row < result.Rows(); ++row) {
            // The fields are filled by position: value, update time, permission, in the order the
            // SELECT names them after the key.
            entries[result.Text(row, 0)] =
                UserDataEntry{result.Text(row, 1), result.Int(row, 2), result.Text(row, 3)};
        }
        return entries;
    });
}

// A new account starts at version 0, and an unknown one is reported as 0 too, so the result does
// not show whether the account exists.
uint32_t PostgresStore::UserDataVersion(const std::string& playFabId) {
    return pool->Single([&](Connection& connection) {
        return static_cast<uint32_t>(
            SingleInt(connection, "SELECT data_version FROM accounts WHERE play_fab_id = $1",
                      playFabId)
                .value_or(0));
    });
}

// Applies a set of changes, where a key with a value is written and a key without one is deleted,
// and returns the new version. The version rises by one per call, not per key: three changes at
// version 4 give 5, and so does an empty set.
uint32_t PostgresStore::UpdateUserData(
    const std::string& playFabId, const std::map<std::string, std::optional<std::string>>& changes,
    const std::string& permission, int64_t nowUnix) {
    return pool->Transaction([&](Connection& connection) {
        // This UPDATE comes first because it also locks the account's row. A second update of the
        // same account waits here, so the two sets of changes are not mixed and each gets a
        // version of its own.
        auto version = SingleInt(connection,
                                 "UPDATE accounts SET data_version = data_version + 1 "
                                 "WHERE play_fab_id = $1 RETURNING data_version",
                                 playFabId);
        if (!version) {
            throw StoreError("user data for an account that does not exist");
        }
        for (const auto& [key, value] : changes) {
            if (value) {
                // An overwritten key also takes on this call's permission and time; keys outside
                // the set keep theirs.
                connection.Query(
                    "INSERT INTO user_data (play_fab_id, key, value, permission, updated_unix) "
                    "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (play_fab_id, key) DO UPDATE SET "
                    "value = EXCLUDED.value, permission = EXCLUDED.permission, "
                    "updated_unix = EXCLUDED.updated_unix",
                    playFabId, key, *value, permission, nowUnix);
            } else {
                // Deleting a key that is not there matches no row and is no error, though the
                // version has risen all the same.
                connection.Query("DELETE FROM user_data WHERE play_fab_id = $1 AND key = $2",
                                 playFabId, key);
            }
        }
        return static_cast<uint32_t>(*version);
    });
}

// Reads the whole table in one statement, so the map is one consistent snapshot of the title data.
std::map<std::string, std::string> PostgresStore::TitleData() {
    return pool->Single([&](Connection& connection) {
        Result result = connection.Query("SELECT key, value FROM title_data");
        std::map<std::string, std::string> data;
        for (int row = 0; row < result.Rows(); ++row) {
            data[result.Text(row, 0)] = result.Text(row, 1);
        }
        return data;
    });
}

// Replaces the value of an existing key. Writing the same value again changes nothing, so Single
// is enough here.
void PostgresStore::SetTitleData(const std::string& key, const std::string& value) {
    pool->Single([&](Connection& connection) {
        connection.Query(
            "INSERT INTO title_data (key, value) VALUES ($1, $2) "
            "ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value",
            key, value);
    });
}

void PostgresStore::AddMissingTitleData(const std::map<std::string, std::string>& defaults) {
    pool->Transaction([&](Connection& connection) {
        for (const auto& [key, value] : defaults) {
            // DO NOTHING keeps a value that is already stored, so defaults fill gaps and do not
            // undo SetTitleData.
            connection.Query(
                "INSERT INTO title_data (key, value) VALUES ($1, $2) ON CONFLICT (key) DO NOTHING",
                key, value);
        }
    });
}

void PostgresStore::AddNews(const NewsItem& item) {
    // A transaction rather than Single: adding twice would show the item twice.
    pool->Transaction([&](Connection& connection) {
        connection.Query(
            "INSERT INTO news (news_id, title, body, timestamp_unix) VALUES ($1, $2, $3, $4)",
            item.newsId, item.title, item.body, item.timestampUnix);
    });
}

// Returns up to `count` items, the last added first. The order is that of seq, not of
// timestamp_unix, so an item added late with an old timestamp still comes first.
std::vector<NewsItem> PostgresStore::LatestNews(int count) {
    // PostgreSQL rejects a negative LIMIT with an error, so such a count is answered here with an
    // empty list.
    if (count <= 0) {
        return {};
    }
    return pool->Single([&](Connection& connection) {
        Result result = connection.Query(
            "SELECT news_id, title, body, timestamp_unix FROM news ORDER BY seq DESC LIMIT $1",
            count);
        std::vector<NewsItem> items;
        for (int row = 0; row < result.Rows(); ++row) {
            items.push_back({result.Text(row, 0), result.Text(row, 1), result.Text(row, 2),
                             result.Int(row, 3)});
        }
        return items;
    });
}

size_t PostgresStore::NewsCount() {
    return pool->Single([&](Connection& connection) {
        // COUNT gives a row even for an empty table, namely 0.
        return static_cast<size_t>(SingleInt(connection, "SELECT COUNT(*) FROM news").value_or(0));
    });
}

// Lists payouts by ascending id, for one account or, without an id, for all of them. An account
// without payouts gives an empty list.
std::vector<Payout> PostgresStore::Payouts(const std::optional<std::string>& playFabId) {
    return pool->Single([&](Connection& connection) {
        // Both statements must select the same columns in the same order, since the loop below
        // reads either result by position.
        Result result = playFabId
                            ? connection.Query(
                                  "SELECT id, play_fab_id, kind, amount, unit, to_address, day, "
                                  "created_unix FROM payouts WHERE play_fab_id = $1 ORDER BY id",
                                  *playFabId)
                            : connection.Query(
                                  "SELECT id, play_fab_id, kind, amount, unit, to_address, day, "
                                  "created_unix FROM payouts ORDER BY id");
        std::vector<Payout> payouts;
        for (int row = 0; row < result.Rows(); ++row) {
            payouts.push_back({result.Int(row, 0), result.Text(row, 1), result.Text(row, 2),
                               result.Int(row, 3), result.Text(row, 4), result.Text(row, 5),
                               result.Text(row, 6), result.Int(row, 7)});
        }
        return payouts;
    });
}

}  // namespace Backend
