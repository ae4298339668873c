// SqliteStore: a pool of SQLite connections on one file, the schema, and each operation as one
// transaction with bound parameters.
#include "backend/sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Backend {
namespace {

constexpr int kBusyTimeoutMs = 5000;
// BEGIN IMMEDIATE already waits kBusyTimeoutMs for another process's write lock each time.
constexpr int kBeginAttempts = 3;
constexpr std::string_view kReferralSource = "referral";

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
)sql";

[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
    throw StoreError("SQLite: " + std::string(what) + ": " +
                     (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One connection, used by one thread at a time; its prepared statements are kept for reuse.
class Connection {
  public:
    // Makes the file when it is missing only when `create` is set.
    static std::unique_ptr<Connection> Open(const std::string& path, bool create);
    ~Connection() {
        for (auto& [sql, statement] : statements) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* Db() const { return db; }
    // `sql` must outlive the connection (the queries are string literals).
    sqlite3_stmt* Prepared(std::string_view sql) {
        auto found = statements.find(sql);
        if (found != statements.end()) {
            return found->second;
        }
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            Fail(db, "preparing a statement");
        }
        statements.emplace(sql, statement);
        return statement;
    }
    // Runs constant SQL (never built from inputs).
    void Exec(const char* sql, std::string_view what) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            Fail(db, what);
        }
    }
    void Begin(bool write) {
        for (int attempt = 1;; ++attempt) {
            int result =
                sqlite3_exec(db, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
            if (result == SQLITE_OK) {
                return;
            }
            if ((result & 0xff) != SQLITE_BUSY || attempt == kBeginAttempts) {
                Fail(db, write ? "starting a write" : "starting a read");
            }
        }
    }
    void UseWriteAheadLog(const std::string& path) {
        // Switching a new file to WAL answers "locked" at once, without the busy handler, while
        // another process switches it too.
        constexpr int kTries = kBusyTimeoutMs / 10;
        for (int attempt = 1;; ++attempt) {
            char* mode = nullptr;
            int result = sqlite3_exec(
                db, "PRAGMA journal_mode=WAL",
                [](void* answer, int, char** values, char**) {
                    *static_cast<char**>(answer) = sqlite3_mprintf("%s", values[0]);
                    return 0;
                },
                &mode, nullptr);
            std::string answer = mode ? mode : "";
            sqlite3_free(mode);
            if (result == SQLITE_OK && answer == "wal") {
                return;
            }
            // A switch that lost the race may also answer the old mode.
            if (result != SQLITE_OK && (result & 0xff) != SQLITE_BUSY) {
                Fail(db, "switching to write-ahead logging");
            }
            if (attempt == kTries) {
                throw StoreError("SQLite: " + path + " cannot use write-ahead logging");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // False when the connection is left in an unknown state and must not be reused.
    bool Rollback() {
        return sqlite3_get_autocommit(db) ||
               sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

  private:
    explicit Connection(sqlite3* opened) : db(opened) {}
    sqlite3* db;
    std::unordered_map<std::string_view, sqlite3_stmt*> statements;
};

// A cached statement with its bindings; reset for the next use when it goes out of scope.
class Query {
  public:
    Query(Connection& connection, std::string_view sql)
        : db(connection.Db()), statement(connection.Prepared(sql)) {}
    ~Query() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    template <class... Values>
    Query& Bind(const Values&... values) {
        int index = 0;
        (BindOne(++index, values), ...);
        return *this;
    }
    // True with a row to read, false when there are no more.
    bool Next() {
        int result = sqlite3_step(statement);
        if (result == SQLITE_ROW) {
            return true;
        }
        if (result != SQLITE_DONE) {
            constexpr size_t kShownSql = 60;
            Fail(db, std::string_view(sqlite3_sql(statement)).substr(0, kShownSql));
        }
        return false;
    }
    int64_t Int(int column) const { return sqlite3_column_int64(statement, column); }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return text ? std::string(text, sqlite3_column_bytes(statement, column)) : std::string();
    }

  private:
    void BindOne(int index, int64_t value) { Check(sqlite3_bind_int64(statement, index, value)); }
    void BindOne(int index, std::string_view value) {
        Check(sqlite3_bind_text64(statement, index, value.data(), value.size(), SQLITE_TRANSIENT,
                                  SQLITE_UTF8));
    }
    void Check(int result) {
        if (result != SQLITE_OK) {
            Fail(db, "binding a value");
        }
    }
    sqlite3* db;
    sqlite3_stmt* statement;
};

std::unique_ptr<Connection> Connection::Open(const std::string& path, bool create) {
    sqlite3* db = nullptr;
    int opened = sqlite3_open_v2(
        path.c_str(), &db,
        SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<Connection> connection(new Connection(db));
    if (opened != SQLITE_OK) {
        Fail(db, "opening " + path);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    connection->UseWriteAheadLog(path);
    connection->Exec("PRAGMA synchronous=FULL", "setting synchronous=FULL");
    return connection;
}

template <class... Values>
void Run(Connection& connection, std::string_view sql, const Values&... values) {
    Query query(connection, sql);
    query.Bind(values...);
    while (query.Next()) {
    }
}

// The first column of the first row; none without a row.
template <class... Values>
std::optional<int64_t> SingleInt(Connection& connection, std::string_view sql,
                                 const Values&... values) {
    Query query(connection, sql);
    query.Bind(values...);
    if (!query.Next()) {
        return std::nullopt;
    }
    return query.Int(0);
}

std::optional<Account> ReadAccount(Query& query) {
    if (!query.Next()) {
        return std::nullopt;
    }
    return Account{query.Text(0), query.Text(1), query.Int(2)};
}

std::optional<Account> AccountWhere(Connection& connection, std::string_view sql,
                                    const std::string& value) {
    Query query(connection, sql);
    query.Bind(value);
    return ReadAccount(query);
}

constexpr std::string_view kAccountById =
    "SELECT play_fab_id, custom_id, created_unix FROM accounts WHERE play_fab_id = ?1";
constexpr std::string_view kAccountByCustomId =
    "SELECT play_fab_id, custom_id, created_unix FROM accounts WHERE custom_id = ?1";

bool AccountExists(Connection& connection, const std::string& playFabId) {
    return SingleInt(connection, "SELECT 1 FROM accounts WHERE play_fab_id = ?1", playFabId)
        .has_value();
}

int64_t Balance(Connection& connection, const std::string& playFabId, const std::string& currency) {
    return SingleInt(connection,
                     "SELECT amount FROM balances WHERE play_fab_id = ?1 AND currency = ?2",
                     playFabId, currency)
        .value_or(0);
}

void SetBalance(Connection& connection, const std::string& playFabId, const std::string& currency,
                int64_t amount) {
    Run(connection,
        "INSERT INTO balances (play_fab_id, currency, amount) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (play_fab_id, currency) DO UPDATE SET amount = excluded.amount",
        playFabId, currency, amount);
}

int64_t DailyTotal(Connection& connection, const std::string& playFabId,
                   const std::string& currency, std::string_view source, const std::string& day) {
    return SingleInt(connection,
                     "SELECT total FROM daily_totals WHERE play_fab_id = ?1 AND currency = ?2 "
                     "AND source = ?3 AND day = ?4",
                     playFabId, currency, source, day)
        .value_or(0);
}

void SetDailyTotal(Connection& connection, const std::string& playFabId,
                   const std::string& currency, std::string_view source, const std::string& day,
                   int64_t total) {
    Run(connection,
        "INSERT INTO daily_totals (play_fab_id, currency, source, day, total) "
        "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (play_fab_id, currency, source, day) "
        "DO UPDATE SET total = excluded.total",
        playFabId, currency, source, day, total);
}

// The sum of two non-negative amounts; none when it would pass INT64_MAX.
std::optional<int64_t> Sum(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return std::nullopt;
    }
    return sum;
}

// Adds to a balance the caller has checked exists and returns the new balance; past INT64_MAX is
// an error, not a refusal.
int64_t AddToBalance(Connection& connection, const std::string& playFabId,
                     const std::string& currency, int64_t amount) {
    auto raised = Sum(Balance(connection, playFabId, currency), amount);
    if (!raised) {
        throw StoreError("a credit of " + std::to_string(amount) + " " + currency +
                         " would overflow the balance");
    }
    SetBalance(connection, playFabId, currency, *raised);
    return *raised;
}

void RequireNotNegative(int64_t amount, std::string_view what) {
    if (amount < 0) {
        throw StoreError("negative " + std::string(what) + ": " + std::to_string(amount));
    }
}

}  // namespace

class SqliteStore::Connections {
  public:
    Connections(std::string file, bool createFile) : path(std::move(file)), create(createFile) {}

    template <class Body>
    auto Read(Body&& body) {
        return Run(false, body);
    }
    template <class Body>
    auto Write(Body&& body) {
        return Run(true, body);
    }

  private:
    template <class Body>
    auto Run(bool write, Body& body) {
        // This process's writers queue here rather than in SQLite's busy handler, which polls.
        std::unique_lock<std::mutex> writer(writerMutex, std::defer_lock);
        if (write) {
            writer.lock();
        }
        std::unique_ptr<Connection> connection = Take();
        try {
            connection->Begin(write);
            if constexpr (std::is_void_v<std::invoke_result_t<Body&, Connection&>>) {
                body(*connection);
                connection->Exec("COMMIT", "committing");
                Give(std::move(connection));
            } else {
                auto result = body(*connection);
                connection->Exec("COMMIT", "committing");
                Give(std::move(connection));
                return result;
            }
        } catch (...) {
            if (connection && connection->Rollback()) {
                Give(std::move(connection));
            }
            throw;
        }
    }
    std::unique_ptr<Connection> Take() {
        {
            std::lock_guard<std::mutex> lock(idleMutex);
            if (!idle.empty()) {
                std::unique_ptr<Connection> connection = std::move(idle.back());
                idle.pop_back();
                return connection;
            }
        }
        return Connection::Open(path, create);
    }
    void Give(std::unique_ptr<Connection> connection) {
        std::lock_guard<std::mutex> lock(idleMutex);
        idle.push_back(std::move(connection));
    }

    std::string path;
    bool create;
    std::mutex writerMutex;
    std::mutex idleMutex;
    std::vector<std::unique_ptr<Connection>> idle;
};

SqliteStore::SqliteStore(const std::string& path, MissingDatabase missing) {
    // Both would give every pooled connection a database of its own.
    if (path.empty() || path == ":memory:") {
        throw StoreError("SQLite: a database file path is needed, not \"" + path + "\"");
    }
    bool create = missing == MissingDatabase::Create;
    std::error_code ignored;
    if (!create && !std::filesystem::is_regular_file(path, ignored)) {
        throw StoreError("no database at " + path);
    }
    connections = std::make_unique<Connections>(path, create);
    connections->Write([](Connection& connection) { connection.Exec(kSchema, "creating tables"); });
}

SqliteStore::~SqliteStore() = default;

LoginRecord SqliteStore::FindOrCreateAccount(const std::string& customId,
                                             const std::string& newPlayFabId, int64_t nowUnix) {
    // Returning players only read, so logins do not queue behind writes.
    if (auto found = AccountByCustomId(customId)) {
        return {*found, false};
    }
    return connections->Write([&](Connection& connection) {
        if (auto found = AccountWhere(connection, kAccountByCustomId, customId)) {
            return LoginRecord{*found, false};
        }
        Run(connection,
            "INSERT INTO accounts (play_fab_id, custom_id, created_unix) VALUES (?1, ?2, ?3)",
            newPlayFabId, customId, nowUnix);
        return LoginRecord{{newPlayFabId, customId, nowUnix}, true};
    });
}

std::optional<Account> SqliteStore::AccountById(const std::string& playFabId) {
    return connections->Read(
        [&](Connection& connection) { return AccountWhere(connection, kAccountById, playFabId); });
}

std::optional<Account> SqliteStore::AccountByCustomId(const std::string& customId) {
    return connections->Read([&](Connection& connection) {
        return AccountWhere(connection, kAccountByCustomId, customId);
    });
}

void SqliteStore::AddSession(const std::string& ticketHash, const std::string& playFabId,
                             int64_t expiresUnix, int64_t nowUnix) {
    connections->Write([&](Connection& connection) {
        Run(connection, "DELETE FROM sessions WHERE play_fab_id = ?1 AND expires_unix <= ?2",
            playFabId, nowUnix);
        Run(connection,
            "INSERT INTO sessions (ticket_hash, play_fab_id, expires_unix) VALUES (?1, ?2, ?3) "
            "ON CONFLICT (ticket_hash) DO UPDATE SET play_fab_id = excluded.play_fab_id, "
            "expires_unix = excluded.expires_unix",
            ticketHash, playFabId, expiresUnix);
    });
}

std::optional<SessionRecord> SqliteStore::FindSession(const std::string& ticketHash,
                                                      int64_t nowUnix) {
    return connections->Read([&](Connection& connection) -> std::optional<SessionRecord> {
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

std::map<std::string, int64_t> SqliteStore::Balances(const std::string& playFabId) {
    return connections->Read([&](Connection& connection) {
        std::map<std::string, int64_t> balances;
        Query query(connection, "SELECT currency, amount FROM balances WHERE play_fab_id = ?1");
        query.Bind(playFabId);
        while (query.Next()) {
            balances[query.Text(0)] = query.Int(1);
        }
        return balances;
    });
}

CreditResult SqliteStore::Credit(const CreditRequest& request) {
    RequireNotNegative(request.amount, "credit");
    return connections->Write([&](Connection& connection) -> CreditResult {
        if (!AccountExists(connection, request.playFabId)) {
            return {CreditOutcome::NoAccount, 0};
        }
        auto total = Sum(DailyTotal(connection, request.playFabId, request.currency, request.source,
                                    request.day),
                         request.amount);
        if (!total || *total > request.dailyBudget) {
            return {CreditOutcome::OverDailyBudget, 0};
        }
        int64_t balance =
            AddToBalance(connection, request.playFabId, request.currency, request.amount);
        SetDailyTotal(connection, request.playFabId, request.currency, request.source, request.day,
                      *total);
        return {CreditOutcome::Credited, balance};
    });
}

bool SqliteStore::Grant(const std::string& playFabId, const std::string& currency, int64_t amount) {
    RequireNotNegative(amount, "grant");
    return connections->Write([&](Connection& connection) {
        if (!AccountExists(connection, playFabId)) {
            return false;
        }
        AddToBalance(connection, playFabId, currency, amount);
        return true;
    });
}

ReferralOutcome SqliteStore::Refer(const ReferralRequest& request) {
    RequireNotNegative(request.amount, "referral amount");
    if (request.callerId == request.referrerId) {
        return ReferralOutcome::SelfReferral;
    }
    return connections->Write([&](Connection& connection) {
        if (!AccountExists(connection, request.referrerId)) {
            return ReferralOutcome::ReferrerMissing;
        }
        auto callerCreated =
            SingleInt(connection, "SELECT created_unix FROM accounts WHERE play_fab_id = ?1",
                      request.callerId);
        // A caller without an account cannot be young enough.
        if (!callerCreated || *callerCreated < request.callerCreatedNotBeforeUnix) {
            return ReferralOutcome::CallerTooOld;
        }
        if (SingleInt(connection, "SELECT 1 FROM referrals WHERE caller_id = ?1",
                      request.callerId)) {
            return ReferralOutcome::AlreadyReferred;
        }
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
        AddToBalance(connection, request.referrerId, request.currency, request.amount);
        SetDailyTotal(connection, request.referrerId, request.currency, kReferralSource,
                      request.day, *total);
        return ReferralOutcome::Credited;
    });
}

std::optional<std::string> SqliteStore::ReferrerOf(const std::string& callerId) {
    return connections->Read([&](Connection& connection) -> std::optional<std::string> {
        Query query(connection, "SELECT referrer_id FROM referrals WHERE caller_id = ?1");
        query.Bind(callerId);
        if (!query.Next()) {
            return std::nullopt;
        }
        return query.Text(0);
    });
}

CashOutResult SqliteStore::CashOut(const CashOutRequest& request) {
    if (request.unit <= 0) {
        throw StoreError("cash-out unit must be positive: " + std::to_string(request.unit));
    }
    return connections->Write([&](Connection& connection) {
        CashOutResult result;
        if (!AccountExists(connection, request.playFabId)) {
            return result;
        }
        result.balanceBefore = Balance(connection, request.playFabId, request.currency);
        if (SingleInt(connection, "SELECT 1 FROM cashout_days WHERE play_fab_id = ?1 AND day = ?2",
                      request.playFabId, request.day)) {
            result.outcome = CashOutResult::Outcome::AlreadyToday;
            return result;
        }
        if (result.balanceBefore < request.unit) {
            result.outcome = CashOutResult::Outcome::TooLittle;
            return result;
        }
        result.satoshi = result.balanceBefore / request.unit;
        result.debited = result.satoshi * request.unit;
        SetBalance(connection, request.playFabId, request.currency,
                   result.balanceBefore - result.debited);
        Run(connection,
            "INSERT INTO payouts (play_fab_id, kind, amount, unit, to_address, day, created_unix) "
            "VALUES (?1, 'cashout', ?2, 'sat', ?3, ?4, ?5)",
            request.playFabId, result.satoshi, request.email, request.day, request.nowUnix);
        Run(connection, "INSERT INTO cashout_days (play_fab_id, day) VALUES (?1, ?2)",
            request.playFabId, request.day);
        result.outcome = CashOutResult::Outcome::Booked;
        return result;
    });
}

std::map<std::string, UserDataEntry> SqliteStore::UserData(const std::string& playFabId) {
    return connections->Read([&](Connection& connection) {
        std::map<std::string, UserDataEntry> entries;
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

uint32_t SqliteStore::UserDataVersion(const std::string& playFabId) {
    return connections->Read([&](Connection& connection) {
        return static_cast<uint32_t>(
            SingleInt(connection, "SELECT data_version FROM accounts WHERE play_fab_id = ?1",
                      playFabId)
                .value_or(0));
    });
}

uint32_t SqliteStore::UpdateUserData(
    const std::string& playFabId, const std::map<std::string, std::optional<std::string>>& changes,
    const std::string& permission, int64_t nowUnix) {
    return connections->Write([&](Connection& connection) {
        auto version = SingleInt(connection,
                                 "UPDATE accounts SET data_version = data_version + 1 "
                                 "WHERE play_fab_id = ?1 RETURNING data_version",
                                 playFabId);
        if (!version) {
            throw StoreError("user data for an account that does not exist");
        }
        for (const auto& [key, value] : changes) {
            if (value) {
                Run(connection,
                    "INSERT INTO user_data (play_fab_id, key, value, permission, updated_unix) "
                    "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (play_fab_id, key) DO UPDATE SET "
                    "value = excluded.value, permission = excluded.permission, "
                    "updated_unix = excluded.updated_unix",
                    playFabId, key, *value, permission, nowUnix);
            } else {
                Run(connection, "DELETE FROM user_data WHERE play_fab_id = ?1 AND key = ?2",
                    playFabId, key);
            }
        }
        return static_cast<uint32_t>(*version);
    });
}

std::map<std::string, std::string> SqliteStore::TitleData() {
    return connections->Read([&](Connection& connection) {
        std::map<std::string, std::string> data;
        Query query(connection, "SELECT key, value FROM title_data");
        while (query.Next()) {
            data[query.Text(0)] = query.Text(1);
        }
        return data;
    });
}

void SqliteStore::SetTitleData(const std::string& key, const std::string& value) {
    connections->Write([&](Connection& connection) {
        Run(connection,
            "INSERT INTO title_data (key, value) VALUES (?1, ?2) "
            "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
            key, value);
    });
}

void SqliteStore::AddMissingTitleData(const std::map<std::string, std::string>& defaults) {
    connections->Write([&](Connection& connection) {
        for (const auto& [key, value] : defaults) {
            Run(connection,
                "INSERT INTO title_data (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO NOTHING",
                key, value);
        }
    });
}

void SqliteStore::AddNews(const NewsItem& item) {
    connections->Write([&](Connection& connection) {
        Run(connection,
            "INSERT INTO news (news_id, title, body, timestamp_unix) VALUES (?1, ?2, ?3, ?4)",
            item.newsId, item.title, item.body, item.timestampUnix);
    });
}

std::vector<NewsItem> SqliteStore::LatestNews(int count) {
    if (count <= 0) {
        return {};
    }
    return connections->Read([&](Connection& connection) {
        std::vector<NewsItem> items;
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
    return connections->Read([&](Connection& connection) {
        return static_cast<size_t>(SingleInt(connection, "SELECT COUNT(*) FROM news").value_or(0));
    });
}

std::vector<Payout> SqliteStore::Payouts(const std::optional<std::string>& playFabId) {
    return connections->Read([&](Connection& connection) {
        Query query(connection,
                    playFabId ? "SELECT id, play_fab_id, kind, amount, unit, to_address, day, "
                                "created_unix FROM payouts WHERE play_fab_id = ?1 ORDER BY id"
                              : "SELECT id, play_fab_id, kind, amount, unit, to_address, day, "
                                "created_unix FROM payouts ORDER BY id");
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
