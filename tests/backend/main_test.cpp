// The orbelle-backend command line, run as the real executable: its usage text, the options it
// refuses, and admin commands that never create a database.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "backend/sqlite_store.h"
#include "platform/headless/temporary_folder.h"

namespace {

// Starts the built orbelle-backend through the shell and judges it from outside, by its exit code
// and printed text. RunBackend waits for the process to end and returns both in a Finished. The
// fixture skips the tests when ORBELLE_BACKEND_BINARY is not defined, because RunBackend then
// starts nothing. The codes expected here are 0 for success, 2 for a refused command line and 1
// for an admin command whose database is missing.
struct Finished {
    // Stays -1 when the pipe cannot be opened. No test expects -1, so a failed start shows up as a
    // failed check.
    int exitCode = -1;
    // Standard output and standard error together.
    std::string output;
};

// Runs orbelle-backend with `arguments` (already quoted for the shell).
Finished RunBackend(const std::string& arguments) {
    Finished run;
#ifdef ORBELLE_BACKEND_BINARY
    // Only the path is quoted here. The shell splits `arguments`, so a caller must quote a value
    // holding spaces. The pipe carries standard output alone, hence 2>&1.
    std::string command = std::string("'") + ORBELLE_BACKEND_BINARY + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    char buffer[4096];
    size_t count;
    // Reads to end of file before pclose, so the child can finish writing however much it prints.
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, count);
    }
    int status = pclose(pipe);
    // pclose gives a wait status, not the exit code, and WEXITSTATUS has a meaning only after a
    // normal exit.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
    (void)arguments;
#endif
    return run;
}

class BackendCommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
#ifndef ORBELLE_BACKEND_BINARY
        GTEST_SKIP() << "built without the orbelle-backend executable";
#endif
    }
};

TEST_F(BackendCommandLine, HelpNamesTheServerSizing) {
    Finished help = RunBackend("--help");
    EXPECT_EQ(help.exitCode, 0) << help.output;
    for (const char* option :
         {"--threads N", "(default 64", "--keep-alive-seconds S", "(default 5", "internal."}) {
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    }
}

TEST_F(BackendCommandLine, SizingOutsideItsRangeIsAUsageError) {
    // Numbers just outside a range stand beside text that is no whole number. "5s" starts with a
    // digit, so a parser that stops at the first letter would take it as 5. The quoted '' arrives
    // as an empty argument.
    const char* refused[] = {"--threads 0",
                             "--threads 1025",
                             "--threads many",
                             "--threads ''",
                             "--keep-alive-seconds 0",
                             "--keep-alive-seconds 3601",
                             "--keep-alive-seconds 5s"};
    for (const char* arguments : refused) {
        SCOPED_TRACE(arguments);
        Finished run = RunBackend(std::string("serve --listen 127.0.0.1:0 ") + arguments);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find("wants a whole number"), std::string::npos) << run.output;
    }
}

TEST_F(BackendCommandLine, ZbdSettingsAreCheckedBeforeServing) {
    // The real service's secrets come only from the environment.
    unsetenv("ORBELLE_ZBD_CLIENT_SECRET");
    // The started process inherits this environment, so a key set on the developer's machine would
    // otherwise change the second case's result.
    unsetenv("ORBELLE_ZBD_API_KEY");
    struct Case {
        const char* arguments;
        const char* message;
    };
    // The ftp case also lacks the secrets, yet its message must be about the scheme.
    const Case cases[] = {
        {"--zbd-sandbox --zbd-base-url https://api.zebedee.io/", "exclude each other"},
        {"--zbd-base-url https://api.zebedee.io/", "needs ORBELLE_ZBD_CLIENT_SECRET"},
        {"--zbd-base-url ftp://api.zebedee.io/", "wants an http:// or https:// URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Finished run = RunBackend(std::string("serve --listen 127.0.0.1:0 ") + c.arguments);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    Finished help = RunBackend("--help");
    EXPECT_NE(help.output.find("--zbd-sandbox"), std::string::npos);
}

TEST_F(BackendCommandLine, AdminCommandsNeverMakeAMissingDatabase) {
    Engine::TemporaryFolder folder;
    const std::filesystem::path missing[] = {folder.Path() / "typo.sqlite",
                                             folder.Path() / "no-folder" / "backend.sqlite"};
    // Reading commands are listed beside writing ones, since SQLite by default creates a file on
    // opening it, even for a read.
    const char* commands[] = {
        "title-data set limitation true", "title-data list", "news add Title Body",
        "accounts show 0123456789ABCDEF", "payouts list",    "grant 0123456789ABCDEF LC 5"};
    for (const std::filesystem::path& path : missing) {
        for (const char* command : commands) {
            SCOPED_TRACE(path.string() + " " + command);
            Finished run = RunBackend("--db '" + path.string() + "' " + command);
            EXPECT_EQ(run.exitCode, 1) << run.output;
            EXPECT_NE(run.output.find("no database at " + path.string()), std::string::npos)
                << run.output;
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
    // An existing database is used as before.
    std::filesystem::path existing = folder.Path() / "backend.sqlite";
    { Backend::SqliteStore made(existing.string()); }
    // The store made above is already destroyed, so the executable opens a file this process has
    // let go of.
    Finished set = RunBackend("--db '" + existing.string() + "' title-data set limitation true");
    EXPECT_EQ(set.exitCode, 0) << set.output;
    // A second process reads the value back, which shows that the first one saved it to the file.
    Finished list = RunBackend("--db '" + existing.string() + "' title-data list");
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find("limitation\ttrue"), std::string::npos) << list.output;
}

}  // namespace
