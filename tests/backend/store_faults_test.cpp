// The store failing under a running server: SQLite turned read-only (its file layer refusing
// writes, as a read-only remount does: root ignores file modes) or out of room (a full disk, made
// with max_page_count), and PostgreSQL stopped. Clients get a clear error envelope, the server goes
// on answering, nothing is half written, and the server recovers once the store does.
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
#include "backend/sqlite_write_fault.h"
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

// The LC booked against the daily budgets, over every day and source: the credits' own record,
// written in the same transaction as the balance.
constexpr char kBookedDiamonds[] =
    "SELECT COALESCE(SUM(total), 0) FROM daily_totals WHERE currency = 'LC'";

int64_t SqliteBookedDiamonds(const std::string& path) {
    sqlite3* db = nullptr;
    int64_t total = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, kBookedDiamonds, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            total = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return total;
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
    Backend::ClientReply LogInAs(const std::string& customId) {
        return Call("LoginWithCustomID",
                    {{"TitleId", "ORBELLE"}, {"CustomId", customId}, {"CreateAccount", true}});
    }
    std::string LogIn() {
        Backend::ClientReply reply = LogInAs("fault-player");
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
    EXPECT_EQ(SqliteBookedDiamonds(path), 100 + credited)
        << "the daily total moved with the balance, or neither did";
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

TEST(StoreFaults, ASqliteStoreTurnedReadOnlyRefusesWritesWholeAndTheServerRecovers) {
    BackendTest::WriteFault::Install();
    Engine::TemporaryFolder folder;
    std::string path = (folder.Path() / "backend.sqlite").string();
    Server server(Backend::OpenStore(path));
    std::string ticket = server.LogIn();
    ASSERT_FALSE(ticket.empty());
    ASSERT_EQ(server.Credit(ticket, 70).httpStatus, 200);
    {
        BackendTest::WriteFault readOnly;
        const long refusedBefore = BackendTest::WriteFault::Refused();
        for (int i = 0; i < 3; ++i) {
            ExpectServerError(server.Credit(ticket, 5), "a credit on a read-only store");
            ExpectServerError(server.LogInAs("fault-player"), "a login on a read-only store");
            ExpectServerError(server.LogInAs("new-player"), "a new account on a read-only store");
            ExpectServerError(server.Call("UpdateUserData", BigUpdate(i), ticket),
                              "an update on a read-only store");
            EXPECT_EQ(server.Diamonds(ticket), 70) << "reads still work";
        }
        EXPECT_GT(BackendTest::WriteFault::Refused(), refusedBefore)
            << "the writes never reached the file";
    }
    EXPECT_EQ(SqliteBookedDiamonds(path), 70) << "a refused credit booked nothing";
    EXPECT_EQ(server.Call("GetUserData", json::object(), ticket).envelope["data"]["Data"].size(),
              0u)
        << "no key of a refused update was written";

    // Writable again: the same server, on the connections it already had, writes once more.
    EXPECT_EQ(server.Credit(ticket, 5).httpStatus, 200);
    EXPECT_EQ(server.Diamonds(ticket), 75);
    EXPECT_EQ(server.LogInAs("new-player").httpStatus, 200);
    EXPECT_EQ(SqliteBookedDiamonds(path), 75);
    server.store.reset();
    Server restarted(Backend::OpenStore(path));
    EXPECT_EQ(restarted.Diamonds(restarted.LogIn()), 75);
}

TEST(StoreFaults, ASqliteStoreOpenedReadOnlyIsRefusedAtStartWithAClearError) {
    Engine::TemporaryFolder folder;
    std::string path = (folder.Path() / "backend.sqlite").string();
    {
        Server healthy(Backend::OpenStore(path));
        ASSERT_EQ(healthy.Credit(healthy.LogIn(), 70).httpStatus, 200);
    }
    {
        ConnectionFault readOnly("PRAGMA query_only = 1");
        try {
            Backend::OpenStore(path);
            ADD_FAILURE() << "a server started on a store it cannot write";
        } catch (const Backend::StoreError& e) {
            EXPECT_NE(std::string(e.what()).find("readonly"), std::string::npos) << e.what();
        }
    }
    Server writable(Backend::OpenStore(path));
    EXPECT_EQ(writable.Diamonds(writable.LogIn()), 70);
}

TEST(StoreFaults, AStoppedPostgresIsAClearErrorWritesNothingAndTheServerRecovers) {
    auto binaries = BackendTest::ThrowawayPostgres::FindBinaries();
    if (!binaries) {
        GTEST_SKIP() << "PostgreSQL is not installed: run scripts/setup.sh";
    }
    BackendTest::ThrowawayPostgres postgres(*binaries, {.durable = true});
    const std::string database = postgres.NewDatabase();
    auto booked = [&] {
        return std::stoll(postgres.Query(database, kBookedDiamonds));
    };
    Server server(Backend::OpenStore(postgres.ConnectionString(database)));
    std::string ticket = server.LogIn();
    ASSERT_FALSE(ticket.empty());
    ASSERT_EQ(server.Credit(ticket, 40).httpStatus, 200);
    postgres.Stop();
    for (int i = 0; i < 3; ++i) {
        ExpectServerError(server.Credit(ticket, 1), "a credit with the database stopped");
        ExpectServerError(server.Call("GetUserInventory", json::object(), ticket),
                          "a read with the database stopped");
        ExpectServerError(server.LogInAs("new-player"), "a login with the database stopped");
    }
    postgres.Start();
    EXPECT_EQ(booked(), 40) << "a refused credit booked nothing";
    EXPECT_EQ(server.Diamonds(ticket), 40) << "the balance has the acknowledged credits only";
    EXPECT_EQ(server.Credit(ticket, 2).httpStatus, 200) << "the database is back: credits land";
    EXPECT_EQ(server.Diamonds(ticket), 42);
    EXPECT_EQ(booked(), 42);
    EXPECT_EQ(server.LogInAs("new-player").httpStatus, 200);
}

}  // namespace
