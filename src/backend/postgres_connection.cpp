// libpq connections, results and the pool behind PostgresStore.
#include "backend/postgres_connection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <charconv>

namespace Backend::Pg {

Result::~Result() {
    PQclear(result);
}

int Result::Rows() const {
    return PQntuples(result);
}

bool Result::IsNull(int row, int column) const {
    return PQgetisnull(result, row, column) == 1;
}

std::string Result::Text(int row, int column) const {
    return std::string(PQgetvalue(result, row, column), PQgetlength(result, row, column));
}

int64_t Result::Int(int row, int column) const {
    const char* text = PQgetvalue(result, row, column);
    const char* end = text + PQgetlength(result, row, column);
    int64_t value = 0;
    auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end) {
        throw StoreError("PostgreSQL: not an integer: \"" + std::string(text, end) + "\"");
    }
    return value;
}

std::unique_ptr<Connection> Connection::Open(const std::string& connectionString) {
    std::unique_ptr<Connection> connection(new Connection(PQconnectdb(connectionString.c_str())));
    if (PQstatus(connection->db) != CONNECTION_OK) {
        throw StoreError("PostgreSQL: connecting: " + connection->LastError());
    }
    // The schema's "already exists, skipping" notices are not news.
    PQsetNoticeProcessor(
        connection->db, [](void*, const char*) {}, nullptr);
    return connection;
}

Connection::~Connection() {
    PQfinish(db);
}

bool Connection::Lost() const {
    return PQstatus(db) != CONNECTION_OK;
}

bool Connection::StillOpen() const {
    // An idle connection has nothing to read unless the server is ending it (a FATAL message,
    // then the end of the stream) or, rarely, sent a notice; either way a fresh one is safer.
    pollfd ready{PQsocket(db), POLLIN, 0};
    return !Lost() && poll(&ready, 1, 0) == 0;
}

bool Connection::Reusable() const {
    return !Lost() && PQtransactionStatus(db) == PQTRANS_IDLE;
}

void Connection::Simple(const char* sql, std::string_view what) {
    Result result(PQexec(db, sql));
    Check(result, what);
}

void Connection::Rollback() {
    Result ignored(PQexec(db, "ROLLBACK"));
}

std::string Connection::Param(std::string_view value) {
    // libpq takes text parameters as C strings: a NUL would silently cut the value short.
    if (value.find('\0') != std::string_view::npos) {
        throw StoreError("PostgreSQL: text with a NUL character cannot be stored");
    }
    return std::string(value);
}

Result Connection::Execute(std::string_view sql, const std::vector<std::string>& params) {
    auto found = prepared.find(sql);
    if (found == prepared.end()) {
        std::string name = "q" + std::to_string(prepared.size());
        Result made(PQprepare(db, name.c_str(), std::string(sql).c_str(), 0, nullptr));
        Check(made, sql);
        found = prepared.emplace(sql, std::move(name)).first;
    }
    std::vector<const char*> texts;
    texts.reserve(params.size());
    for (const std::string& param : params) {
        texts.push_back(param.c_str());
    }
    Result result(PQexecPrepared(db, found->second.c_str(), static_cast<int>(texts.size()),
                                 texts.data(), nullptr, nullptr, 0));
    Check(result, sql);
    return result;
}

namespace {

// The first line of `text`, without trailing spaces.
std::string FirstLine(std::string text) {
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

}  // namespace

std::string Connection::LastError(const PGresult* result) const {
    if (!result) {
        return db ? FirstLine(PQerrorMessage(db)) : "out of memory";
    }
    // Only the primary message and the state: the DETAIL and CONTEXT lines can quote the row
    // being written (an account id, an e-mail), which must not reach the log.
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    std::string message = primary ? FirstLine(primary) : FirstLine(PQresultErrorMessage(result));
    return state ? message + " (SQLSTATE " + state + ")" : message;
}

void Connection::Check(const Result& result, std::string_view what) const {
    ExecStatusType status = PQresultStatus(result.Get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        return;
    }
    const char* state = result.Get() ? PQresultErrorField(result.Get(), PG_DIAG_SQLSTATE) : nullptr;
    constexpr size_t kShownSql = 60;
    // A result-less failure (out of memory, a lost connection) is told by the connection.
    throw PgError("PostgreSQL: " + std::string(what.substr(0, kShownSql)) + ": " +
                      (result.Get() ? LastError(result.Get()) : LastError()),
                  state ? state : "");
}

void Pool::Finish(std::unique_ptr<Connection> connection, bool explicitTransaction) {
    if (explicitTransaction) {
        connection->Simple("COMMIT", "committing");
    }
    Release(std::move(connection));
}

void Pool::Release(std::unique_ptr<Connection> connection) {
    if (!connection) {
        return;
    }
    if (!connection->Lost() && !connection->Reusable()) {
        connection->Rollback();
    }
    if (connection->Reusable()) {
        std::lock_guard<std::mutex> lock(idleMutex);
        idle.push_back(std::move(connection));
    }
}

void Pool::DropIdle() {
    std::lock_guard<std::mutex> lock(idleMutex);
    idle.clear();
}

std::unique_ptr<Connection> Pool::Take() {
    {
        std::lock_guard<std::mutex> lock(idleMutex);
        while (!idle.empty()) {
            std::unique_ptr<Connection> connection = std::move(idle.back());
            idle.pop_back();
            // Checked before use, so a statement that must not be repeated rarely meets a
            // connection the server has already closed.
            if (connection->Reusable() && connection->StillOpen()) {
                return connection;
            }
        }
    }
    return Connection::Open(connectionString);
}

}  // namespace Backend::Pg
