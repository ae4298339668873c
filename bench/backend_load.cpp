// The backend's credit path under load over loopback HTTP (AddGameCurrency then GetUserInventory,
// again and again) with 1, 8 and 50 clients, on SQLite and on PostgreSQL, beside pgbench on the
// same PostgreSQL server as the ceiling. Every figure is the median of repeated runs.
#include <httplib.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <latch>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/backend_server.h"
#include "backend/store.h"
#include "backend/throwaway_postgres.h"
#include "platform/headless/temporary_folder.h"

namespace {

using BackendTest::ThrowawayPostgres;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Both MeasureStore and MeasurePgbench walk this list and key their results by its values, so the
// rows of the two can be paired by client count. Keep it in rising order: main takes the last
// entry as the largest load when it checks the targets.
const int kClientCounts[] = {1, 8, 50};

// With the defaults, one store takes 3 client counts x 3 repetitions x 3 s = 27 s of measured
// load, and pgbench adds 3 x 10 s.
struct Settings {
    double seconds = 3;
    int repetitions = 3;
    int pgbenchSeconds = 10;
    // Sets the durability of the one server that both the backend and pgbench run on, so turning
    // it off changes both sides of the ratio.
    bool postgresFsync = true;
};

// One run's figures.
struct Figures {
    // Counts successful requests only. A loop turn sends one credit and one read, so without
    // failures this is twice creditsPerSecond.
    double requestsPerSecond = 0;
    double creditsPerSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    // Cores the whole process (server and clients) kept busy.
    double cores = 0;
    // The one figure that MedianOf sums instead of taking the median, so a failure in a single run
    // still shows in the report.
    int64_t failures = 0;
};

// One client: its own keep-alive connection and session; times every request it sends.
class LoadClient {
  public:
    LoadClient(int port, std::string title) : client("127.0.0.1", port), titleId(std::move(title)) {
        client.set_keep_alive(true);
        // As libcurl does: no small write waits for a delayed acknowledgement.
        client.set_tcp_nodelay(true);
        // A request that gets no answer fails after 30 s instead of blocking its thread, and with
        // it the join in RunLoad, for good.
        client.set_read_timeout(30, 0);
    }

    // Also used to move a client to another account: playFabId and ticket are replaced together,
    // so later credits and reads both go to the new account. CreateAccount lets an id that was not
    // seen before log in at once.
    bool LogIn(const std::string& customId) {
        json data;
        if (!Call("LoginWithCustomID",
                  {{"TitleId", titleId}, {"CustomId", customId}, {"CreateAccount", true}}, data)) {
            return false;
        }
        playFabId = data.value("PlayFabId", "");
        ticket = data.value("SessionTicket", "");
        return !ticket.empty();
    }
    // Amount is 1 so that the number of credits equals the sum credited, which RunLoad compares
    // with the daily budget. The source "level" is the same key under which RunLoad looks up that
    // budget. A reply with status 200 may still carry "Error" in its data, and that counts as a
    // failed credit.
    bool CreditOne() {
        json data;
        return Call("ExecuteCloudScript",
                    {{"FunctionName", "AddGameCurrency"},
                     {"FunctionParameter",
                      {{"rewaedType", "dimonds"},
                       {"Amount", 1},
                       {"PlayFabID", playFabId},
                       {"source", "level"}}},
                     {"GeneratePlayStreamEvent", true}},
                    data) &&
               !data.contains("Error");
    }
    // The JSON pointer asks for LC inside VirtualCurrency; if either is absent, contains gives
    // false, so an inventory without the balance counts as a failure.
    bool ReadInventory() {
        json data;
        return Call("GetUserInventory", json::object(), data) &&
               data.contains("/VirtualCurrency/LC"_json_pointer);
    }

    // Call adds exactly one entry per request, failed ones included. RunLoad relies on this when
    // it removes the entry of a login, and reads the list only after the threads are joined.
    std::vector<float> latenciesMs;

