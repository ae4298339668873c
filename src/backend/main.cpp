// orbelle-backend: serves the part of PlayFab's Client API the game uses, the world-time routes and
// the health check on one store; with a subcommand, runs one admin command on that store instead.
#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "backend/admin_commands.h"
#include "backend/backend_server.h"
#include "backend/store.h"
#include "backend/title_content.h"

namespace {

// Exit status 1 means the work itself failed, such as a server that could not start or an
// exception from the store; 2 means the command line was refused. A calling script can tell the
// two apart.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Thrown wherever a command line value is refused, and turned by main into one line on stderr and
// exit status 2. It does not derive from std::exception, so only its own catch clause takes it.
struct UsageError {
    std::string message;
};

struct CommandLine {
    std::string listen = "127.0.0.1:8750";
    std::string db = "./orbelle-backend.sqlite";
    std::optional<std::string> content;
    std::string titleId = "ORBELLE";
    std::string titleZone = "UTC";
    std::optional<std::string> accountIdSeed;
    // Taken from a default ServerOptions, so parser and server share one default. PrintUsage
    // spells the number out as text and has to be changed along with it.
    int threads = Backend::ServerOptions().threads;
    int keepAliveSeconds = Backend::ServerOptions().keepAliveSeconds;
    bool help = false;
    bool zbdSandbox = false;
    std::optional<std::string> zbdBaseUrl;
    std::string zbdOauthPath = Backend::ZbdOptions().oauthPath;
    std::string zbdClientId = Backend::ZbdOptions().clientId;
    std::string zbdRedirectUri = Backend::ZbdOptions().redirectUri;
    // The subcommand and its operands ("serve" when none is given).
    std::vector<std::string> words;
};

void PrintUsage(std::ostream& out) {
    out << "usage:\n"
           "  orbelle-backend [serve] [--listen ADDR:PORT] [--db LOCATION] [--content DIR]\n"
           "                  [--title-id ID] [--title-zone ZONE] [--account-id-seed SEED]\n"
           "                  [--threads N] [--keep-alive-seconds S]\n"
           "                  [--zbd-sandbox | --zbd-base-url URL] [--zbd-oauth-path PATH]\n"
           "                  [--zbd-client-id ID] [--zbd-redirect-uri URI]\n"
        << Backend::AdminUsage()
        << "  orbelle-backend --help\n\n"
           "  --listen ADDR:PORT   where to serve (default 127.0.0.1:8750; port 0 picks one)\n"
           "  --db LOCATION        a SQLite file (default ./orbelle-backend.sqlite) or a\n"
           "                       postgresql://… connection string\n"
           "  --content DIR        the content folder (default the shipped one)\n"
           "  --title-id ID        the title id logins must name (default ORBELLE)\n"
           "  --title-zone ZONE    IANA zone of /timemanager.php and the server day (default UTC)\n"
           "  --account-id-seed S  derive account ids from S and the custom id (repeatable runs)\n"
           "  --threads N          worker threads, each serving one connection at a time\n"
           "                       (default 64, 1 to 1024)\n"
           "  --keep-alive-seconds S\n"
           "                       how long an idle connection stays open (default 5, 1 to "
           "3600)\n"
           "  --zbd-sandbox        serve a stand-in ZBD under /zbd/ and pay through it\n"
           "  --zbd-base-url URL   the real ZBD API (for example https://api.zebedee.io/);\n"
           "                       needs ORBELLE_ZBD_CLIENT_SECRET and ORBELLE_ZBD_API_KEY\n"
           "  --zbd-oauth-path P   the OAuth routes under the base (default v0/oauth2)\n"
           "  --zbd-client-id ID   the game's OAuth client at ZBD (default orbelle-game)\n"
           "  --zbd-redirect-uri U its registered redirect URI (default orbelle://zbd)\n"
           "  Without either, getUserData and withdraw refuse. ORBELLE_ZBD_TOKEN_KEY (64 hex\n"
           "  digits) seals the stored ZBD tokens; without it a key is made for each run.\n\n"
           "Title data keys starting with internal. are the server's limits; a server reads\n"
           "them when it starts.\n";
}

// from_chars accepts no leading space or plus sign and stops at the first character that is not a
// digit, so the end check refuses "8x", and an overflowing number sets problem. For --threads,
// "1024" passes and "1025" parses but fails the range test.
int ParseCount(const std::string& option, const std::string& text, int lowest, int highest) {
    int value = 0;
    auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || problem != std::errc() || end != text.data() + text.size() ||
        value < lowest || value > highest) {
        throw UsageError{option + " wants a whole number from " + std::to_string(lowest) + " to " +
                         std::to_string(highest) + ", not \"" + text + "\""};
    }
    return value;
}

