// The catalogue and settings files: what loads, what is reported, and the content overlay.
#include <gtest/gtest.h>

#include "app/catalog_loader.h"
#include "app/game_config.h"
#include "engine/files.h"
#include "engine/log.h"
#include "platform/headless/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// Holds installed content and its overlay in two temporary folders. Content() builds a fresh
// object from the two paths on each call, so a test can rewrite a file and load again.
struct ContentFixture {
    Engine::TemporaryFolder installed;
    Engine::TemporaryFolder overlay;
    // A failed assertion leaves only this helper, not the test that called it; gtest accepts it
    // here because Write returns void.
    void Write(const fs::path& root, const std::string& relative, const std::string& text) {
        fs::create_directories((root / relative).parent_path());
        ASSERT_TRUE(Engine::WriteWholeFileAtomic(root / relative, text));
    }
    Engine::Content Content() const { return Engine::Content(installed.Path(), overlay.Path()); }
};

// A level file is an id line followed by the level's JSON. The id is written unescaped, which lets
// the tests plant bad id lines.
std::string Level(const std::string& id) {
    return id + "\n{\"rows\":1,\"cols\":2,\"cells\":[[0,0]],\"line_coords\":[[0,0,0,1]]}\n";
}

// The files argument is pasted in as raw JSON, so each path brings its own quotes. The extra text
// lands after the amounts and may repeat one of them: the pack "bad" gives AmountDimond twice, 10
// and then "ten", and the expected error shows that the later one counts.
std::string Pack(const std::string& id, const std::string& files, const std::string& extra = "") {
    return "{\"packId\":\"" + id +
           "\",\"packName\":\"P\",\"packDescription\":\"D\",\"AmountDimond\":10," +
           "\"MaxAmountDimond\":50" + extra + ",\"levelFiles\":[" + files + "]}";
}

TEST(CatalogLoader, LoadsGoodEntriesAndNamesEveryBadOne) {
    ContentFixture f;
    f.Write(f.installed.Path(), "levels/a.txt", Level("a"));
    f.Write(f.installed.Path(), "levels/b.txt", Level("b"));
    f.Write(f.installed.Path(), "levels/dupe.txt", Level("a"));
    f.Write(f.installed.Path(), "levels/noid.txt", "\n{\"rows\":1}");
    // Seven packs go in and three come out. By position: 0 "one" is kept, 1 is dropped as a
    // duplicate id, 2 "two" is kept, 3 and 4 are dropped for bad numbers, 5 for its empty id, and
    // 6 "noid" is kept without levels. The messages use these catalogue positions, while the
    // result closes the gaps, so packs[2] is "noid". The second bundle is the bare number 7.
    f.Write(
        f.installed.Path(), "catalog.json",
        "{\"bundles\":[{\"bundleName\":\"First\",\"packs\":[" +
            Pack("one", "\"levels/a.txt\",\"levels/missing.txt\",\"levels/dupe.txt\"") + "," +
            Pack("one", "\"levels/b.txt\"") + "," +
            Pack("two", "\"levels/b.txt\"", ",\"unlockType\":\"Stars\",\"unlockStarsAmount\":3") +
            "," + Pack("bad", "", ",\"AmountDimond\":\"ten\"") + "," +
            Pack("huge", "",
                 ",\"unlockType\":\"Stars\",\"unlockStarsAmount\":18446744073709551615") +
            "," + Pack("", "\"levels/b.txt\"") + "," + Pack("noid", "\"levels/noid.txt\"") +
            "]}, 7]}");
    Engine::CapturingLog log;
    Orbelle::CatalogResult result = Orbelle::LoadCatalog(f.Content());
    ASSERT_TRUE(result.bundles.has_value());
    ASSERT_EQ(result.bundles->size(), 1u);
    auto& packs = (*result.bundles)[0]->packInfos;
    ASSERT_EQ(packs.size(), 3u);
    EXPECT_TRUE(packs[2]->levelFiles.empty()) << "the level without an id is skipped";
    EXPECT_EQ(packs[0]->packId, "one");
    // a.txt stays; missing.txt does not exist and dupe.txt carries the id "a" again.
    EXPECT_EQ(packs[0]->levelFiles.size(), 1u);
    EXPECT_EQ(packs[1]->unlockType, Tavik::Lintra::PackUnlockType::Stars);
    EXPECT_EQ(packs[1]->unlockStarsAmount, 3);
    // The pack "huge" asks for 2^64 - 1 stars, which would become -1 if cut to 32 bits; it has to
    // be refused instead.
    for (const char* expected :
         {"levels/missing.txt is missing", "repeats the level id \"a\"", "duplicate pack id",
          "\"AmountDimond\" must be a 32-bit integer", "bundle 1: not an object",
          "pack 4 (\"huge\"): \"unlockStarsAmount\" must be", "\"packId\" must be a non-empty name",
          "levels/noid.txt has no id line"}) {
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, expected)) << expected;
    }
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "catalog.json: bundle 0 pack 3 (\"bad\")"));
}