  private:
    // Sends one POST and hands back the "data" member of the reply. `data` is written only on
    // success, so callers look at it after a true result.
    bool Call(const std::string& call, const json& body, json& data) {
        httplib::Headers headers;
        // Before the first login there is no ticket, so that request goes out without the header.
        if (!ticket.empty()) {
            headers.emplace("X-Authorization", ticket);
        }
        Clock::time_point sent = Clock::now();
        httplib::Result result =
            client.Post("/Client/" + call, headers, body.dump(), "application/json");
        // Recorded before the result is checked, so slow failures and timeouts weigh on the
        // percentiles too.
        latenciesMs.push_back(
            std::chrono::duration<float, std::milli>(Clock::now() - sent).count());
        if (!result || result->status != 200) {
            return false;
        }
        // With exceptions switched off, a malformed body yields a discarded value, which turns
        // into an ordinary failure instead of an exception that would end the client's thread.
        json envelope = json::parse(result->body, nullptr, false);
        if (envelope.is_discarded() || !envelope.contains("data")) {
            return false;
        }
        data = std::move(envelope["data"]);
        return true;
    }

    httplib::Client client;
    std::string titleId;
    std::string playFabId;
    std::string ticket;
};

// Adds user and system time over all threads of the process. The difference of two readings
// divided by wall time gives busy cores: 6 CPU seconds over 3 s are 2 cores.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Picks an existing value by rounding the rank down, without interpolation: for 200 values and
// 0.99, 0.99 x 199 = 197.01 selects index 197. nth_element orders only as far as that index needs,
// which is cheaper than a full sort. It shuffles the caller's vector but keeps its contents, so
// RunLoad can ask for p50 and then p99 on the same one.
double Percentile(std::vector<float>& values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    auto at = values.begin() + static_cast<ptrdiff_t>(fraction * (values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// `clients` threads, each logged in as accounts of its own that no earlier run used, crediting
// for `seconds`. An account that would pass the day's budget is swapped for a fresh one, so no
// credit is ever refused for honest reasons.
Figures RunLoad(Backend::BackendServer& server, const std::string& titleId, int clients,
                double seconds, const std::string& runName) {
    // `at` throws if the limits have no entry for "level", the source that CreditOne sends.
    const int64_t budget = server.GetLimits().dailyDiamondBudget.at("level");
    auto customId = [&](int client, int account) {
        return runName + "-client" + std::to_string(client) + "-account" + std::to_string(account);
    };
    std::atomic<int64_t> credits{0}, requests{0}, failures{0};
    // One login at a time: a burst of connects and first logins is not the credit path.
    std::vector<std::unique_ptr<LoadClient>> loaders;
    std::vector<bool> loggedIn;
    for (int i = 0; i < clients; ++i) {
        loaders.push_back(std::make_unique<LoadClient>(server.Port(), titleId));
        loggedIn.push_back(loaders.back()->LogIn(customId(i, 0)));
        failures += !loggedIn.back();
    }
    // One place for each client thread and one for this thread, so the clock starts only when all
    // threads exist. A client whose login failed must still arrive before it returns, or the
    // others would wait forever.
    std::latch ready(clients + 1);
    std::atomic<bool> go{false};
    // A plain variable shared with the threads: it is written before `go` is set and read only
    // after `go` is seen true, and that order is what makes the reads well defined. Setting `go`
    // earlier would let threads read an unset deadline.
    Clock::time_point end;
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            LoadClient& loader = *loaders[i];
            int account = 0;
            ready.arrive_and_wait();
            if (!loggedIn[i]) {
                return;
            }
            while (!go) {
                std::this_thread::yield();
            }
            // Drops the sample of the first login, so the percentiles cover credits and reads
            // only.
            loader.latenciesMs.clear();
            int64_t onThisAccount = 0;
            while (Clock::now() < end) {
                // With a budget of 3, the fourth credit would go over, so after three successes
                // the client logs in as account 1 and counts from zero. Only successful credits
                // count towards the budget.
                if (onThisAccount == budget) {
                    ++account;
                    onThisAccount = 0;
                    if (!loader.LogIn(customId(i, account))) {
                        ++failures;
                        return;
                    }
                    // Takes out the sample that the login just added, as it is not part of the
                    // credit path.
                    loader.latenciesMs.pop_back();
                }
                bool credited = loader.CreditOne();
                bool read = loader.ReadInventory();
                onThisAccount += credited;
                credits += credited;
                // The booleans add as 0 or 1: a good credit with a failed read adds 1 to requests
                // and 1 to failures.
                requests += credited + read;
                failures += !credited + !read;
            }
        });
    }
    ready.arrive_and_wait();
    const double cpuBefore = ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    // Goes through a floating-point duration so that fractions such as 0.5 s survive the
    // conversion to clock ticks.
    end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    go = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Measured after the joins instead of taken from `seconds`, because a client finishes the pair
    // it began before the deadline, and those requests are counted.
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<float> latencies;
    for (const auto& loader : loaders) {
        latencies.insert(latencies.end(), loader->latenciesMs.begin(), loader->latenciesMs.end());
    }
    Figures figures;
    figures.requestsPerSecond = requests / wall;
    figures.creditsPerSecond = credits / wall;
    figures.p50Ms = Percentile(latencies, 0.50);
    figures.p99Ms = Percentile(latencies, 0.99);
    figures.cores = (ProcessCpuSeconds() - cpuBefore) / wall;
    figures.failures = failures;
    return figures;
}

// Needs at least one value; ParseSettings ensures that by keeping repetitions at 1 or more. An
// even count averages the middle two: 1, 2, 3, 10 gives 2.5. The vector is taken by value, so
// sorting leaves the caller's order alone.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Takes the median of each figure on its own, so one result may combine the throughput of one run
// with the p99 of another.
Figures MedianOf(const std::vector<Figures>& runs) {
    auto median = [&](double Figures::*field) {
        std::vector<double> values;
        for (const Figures& run : runs) {
            values.push_back(run.*field);
        }
        return Median(values);
    };
    Figures figures;
    figures.requestsPerSecond = median(&Figures::requestsPerSecond);
    figures.creditsPerSecond = median(&Figures::creditsPerSecond);
    figures.p50Ms = median(&Figures::p50Ms);
    figures.p99Ms = median(&Figures::p99Ms);
    figures.cores = median(&Figures::cores);
    for (const Figures& run : runs) {
        figures.failures += run.failures;
    }
    return figures;
}

// Every client count on one store, `repetitions` runs each, on one in-process server.
std::map<int, Figures> MeasureStore(const std::string& location, const std::string& storeName,
                                    const Settings& settings) {
    Backend::ServerOptions options;
    // A log line per request is a cost of its own, not the credit path's.
    options.requestLog = [](const std::string&) {};
    // Each client stands for many players: the per-account limit stays in the path but never bites.
    Backend::Limits limits;
    limits.requestsPerMinute = 1'000'000'000;
    options.limits = limits;
    // Copied now because `options` is moved into the server below, while each client still needs
    // the title to log in.
    const std::string titleId = options.titleId;
    std::cerr << storeName << ": server threads " << options.threads << ", keep-alive requests "
              << options.keepAliveRequests << ", keep-alive " << options.keepAliveSeconds << " s\n";
    Backend::BackendServer server(Backend::OpenStore(location), std::move(options));
    std::string error;
    if (!server.Start(&error)) {
        std::cerr << storeName << ": the server did not start: " << error << "\n";
        std::exit(1);
    }
    std::map<int, Figures> results;
    for (int clients : kClientCounts) {
        std::vector<Figures> runs;
        for (int repetition = 0; repetition < settings.repetitions; ++repetition) {
            // All runs share one store, so the name carries both the client count and the
            // repetition. An id then looks like bench-c8-r0-client3-account1 and meets no budget
            // already spent by another run.
            std::string runName =
                "bench-c" + std::to_string(clients) + "-r" + std::to_string(repetition);
            runs.push_back(RunLoad(server, titleId, clients, settings.seconds, runName));
            std::cerr << storeName << " " << clients << " clients, run " << repetition + 1 << ": "
                      << static_cast<int64_t>(runs.back().creditsPerSecond) << " credits/s\n";
        }
        results[clients] = MedianOf(runs);
    }
    server.Stop();
    return results;
}

struct PgbenchFigures {
    double tps = 0;
    double latencyMs = 0;
};

// Runs a command, returning what it printed (standard error too).
std::string Output(const std::string& command) {
    std::string text;
    // If the pipe cannot be opened the text stays empty, which NumberAfter then reads as 0.
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t count;
        while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            text.append(buffer, count);
        }
        pclose(pipe);
    }
    return text;
}