// Options and plain words may come in any order, and a repeated option keeps its last value. Words
// are only collected here; main decides what they mean.
CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            // Parsing goes on after --help, so a bad option elsewhere on the line still throws
            // before main gets to print the help.
            line.help = true;
            continue;
        }
        if (word == "--zbd-sandbox") {
            line.zbdSandbox = true;
            continue;
        }
        // Whatever does not start with two dashes is a word, and so is a bare "--". An operand
        // that starts with "--" would be read as an option instead.
        if (word.rfind("--", 0) != 0 || word == "--") {
            line.words.push_back(word);
            continue;
        }
        std::string name = word;
        std::optional<std::string> value;
        if (size_t equals = word.find('='); equals != std::string::npos) {
            name = word.substr(0, equals);
            value = word.substr(equals + 1);
        } else if (i + 1 < argc) {
            // Consumes the next argument whatever it looks like, and advances i so the loop does
            // not read it again.
            value = argv[++i];
        }
        // Reached without a value only when the option is the last argument and has no '='.
        if (!value) {
            throw UsageError{name + " needs a value"};
        }
        if (name == "--listen") {
            line.listen = *value;
        } else if (name == "--db") {
            line.db = *value;
        } else if (name == "--content") {
            line.content = *value;
        } else if (name == "--title-id") {
            line.titleId = *value;
        } else if (name == "--title-zone") {
            line.titleZone = *value;
        } else if (name == "--account-id-seed") {
            line.accountIdSeed = *value;
        } else if (name == "--zbd-base-url") {
            line.zbdBaseUrl = *value;
        } else if (name == "--zbd-oauth-path") {
            line.zbdOauthPath = *value;
        } else if (name == "--zbd-client-id") {
            line.zbdClientId = *value;
        } else if (name == "--zbd-redirect-uri") {
            line.zbdRedirectUri = *value;
        } else if (name == "--threads") {
            line.threads = ParseCount(name, *value, 1, 1024);
        } else if (name == "--keep-alive-seconds") {
            line.keepAliveSeconds = ParseCount(name, *value, 1, 3600);
        } else {
            throw UsageError{"unknown option " + name};
        }
    }
    return line;
}

// "ADDR:PORT" or "[IPV6]:PORT".
std::pair<std::string, int> ParseListen(const std::string& text) {
    // Searches from the right because an IPv6 address has colons of its own: "[::1]:8750" splits
    // into "[::1]" and "8750". A colon at position 0 would mean an empty address and is refused.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        throw UsageError{"--listen wants ADDR:PORT, not \"" + text + "\""};
    }
    std::string address = text.substr(0, colon);
    // The brackets only separate an IPv6 address from its port, so "[::1]" is passed on as "::1".
    if (address.size() > 2 && address.front() == '[' && address.back() == ']') {
        address = address.substr(1, address.size() - 2);
    }
    std::string portText = text.substr(colon + 1);
    int port = -1;
    auto [end, problem] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (problem != std::errc() || end != portText.data() + portText.size() || port < 0 ||
        port > 65535) {
        throw UsageError{"--listen wants a port from 0 to 65535, not \"" + portText + "\""};
    }
    return {address, port};
}

// An unset variable and an empty one look the same to callers. The null test is needed because a
// std::string must not be built from a null pointer.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

Backend::ZbdOptions ZbdFrom(const CommandLine& line) {
    if (line.zbdSandbox && line.zbdBaseUrl) {
        throw UsageError{"--zbd-sandbox and --zbd-base-url exclude each other"};
    }
    Backend::ZbdOptions zbd;
    zbd.sandbox = line.zbdSandbox;
    zbd.oauthPath = line.zbdOauthPath;
    zbd.clientId = line.zbdClientId;
    zbd.redirectUri = line.zbdRedirectUri;
    // Secrets have no command line option, which keeps them out of the process's argument list.
    zbd.clientSecret = Environment("ORBELLE_ZBD_CLIENT_SECRET");
    zbd.apiKey = Environment("ORBELLE_ZBD_API_KEY");
    zbd.tokenKeyHex = Environment("ORBELLE_ZBD_TOKEN_KEY");
    if (line.zbdBaseUrl) {
        const std::string& url = *line.zbdBaseUrl;
        if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
            throw UsageError{"--zbd-base-url wants an http:// or https:// URL, not \"" + url +
                             "\""};
        }
        // Only a real base URL requires the credentials here; with the sandbox, or with neither
        // option, they may stay empty.
        if (zbd.clientSecret.empty() || zbd.apiKey.empty()) {
            throw UsageError{
                "--zbd-base-url needs ORBELLE_ZBD_CLIENT_SECRET and ORBELLE_ZBD_API_KEY in the "
                "environment"};
        }
        zbd.baseUrl = url;
    }
    return zbd;
}

