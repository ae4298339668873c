// PostgresStore's plumbing: one libpq connection with its prepared statements, a result, the
// error a failed statement raises, and the pool that runs each operation as a transaction and
// retries what may be retried. libpq's header stays in the .cpp.
#pragma once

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

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace Backend::Pg {

// A failure reported by the server or libpq; the SQLSTATE tells whether a retry may succeed.
struct PgError : StoreError {
    PgError(const std::string& message, std::string state)
        : StoreError(message), sqlState(std::move(state)) {}
    // A serialization failure or deadlock: the transaction was undone and may run again.
    bool Retryable() const { return sqlState == "40001" || sqlState == "40P01"; }
    std::string sqlState;
};

// A statement's rows; owns the libpq result.
class Result {
  public:
    explicit Result(PGresult* owned) : result(owned) {}
    ~Result();
    Result(Result&& other) noexcept : result(std::exchange(other.result, nullptr)) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result& operator=(Result&&) = delete;

    PGresult* Get() const { return result; }
    int Rows() const;
    bool IsNull(int row, int column) const;
    std::string Text(int row, int column) const;
    // Throws StoreError when the value is not a whole number.
    int64_t Int(int row, int column) const;

  private:
    PGresult* result;
};

// One connection, used by one thread at a time; each query text is prepared once on it.
class Connection {
  public:
    // Throws StoreError when it cannot connect.
    static std::unique_ptr<Connection> Open(const std::string& connectionString);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Lost() const;
    // For an idle connection: false when the server has sent anything since (it is closing it,
    // or it sent a notice); does not wait.
    bool StillOpen() const;
    // Usable by the next caller: connected and outside any transaction.
    bool Reusable() const;

    // Runs constant SQL without parameters (it may hold several statements). Throws PgError
    // naming `what`.
    void Simple(const char* sql, std::string_view what);
    void Rollback();

    // Runs `sql` (which must outlive the connection: the queries are string literals) with
    // `values` as its parameters $1, $2, …; whole numbers and text only. Throws PgError, or
    // StoreError for text holding a NUL character.
    template <class... Values>
    Result Query(std::string_view sql, const Values&... values) {
        return Execute(sql, {Param(values)...});
    }

  private:
    explicit Connection(PGconn* opened) : db(opened) {}
    static std::string Param(int64_t value) { return std::to_string(value); }
    static std::string Param(std::string_view value);
    Result Execute(std::string_view sql, const std::vector<std::string>& params);
    // One line for the log: the server's primary message and SQLSTATE for a failed statement,
    // libpq's own first line otherwise; never the lines that quote values.
    std::string LastError(const PGresult* result = nullptr) const;
    void Check(const Result& result, std::string_view what) const;

    PGconn* db;
    std::unordered_map<std::string_view, std::string> prepared;
};

// Connections made on demand and kept for reuse, up to one per concurrent caller. Safe from any
// thread.
class Pool {
  public:
    explicit Pool(std::string connection) : connectionString(std::move(connection)) {}

    // Runs `body` between BEGIN and COMMIT, again on a serialization failure or deadlock.
    template <class Body>
    auto Transaction(Body&& body) {
        return Run(Mode::Transaction, body);
    }
    // Runs a body of exactly one statement, which is a transaction of its own; it must be safe to
    // repeat (a read or an idempotent upsert), since a lost connection means a retry.
    template <class Body>
    auto Single(Body&& body) {
        return Run(Mode::Repeatable, body);
    }
    // Runs a body of exactly one statement that must not run twice (a credit): repeated only on a
    // serialization failure or deadlock, which undid it; a lost connection is an error, since the
    // statement may have committed.
    template <class Body>
    auto Once(Body&& body) {
        return Run(Mode::Once, body);
    }

  private:
    enum class Mode { Transaction, Repeatable, Once };
    // Tries of a body that failed on a serialization failure or deadlock.
    static constexpr int kAttempts = 5;

    template <class Body>
    auto Run(Mode mode, Body& body) {
        const bool explicitTransaction = mode == Mode::Transaction;
        for (int attempt = 1;; ++attempt) {
            std::unique_ptr<Connection> connection = Take();
            // A pooled connection the server has closed fails at its first use, before anything
            // ran; a transaction that failed after BEGIN may have committed and is not repeated.
            bool repeatableOnLoss = mode != Mode::Once;
            try {
                if (explicitTransaction) {
                    connection->Simple("BEGIN", "starting a transaction");
                    repeatableOnLoss = false;
                }
                if constexpr (std::is_void_v<std::invoke_result_t<Body&, Connection&>>) {
                    body(*connection);
                    Finish(std::move(connection), explicitTransaction);
                    return;
                } else {
                    auto result = body(*connection);
                    Finish(std::move(connection), explicitTransaction);
                    return result;
                }
            } catch (const PgError& error) {
                bool lost = connection && connection->Lost();
                Release(std::move(connection));
                if (lost) {
                    DropIdle();
                }
                bool again = error.Retryable() || (lost && repeatableOnLoss);
                if (!again || attempt == kAttempts) {
                    throw;
                }
            } catch (...) {
                Release(std::move(connection));
                throw;
            }
        }
    }
    void Finish(std::unique_ptr<Connection> connection, bool explicitTransaction);
    // Rolls back what is left open and keeps the connection when it can still serve.
    void Release(std::unique_ptr<Connection> connection);
    // The server went away: the other idle connections are as stale as the one that failed.
    void DropIdle();
    std::unique_ptr<Connection> Take();

    std::string connectionString;
    std::mutex idleMutex;
    std::vector<std::unique_ptr<Connection>> idle;
};

}  // namespace Backend::Pg