// atof stops at the first character that is not part of the number, so "tps = 1234.5 (..." gives
// 1234.5. A missing label gives 0, which callers treat as a failed run.
double NumberAfter(const std::string& text, const std::string& label) {
    size_t at = text.find(label);
    return at == std::string::npos ? 0 : std::atof(text.c_str() + at + label.size());
}

// pgbench's simple-update script (-N) on a database of its own on the same server.
std::map<int, PgbenchFigures> MeasurePgbench(ThrowawayPostgres& postgres,
                                             const std::filesystem::path& programs,
                                             const Settings& settings) {
    const std::string pgbench = (programs / "pgbench").string();
    // The single quotes keep a connection string with spaces together as one shell argument.
    const std::string database = "'" + postgres.ConnectionString(postgres.NewDatabase()) + "'";
    // Fills the tables once for all client counts; scale 10 means 1,000,000 account rows. The
    // output is kept to be shown if a later run reports no figures.
    std::string init = Output(pgbench + " -i -q -s 10 " + database);
    std::map<int, PgbenchFigures> results;
    for (int clients : kClientCounts) {
        // pgbench's own threads are capped at 8: 50 clients share 8 threads, while a single client
        // gets 1.
        std::string command = pgbench + " -N -c " + std::to_string(clients) + " -j " +
                              std::to_string(std::min(clients, 8)) + " -T " +
                              std::to_string(settings.pgbenchSeconds) + " " + database;
        std::string printed = Output(command);
        PgbenchFigures figures{NumberAfter(printed, "tps = "),
                               NumberAfter(printed, "latency average = ")};
        if (figures.tps == 0) {
            std::cerr << "pgbench failed:\n" << init << printed;
        }
        std::cerr << "pgbench " << clients << " clients: " << figures.tps << " tps\n";
        results[clients] = figures;
    }
    return results;
}

