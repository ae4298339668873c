// The row helpers PostgresStore's operations share: one number from a statement, the account's
// row lock, balances and daily totals, and amount arithmetic that refuses to overflow. Each runs
// inside the caller's transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backend/postgres_connection.h"

namespace Backend::Pg {

// The first column of the first row; none without a row.
template <class... Values>
std::optional<int64_t> SingleInt(Connection& connection, std::string_view sql,
                                 const Values&... values) {
    Result result = connection.Query(sql, values...);
    if (result.Rows() == 0) {
        return std::nullopt;
    }
    return result.Int(0, 0);
}

// Every change to an account's balances, totals and cash-outs happens under this row lock, so
// the checks before them hold until commit, on every server. None: no such account.
inline std::optional<int64_t> LockAccount(Connection& connection, const std::string& playFabId) {
    return SingleInt(connection,
                     "SELECT created_unix FROM accounts WHERE play_fab_id = $1 FOR UPDATE",
                     playFabId);
}

inline int64_t Balance(Connection& connection, const std::string& playFabId,
                       const std::string& currency) {
    return SingleInt(connection,
                     "SELECT amount FROM balances WHERE play_fab_id = $1 AND currency = $2",
                     playFabId, currency)
        .value_or(0);
}

inline void SetBalance(Connection& connection, const std::string& playFabId,
                       const std::string& currency, int64_t amount) {
    connection.Query(
        "INSERT INTO balances (play_fab_id, currency, amount) VALUES ($1, $2, $3) "
        "ON CONFLICT (play_fab_id, currency) DO UPDATE SET amount = EXCLUDED.amount",
        playFabId, currency, amount);
}

inline int64_t DailyTotal(Connection& connection, const std::string& playFabId,
                          const std::string& currency, std::string_view source,
                          const std::string& day) {
    return SingleInt(connection,
                     "SELECT total FROM daily_totals WHERE play_fab_id = $1 AND currency = $2 "
                     "AND source = $3 AND day = $4",
                     playFabId, currency, source, day)
        .value_or(0);
}

inline void SetDailyTotal(Connection& connection, const std::string& playFabId,
                          const std::string& currency, std::string_view source,
                          const std::string& day, int64_t total) {
    connection.Query(
        "INSERT INTO daily_totals (play_fab_id, currency, source, day, total) "
        "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (play_fab_id, currency, source, day) "
        "DO UPDATE SET total = EXCLUDED.total",
        playFabId, currency, source, day, total);
}

// The sum of two non-negative amounts; none when it would pass INT64_MAX.
inline std::optional<int64_t> Sum(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return std::nullopt;
    }
    return sum;
}

// Adds to the balance of a locked account; past INT64_MAX is an error, not a refusal.
inline void AddToBalance(Connection& connection, const std::string& playFabId,
                         const std::string& currency, int64_t amount) {
    auto raised = Sum(Balance(connection, playFabId, currency), amount);
    if (!raised) {
        throw StoreError("a credit of " + std::to_string(amount) + " " + currency +
                         " would overflow the balance");
    }
    SetBalance(connection, playFabId, currency, *raised);
}

inline void RequireNotNegative(int64_t amount, std::string_view what) {
    if (amount < 0) {
        throw StoreError("negative " + std::string(what) + ": " + std::to_string(amount));
    }
}

}  // namespace Backend::Pg
