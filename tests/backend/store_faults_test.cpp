// The store failing under a running server: SQLite turned read-only or out of room (a full disk,
// made with max_page_count: root ignores file modes), and PostgreSQL stopped. Clients get a clear
// error envelope, the server goes on answering, and nothing is half written.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <date/tz.h>
#include <nlohmann/json.hpp>

#include "backend/account_ids.h"
#include "backend/client_api.h"
#include "backend/limits.h"
#include "backend/store.h"
#include "backend/throwaway_postgres.h"
#include "backend/title_content.h"
#include "backend/zbd_scripts.h"
#include "platform/headless/temporary_folder.h"

namespace {

using nlohmann::json;

// The statement every SQLite connection opened from now on runs first; none for no fault.
std::string gConnectionPragma;

int ApplyConnectionPragma(sqlite3* db, char** /*error*/, const sqlite3_api_routines* /*api*/) {
    if (!gConnectionPragma.empty()) {
        sqlite3_exec(db, gConnectionPragma.c_str(), nullptr, nullptr, nullptr);
    }
    return SQLITE_OK;
}

// Connections opened while it lives take `pragma`; the ones open before keep working as they were.
class ConnectionFault {
  public:
    explicit ConnectionFault(std::string pragma) {
        gConnectionPragma = std::move(pragma);
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&ApplyConnectionPragma));
    }
    ~ConnectionFault() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&ApplyConnectionPragma));
        gConnectionPragma.clear();
    }
    ConnectionFault(const ConnectionFault&) = delete;
    ConnectionFault& operator=(const ConnectionFault&) = delete;
};

int64_t PageCount(const std::string& path) {
    sqlite3* db = nullptr;
    int64_t pages = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            pages = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return pages;
}

// A ClientApi on a store of the test's choosing, with budgets no test here reaches.
class Server {
  public:
    explicit Server(std::unique_ptr<Backend::Store> opened) : store(std::move(opened)) {
        std::string why;
        if (!Backend::LoadTitleContent(Backend::TitleContentIn(Backend::ShippedContentDir()),
                                       &content, &why)) {
            throw std::runtime_error(why);
        }
        limits.requestsPerMinute = 0;
        for (auto& [source, budget] : limits.dailyDiamondBudget) {
            budget = 1'000'000;
        }
        accountIds = std::make_unique<Backend::AccountIds>(*store, std::string("faults"));
        zbd = std::make_unique<Backend::ZbdScripts>(*store, limits, std::nullopt,
                                                    std::string(64, '0'), 600);
        api = std::make_unique<Backend::ClientApi>(*store, *accountIds, options, limits,
                                                   *date::locate_zone("UTC"), content,
                                                   [] { return std::chrono::system_clock::now(); },
                                                   *zbd);
    }

    Backend::ClientReply Call(const std::string& call, const json& body,
                              std::optional<std::string> ticket = std::nullopt) {
        return api->Handle({call, body.dump(), std::move(ticket)});
    }
    // A session ticket for the one player of these tests; empty when the login failed.
    std::string LogIn() {
        Backend::ClientReply reply = Call(
            "LoginWithCustomID", {{"TitleId", "ORBELLE"}, {"CustomId", "fault-player"}, {"CreateAccount", true}});
        return reply.httpStatus == 200 ? reply.envelope["data"]["SessionTicket"].get<std::string>()
                                       : std::string();
    }
    Backend::ClientReply Credit(const std::string& ticket, int64_t amount) {
        return Call("ExecuteCloudScript",
                    {{"FunctionName", "AddGameCurrency"},
                     {"FunctionParameter", {{"rewaedType", "dimonds"}, {"Amount", amount}}}},
                    ticket);
    }
    int64_t Diamonds(const std::string& ticket) {
        Backend::ClientReply reply = Call("GetUserInventory", json::object(), ticket);
        return reply.envelope["data"]["VirtualCurrency"].value("LC", int64_t{-1});
    }

    std::unique_ptr<Backend::Store> store;

  private:
    Backend::ServerOptions options;
    Backend::Limits limits;
    Backend::TitleContent content;
    std::unique_ptr<Backend::AccountIds> accountIds;
    std::unique_ptr<Backend::ZbdScripts> zbd;
    std::unique_ptr<Backend::ClientApi> api;
};

// A failure the server could not help: the envelope says so, with nothing of the cause in it.
void ExpectServerError(const Backend::ClientReply& reply, const std::string& what) {
    EXPECT_EQ(reply.httpStatus, 500) << what << ": " << reply.envelope.dump();
    EXPECT_EQ(reply.envelope.value("error", ""), "InternalServerError") << what;
    EXPECT_FALSE(reply.internalError.empty()) << what << ": the operator's log needs the reason";
}

// Ten keys of 5000 bytes: a write that needs new pages of the file.
json BigUpdate(int round) {
    json data = json::object();
    for (int k = 0; k < 10; ++k) {
        data["r" + std::to_string(round) + "k" + std::to_string(k)] = std::string(5000, 'x');
    }
    return {{"Data", data}, {"Permission", "Private"}};
}

