// orbelle-fault-server: the tests' misbehaving backend as a process, for scenario runs.
//   orbelle-fault-server --mode MODE [--upstream http://127.0.0.1:PORT] [--recover-after N]
// Prints "fault server listening on http://127.0.0.1:PORT" once it serves, then runs until
// SIGTERM or SIGINT. It relays to the upstream after N faulty answers (--recover-after) or on
// SIGUSR1: the backend coming back.
#include <pthread.h>

#include <csignal>
#include <iostream>
#include <optional>
#include <string>

#include "common/fault_server.h"

namespace {

int Usage(const std::string& why) {
    std::cerr << "orbelle-fault-server: " << why
              << "\nusage: orbelle-fault-server --mode MODE [--upstream URL] [--recover-after N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Testing::FaultMode> mode;
    std::string upstream;
    std::optional<size_t> recoverAfter;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc) {
            return Usage(option + " needs a value");
        }
        std::string value = argv[++i];
        if (option == "--mode") {
            mode = Testing::ParseFaultMode(value);
            if (!mode) {
                return Usage("no mode " + value);
            }
        } else if (option == "--upstream") {
            upstream = value;
        } else if (option == "--recover-after") {
            if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos ||
                value.size() > 6) {
                return Usage("--recover-after wants a count, got " + value);
            }
            recoverAfter = std::stoul(value);
        } else {
            return Usage("unknown option " + option);
        }
    }
    if (!mode) {
        return Usage("--mode is missing");
    }
    // Blocked before any thread starts, so every thread leaves them to sigwait.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    try {
        Testing::FaultServer server(*mode);
        if (!upstream.empty()) {
            server.SetUpstream(upstream);
        }
        if (recoverAfter) {
            if (upstream.empty()) {
                return Usage("--recover-after needs --upstream");
            }
            server.RecoverAfter(*recoverAfter);
        }
        std::cout << "fault server listening on " << server.BaseUrl() << std::endl;
        int received = 0;
        while (sigwait(&stops, &received) == 0 && received == SIGUSR1) {
            server.SetMode(Testing::FaultMode::Relay);
            std::cerr << "orbelle-fault-server: relaying from now on\n";
        }
        std::cerr << "orbelle-fault-server: " << server.RequestsSeen() << " requests seen\n";
    } catch (const std::exception& e) {
        std::cerr << "orbelle-fault-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
