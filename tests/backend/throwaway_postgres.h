// A PostgreSQL server of the test's own: initdb and pg_ctl in a fresh folder under /tmp, reachable
// only through a Unix socket in that folder; stopped and removed when dropped.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace BackendTest {

class ThrowawayPostgres {
  public:
    struct Settings {
        // False: fsync and synchronous commit off, for speed; a crash loses the data anyway.
        bool durable = false;
        int maxConnections = 300;
    };

    // The newest /usr/lib/postgresql/*/bin holding the server's programs; none when PostgreSQL is
    // not installed (scripts/setup.sh installs it).
    static std::optional<std::filesystem::path> FindBinaries();

    // Makes and starts a server with the programs in `programs` (as the postgres user when run
    // as root); throws std::runtime_error, with the programs' output, when it cannot.
    ThrowawayPostgres(const std::filesystem::path& programs, Settings settings);
    explicit ThrowawayPostgres(const std::filesystem::path& programs)
        : ThrowawayPostgres(programs, Settings()) {}
    // Stops the server (fast shutdown) and removes its folder.
    ~ThrowawayPostgres();
    ThrowawayPostgres(const ThrowawayPostgres&) = delete;
    ThrowawayPostgres& operator=(const ThrowawayPostgres&) = delete;

    // A libpq URI for `database` as the superuser "orbelle" (no password).
    std::string ConnectionString(const std::string& database = "postgres") const;
    // Creates an empty database with a name not used before on this server; returns the name.
    std::string NewDatabase();
    // Drops a database, ending the sessions still on it. Throws std::runtime_error on failure.
    void DropDatabase(const std::string& name);
    // Stops the server (fast shutdown: sessions end, committed data stays) and starts it again on
    // the same data and socket. Both throw std::runtime_error, with the server's log, on failure.
    void Stop();
    void Start();
    // The rows `sql` answers in `database`, one a line with columns split by '|' (psql's
    // unaligned output). Throws std::runtime_error when psql fails.
    std::string Query(const std::string& database, const std::string& sql);

  private:
    // Runs one of the server's programs (as the postgres user for initdb and pg_ctl when root).
    int Run(const std::string& program, std::vector<std::string> arguments, bool asServerUser);
    int Run(const std::string& program, std::vector<std::string> arguments, bool asServerUser,
            const std::filesystem::path& output);
    std::string Log(const std::filesystem::path& file) const;

    std::filesystem::path binaries;
    std::filesystem::path folder;
    std::string serverOptions;
    bool started = false;
    int databasesMade = 0;
};

// A throwaway server started on first use and kept until Stop(); a start that failed is not tried
// again before then. Missing() tells an absent installation (a skip) from a failed start.
class LazyPostgres {
  public:
    // The server, or null when it could not start (Problem() says why).
    ThrowawayPostgres* Get();
    bool Missing() const { return missing; }
    const std::string& Problem() const { return problem; }
    void Stop();

  private:
    std::unique_ptr<ThrowawayPostgres> server;
    std::string problem;
    bool missing = false;
};

}  // namespace BackendTest
