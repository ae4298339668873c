// Time, network and embedded-backend commands of the automation driver.
#include "app/automation/online_commands.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <set>

#include "app/automation/script_driver.h"
#include "app/automation/script_outcomes.h"
#include "app/game_app.h"
#include "backend/backend_server.h"
#include "engine/clock.h"
#include "services/scripted_web.h"

namespace Orbelle::Automation {
namespace {

using Words = std::vector<std::string>;

constexpr double kSettleLimitSeconds = 30;

// Query values that open an account or prove a login; never printed.
const std::set<std::string>& SecretQueryKeys() {
    static const std::set<std::string> keys = {
        "code",         "code_verifier", "code_challenge", "state", "client_secret",
        "access_token", "refresh_token", "apikey",         "token", "ticket"};
    return keys;
}

std::string MaskedQuery(const std::string& query) {
    std::string masked;
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        std::string pair =
            query.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t equals = pair.find('=');
        if (equals != std::string::npos && SecretQueryKeys().count(pair.substr(0, equals))) {
            pair = pair.substr(0, equals) + "=***";
        }
        masked += (masked.empty() && start == 0 ? "" : "&") + pair;
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return masked;
}

}  // namespace

bool OnlineCommands::Handles(const std::string& command) {
    return command == "elapse" || command == "net" || command == "settle" || command == "server";
}

bool OnlineCommands::Prints(const std::string& what) {
    return what == "net" || what == "server";
}

std::string OnlineCommands::DisplayedUrl(const std::string& url, const std::string& backendBase) {
    std::string shown = url;
    if (!backendBase.empty() && shown.rfind(backendBase, 0) == 0) {
        shown = "<backend>" + shown.substr(backendBase.size());
    }
    size_t question = shown.find('?');
    if (question == std::string::npos) {
        return shown;
    }
    size_t hash = shown.find('#', question);
    std::string query = shown.substr(
        question + 1, hash == std::string::npos ? std::string::npos : hash - question - 1);
    return shown.substr(0, question + 1) + MaskedQuery(query) +
           (hash == std::string::npos ? std::string() : shown.substr(hash));
}

void OnlineCommands::Execute(const Words& w) {
    const std::string& command = w[0];
    if (command == "elapse") {
        NeedWords(w, 2, 2, "elapse SECONDS");
        double seconds = ParseNumber(w[1], "duration");
        if (seconds < 0) {
            throw ScriptError{"bad duration '" + w[1] + "': time only moves forward"};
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
        network.delayTicks = Engine::GameClock::SecondsToTicks(seconds);
    } else if (what == "fail") {
        NeedWords(w, 3, 4, "net fail PATH [STATUS]");
        int64_t status = w.size() == 4 ? ParseInteger(w[3], "status") : 500;
        if (status < 100 || status > 599) {
            throw ScriptError{"bad status '" + w[3] + "': want 100 to 599"};
        }
        network.failures.push_back({w[2], static_cast<int>(status)});
    } else {
        throw ScriptError{"usage: net off|on|delay SECONDS|fail PATH [STATUS]"};
    }
}

void OnlineCommands::Settle() {
    Services::ScriptedWeb* web = d.app->Online().Scripted();
    int64_t frame = std::max<int64_t>(1, Engine::GameClock::SecondsToTicks(d.options.frameDt));
    int64_t limit = Engine::GameClock::SecondsToTicks(kSettleLimitSeconds);
    for (int64_t waited = 0; web && web->PendingCount() > 0; waited += frame) {
        if (waited >= limit) {
            throw ScriptError{"requests still waiting for an answer after 30 s of game time"};
        }
        d.RunFrames(1);
    }
}

void OnlineCommands::Print(const Words& w) {
    NeedWords(w, 2, 2, "print " + w[1]);
    if (w[1] == "net") {
        Services::ScriptedWeb* web = d.app->Online().Scripted();
        std::string base = d.app->Online().Endpoints().backendUrl;
        for (const auto& answered :
             web ? web->TakeAnswered() : std::vector<Services::AnsweredRequest>{}) {
            d.out << "net " << answered.method << ' ' << DisplayedUrl(answered.url, base) << ' '
                  << answered.status << '\n';
        }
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
    auto account = store.AccountByCustomId(d.device->UniqueId());
    if (!account) {
        return "-";
    }
    auto balances = store.Balances(account->playFabId);
    nlohmann::ordered_json shown;
    shown["id"] = account->playFabId;
    shown["LC"] = balances["LC"];
    shown["PT"] = balances["PT"];
    shown["zbd"] = nullptr;
    shown["payouts"] = nlohmann::ordered_json::array();
    for (const Backend::Payout& payout : store.Payouts(account->playFabId)) {
        shown["payouts"].push_back({{"kind", payout.kind},
                                    {"amount", payout.amount},
                                    {"unit", payout.unit},
                                    {"to", payout.to}});
    }
    return shown.dump();
}

void OnlineCommands::Server(const Words& w) {
    NeedWords(w, 2, 4, "server title-data KEY VALUE|news TITLE BODY|grant LC|PT AMOUNT|device ID");
    const std::string& what = w[1];
    if (what == "device") {
        NeedWords(w, 3, 3, "server device ID");
        if (w[2].empty()) {
            throw ScriptError{"server device wants a non-empty id"};
        }
        d.nextDeviceId = w[2];
        return;
    }
    Backend::BackendServer* server = d.app->Online().EmbeddedServer();
    if (!server) {
        throw ScriptError{"server " + what + " needs the embedded backend"};
    }
    Backend::Store& store = server->GetStore();
    if (what == "title-data") {
        NeedWords(w, 4, 4, "server title-data KEY VALUE");
        store.SetTitleData(w[2], w[3]);
    } else if (what == "news") {
        NeedWords(w, 4, 4, "server news \"TITLE\" \"BODY\"");
        Backend::NewsItem item;
        item.newsId = "news-" + std::to_string(store.NewsCount() + 1);
        item.title = w[2];
        item.body = w[3];
        item.timestampUnix =
            std::chrono::duration_cast<std::chrono::seconds>(d.worldClock->Now().time_since_epoch())
                .count();
        store.AddNews(item);
    } else if (what == "grant") {
        NeedWords(w, 4, 4, "server grant LC|PT AMOUNT");
        if (w[2] != "LC" && w[2] != "PT") {
            throw ScriptError{"bad currency '" + w[2] + "': want LC or PT"};
        }
        int64_t amount = ParseInteger(w[3], "amount");
        if (amount < 0 || amount > 1'000'000'000) {
            throw ScriptError{"bad amount '" + w[3] + "': want 0 to 1000000000"};
        }
        auto account = store.AccountByCustomId(d.device->UniqueId());
        if (!account || !store.Grant(account->playFabId, w[2], amount)) {
            throw ScriptError{"the device " + d.device->UniqueId() + " has no account yet"};
        }
    } else {
        throw ScriptError{"unknown server command '" + what + "'"};
    }
}

}  // namespace Orbelle::Automation