TEST(StoreFaults, AFullSqliteDiskRefusesWritesWholeAndTheServerGoesOn) {
    Engine::TemporaryFolder folder;
    std::string path = (folder.Path() / "backend.sqlite").string();
    std::string ticket;
    {
        Server healthy(Backend::OpenStore(path));
        ticket = healthy.LogIn();
        ASSERT_FALSE(ticket.empty());
        ASSERT_EQ(healthy.Credit(ticket, 100).httpStatus, 200);
    }
    int64_t pages = PageCount(path);
    ASSERT_GT(pages, 0);
    int stored = 0;
    int refusedRound = -1;
    int credited = 0;
    {
        // Not one page more than the file has now: the disk is full.
        ConnectionFault full("PRAGMA max_page_count = " + std::to_string(pages));
        Server cramped(Backend::OpenStore(path));
        ticket = cramped.LogIn();
        ASSERT_FALSE(ticket.empty()) << "a login fits in the room the file has";
        for (int round = 0; round < 100 && refusedRound < 0; ++round) {
            Backend::ClientReply reply = cramped.Call("UpdateUserData", BigUpdate(round), ticket);
            if (reply.httpStatus == 200) {
                ++stored;
            } else {
                ExpectServerError(reply, "an update on a full disk");
                refusedRound = round;
            }
        }
        ASSERT_GE(refusedRound, 0) << "the file never filled up";
        // Rows that fit still change: a credit updates a balance in place.
        Backend::ClientReply credit = cramped.Credit(ticket, 1);
        if (credit.httpStatus == 200) {
            credited = 1;
        } else {
            ExpectServerError(credit, "a credit on a full disk");
        }
        EXPECT_EQ(cramped.Diamonds(ticket), 100 + credited) << "reads still work";
    }
    Server roomy(Backend::OpenStore(path));
    ticket = roomy.LogIn();
    EXPECT_EQ(roomy.Diamonds(ticket), 100 + credited);
    json data = roomy.Call("GetUserData", json::object(), ticket).envelope["data"]["Data"];
    for (int k = 0; k < 10; ++k) {
        EXPECT_FALSE(data.contains("r" + std::to_string(refusedRound) + "k" + std::to_string(k)))
            << "no key of the refused update was written";
    }
    EXPECT_EQ(data.size(), static_cast<size_t>(stored) * 10) << "every acknowledged update is whole";
    EXPECT_EQ(roomy.Call("UpdateUserData", BigUpdate(refusedRound), ticket).httpStatus, 200)
        << "room again: the write lands";
}

TEST(StoreFaults, AReadOnlySqliteStoreIsAClearErrorAndChangesNothing) {
    Engine::TemporaryFolder folder;
    std::string path = (folder.Path() / "backend.sqlite").string();
    {
        Server healthy(Backend::OpenStore(path));
        std::string ticket = healthy.LogIn();
        ASSERT_EQ(healthy.Credit(ticket, 70).httpStatus, 200);
    }
    {
        ConnectionFault readOnly("PRAGMA query_only = 1");
        std::unique_ptr<Backend::Store> store;
        try {
            store = Backend::OpenStore(path);
        } catch (const Backend::StoreError& e) {
            // Refusing to start on a store it cannot write is a clear error too.
            EXPECT_NE(std::string(e.what()).find("readonly"), std::string::npos) << e.what();
        }
        if (store) {
            Server frozen(std::move(store));
            ExpectServerError(frozen.Call("LoginWithCustomID", {{"TitleId", "ORBELLE"},
                                                                {"CustomId", "fault-player"},
                                                                {"CreateAccount", true}}),
                              "a login on a read-only store");
        }
    }
    Server writable(Backend::OpenStore(path));
    EXPECT_EQ(writable.Diamonds(writable.LogIn()), 70);
}

TEST(StoreFaults, AStoppedPostgresIsAClearErrorAndTheServerGoesOn) {
    auto binaries = BackendTest::ThrowawayPostgres::FindBinaries();
    if (!binaries) {
        GTEST_SKIP() << "PostgreSQL is not installed: run scripts/setup.sh";
    }
    auto postgres = std::make_unique<BackendTest::ThrowawayPostgres>(*binaries);
    Server server(Backend::OpenStore(postgres->ConnectionString(postgres->NewDatabase())));
    std::string ticket = server.LogIn();
    ASSERT_FALSE(ticket.empty());
    ASSERT_EQ(server.Credit(ticket, 40).httpStatus, 200);
    postgres.reset();
    for (int i = 0; i < 3; ++i) {
        ExpectServerError(server.Credit(ticket, 1), "a credit with the database stopped");
        ExpectServerError(server.Call("GetUserInventory", json::object(), ticket),
                          "a read with the database stopped");
    }
}

}  // namespace