TEST(CatalogLoader, MissingOrBrokenCatalogueIsFatal) {
    ContentFixture f;
    // A bad entry is logged and dropped, but an absent or unparsable catalogue leaves bundles
    // without a value.
    EXPECT_FALSE(Orbelle::LoadCatalog(f.Content()).bundles.has_value());
    f.Write(f.installed.Path(), "catalog.json", "{\"bundles\":");
    Orbelle::CatalogResult broken = Orbelle::LoadCatalog(f.Content());
    EXPECT_FALSE(broken.bundles.has_value());
    EXPECT_NE(broken.fatalError.find("not valid JSON"), std::string::npos);
}

TEST(CatalogLoader, HostileEntriesAreRefusedByNameWithoutCrashing) {
    ContentFixture f;
    f.Write(f.installed.Path(), "levels/good.txt", Level("good"));
    // The bytes 0xFF and 0xFE never occur in valid UTF-8. The second hex escape ends at the i; a
    // letter from a to f there would be read as part of it.
    f.Write(f.installed.Path(), "levels/utf8.txt", Level("bad\xff\xfeid"));
    f.Write(f.installed.Path(), "levels/long.txt", Level(std::string(300, 'x')));
    f.Write(f.installed.Path(), "levels/huge.txt", Level(std::string(5'000'000, 'y')));
    f.Write(f.installed.Path(), "levels/control.txt", Level("tab\tid"));
    // Dumping this entry into the message used to recurse once per level of nesting.
    std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    // Six entries, one of them usable. The nested array stands unquoted in the list, so it parses
    // as an array, and the message names its type without printing it.
    f.Write(f.installed.Path(), "catalog.json",
            "{\"bundles\":[{\"bundleName\":\"B\",\"packs\":[" +
                Pack("p", "\"levels/good.txt\"," + deep +
                              ",\"levels/utf8.txt\",\"levels/long.txt\",\"levels/huge.txt\","
                              "\"levels/control.txt\"") +
                "]}]}");
    Engine::CapturingLog log;
    Orbelle::CatalogResult result = Orbelle::LoadCatalog(f.Content());
    ASSERT_TRUE(result.bundles.has_value()) << result.fatalError;
    ASSERT_EQ((*result.bundles)[0]->packInfos.size(), 1u);
    EXPECT_EQ((*result.bundles)[0]->packInfos[0]->levelFiles.size(), 1u) << "only good.txt";
    for (const char* expected :
         {"a level file entry is not a string but an array",
          "levels/utf8.txt: the id line is not valid UTF-8",
          "levels/long.txt: the id line is longer than 256 bytes",
          "levels/huge.txt: the id line is longer than 256 bytes",
          "levels/control.txt: the id line holds a control character"}) {
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, expected)) << expected;
    }
}

