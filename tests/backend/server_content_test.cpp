// Title content at start: the limits the content implies, loading without overwriting an
// operator's values, malformed files, and repeatable account ids.
#include <fstream>

#include "backend/sqlite_store.h"
#include "server_fixture.h"

namespace BackendTest {
namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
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
        Backend::TitleContentFiles files = Backend::TitleContentIn(folder.Path() / c.what);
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
    // The shipped content stays within the defaults, and a referral always fits.
    Backend::Limits shipped = Backend::DeriveLimits(Backend::TitleContentIn(ContentDir()));
    EXPECT_GE(shipped.largestDiamondAward, 320);
}

using ContentTest = ServerFixture;

TEST_F(ContentTest, StartAddsMissingTitleDataAndSeedsNewsOnlyIntoAnEmptyStore) {
    {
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
    EXPECT_EQ(server->GetStore().NewsCount(), 1u);
}

TEST_F(ContentTest, AFreshStoreGetsTheShippedNews) {
    StartServer();
    std::vector<Backend::NewsItem> news = server->GetStore().LatestNews(10);
    ASSERT_EQ(news.size(), 3u);
    EXPECT_EQ(news[0].title, "Cash out once a day");
    EXPECT_EQ(news[0].newsId.size(), 16u);
}

TEST_F(ContentTest, AMalformedContentFileStopsTheStartNamingTheFile) {
    struct Case {
        const char* what;
        const char* file;
        const char* text;
    };
    const Case cases[] = {
        {"title data not JSON", "title_data.json", "{"},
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
        options.content.titleData = file.filename() == "title_data.json" ? file : "";
        options.content.catalogTasks = file.filename() == "catalog_tasks.json" ? file : "";
        options.content.news = file.filename() == "news.json" ? file : "";
        auto store =
            std::make_unique<Backend::SqliteStore>((folder.Path() / "bad.sqlite").string());
        Backend::BackendServer bad(std::move(store), options);
        std::string error;
        EXPECT_FALSE(bad.Start(&error));
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
    }
}

TEST_F(ContentTest, ASeedMakesAccountIdsRepeat) {
    Backend::ServerOptions options = Options();
    options.accountIdSeed = "scripted";
    StartServer(options);
    EXPECT_EQ(server->AccountIdFor("device-1"), "A6D19984A44B704B");
    EXPECT_EQ(LogIn("device-1").playFabId, "A6D19984A44B704B");
    EXPECT_NE(LogIn("device-2").playFabId, "A6D19984A44B704B");
}

}  // namespace
}  // namespace BackendTest
