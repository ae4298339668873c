// SqliteStore's plumbing: one SQLite connection with its prepared statements, a statement with its
// bindings, and the pool that runs each operation as one transaction (writers of this process
// queue on a mutex rather than in SQLite's busy handler).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backend/store.h"

namespace Backend::Sqlite {

// Throws StoreError with `what` and the connection's last error.
[[noreturn]] void Fail(sqlite3* db, std::string_view what);

// One connection, used by one thread at a time; its prepared statements are kept for reuse.
class Connection {
  public:
    // Opens `path` in WAL mode with synchronous=FULL and a busy timeout; makes the file when it is
    // missing only when `create` is set. Throws StoreError.
    static std::unique_ptr<Connection> Open(const std::string& path, bool create);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* Db() const { return db; }
    // `sql` must outlive the connection (the queries are string literals).
    sqlite3_stmt* Prepared(std::string_view sql);
    // Runs constant SQL (never built from inputs).
    void Exec(const char* sql, std::string_view what);
    // BEGIN IMMEDIATE for a write (taking the file's write lock now), BEGIN for a read.
    void Begin(bool write);
    // False when the connection is left in an unknown state and must not be reused.
    bool Rollback();

  private:
    explicit Connection(sqlite3* opened) : db(opened) {}
    void UseWriteAheadLog(const std::string& path);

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

    // Binds whole numbers and text to ?1, ?2, … in order.
    template <class... Values>
    Query& Bind(const Values&... values) {
        int index = 0;
        (BindOne(++index, values), ...);
        return *this;
    }
    // True with a row to read, false when there are no more. Throws StoreError.
    bool Next();
    int64_t Int(int column) const { return sqlite3_column_int64(statement, column); }
    std::string Text(int column) const;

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

// Connections on one file, made on demand and kept for reuse. Safe from any thread.
class Pool {
  public:
    Pool(std::string file, bool createFile) : path(std::move(file)), create(createFile) {}

    // Runs `body(Connection&)` in a read transaction (beside writers, on a snapshot).
    template <class Body>
    auto Read(Body&& body) {
        return Run(false, body);
    }
    // Runs `body(Connection&)` in a write transaction; this process's writers take turns.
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
    std::unique_ptr<Connection> Take();
    void Give(std::unique_ptr<Connection> connection);

    std::string path;
    bool create;
    std::mutex writerMutex;
    std::mutex idleMutex;
    std::vector<std::unique_ptr<Connection>> idle;
};

}  // namespace Backend::Sqlite