// The column widths match those of the heading in main, so change them together. The last two
// columns show dashes when there is no ceiling, as for SQLite, or when pgbench reported 0 tps,
// which also avoids dividing by zero. 900 credits/s against 1800 tps prints 0.50.
void PrintRow(const char* store, int clients, const Figures& figures,
              std::optional<PgbenchFigures> ceiling) {
    std::printf("%-11s %7d %9.0f %10.0f %7.2f %7.2f %6.1f", store, clients,
                figures.requestsPerSecond, figures.creditsPerSecond, figures.p50Ms, figures.p99Ms,
                figures.cores);
    if (ceiling && ceiling->tps > 0) {
        std::printf(" %12.0f %6.2f\n", ceiling->tps, figures.creditsPerSecond / ceiling->tps);
    } else {
        std::printf(" %12s %6s\n", "-", "-");
    }
}

Settings ParseSettings(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // An option given last without its value matches no branch that needs one, so it ends in
        // the usage message and exit code 2.
        bool hasValue = i + 1 < argc;
        if (argument == "--seconds" && hasValue) {
            settings.seconds = std::atof(argv[++i]);
        } else if (argument == "--repetitions" && hasValue) {
            // atoi gives 0 for text that is not a number, so both "0" and "abc" become 1 here.
            settings.repetitions = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--pgbench-seconds" && hasValue) {
            settings.pgbenchSeconds = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--postgres-no-fsync") {
            settings.postgresFsync = false;
        } else {
            std::cerr << "usage: backend_load [--seconds S] [--repetitions N] [--pgbench-seconds S]"
                         " [--postgres-no-fsync]\n";
            std::exit(2);
        }
    }
    return settings;
}

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = ParseSettings(argc, argv);

    // Declared before the measurements so that the folder, which holds the SQLite file, outlives
    // the server that uses it.
    Engine::TemporaryFolder folder;
    std::map<int, Figures> sqlite =
        MeasureStore((folder.Path() / "bench.db").string(), "SQLite", settings);

    std::map<int, Figures> postgres;
    std::map<int, PgbenchFigures> pgbench;
    std::optional<std::filesystem::path> programs = ThrowawayPostgres::FindBinaries();
    if (programs) {
        ThrowawayPostgres::Settings serverSettings;
        serverSettings.durable = settings.postgresFsync;
        // Lives to the end of this block, so the backend and pgbench are measured one after the
        // other on the same server, each in a database of its own.
        ThrowawayPostgres server(*programs, serverSettings);
        postgres =
            MeasureStore(server.ConnectionString(server.NewDatabase()), "PostgreSQL", settings);
        pgbench = MeasurePgbench(server, *programs, settings);
    } else {
        std::cerr << "PostgreSQL is not installed (scripts/setup.sh installs it): SQLite only\n";
    }

    // The table goes to standard output while progress goes to standard error, so the report can
    // be redirected on its own.
    std::printf("\nmedian of %d runs of %.1f s; pgbench %d s; PostgreSQL fsync %s; %u cores\n",
                settings.repetitions, settings.seconds, settings.pgbenchSeconds,
                settings.postgresFsync ? "on" : "off", std::thread::hardware_concurrency());
    std::printf("%-11s %7s %9s %10s %7s %7s %6s %12s %6s\n", "store", "clients", "req/s",
                "credits/s", "p50 ms", "p99 ms", "cores", "pgbench tps", "ratio");
    int64_t failures = 0;
    for (const auto& [clients, figures] : sqlite) {
        PrintRow("SQLite", clients, figures, std::nullopt);
        failures += figures.failures;
    }
    for (const auto& [clients, figures] : postgres) {
        PrintRow("PostgreSQL", clients, figures, pgbench[clients]);
        failures += figures.failures;
    }
    std::printf(
        "ratio: credits/s over pgbench tps; cores: CPU the process (server and clients) "
        "kept busy\n");
    if (failures > 0) {
        std::printf("failed requests: %lld\n", static_cast<long long>(failures));
    }

    const int most = kClientCounts[std::size(kClientCounts) - 1];
    std::printf("target SQLite >= 1000 credits/s at %d clients: %.0f, %s\n", most,
                sqlite[most].creditsPerSecond,
                sqlite[most].creditsPerSecond >= 1000 ? "holds" : "missed");
    // Without PostgreSQL or a pgbench figure there is nothing to divide by, so this target is left
    // out instead of being reported as missed.
    if (!postgres.empty() && pgbench[most].tps > 0) {
        double ratio = postgres[most].creditsPerSecond / pgbench[most].tps;
        std::printf("target PostgreSQL >= 0.5 of pgbench at %d clients: %.2f, %s\n", most, ratio,
                    ratio >= 0.5 ? "holds" : "missed");
    }
    // Missed targets and failed requests are only printed; they do not change the exit code.
    return 0;
}