bool IsLoopback(const std::string& address) {
    return address == "localhost" || address == "::1" || address.rfind("127.", 0) == 0;
}

// Runs the server on the calling thread's behalf until a stop signal arrives. The listen address,
// content folder and ZBD options are all checked before OpenStore, so a usage error in them leaves
// the store untouched.
int Serve(const CommandLine& line) {
    auto [address, port] = ParseListen(line.listen);
    std::filesystem::path contentDir =
        line.content ? std::filesystem::path(*line.content) : Backend::ShippedContentDir();
    if (!std::filesystem::is_directory(contentDir)) {
        throw UsageError{"--content: no folder " + contentDir.string()};
    }
    // Signals are taken by sigwait below, never by a handler on a server thread: block them
    // before the server starts its threads, which inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // sigwait also needs the signals blocked in this thread; otherwise their default action would
    // end the process before server.Stop() runs.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Backend::ServerOptions options;
    options.listenAddress = address;
    options.port = port;
    options.titleId = line.titleId;
    options.titleZone = line.titleZone;
    options.content = Backend::TitleContentIn(contentDir);
    options.accountIdSeed = line.accountIdSeed;
    options.threads = line.threads;
    options.keepAliveSeconds = line.keepAliveSeconds;
    // Must stay ahead of the OpenStore call below, since it throws when the ZBD options contradict
    // each other or lack credentials.
    options.zbd = ZbdFrom(line);
    Backend::BackendServer server(Backend::OpenStore(line.db), options);
    std::string error;
    if (!server.Start(&error)) {
        std::cerr << "orbelle-backend: " << error << '\n';
        return kExitFailure;
    }
    if (!IsLoopback(address)) {
        std::cerr << "orbelle-backend: warning: serving plain HTTP on " << address
                  << "; TLS belongs to a reverse proxy in front of this server\n";
    }
    // Printed after Start because port 0 leaves the choice of port to the server. endl flushes at
    // once, so a program reading through a pipe gets the address while this thread waits below.
    std::cout << "orbelle-backend listening on " << server.BaseUrl() << std::endl;
    if (options.zbd.sandbox) {
        std::cout << "orbelle-backend ZBD sandbox at " << server.ZbdBaseUrl() << std::endl;
    }
    int received = 0;
    // Blocks until SIGINT or SIGTERM. Which one came makes no difference: both lead to Stop and
    // exit status 0.
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}

int RunAdmin(const CommandLine& line) {
    // Parsed before the store is opened, so a command the parser refuses never touches the
    // database.
    Backend::AdminCommand command = Backend::ParseAdminCommand(line.words);
    // A mistyped path must not leave an empty database behind; only serve makes one.
    std::unique_ptr<Backend::Store> store =
        Backend::OpenStore(line.db, Backend::MissingDatabase::Refuse);
    // Whole seconds since the Unix epoch, read once so that the command works with a single time.
    int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    Backend::RunAdminCommand(command, *store, now, std::cout);
    return 0;
}

}  // namespace

// Picks between help, serving and an admin command, and is the one place where exceptions become
// messages and exit codes.
int main(int argc, char** argv) {
    try {
        CommandLine line = ParseCommandLine(argc, argv);
        // Tested before the words, so --help after a command prints the usage and exits with 0
        // instead of running that command.
        if (line.help) {
            PrintUsage(std::cout);
            return 0;
        }
        if (line.words.empty() || line.words[0] == "serve") {
            if (line.words.size() > 1) {
                throw UsageError{"serve takes no operands; see orbelle-backend --help"};
            }
            return Serve(line);
        }
        if (!Backend::IsAdminCommand(line.words[0])) {
            throw UsageError{"unknown command \"" + line.words[0] +
                             "\"; see orbelle-backend --help"};
        }
        // RunAdmin reads only the words and the --db location; other options are parsed but have
        // no effect on an admin command.
        return RunAdmin(line);
    } catch (const UsageError& e) {
        std::cerr << "orbelle-backend: " << e.message << '\n';
        return kExitUsage;
    } catch (const Backend::AdminUsageError& e) {
        // Handlers are tried in order, so this one has to stay ahead of the std::exception handler
        // for a bad admin command to exit with 2.
        std::cerr << "orbelle-backend: " << e.what() << '\n';
        return kExitUsage;
    } catch (const std::exception& e) {
        std::cerr << "orbelle-backend: " << e.what() << '\n';
        return kExitFailure;
    }
}
