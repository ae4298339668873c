// Time, network and embedded-backend commands of the automation driver.
#include "app/automation/online_commands.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>

#include "app/automation/script_driver.h"
#include "app/automation/script_outcomes.h"
#include "app/game_app.h"
#include "backend/admin_commands.h"
#include "backend/backend_server.h"
#include "engine/clock.h"
#include "services/scripted_web.h"

namespace Orbelle::Automation {
namespace {

using Words = std::vector<std::string>;

// Carries out the script lines that change world time, the simulated network and the embedded
// backend, and prints what came of them. Execute picks the action from the first word, Print from
// the second, and bad input ends in a ScriptError. Net changes nothing but the driver's shared
// NetworkConditions, so its effect shows when later frames send requests; Settle runs those frames
// until the scripted web has nothing pending. Print drains the list of answered requests and
// passes their URLs through DisplayedUrl, which masks secret query values. Server and
// ServerAccountJson need the embedded backend and find the player's account by the device's unique
// id.
constexpr double kSettleLimitSeconds = 30;
// Ten years: far past any cooldown, and far from overflowing the clocks.
constexpr double kLongestStepSeconds = 315'360'000;

// Query values that open an account or prove a login; never printed.
const std::set<std::string>& SecretQueryKeys() {
    // Built once, on the first call. The names must stay in lower case, because MaskedQuery looks
    // up keys that DecodedKey has already lowered.
    static const std::set<std::string> keys = {
        "code",         "code_verifier", "code_challenge", "state", "client_secret",
        "access_token", "refresh_token", "apikey",         "token", "ticket"};
    return keys;
}

// A query key as a server reads it: percent-decoded, and compared without letter case.
std::string DecodedKey(const std::string& key) {
    // Decodes first and folds case second: "%43ode" becomes "Code" and then "code", so an escaped
    // capital is found in the set as well.
    std::string decoded;
    for (size_t i = 0; i < key.size(); ++i) {
        // An escape needs two hex digits after the '%'. Anything else, such as a key ending in
        // "%6", is copied as it stands, and the digit checks also mean std::stoi gets text it can
        // parse.
        if (key[i] == '%' && i + 2 < key.size() &&
            std::isxdigit(static_cast<unsigned char>(key[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(key[i + 2]))) {
            decoded += static_cast<char>(std::stoi(key.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits; the loop's own step then passes the '%'.
            i += 2;
        } else {
            decoded += key[i] == '+' ? ' ' : key[i];
        }
    }
    for (char& c : decoded) {
        // The cast to unsigned char matters: std::tolower is undefined for the negative values
        // that a plain char from a decoded byte may hold.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return decoded;
}

// Splits at '&' and puts the pairs back in the same order, so "code=ab&x=1" gives "code=***&x=1".
// The body runs at least once: an empty query comes back empty, and a trailing '&' is kept because
// the empty pair after it is added too.
std::string MaskedQuery(const std::string& query) {
    std::string masked;
    size_t start = 0;
    while (true) {
        size_t end = query.find('&', start);
        std::string pair =
            query.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t equals = pair.find('=');
        // A pair without '=' has no value to hide and is left alone. The decoded key serves for
        // the lookup; the printed pair keeps the key as the URL spelled it.
        if (equals != std::string::npos &&
            SecretQueryKeys().count(DecodedKey(pair.substr(0, equals)))) {
            pair = pair.substr(0, equals) + "=***";
        }
        masked += pair;
        if (end == std::string::npos) {
            return masked;
        }
        masked += '&';
        start = end + 1;
    }
}

}  // namespace

// Execute sends whatever it doesn't recognise to Server, so a command added here needs its own
// branch there as well.
bool OnlineCommands::Handles(const std::string& command) {
    return command == "elapse" || command == "net" || command == "settle" || command == "server";
}

// Print treats any name but "net" as "server", so this list and Print must change together.
bool OnlineCommands::Prints(const std::string& what) {
    return what == "net" || what == "server";
}

std::string OnlineCommands::DisplayedUrl(const std::string& url, const std::string& backendBase) {
    std::string shown = url;
    // A matching prefix isn't enough: a base that ends in port 80 would also match a URL on port
    // 8080. The base must therefore be the whole URL or be followed by '/', '?' or '#'. The size
    // comparison comes first and keeps the index inside the string.
    bool underBase = !backendBase.empty() && shown.rfind(backendBase, 0) == 0 &&
                     (shown.size() == backendBase.size() ||
                      std::string("/?#").find(shown[backendBase.size()]) != std::string::npos);
    if (underBase) {
        shown = "<backend>" + shown.substr(backendBase.size());
    }
    size_t question = shown.find('?');
    if (question == std::string::npos) {
        return shown;
    }
    size_t hash = shown.find('#', question);
    // The query runs from behind the '?' to the '#', or to the end when there is none. In
    // "a?x=1#b" the marks are at 1 and 5, so the length is 5 - 1 - 1 = 3 and the query is "x=1".
    std::string query = shown.substr(
        question + 1, hash == std::string::npos ? std::string::npos : hash - question - 1);
    return shown.substr(0, question + 1) + MaskedQuery(query) +
           (hash == std::string::npos ? std::string() : shown.substr(hash));
}

void OnlineCommands::Execute(const Words& w) {
    // The caller must have checked the first word with Handles; the line must not be empty.
    const std::string& command = w[0];
    if (command == "elapse") {
        NeedWords(w, 2, 2, "elapse SECONDS");
        double seconds = ParseNumber(w[1], "duration");
        if (seconds < 0 || seconds > kLongestStepSeconds) {
            throw ScriptError{"bad duration '" + w[1] +
                              "': want 0 to 315360000 seconds (ten years)"};
        }
        d.app->Elapse(seconds);
    } else if (command == "net") {
        Net(w);
    } else if (command == "settle") {
        NeedWords(w, 1, 1, "settle");
        Settle();
    } else {
        Server(w);
    }
}

void OnlineCommands::Net(const Words& w) {
    // This wide check makes w[1] readable. Each branch then checks the exact count for its own
    // form.
    NeedWords(w, 2, 4, "net off|on|delay SECONDS|fail PATH [STATUS]");
    Services::NetworkConditions& network = d.network;
    const std::string& what = w[1];
    if (what == "off" || what == "on") {
        NeedWords(w, 2, 2, "net " + what);
        network.off = what == "off";
    } else if (what == "delay") {
        NeedWords(w, 3, 3, "net delay SECONDS");
        double seconds = ParseNumber(w[2], "delay");
        if (seconds < 0 || seconds > 3600) {
            throw ScriptError{"bad delay '" + w[2] + "': want 0 to 3600 seconds"};
        }
        // Kept in game-clock ticks, the unit Settle counts in too.
        network.delayTicks = Engine::GameClock::SecondsToTicks(seconds);
    } else if (what == "fail") {
        NeedWords(w, 3, 4, "net fail PATH [STATUS]");
        // With no status given, 500 is used, which passes the range check. The error text may
        // therefore read w[3], since it is reached with four words alone.
        int64_t status = w.size() == 4 ? ParseInteger(w[3], "status") : 500;
        if (status < 100 || status > 599) {
            throw ScriptError{"bad status '" + w[3] + "': want 100 to 599"};
        }
        // Adds to the list, so several `net fail` lines stand side by side.
        network.failures.push_back({w[2], static_cast<int>(status)});
    } else {
        throw ScriptError{"usage: net off|on|delay SECONDS|fail PATH [STATUS]"};
    }
}

void OnlineCommands::Settle() {
    // Null when the app has no scripted web; the loop then ends at once and there is nothing to
    // wait for.
    Services::ScriptedWeb* web = d.app->Online().Scripted();
    // At least one tick: a frame step that rounds to 0 ticks would leave `waited` at 0 and the
    // limit out of reach.
    int64_t frame = std::max<int64_t>(1, Engine::GameClock::SecondsToTicks(d.options.frameDt));
    int64_t limit = Engine::GameClock::SecondsToTicks(kSettleLimitSeconds);
    // The pending count is read again after each frame, so a request sent in answer to another is
    // waited for too. The limit is tested before a frame runs, which means the error comes after
    // 30 s worth of frames.
    for (int64_t waited = 0; web && web->PendingCount() > 0; waited += frame) {
        if (waited >= limit) {
            throw ScriptError{"requests still waiting for an answer after 30 s of game time"};
        }
        d.RunFrames(1);
    }
}

void OnlineCommands::Print(const Words& w) {
    // Reads w[1] before the count is checked, so the caller must already have made sure of two
    // words.
    NeedWords(w, 2, 2, "print " + w[1]);
    if (w[1] == "net") {
        // The base of the backend now running. Answers from an earlier run of the app were already
        // renamed by ScriptDriver::StopApp and no longer start with an address.
        std::string base = d.app->Online().Endpoints().backendUrl;
        for (const auto& answered : d.network.answered) {
            d.out << "net " << answered.method << ' ' << DisplayedUrl(answered.url, base) << ' '
                  << answered.status << '\n';
        }
        // Printing uses up the answers, so the next `print net` shows just the newer ones.
        d.network.answered.clear();
    } else {
        d.out << "server " << ServerAccountJson() << '\n';
    }
}

std::string OnlineCommands::ServerAccountJson() {
    Backend::BackendServer* server = d.app->Online().EmbeddedServer();
    if (!server) {
        throw ScriptError{"print server needs the embedded backend"};
    }
    Backend::Store& store = server->GetStore();
    // A device that has no account yet is a normal state and prints "-", unlike the lack of a
    // backend, which is an error.
    auto account = store.AccountByCustomId(d.device->UniqueId());
    if (!account) {
        return "-";
    }
    auto balances = store.Balances(account->playFabId);
    // ordered_json writes the keys in the order they are set here, which keeps the printed row
    // stable for scripts that compare it.
    nlohmann::ordered_json shown;
    shown["id"] = account->playFabId;
    shown["LC"] = balances["LC"];
    shown["PT"] = balances["PT"];
    std::optional<Backend::ZbdLink> link = store.ZbdLinkOf(account->playFabId);
    // A default-made JSON value is null, so an account with no link shows "zbd":null. Both arms
    // are wrapped because the conditional needs a single type.
    shown["zbd"] = link ? nlohmann::ordered_json(link->gamertag) : nlohmann::ordered_json();
    // Set before the loops so that an account without payouts prints [] and not a missing key.
    shown["payouts"] = nlohmann::ordered_json::array();
    for (const Backend::Payout& payout : store.Payouts(account->playFabId)) {
        // A brace list made up of name and value pairs turns into a JSON object, not into an array
        // of arrays.
        shown["payouts"].push_back({{"kind", payout.kind},
                                    {"amount", payout.amount},
                                    {"unit", payout.unit},
                                    {"to", payout.to}});
    }
    // Withdrawals, with the state of their payment; "to" is the ZBD user's gamer tag when it is
    // the linked one (user ids are random per run).
    for (const Backend::Withdrawal& withdrawal : store.Withdrawals(account->playFabId, false)) {
        // False when there is no link, which also keeps link->gamertag below from being read on an
        // empty optional.
        bool linked = link && link->zbdUserId == withdrawal.zbdUserId;
        shown["payouts"].push_back({{"kind", "withdrawal"},
                                    {"amount", withdrawal.amountMsat},
                                    {"unit", "msat"},
                                    {"to", linked ? link->gamertag : withdrawal.zbdUserId},
                                    {"status", withdrawal.status}});
    }
    // What the ZBD sandbox received for the linked user: the money that really moved.
    if (link) {
        // The key is there for linked accounts alone: an empty list means linked with nothing
        // received, a missing key means not linked.
        shown["zbdReceived"] = nlohmann::ordered_json::array();
        for (const Backend::SandboxPayment& payment : store.SandboxPayments()) {
            // The store lists the payments of all sandbox users together, so those of other users
            // are skipped.
            if (payment.zbdUserId == link->zbdUserId) {
                shown["zbdReceived"].push_back(payment.amountMsat);
            }
        }
    }
    return shown.dump();
}

void OnlineCommands::Server(const Words& w) {
    NeedWords(w, 2, 4, "server title-data KEY VALUE|news TITLE BODY|grant LC|PT AMOUNT|device ID");
    const std::string& what = w[1];
    // Checked ahead of the subcommands, so `server device` needs the embedded backend as well,
    // though it doesn't touch the store.
    Backend::BackendServer* server = d.app->Online().EmbeddedServer();
    if (!server) {
        throw ScriptError{"server " + what + " needs the embedded backend"};
    }
    if (what == "device") {
        NeedWords(w, 3, 3, "server device ID");
        if (w[2].empty()) {
            throw ScriptError{"server device wants a non-empty id"};
        }
        // Just noted here. ScriptDriver::StartApp hands it to the device at the next `restart` or
        // `kill`; the running app keeps its present id.
        d.nextDeviceId = w[2];
        return;
    }
    // The operator's own commands, on the embedded server's store.
    Words admin;
    if (what == "title-data") {
        NeedWords(w, 4, 4, "server title-data KEY VALUE");
        admin = {"title-data", "set", w[2], w[3]};
    } else if (what == "news") {
        NeedWords(w, 4, 4, "server news \"TITLE\" \"BODY\"");
        admin = {"news", "add", w[2], w[3]};
    } else if (what == "grant") {
        NeedWords(w, 4, 4, "server grant LC|PT AMOUNT");
        // The grant goes to the account of the device's present id, so the game must have logged
        // in with that id before.
        auto account = server->GetStore().AccountByCustomId(d.device->UniqueId());
        if (!account) {
            throw ScriptError{"the device " + d.device->UniqueId() + " has no account yet"};
        }
        // The currency and amount are passed on as typed; what the admin code objects to is turned
        // into a ScriptError below.
        admin = {"grant", account->playFabId, w[2], w[3]};
    } else {
        throw ScriptError{"unknown server command '" + what + "'"};
    }
    // The operator's time comes from the world clock, rounded down to whole seconds since the Unix
    // epoch.
    int64_t nowUnix =
        std::chrono::floor<std::chrono::seconds>(d.worldClock->Now()).time_since_epoch().count();
    // RunAdminCommand needs a stream for its answer; the script doesn't print it.
    std::ostringstream answer;
    try {
        Backend::RunAdminCommand(Backend::ParseAdminCommand(admin), server->GetStore(), nowUnix,
                                 answer);
    } catch (const Backend::AdminUsageError& e) {
        // Both admin exceptions become errors of the script line. Other exceptions pass through to
        // the Guarded wrapper in ScriptDriver::Commands.
        throw ScriptError{"server " + what + ": " + e.what()};
    } catch (const Backend::AdminFailure& e) {
        throw ScriptError{"server " + what + ": " + e.what()};
    }
}

}  // namespace Orbelle::Automation