TEST(CatalogLoader, ManyKeysAndTrailingBytesAreHandled) {
    ContentFixture f;
    f.Write(f.installed.Path(), "levels/a.txt", Level("a"));
    // The root object is left open here; the loop adds its keys and the brace after the loop
    // closes it. The loader has to pass over these extra keys.
    std::string catalog = "{\"bundles\":[{\"bundleName\":\"B\",\"packs\":[" +
                          Pack("p", "\"levels/a.txt\"") + "]}]";
    // 100,000 members: the insertion-ordered map once made this quadratic.
    for (int i = 0; i < 100'000; ++i) {
        catalog += ",\"k" + std::to_string(i) + "\":0";
    }
    catalog += "}";
    f.Write(f.installed.Path(), "catalog.json", catalog);
    Orbelle::CatalogResult many = Orbelle::LoadCatalog(f.Content());
    ASSERT_TRUE(many.bundles.has_value()) << many.fatalError;
    EXPECT_EQ((*many.bundles)[0]->packInfos[0]->levelFiles.size(), 1u);

    // The length is given because a plain literal would end at the NUL. The first object is 14
    // bytes, so the NUL is at offset 14, and 14 + 1 + 7 makes 22.
    f.Write(f.installed.Path(), "catalog.json", std::string("{\"bundles\":[]}\0{\"x\":1}", 22));
    Orbelle::CatalogResult trailing = Orbelle::LoadCatalog(f.Content());
    EXPECT_FALSE(trailing.bundles.has_value());
    EXPECT_NE(trailing.fatalError.find("a NUL byte at byte 14"), std::string::npos)
        << trailing.fatalError;
}

TEST(Content, OverlayReplacesInstalledFilesAndPathsCannotLeaveTheFolder) {
    ContentFixture f;
    f.Write(f.installed.Path(), "config.json", "installed");
    f.Write(f.installed.Path(), "other.json", "installed other");
    f.Write(f.overlay.Path(), "config.json", "overlay");
    Engine::Content content = f.Content();
    // The overlay wins file by file: other.json is not in it, so the installed one is read.
    EXPECT_EQ(content.ReadText("config.json"), "overlay");
    EXPECT_EQ(content.ReadText("other.json"), "installed other");
    EXPECT_FALSE(content.Resolve("../outside.txt").has_value());
    EXPECT_FALSE(content.Resolve("/etc/passwd").has_value());
}

TEST(GameConfig, AbsentKeysKeepDefaultsAndWrongTypesAreReported) {
    Engine::CapturingLog log;
    auto config = Orbelle::GameConfig::FromText(
        "{\"GameManager\":{\"startingHints\":9,\"freeHints\":\"yes\"}}", "config.json");
    // A present key of the right type wins over the default; an absent key, or the string "yes"
    // where a boolean is wanted, yields the default.
    EXPECT_EQ(config.GetInt("GameManager", "startingHints", 5), 9);
    EXPECT_EQ(config.GetInt("GameManager", "numLevelsForGift", 25), 25);
    EXPECT_FALSE(config.GetBool("GameManager", "freeHints", false));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                             "config.json: GameManager.freeHints must be true or false"));

    Engine::CapturingLog counts;
    auto negative = Orbelle::GameConfig::FromText(
        "{\"GameManager\":{\"startingHints\":-2147483648}}", "config.json");
    // A negative count becomes 0, not the default 5: the key is present with the right type and
    // only its value is out of range.
    EXPECT_EQ(negative.GetCount("GameManager", "startingHints", 5), 0);
    EXPECT_TRUE(counts.Contains(Engine::LogLevel::Error,
                                "GameManager.startingHints is -2147483648, below 0; read as 0"));

    Engine::CapturingLog nul;
    // The valid object takes 35 bytes, then come the NUL and 4 more, 40 in all. The whole text is
    // refused, so startingHints falls back to 5 although a 9 stands before the NUL.
    auto cut = Orbelle::GameConfig::FromText(
        std::string("{\"GameManager\":{\"startingHints\":9}}\0junk", 40), "config.json");
    EXPECT_EQ(cut.GetInt("GameManager", "startingHints", 5), 5);
    EXPECT_TRUE(nul.Contains(Engine::LogLevel::Error, "a NUL byte at byte 35"));
}

}  // namespace
