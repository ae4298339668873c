// SqliteStore: the schema and each operation as one transaction with bound parameters, on a pool
// of connections to one file.
#include "backend/sqlite_store.h"

#include <filesystem>
#include <string_view>

#include "backend/sqlite_connection.h"
#include "backend/sqlite_rows.h"

namespace Backend {
namespace {

using Sqlite::Connection;
using Sqlite::Query;
using namespace Sqlite;

// The source label under which referral credits are counted in daily_totals. Refer checks a
// referrer's cap against this row alone, so credits booked under other sources do not use it up; a
// Credit call that passes the same text as its source would share the row.
constexpr std::string_view kReferralSource = "referral";

// Run each time a store is opened, so each statement has to be harmless on a file that already has
// its tables. IF NOT EXISTS leaves an existing table as it is, which means that a column changed
// here does not reach files made earlier. Some constraints back the rules of the operations: one
// referral per caller, one cash-out per account and day, one row per withdrawal reference, and no
// balance below zero. AUTOINCREMENT ids only grow and are not reused after a delete, so ordering
// by id or seq gives insertion order.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    play_fab_id TEXT PRIMARY KEY,
    custom_id TEXT NOT NULL UNIQUE,
    created_unix INTEGER NOT NULL,
    data_version INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sessions (
    ticket_hash TEXT PRIMARY KEY,
    play_fab_id TEXT NOT NULL,
    expires_unix INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_by_account ON sessions (play_fab_id);
CREATE TABLE IF NOT EXISTS balances (
    play_fab_id TEXT NOT NULL,
    currency TEXT NOT NULL,
    amount INTEGER NOT NULL CHECK (amount >= 0),
    PRIMARY KEY (play_fab_id, currency)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS daily_totals (
    play_fab_id TEXT NOT NULL,
    currency TEXT NOT NULL,
    source TEXT NOT NULL,
    day TEXT NOT NULL,
    total INTEGER NOT NULL,
    PRIMARY KEY (play_fab_id, currency, source, day)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS user_data (
    play_fab_id TEXT NOT NULL,
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    permission TEXT NOT NULL,
    updated_unix INTEGER NOT NULL,
    PRIMARY KEY (play_fab_id, key)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS title_data (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS news (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    news_id TEXT NOT NULL,
    title TEXT NOT NULL,
    body TEXT NOT NULL,
    timestamp_unix INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS referrals (
    caller_id TEXT PRIMARY KEY,
    referrer_id TEXT NOT NULL,
    currency TEXT NOT NULL,
    amount INTEGER NOT NULL,
    day TEXT NOT NULL,
    created_unix INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS payouts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    play_fab_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    amount INTEGER NOT NULL,
    unit TEXT NOT NULL,
    to_address TEXT NOT NULL,
    day TEXT NOT NULL,
    created_unix INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS payouts_by_account ON payouts (play_fab_id, id);
CREATE TABLE IF NOT EXISTS cashout_days (
    play_fab_id TEXT NOT NULL,
    day TEXT NOT NULL,
    PRIMARY KEY (play_fab_id, day)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS zbd_links (
    play_fab_id TEXT PRIMARY KEY,
    zbd_user_id TEXT NOT NULL,
    gamertag TEXT NOT NULL,
    sealed_tokens TEXT NOT NULL,
    linked_unix INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS zbd_used_codes (
    code_hash TEXT PRIMARY KEY,
    used_unix INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS withdrawals (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    reference TEXT NOT NULL UNIQUE,
    play_fab_id TEXT NOT NULL,
    zbd_user_id TEXT NOT NULL,
    points INTEGER NOT NULL,
    amount_msat INTEGER NOT NULL,
    day TEXT NOT NULL,
    status TEXT NOT NULL,
    created_unix INTEGER NOT NULL,
    settled_unix INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS withdrawals_by_account ON withdrawals (play_fab_id, id);
CREATE INDEX IF NOT EXISTS withdrawals_by_status ON withdrawals (status, id);
CREATE TABLE IF NOT EXISTS zbd_user_days (
    zbd_user_id TEXT NOT NULL,
    day TEXT NOT NULL,
    total INTEGER NOT NULL,
    PRIMARY KEY (zbd_user_id, day)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS zbd_sandbox_payments (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    payment_id TEXT NOT NULL UNIQUE,
    internal_id TEXT NOT NULL UNIQUE,
    gamertag TEXT NOT NULL,
    zbd_user_id TEXT NOT NULL,
    amount_msat INTEGER NOT NULL,
    created_unix INTEGER NOT NULL);
)sql";

// Steps a bound query once and reads the row by position, so the query must select play_fab_id,
// custom_id and created_unix in that order.
std::optional<Account> ReadAccount(Query& query) {
    if (!query.Next()) {
        return std::nullopt;
    }
    return Account{query.Text(0), query.Text(1), query.Int(2)};
}

// Looks up one account inside the caller's transaction, so FindOrCreateAccount can use it under
// the write lock as well as in a plain read. The connection keeps the prepared statement under
// `sql` itself, which therefore has to be a constant text with a single parameter.
std::optional<Account> AccountWhere(Connection& connection, std::string_view sql,
                                    const std::string& value) {
    Query query(connection, sql);
    query.Bind(value);
    return ReadAccount(query);
}

// This query and the next select the same columns in the order ReadAccount expects; change them
// together.
constexpr std::string_view kAccountById =
    "SELECT play_fab_id, custom_id, created_unix FROM accounts WHERE play_fab_id = ?1";
// custom_id is UNIQUE, so there is at most one row to read.
constexpr std::string_view kAccountByCustomId =
    "SELECT play_fab_id, custom_id, created_unix FROM accounts WHERE custom_id = ?1";

}  // namespace

// Checks the path, makes the pool and creates the schema in one write transaction. The store is
// usable as soon as the constructor returns.
SqliteStore::SqliteStore(const std::string& path, MissingDatabase missing) {
    // Both would give every pooled connection a database of its own.
    if (path.empty() || path == ":memory:") {
        throw StoreError("SQLite: a database file path is needed, not \"" + path + "\"");
    }
    bool create = missing == MissingDatabase::Create;
    std::error_code ignored;
    // Tested before the pool exists, so that a refused path gets this message rather than an error
    // from SQLite. The error_code overload makes a failed file check count as "not a file" instead
    // of throwing a filesystem exception, and a folder at this path is refused too.
    if (!create && !std::filesystem::is_regular_file(path, ignored)) {
        throw StoreError("no database at " + path);
    }
    pool = std::make_unique<Sqlite::Pool>(path, create);
    // The Pool constructor only stores its arguments. This first write is what opens a connection,
    // so a file that cannot be opened or is not a database fails here, in the constructor, and not
    // in a later operation.
    pool->Write([](Connection& connection) { connection.Exec(kSchema, "creating tables"); });
}

// Defined here because the header only declares Pool, and destroying the unique_ptr needs the
// complete type.
SqliteStore::~SqliteStore() = default;

// Returns the account for customId and whether this call created it. newPlayFabId is only a
// proposal: it is dropped when the account already exists, so callers must go on with the id in
// the returned record.
LoginRecord SqliteStore::FindOrCreateAccount(const std::string& customId,
                                             const std::string& newPlayFabId, int64_t nowUnix) {
    // Returning players only read, so logins do not queue behind writes.
    if (auto found = AccountByCustomId(customId)) {
        return {*found, false};
    }
    return pool->Write([&](Connection& connection) {
        // Looked up again under the write lock, since another thread or process may have created
        // the account after the read above. When two first logins with the same customId both find
        // nothing, one inserts and the other waits, finds that row here and returns false; without
        // this lookup its insert would break the UNIQUE rule on custom_id.
        if (auto found = AccountWhere(connection, kAccountByCustomId, customId)) {
            return LoginRecord{*found, false};
        }
        // data_version is left at its default of 0, from which UpdateUserData counts up.
        Run(connection,
            "INSERT INTO accounts (play_fab_id, custom_id, created_unix) VALUES (?1, ?2, ?3)",
            newPlayFabId, customId, nowUnix);
        return LoginRecord{{newPlayFabId, customId, nowUnix}, true};
    });
}

std::optional<Account> SqliteStore::AccountById(const std::string& playFabId) {
    return pool->Read(
        [&](Connection& connection) { return AccountWhere(connection, kAccountById, playFabId); });
}

std::optional<Account> SqliteStore::AccountByCustomId(const std::string& customId) {
    return pool->Read([&](Connection& connection) {
        return AccountWhere(connection, kAccountByCustomId, customId);
    });
}

// Stores a session and, in the same transaction, clears the expired ones of that account. Other
// accounts' expired rows stay until those accounts get a new session.
void SqliteStore::AddSession(const std::string& ticketHash, const std::string& playFabId,
                             int64_t expiresUnix, int64_t nowUnix) {
    pool->Write([&](Connection& connection) {
        // The limit matches FindSession: at nowUnix 1000 a session expiring at 1000 is deleted and
        // one expiring at 1001 is kept, so no session that could still be found is removed.
        Run(connection, "DELETE FROM sessions WHERE play_fab_id = ?1 AND expires_unix <= ?2",
            playFabId, nowUnix);
        // A hash that is already stored takes the new owner and expiry instead of failing on the
        // primary key.
        Run(connection,
            "INSERT INTO sessions (ticket_hash, play_fab_id, expires_unix) VALUES (?1, ?2, ?3) "
            "ON CONFLICT (ticket_hash) DO UPDATE SET play_fab_id = excluded.play_fab_id, "
            "expires_unix = excluded.expires_unix",
            ticketHash, playFabId, expiresUnix);
    });
}

// An expired session is reported just like an unknown one. It is filtered out rather than deleted,
// because this runs in a read transaction.
std::optional<SessionRecord> SqliteStore::FindSession(const std::string& ticketHash,
                                                      int64_t nowUnix) {
    return pool->Read([&](Connection& connection) -> std::optional<SessionRecord> {
        Query query(connection,
                    "SELECT play_fab_id, expires_unix FROM sessions "
                    "WHERE ticket_hash = ?1 AND expires_unix > ?2");
        query.Bind(ticketHash, nowUnix);
        if (!query.Next()) {
            return std::nullopt;
        }
        return SessionRecord{query.Text(0), query.Int(1)};
    });
}

// Only currencies with a stored row appear. An unknown account gives an empty map, the same as an
// account that has never held anything.
std::map<std::string, int64_t> SqliteStore::Balances(const std::string& playFabId) {
    return pool->Read([&](Connection& connection) {
        std::map<std::string, int64_t> balances;
        Query query(connection, "SELECT currency, amount FROM balances WHERE play_fab_id = ?1");
        query.Bind(playFabId);
        while (query.Next()) {
            balances[query.Text(0)] = query.Int(1);
        }
        return balances;
    });
}

// Adds to a balance within a daily budget kept per account, currency, source and day. A credit is
// booked whole or not at all: with a budget of 100 and 80 already counted, 20 passes because the
// total is exactly 100, while 21 is refused and not cut down to 20.
CreditResult SqliteStore::Credit(const CreditRequest& request) {
    // Done before the transaction, so a bad amount never waits for the write lock.
    RequireNotNegative(request.amount, "credit");
    return pool->Write([&](Connection& connection) -> CreditResult {
        if (!AccountExists(connection, request.playFabId)) {
            return {CreditOutcome::NoAccount, 0};
        }
        // Sum gives no value when the total would overflow, and the next check treats that as over
        // the budget.
        auto total = Sum(DailyTotal(connection, request.playFabId, request.currency, request.source,
                                    request.day),
                         request.amount);
        if (!total || *total > request.dailyBudget) {
            return {CreditOutcome::OverDailyBudget, 0};
        }
        // This throws when the balance would pass INT64_MAX. The exception leaves through the
        // pool, which rolls the transaction back, so the daily total stays unchanged too.
        int64_t balance =
            AddToBalance(connection, request.playFabId, request.currency, request.amount);
        // Stores the total computed above rather than adding to it. That is correct only because
        // the write lock has been held since the total was read.
        SetDailyTotal(connection, request.playFabId, request.currency, request.source, request.day,
                      *total);
        return {CreditOutcome::Credited, balance};
    });
}

// Credits an account without reading or changing its daily totals, so a grant is neither limited
// by a budget nor counted against one. Returns false only when the account is missing.
bool SqliteStore::Grant(const std::string& playFabId, const std::string& currency, int64_t amount) {
    RequireNotNegative(amount, "grant");
    return pool->Write([&](Connection& connection) {
        if (!AccountExists(connection, playFabId)) {
            return false;
        }
        AddToBalance(connection, playFabId, currency, amount);
        return true;
    });
}

// Credits the referrer for bringing in the caller. The checks run in a fixed order and the first
// that fails decides the outcome, so a caller who is too old and has also been referred before
// gets CallerTooOld.
ReferralOutcome SqliteStore::Refer(const ReferralRequest& request) {
    RequireNotNegative(request.amount, "referral amount");
    // Decided from the request alone, without taking the write lock.
    if (request.callerId == request.referrerId) {
        return ReferralOutcome::SelfReferral;
    }
    return pool->Write([&](Connection& connection) {
        if (!AccountExists(connection, request.referrerId)) {
            return ReferralOutcome::ReferrerMissing;
        }
        // The limit is inclusive: with callerCreatedNotBeforeUnix at 500, an account created at
        // 500 passes and one created at 499 is too old.
        auto callerCreated =
            SingleInt(connection, "SELECT created_unix FROM accounts WHERE play_fab_id = ?1",
                      request.callerId);
        // A caller without an account cannot be young enough.
        if (!callerCreated || *callerCreated < request.callerCreatedNotBeforeUnix) {
            return ReferralOutcome::CallerTooOld;
        }
        // A caller can be referred once in all, whatever the day, currency or referrer. The
        // primary key on caller_id enforces the same rule in the table.
        if (SingleInt(connection, "SELECT 1 FROM referrals WHERE caller_id = ?1",
                      request.callerId)) {
            return ReferralOutcome::AlreadyReferred;
        }
        // The cap belongs to the referrer, per currency and day. As in Credit, a total equal to
        // the cap still passes and an overflowing one does not.
        auto total = Sum(DailyTotal(connection, request.referrerId, request.currency,
                                    kReferralSource, request.day),
                         request.amount);
        if (!total || *total > request.referrerDailyCap) {
            return ReferralOutcome::ReferrerCapReached;
        }
        Run(connection,
            "INSERT INTO referrals (caller_id, referrer_id, currency, amount, day, created_unix) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            request.callerId, request.referrerId, request.currency, request.amount, request.day,
            request.nowUnix);
        // Only the referrer is paid; the caller's balance is not touched. The referral row, the
        // balance and the daily total commit together, so a failure in any of them leaves the
        // caller free to be referred again.
        AddToBalance(connection, request.referrerId, request.currency, request.amount);
        SetDailyTotal(connection, request.referrerId, request.currency, kReferralSource,
                      request.day, *total);
        return ReferralOutcome::Credited;
    });
}

// caller_id is the primary key, so one step is enough. nullopt means that no referral was booked
// for this caller.
std::optional<std::string> SqliteStore::ReferrerOf(const std::string& callerId) {
    return pool->Read([&](Connection& connection) -> std::optional<std::string> {
        Query query(connection, "SELECT referrer_id FROM referrals WHERE caller_id = ?1");
        query.Bind(callerId);
        if (!query.Next()) {
            return std::nullopt;
        }
        return query.Text(0);
    });
}

// Turns as many whole units of the balance as possible into satoshi, at most once per account and
// day, and books the payout. Refusals are returned as outcomes and write nothing, so a refused
// attempt does not use up the day.
CashOutResult SqliteStore::CashOut(const CashOutRequest& request) {
    // Rules out a division by zero further down, and a negative unit that would turn the debit
    // arithmetic around.
    if (request.unit <= 0) {
        throw StoreError("cash-out unit must be positive: " + std::to_string(request.unit));
    }
    return pool->Write([&](Connection& connection) {
        CashOutResult result;
        // A missing account returns the result untouched, so the default outcome of CashOutResult
        // is what reports it.
        if (!AccountExists(connection, request.playFabId)) {
            return result;
        }
        // Read before the refusals below so that they can report the balance as well.
        result.balanceBefore = Balance(connection, request.playFabId, request.currency);
        // Tested before the amount: a second attempt on the same day reports AlreadyToday even
        // when what is left is less than one unit.
        if (SingleInt(connection, "SELECT 1 FROM cashout_days WHERE play_fab_id = ?1 AND day = ?2",
                      request.playFabId, request.day)) {
            result.outcome = CashOutResult::Outcome::AlreadyToday;
            return result;
        }
        if (result.balanceBefore < request.unit) {
            result.outcome = CashOutResult::Outcome::TooLittle;
            return result;
        }
        // Integer division drops the remainder, which stays in the account. A balance of 2570 at a
        // unit of 1000 gives 2 satoshi, debits 2000 and leaves 570. The check above guarantees at
        // least 1 satoshi.
        result.satoshi = result.balanceBefore / request.unit;
        result.debited = result.satoshi * request.unit;
        SetBalance(connection, request.playFabId, request.currency,
                   result.balanceBefore - result.debited);
        // The amount is recorded in satoshi, not in the currency that was debited, and the
        // request's email goes into to_address.
        Run(connection,
            "INSERT INTO payouts (play_fab_id, kind, amount, unit, to_address, day, created_unix) "
            "VALUES (?1, 'cashout', ?2, 'sat', ?3, ?4, ?5)",
            request.playFabId, result.satoshi, request.email, request.day, request.nowUnix);
        // Marks the day as used in the same transaction as the debit. The key on account and day
        // would reject a second row.
        Run(connection, "INSERT INTO cashout_days (play_fab_id, day) VALUES (?1, ?2)",
            request.playFabId, request.day);
        result.outcome = CashOutResult::Outcome::Booked;
        return result;
    });
}

std::map<std::string, UserDataEntry> SqliteStore::UserData(const std::string& playFabId) {
    return pool->Read([&](Connection& connection) {
        std::map<std::string, UserDataEntry> entries;
        // The entry is filled by position, with permission last; this differs from the column
        // order of the table.
        Query query(connection,
                    "SELECT key, value, updated_unix, permission FROM user_data "
                    "WHERE play_fab_id = ?1");
        query.Bind(playFabId);
        while (query.Next()) {
            entries[query.Text(0)] = UserDataEntry{query.Text(1), query.Int(2), query.Text(3)};
        }
        return entries;
    });
}

// Returns 0 both for an unknown account and for one whose data was never updated.
uint32_t SqliteStore::UserDataVersion(const std::string& playFabId) {
    return pool->Read([&](Connection& connection) {
        return static_cast<uint32_t>(
            SingleInt(connection, "SELECT data_version FROM accounts WHERE play_fab_id = ?1",
                      playFabId)
                .value_or(0));
    });
}

// Applies a set of changes as one step: a key with a value is inserted or replaced, a key with
// nullopt is deleted. An empty string is a value and is stored. The version rises by one per call,
// not per key, even when `changes` is empty.
uint32_t SqliteStore::UpdateUserData(
    const std::string& playFabId, const std::map<std::string, std::optional<std::string>>& changes,
    const std::string& permission, int64_t nowUnix) {
    return pool->Write([&](Connection& connection) {
        // One statement raises the version and returns the new value, for example 5 when 4 was
        // stored. It returns no row when the account does not exist, so it also serves as the
        // existence check.
        auto version = SingleInt(connection,
                                 "UPDATE accounts SET data_version = data_version + 1 "
                                 "WHERE play_fab_id = ?1 RETURNING data_version",
                                 playFabId);
        if (!version) {
            throw StoreError("user data for an account that does not exist");
        }
        for (const auto& [key, value] : changes) {
            if (value) {
                // The permission applies only to keys written by this call; keys that are not in
                // `changes` keep theirs.
                Run(connection,
                    "INSERT INTO user_data (play_fab_id, key, value, permission, updated_unix) "
                    "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (play_fab_id, key) DO UPDATE SET "
                    "value = excluded.value, permission = excluded.permission, "
                    "updated_unix = excluded.updated_unix",
                    playFabId, key, *value, permission, nowUnix);
            } else {
                // Deleting a key that is not stored does nothing, though the version has still
                // gone up.
                Run(connection, "DELETE FROM user_data WHERE play_fab_id = ?1 AND key = ?2",
                    playFabId, key);
            }
        }
        return static_cast<uint32_t>(*version);
    });
}

std::map<std::string, std::string> SqliteStore::TitleData() {
    return pool->Read([&](Connection& connection) {
        std::map<std::string, std::string> data;
        Query query(connection, "SELECT key, value FROM title_data");
        while (query.Next()) {
            data[query.Text(0)] = query.Text(1);
        }
        return data;
    });
}

void SqliteStore::SetTitleData(const std::string& key, const std::string& value) {
    pool->Write([&](Connection& connection) {
        Run(connection,
            "INSERT INTO title_data (key, value) VALUES (?1, ?2) "
            "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
            key, value);
    });
}

// Fills in defaults without touching keys that already have a value, so calling it repeatedly does
// not undo a SetTitleData.
void SqliteStore::AddMissingTitleData(const std::map<std::string, std::string>& defaults) {
    pool->Write([&](Connection& connection) {
        for (const auto& [key, value] : defaults) {
            Run(connection,
                "INSERT INTO title_data (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO NOTHING",
                key, value);
        }
    });
}

// news_id is not unique in the table, so adding the same item twice stores it twice.
void SqliteStore::AddNews(const NewsItem& item) {
    pool->Write([&](Connection& connection) {
        Run(connection,
            "INSERT INTO news (news_id, title, body, timestamp_unix) VALUES (?1, ?2, ?3, ?4)",
            item.newsId, item.title, item.body, item.timestampUnix);
    });
}

std::vector<NewsItem> SqliteStore::LatestNews(int count) {
    // SQLite takes a negative LIMIT as no limit at all, so without this check a count of -1 would
    // return every item.
    if (count <= 0) {
        return {};
    }
    return pool->Read([&](Connection& connection) {
        std::vector<NewsItem> items;
        // Newest means added last: the order follows seq, not the item's own timestamp.
        Query query(connection,
                    "SELECT news_id, title, body, timestamp_unix FROM news "
                    "ORDER BY seq DESC LIMIT ?1");
        query.Bind(count);
        while (query.Next()) {
            items.push_back({query.Text(0), query.Text(1), query.Text(2), query.Int(3)});
        }
        return items;
    });
}

size_t SqliteStore::NewsCount() {
    return pool->Read([&](Connection& connection) {
        return static_cast<size_t>(SingleInt(connection, "SELECT COUNT(*) FROM news").value_or(0));
    });
}

// Lists payouts oldest first, for one account or, with nullopt, for all of them.
std::vector<Payout> SqliteStore::Payouts(const std::optional<std::string>& playFabId) {
    return pool->Read([&](Connection& connection) {
        // Both texts are literals, as the statement cache needs, and select the columns in the
        // order the Payout is filled below.
        Query query(connection,
                    playFabId ? "SELECT id, play_fab_id, kind, amount, unit, to_address, day, "
                                "created_unix FROM payouts WHERE play_fab_id = ?1 ORDER BY id"
                              : "SELECT id, play_fab_id, kind, amount, unit, to_address, day, "
                                "created_unix FROM payouts ORDER BY id");
        // The second text has no ?1, so binding a value to it would fail.
        if (playFabId) {
            query.Bind(*playFabId);
        }
        std::vector<Payout> payouts;
        while (query.Next()) {
            payouts.push_back({query.Int(0), query.Text(1), query.Text(2), query.Int(3),
                               query.Text(4), query.Text(5), query.Text(6), query.Int(7)});
        }
        return payouts;
    });
}

}  // namespace Backend
