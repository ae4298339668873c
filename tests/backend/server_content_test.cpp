// Title content at start: the limits the content implies, loading without overwriting an
// operator's values, malformed files, and repeatable account ids.
#include <algorithm>
#include <fstream>

#include "backend/sqlite_store.h"
#include "server_fixture.h"

namespace BackendTest {
namespace {

// Checks what the backend makes of its title content files. The DeriveLimits tests write or read
// such files and compare the resulting limits directly, without a server. The ContentTest tests
// start a server on the fixture's folder and look at its store, its limits, its log and its
// answers to clients. To play an operator's earlier changes, a test first fills backend.sqlite in
// that folder and closes it, because the server reads the stored values when it starts.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    // Opening a stream does not create missing folders, and several tests write into folders that
    // do not exist yet.
    std::filesystem::create_directories(path.parent_path());
    // Replaces earlier content and closes the file at the end of the statement, so a caller can
    // read it right away.
    std::ofstream(path) << text;
}

TEST(DeriveLimits, RaisesTheAwardBoundToWhatTheContentPays) {
    TempFolder folder;
    Backend::Limits defaults;
    struct Case {
        const char* what;
        const char* gameCatalog;
        const char* offers;
        int64_t largest;
        int64_t offerBudget;
    };
    // The award bound follows the largest single payment, the offer budget the sum of the offers:
    // prices of 15000 and 9000 give a bound of 15000 and a budget of 15000 + 9000 = 24000. The
    // pack row takes 4000, the largest of 5, 4000 and 90, and leaves the budget alone. Missing,
    // malformed or wrongly shaped files leave the defaults in place and do not throw.
    const Case cases[] = {
        {"no files", nullptr, nullptr, defaults.largestDiamondAward,
         defaults.dailyDiamondBudget["offer"]},
        {"a pack paying more",
         R"({"bundles":[{"packs":[{"AmountDimond":5,"MaxAmountDimond":4000},{"MaxAmountDimond":90}]}]})",
         nullptr, 4000, defaults.dailyDiamondBudget["offer"]},
        {"an offer paying more", nullptr,
         R"({"Catalog":[{"ItemId":"a","VirtualCurrencyPrices":{"LC":15000}},)"
         R"({"ItemId":"b","VirtualCurrencyPrices":{"LC":9000}}]})",
         15000, 24000},
        {"malformed files", "{\"bundles\": [", "[1, 2]", defaults.largestDiamondAward,
         defaults.dailyDiamondBudget["offer"]},
        {"packs of the wrong shape", R"({"bundles":[{"packs":[{"MaxAmountDimond":"lots"}]}, 7]})",
         nullptr, defaults.largestDiamondAward, defaults.dailyDiamondBudget["offer"]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a folder of its own, so files written for one case cannot affect the next.
        Backend::TitleContentFiles files = Backend::TitleContentIn(folder.Path() / c.what);
        // A null text means the file is not written, which tests a missing file and not an empty
        // one.
        if (c.gameCatalog) {
            WriteFile(files.gameCatalog, c.gameCatalog);
        }
        if (c.offers) {
            WriteFile(files.catalogTasks, c.offers);
        }
        Backend::Limits limits = Backend::DeriveLimits(files);
        EXPECT_EQ(limits.largestDiamondAward, c.largest);
        EXPECT_EQ(limits.dailyDiamondBudget["offer"], c.offerBudget);
    }
}

json ReadJson(const std::filesystem::path& path) {
    std::ifstream file(path);
    return json::parse(file);
}

// Expected values are worked out from the shipped files themselves, so a change of prices there
// needs no change here.
TEST(DeriveLimits, TheShippedBoundCoversEveryShippedAwardAndGrowsWithTheContent) {
    Backend::TitleContentFiles shippedFiles = Backend::TitleContentIn(ContentDir());
    Backend::Limits shipped = Backend::DeriveLimits(shippedFiles);
    json catalog = ReadJson(shippedFiles.gameCatalog);
    json offers = ReadJson(shippedFiles.catalogTasks);
    int packs = 0;
    for (const json& bundle : catalog["bundles"]) {
        for (const json& pack : bundle["packs"]) {
            ++packs;
            EXPECT_LE(pack["MaxAmountDimond"].get<int64_t>(), shipped.largestDiamondAward);
            EXPECT_LE(pack["AmountDimond"].get<int64_t>(), shipped.largestDiamondAward);
        }
    }
    // The daily budget has to cover a player who takes each offer on the same day, so the prices
    // are added up.
    int64_t allOffers = 0;
    for (const json& offer : offers["Catalog"]) {
        int64_t price = offer["VirtualCurrencyPrices"]["LC"].get<int64_t>();
        EXPECT_LE(price, shipped.largestDiamondAward) << offer["ItemId"];
        allOffers += price;
    }
    // With no packs or no paying offers the loops above would pass without checking anything.
    ASSERT_GT(packs, 0);
    ASSERT_GT(allOffers, 0);
    EXPECT_GE(shipped.dailyDiamondBudget["offer"], allOffers);
    // The referral award is a constant in the code and not part of the content files, so the loops
    // above do not cover it.
    EXPECT_GE(shipped.largestDiamondAward, Backend::kReferralAward);

    // The same content with one pack paying more than the bound: the bound follows it.
    TempFolder folder;
    Backend::TitleContentFiles grown = Backend::TitleContentIn(folder.Path());
    // Lies above each shipped award, so the changed pack alone decides the new bound. The edits
    // touch the parsed copy and the temporary folder, not the shipped files.
    int64_t larger = shipped.largestDiamondAward + 1000;
    catalog["bundles"][0]["packs"][0]["MaxAmountDimond"] = larger;
    WriteFile(grown.gameCatalog, catalog.dump());
    WriteFile(grown.catalogTasks, offers.dump());
    EXPECT_EQ(Backend::DeriveLimits(grown).largestDiamondAward, larger);
    // And an offer above it.
    offers["Catalog"][0]["VirtualCurrencyPrices"]["LC"] = larger + 1;
    WriteFile(grown.catalogTasks, offers.dump());
    EXPECT_EQ(Backend::DeriveLimits(grown).largestDiamondAward, larger + 1);
}

using ContentTest = ServerFixture;

// The stored "limitation" wins over the file's "false", while "motd", which the store lacks, is
// added. One existing news item is enough to keep the shipped news out.
TEST_F(ContentTest, StartAddsMissingTitleDataAndSeedsNewsOnlyIntoAnEmptyStore) {
    {
        // The enclosing block closes this store before the server opens the same file.
        Backend::SqliteStore before((folder.Path() / "backend.sqlite").string());
        before.SetTitleData("limitation", "true");
        before.AddNews({"operator-1", "From the operator", "Hello", kStartUnix - 60});
    }
    Backend::ServerOptions options = Options();
    options.content.titleData = folder.Path() / "title_data.json";
    WriteFile(options.content.titleData, R"({"limitation": "false", "motd": "hi"})");
    StartServer(options);
    std::map<std::string, std::string> titleData = server->GetStore().TitleData();
    EXPECT_EQ(titleData["limitation"], "true");
    EXPECT_EQ(titleData["motd"], "hi");
    // The one item is the operator's own; seeding would have raised the count.
    EXPECT_EQ(server->GetStore().NewsCount(), 1u);
}

TEST_F(ContentTest, StartSeedsTheLimitsAsInternalTitleDataThatClientsNeverSee) {
    StartServer();
    std::map<std::string, std::string> stored = server->GetStore().TitleData();
    // Derived from the same content files the server starts with, so the two must agree key by
    // key.
    std::map<std::string, std::string> derived =
        Backend::LimitsAsTitleData(Backend::DeriveLimits(Options().content));
    // An empty map would let the loop below pass without comparing anything.
    ASSERT_FALSE(derived.empty());
    for (const auto& [key, value] : derived) {
        EXPECT_EQ(stored[key], value) << key;
    }

    Answer login = Call("LoginWithCustomID", {{"TitleId", "ORBELLE"},
                                              {"CustomId", "device-1"},
                                              {"CreateAccount", true},
                                              {"InfoRequestParameters", {{"GetTitleData", true}}}});
    std::string ticket = login.body["data"]["SessionTicket"];
    // The three ways a client reads title data here: with the login, in full, and by key. The last
    // one asks for an internal key by name and still gets only "limitation".
    const json shown[] = {
        login.body["data"]["InfoResultPayload"]["TitleData"],
        Call("GetTitleData", json::object(), ticket).body["data"]["Data"],
        Call("GetTitleData", {{"Keys", {"internal.requestsPerMinute", "limitation"}}}, ticket)
            .body["data"]["Data"],
    };
    for (const json& data : shown) {
        EXPECT_EQ(data, json({{"limitation", "false"}}));
    }
    // User data of the same name is the player's own and changes no limit.
    ASSERT_EQ(Call("UpdateUserData", {{"Data", {{"internal.requestsPerMinute", "1"}}}}, ticket)
                  .httpStatus,
              200);
    // Compares with the value read before the player's update, so a write that reached title data
    // would show.
    EXPECT_EQ(server->GetStore().TitleData()["internal.requestsPerMinute"],
              stored["internal.requestsPerMinute"]);
}

// Four stored limits take three paths: valid ones are used, one that is no number falls back to
// its default, and one that is too low is raised.
TEST_F(ContentTest, TheOperatorsStoredLimitsHoldAndMalformedOnesAreLogged) {
    {
        Backend::SqliteStore before((folder.Path() / "backend.sqlite").string());
        before.SetTitleData("internal.requestsPerMinute", "3");
        before.SetTitleData("internal.referralWindowDays", "14");
        before.SetTitleData("internal.largestPointAward", "many");
        // Below what the shipped content pays in one award (a referral).
        before.SetTitleData("internal.largestDiamondAward", "10");
    }
    StartServer();
    const Backend::Limits& limits = server->GetLimits();
    EXPECT_EQ(limits.requestsPerMinute, 3);
    // Stored in days but held in seconds: 14 days become 14 * 24 * 3600 = 1209600.
    EXPECT_EQ(limits.referralWindowSeconds, 14 * 24 * 3600);
    EXPECT_EQ(limits.largestPointAward, Backend::Limits().largestPointAward);
    // The stored 10 is raised to the referral award; otherwise the server would refuse an award it
    // pays itself.
    EXPECT_EQ(limits.largestDiamondAward, Backend::kReferralAward);
    std::vector<std::string> lines = LogLines();
    // Exactly one line for each bad key: the problem is reported, but not repeated.
    for (const char* key : {"internal.largestPointAward", "internal.largestDiamondAward"}) {
        EXPECT_EQ(std::count_if(
                      lines.begin(), lines.end(),
                      [&](const std::string& line) { return line.find(key) != std::string::npos; }),
                  1)
            << key;
    }
    // Start never overwrites them.
    std::map<std::string, std::string> stored = server->GetStore().TitleData();
    // The store keeps the operator's text as written, even "many", although the running server
    // uses the default for it.
    EXPECT_EQ(stored["internal.requestsPerMinute"], "3");
    EXPECT_EQ(stored["internal.largestPointAward"], "many");

    Login player = LogIn("device-1");
    // The stored limit of 3 requests a minute allows these three calls and refuses the fourth with
    // 429. The login before them does not use up this allowance.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Call("GetUserInventory", json::object(), player.ticket).httpStatus, 200);
    }
    EXPECT_EQ(Call("GetUserInventory", json::object(), player.ticket).httpStatus, 429);
}

TEST_F(ContentTest, AFreshStoreGetsTheShippedNews) {
    StartServer();
    // Asks for more items than are expected, so that a fourth one would be noticed.
    std::vector<Backend::NewsItem> news = server->GetStore().LatestNews(10);
    ASSERT_EQ(news.size(), 3u);
    EXPECT_EQ(news[0].title, "Cash out once a day");
    EXPECT_EQ(news[0].newsId.size(), 16u);
}

TEST_F(ContentTest, AMalformedContentFileStopsTheStartNamingTheFile) {
    struct Case {
        const char* what;
        const char* file;
        // A std::string and not a plain pointer, because one case holds a NUL byte. Its tail is
        // built with an explicit length of 2; without that the text would end at the NUL and be
        // valid JSON.
        std::string text;
    };
    const Case cases[] = {
        {"title data not JSON", "title_data.json", "{"},
        {"title data with bytes after a NUL", "title_data.json",
         std::string(R"({"limitation": "false"})") + std::string("\0}", 2)},
        {"title data not text", "title_data.json", R"({"limitation": false})"},
        {"offers without ItemId", "catalog_tasks.json", R"({"Catalog": [{"DisplayName": "x"}]})"},
        {"offers twice the same id", "catalog_tasks.json",
         R"({"Catalog": [{"ItemId": "a"}, {"ItemId": "a"}]})"},
        {"news without a body", "news.json", R"({"News": [{"Title": "x"}]})"},
        {"news with a bad time", "news.json",
         R"({"News": [{"Title": "x", "Body": "y", "Timestamp": "yesterday"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Backend::ServerOptions options = Options();
        std::filesystem::path file = folder.Path() / c.what / c.file;
        WriteFile(file, c.text);
        // Of these three paths only the one under test is set, so the error cannot come from
        // another of them.
        options.content.titleData = file.filename() == "title_data.json" ? file : "";
        options.content.catalogTasks = file.filename() == "catalog_tasks.json" ? file : "";
        options.content.news = file.filename() == "news.json" ? file : "";
        auto store =
            std::make_unique<Backend::SqliteStore>((folder.Path() / "bad.sqlite").string());
        // Built directly and not through StartServer, because this start has to fail. The server
        // takes over the store, and both are gone at the end of each round, before bad.sqlite is
        // opened again.
        Backend::BackendServer bad(std::move(store), options);
        std::string error;
        // Start reports the failure by returning false and filling `error`, which must name the
        // file so that an operator knows which one to correct.
        EXPECT_FALSE(bad.Start(&error));
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
    }
}

TEST_F(ContentTest, ASeedMakesAccountIdsRepeat) {
    Backend::ServerOptions options = Options();
    options.accountIdSeed = "scripted";
    StartServer(options);
    // A fixed value pins how an id is derived from the seed and the custom id. A change to that
    // derivation fails here, even if ids still repeat within one run.
    EXPECT_EQ(server->AccountIdFor("device-1"), "A6D19984A44B704B");
    // A real login must hand out the same id that AccountIdFor predicts, and another device must
    // get a different one.
    EXPECT_EQ(LogIn("device-1").playFabId, "A6D19984A44B704B");
    EXPECT_NE(LogIn("device-2").playFabId, "A6D19984A44B704B");
}

}  // namespace
}  // namespace BackendTest
