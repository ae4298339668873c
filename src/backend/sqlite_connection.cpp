// SQLite connections, statements and the pool behind SqliteStore.
#include "backend/sqlite_connection.h"

#include <chrono>
#include <thread>

namespace Backend::Sqlite {
namespace {

constexpr int kBusyTimeoutMs = 5000;
// BEGIN IMMEDIATE already waits kBusyTimeoutMs for another process's write lock each time.
constexpr int kBeginAttempts = 3;

}  // namespace

// Call this right after the failing call, since another SQLite call on `db` may replace the
// message. `db` is null when SQLite could not allocate the connection.
void Fail(sqlite3* db, std::string_view what) {
    throw StoreError("SQLite: " + std::string(what) + ": " +
                     (db ? sqlite3_errmsg(db) : "out of memory"));
}

std::unique_ptr<Connection> Connection::Open(const std::string& path, bool create) {
    sqlite3* db = nullptr;
    int opened = sqlite3_open_v2(
        path.c_str(), &db,
        SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before the result is checked, because SQLite usually hands back a handle even when
    // opening fails. Fail reads its message first, then unwinding closes it.
    std::unique_ptr<Connection> connection(new Connection(db));
    if (opened != SQLITE_OK) {
        Fail(db, "opening " + path);
    }
    // Results now carry detail in their upper bits, which is why Begin and UseWriteAheadLog mask
    // with 0xff before comparing with SQLITE_BUSY.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    connection->UseWriteAheadLog(path);
    connection->Exec("PRAGMA synchronous=FULL", "setting synchronous=FULL");
    return connection;
}

Connection::~Connection() {
    // Statements go first: sqlite3_close refuses to close a connection that still has any.
    for (auto& [sql, statement] : statements) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
}

// The connection owns the statement and finalizes it, so callers must not. A cached one comes back
// as its last user left it; nothing is reset here.
sqlite3_stmt* Connection::Prepared(std::string_view sql) {
    auto found = statements.find(sql);
    if (found != statements.end()) {
        return found->second;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        Fail(db, "preparing a statement");
    }
    statements.emplace(sql, statement);
    return statement;
}

void Connection::Exec(const char* sql, std::string_view what) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail(db, what);
    }
}

// A write takes the lock up front instead of at its first change. With three attempts of up to
// 5000 ms each, a busy database can hold the caller for about 15 seconds.
void Connection::Begin(bool write) {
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

void Connection::UseWriteAheadLog(const std::string& path) {
    // Switching a new file to WAL answers "locked" at once, without the busy handler, while
    // another process switches it too.
    constexpr int kTries = kBusyTimeoutMs / 10;
    // 500 tries with 10 ms between them, so about five seconds of sleeping at most.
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

// SQLite ends the transaction itself on some errors, and ROLLBACK would then fail; autocommit
// being on shows there is nothing left to undo.
bool Connection::Rollback() {
    return sqlite3_get_autocommit(db) ||
           sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Query::Next() {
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

std::string Query::Text(int column) const {
    // SQL NULL reads as an empty string. The text is fetched before its byte count, so the count
    // is for the UTF-8 form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, sqlite3_column_bytes(statement, column)) : std::string();
}

std::unique_ptr<Connection> Pool::Take() {
    {
        std::lock_guard<std::mutex> lock(idleMutex);
        if (!idle.empty()) {
            std::unique_ptr<Connection> connection = std::move(idle.back());
            idle.pop_back();
            return connection;
        }
    }
    // Opened outside the lock, since it can wait for seconds and would hold up every other Take
    // and Give.
    return Connection::Open(path, create);
}

// Nothing is checked or rolled back here, so end the transaction first; a later Take gets the
// connection as it is.
void Pool::Give(std::unique_ptr<Connection> connection) {
    std::lock_guard<std::mutex> lock(idleMutex);
    idle.push_back(std::move(connection));
}

}  // namespace Backend::Sqlite
