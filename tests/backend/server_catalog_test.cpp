// The offer catalogue over HTTP: pictures the server serves are answered under its own base URL
// (its port changes every run), and only plain picture names in its folder are served.
#include <fstream>

#include "server_fixture.h"

namespace BackendTest {
namespace {

// Starts a backend server for each test, reads the offer catalogue through the API and fetches
// pictures with a plain HTTP client. Catalog needs the ticket of a login, and Get takes the port
// from the running server, so StartServer must come before both. The tests follow a picture from
// its name in the catalogue file to the URL a client sees and on to the bytes it downloads.
class CatalogTest : public ServerFixture {
  protected:
    json Catalog(const Login& who) {
        // The status check below does not stop the function on failure, so callers check the
        // catalogue's size before they use its items.
        Answer answer = Call("GetCatalogItems", {{"CatalogVersion", "Tasks"}}, who.ticket);
        EXPECT_EQ(answer.httpStatus, 200);
        return answer.body["data"]["Catalog"];
    }

    // Sends no ticket: pictures are served without a login. The result is empty when the
    // connection fails, so callers test it before reading the status.
    httplib::Result Get(const std::string& path) {
        httplib::Client client("127.0.0.1", server->Port());
        return client.Get(path.c_str());
    }
};

TEST_F(CatalogTest, ServedPicturesCarryTheServersBaseUrlAndDecodeAsServed) {
    StartServer();
    json catalog = Catalog(LogIn("device-a"));
    ASSERT_EQ(catalog.size(), 3u);
    const std::string base = server->BaseUrl() + "/catalog/images/";
    std::map<std::string, std::string> types = {{"rate-the-game", "image/png"},
                                                {"follow-us", "image/jpeg"},
                                                {"share-the-game", "image/png"}};
    for (const json& item : catalog) {
        std::string id = item["ItemId"];
        std::string url = item["ItemImageUrl"];
        // rfind with position 0 is a prefix test. It has to stop the test on failure, because the
        // substr calls below cut the URL by the base's length.
        ASSERT_EQ(url.rfind(base, 0), 0u) << url;
        // An offer's link is opened in the browser: only https.
        EXPECT_EQ(item["Description"].get<std::string>().rfind("https://", 0), 0u) << id;
        auto got = Get(url.substr(server->BaseUrl().size()));
        ASSERT_TRUE(got) << url;
        EXPECT_EQ(got->status, 200) << url;
        EXPECT_EQ(got->get_header_value("Content-Type"), types[id]) << id;
        // The 9 skips "/catalog/", so "/catalog/images/x.png" becomes "images/x.png" below the
        // backend folder. With a leading slash, operator/ would drop the folder and take the path
        // as absolute.
        std::ifstream file(ContentDir() / "backend" / url.substr(server->BaseUrl().size() + 9),
                           std::ios::binary);
        EXPECT_EQ(got->body, std::string(std::istreambuf_iterator<char>(file), {})) << id;
    }
}

TEST_F(CatalogTest, AProxysBaseUrlAndAbsolutePicturesAreKept) {
    Backend::ServerOptions options = Options();
    options.publicBaseUrl = "https://title.example";
    TempFolder content;
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // server reads it.
    std::ofstream(content.Path() / "catalog_tasks.json")
        << R"({"Catalog":[{"ItemId":"a","ItemImageUrl":"images/a.png","VirtualCurrencyPrices":{"LC":5}},)"
           R"({"ItemId":"b","ItemImageUrl":"https://cdn.example/b.jpg","VirtualCurrencyPrices":{"LC":5}},)"
           R"({"ItemId":"c","VirtualCurrencyPrices":{"LC":5}}]})";
    options.content.catalogTasks = content.Path() / "catalog_tasks.json";
    StartServer(options);
    json catalog = Catalog(LogIn("device-a"));
    ASSERT_EQ(catalog.size(), 3u);
    EXPECT_EQ(catalog[0]["ItemImageUrl"], "https://title.example/catalog/images/a.png");
    EXPECT_EQ(catalog[1]["ItemImageUrl"], "https://cdn.example/b.jpg");
    // An offer without a picture gets an empty text, not a missing field.
    EXPECT_EQ(catalog[2]["ItemImageUrl"], "");
}

TEST_F(CatalogTest, OnlyPlainPictureNamesInTheFolderAreServed) {
    StartServer();
    // %2e%2e%2f decodes to "../", so the check must also hold for the decoded path. The name
    // without an extension belongs to an existing picture and is still refused.
    const char* refused[] = {"/catalog/images/missing.png", "/catalog/images/../catalog_tasks.json",
                             "/catalog/images/%2e%2e%2fnews.json", "/catalog/images/rate-the-game",
                             "/catalog/images/sub/rate-the-game.png"};
    for (const char* path : refused) {
        auto got = Get(path);
        ASSERT_TRUE(got) << path;
        EXPECT_EQ(got->status, 404) << path;
    }
    // The request log names the route, never the file asked for.
    bool logged = false;
    for (const std::string& line : LogLines()) {
        EXPECT_EQ(line.find("missing.png"), std::string::npos) << line;
        // Without this flag an empty log would pass the check above.
        logged = logged || line.find("/catalog/images/") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace BackendTest
