// Starting, using and removing a test's own PostgreSQL server with the installed programs.
#include "backend/throwaway_postgres.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace BackendTest {
namespace {

constexpr const char* kSuperuser = "orbelle";

bool RunningAsRoot() {
    return geteuid() == 0;
}

// Percent-encodes all but unreserved characters and '/', for a folder in a URI's query.
std::string EncodeForUri(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

// Runs `arguments` in `workingFolder` with its output appended to `log`; the exit status, or -1
// when it did not start or did not exit normally.
int Spawn(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder,
          const std::filesystem::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The postgres user may not be allowed into the caller's working folder.
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::optional<std::filesystem::path> ThrowawayPostgres::FindBinaries() {
    std::error_code error;
    std::optional<std::filesystem::path> best;
    int bestVersion = -1;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        std::filesystem::path bin = entry.path() / "bin";
        int version = std::atoi(entry.path().filename().c_str());
        bool complete = true;
        for (const char* program : {"initdb", "pg_ctl", "createdb", "dropdb", "psql"}) {
            complete = complete && std::filesystem::exists(bin / program, error);
        }
        if (complete && version > bestVersion) {
            best = bin;
            bestVersion = version;
        }
    }
    return best;
}

ThrowawayPostgres::ThrowawayPostgres(const std::filesystem::path& programs, Settings settings)
    : binaries(programs) {
    // Under /tmp rather than $TMPDIR: the postgres user must reach it, and a socket path is
    // limited to about 100 characters.
    std::string pattern = "/tmp/orbelle-pg-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("ThrowawayPostgres: cannot make a folder under /tmp");
    }
    folder = pattern;
    if (RunningAsRoot()) {
        const passwd* serverUser = getpwnam("postgres");
        if (!serverUser || chown(folder.c_str(), serverUser->pw_uid, serverUser->pw_gid) != 0) {
            std::filesystem::remove_all(folder);
            throw std::runtime_error("ThrowawayPostgres: no postgres user to run the server as");
        }
    }
    std::string data = (folder / "db").string();
    if (Run("initdb", {"-D", data, "-A", "trust", "-U", kSuperuser, "-E", "UTF8", "--no-locale"},
            true) != 0) {
        std::string output = Log(folder / "setup.log");
        std::filesystem::remove_all(folder);
        throw std::runtime_error("ThrowawayPostgres: initdb failed:\n" + output);
    }
    serverOptions =
        "-k '" + folder.string() +
        "' -c listen_addresses='' -c max_connections=" + std::to_string(settings.maxConnections);
    if (!settings.durable) {
        serverOptions += " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    }
    try {
        Start();
    } catch (...) {
        std::filesystem::remove_all(folder);
        throw;
    }
}

void ThrowawayPostgres::Start() {
    std::string data = (folder / "db").string();
    if (Run("pg_ctl",
            {"-D", data, "-o", serverOptions, "-l", (folder / "server.log").string(), "-w",
             "start"},
            true) != 0) {
        std::string output = Log(folder / "setup.log") + Log(folder / "server.log");
        // pg_ctl may have left a server behind that never became ready.
        Run("pg_ctl", {"-D", data, "-m", "immediate", "-w", "stop"}, true);
        throw std::runtime_error("ThrowawayPostgres: the server did not start:\n" + output);
    }
    started = true;
}

void ThrowawayPostgres::Stop() {
    if (Run("pg_ctl", {"-D", (folder / "db").string(), "-m", "fast", "-w", "stop"}, true) != 0) {
        throw std::runtime_error("ThrowawayPostgres: the server did not stop:\n" +
                                 Log(folder / "setup.log") + Log(folder / "server.log"));
    }
    started = false;
}

ThrowawayPostgres::~ThrowawayPostgres() {
    if (started) {
        Run("pg_ctl", {"-D", (folder / "db").string(), "-m", "fast", "-w", "stop"}, true);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string ThrowawayPostgres::ConnectionString(const std::string& database) const {
    return "postgresql://" + std::string(kSuperuser) + "@/" + EncodeForUri(database) +
           "?host=" + EncodeForUri(folder.string());
}

std::string ThrowawayPostgres::NewDatabase() {
    std::string name = "store_test_" + std::to_string(++databasesMade);
    if (Run("createdb", {"-h", folder.string(), "-U", kSuperuser, name}, false) != 0) {
        throw std::runtime_error("ThrowawayPostgres: createdb failed:\n" +
                                 Log(folder / "setup.log"));
    }
    return name;
}

void ThrowawayPostgres::DropDatabase(const std::string& name) {
    if (Run("dropdb", {"--force", "-h", folder.string(), "-U", kSuperuser, name}, false) != 0) {
        throw std::runtime_error("ThrowawayPostgres: dropdb failed:\n" + Log(folder / "setup.log"));
    }
}

std::string ThrowawayPostgres::Query(const std::string& database, const std::string& sql) {
    std::filesystem::path answer = folder / "query.out";
    std::filesystem::remove(answer);
    if (Run("psql",
            {"-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", folder.string(), "-U",
             kSuperuser, "-d", database, "-c", sql},
            false, answer) != 0) {
        throw std::runtime_error("ThrowawayPostgres: psql failed:\n" + Log(answer));
    }
    return Log(answer);
}

int ThrowawayPostgres::Run(const std::string& program, std::vector<std::string> arguments,
                           bool asServerUser) {
    return Run(program, std::move(arguments), asServerUser, folder / "setup.log");
}

int ThrowawayPostgres::Run(const std::string& program, std::vector<std::string> arguments,
                           bool asServerUser, const std::filesystem::path& output) {
    std::vector<std::string> command;
    // The server refuses to run as root.
    if (asServerUser && RunningAsRoot()) {
        command = {"runuser", "-u", "postgres", "--"};
    }
    command.push_back((binaries / program).string());
    command.insert(command.end(), arguments.begin(), arguments.end());
    return Spawn(command, folder, output);
}

std::string ThrowawayPostgres::Log(const std::filesystem::path& file) const {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ThrowawayPostgres* LazyPostgres::Get() {
    if (server || !problem.empty()) {
        return server.get();
    }
    auto binaries = ThrowawayPostgres::FindBinaries();
    if (!binaries) {
        missing = true;
        problem = "PostgreSQL is not installed: run scripts/setup.sh";
        return nullptr;
    }
    try {
        server = std::make_unique<ThrowawayPostgres>(*binaries);
    } catch (const std::exception& error) {
        problem = error.what();
    }
    return server.get();
}

void LazyPostgres::Stop() {
    server.reset();
    problem.clear();
    missing = false;
}

}  // namespace BackendTest
