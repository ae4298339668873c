// The shipped content: the catalogue's shape, every level file valid with an id used once,
// uniqueness proved for every level (all 14x14 and smaller: milliseconds each), and every pack
// still the generator's output for its row of tools/levels/make_content.sh.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "engine/files.h"
#include "engine/text_asset.h"
#include "level_problem.h"
#include "level_solver.h"
#include "level_tool.h"
#include "level_validator.h"

namespace LevelTools {
namespace {

namespace fs = std::filesystem;

// A pack id as a test name: letters and digits only.
std::string TestNameOf(std::string packId) {
    // Googletest takes only letters, digits and underscores in a parameter name and needs each
    // name once in a suite, so ids that differ only in punctuation, such as "a-1" and "a_1", would
    // collide here.
    for (char& ch : packId) {
        // The cast matters because isalnum is undefined for a negative char, which a non-ASCII
        // byte can be.
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return packId;
}

struct PackFiles {
    std::string packId;
    std::vector<std::string> levelFiles;  // relative to the content folder
};

// Parsing with exceptions off turns a missing or malformed file into a discarded value, for which
// is_object() is false, so callers must test that before they look up a key.
nlohmann::json ReadCatalog() {
    std::ifstream in(fs::path(ORBELLE_CONTENT_DIR) / "catalog.json");
    return nlohmann::json::parse(in, nullptr, false);
}

// Also runs while googletest registers the parameterised tests, before a test body runs. An
// unusable catalogue therefore gives an empty list, and the catalogue tests report the problem.
std::vector<PackFiles> CatalogPacks() {
    std::vector<PackFiles> packs;
    nlohmann::json catalog = ReadCatalog();
    // The order of the two checks matters: [] with a key throws on a discarded value, and on this
    // non-const object it adds null for a missing key, which is_array() then rejects.
    if (!catalog.is_object() || !catalog["bundles"].is_array()) {
        return packs;
    }
    for (const auto& bundle : catalog["bundles"]) {
        for (const auto& pack : bundle.value("packs", nlohmann::json::array())) {
            PackFiles files{pack.value("packId", ""), {}};
            for (const auto& file : pack.value("levelFiles", nlohmann::json::array())) {
                files.levelFiles.push_back(file.get<std::string>());
            }
            packs.push_back(std::move(files));
        }
    }
    return packs;
}

TEST(ShippedCatalogTest, HasTheBundlesPacksAndLevelsPlayersAreOffered) {
    nlohmann::json catalog = ReadCatalog();
    ASSERT_TRUE(catalog.is_object()) << "content/catalog.json is missing or not JSON";
    ASSERT_GE(catalog["bundles"].size(), 3u);
    std::set<std::string> packIds;
    size_t levels = 0;
    bool first = true;
    for (const auto& bundle : catalog["bundles"]) {
        EXPECT_FALSE(bundle.at("bundleName").get<std::string>().empty());
        for (const auto& pack : bundle.at("packs")) {
            std::string id = pack.at("packId").get<std::string>();
            EXPECT_TRUE(packIds.insert(id).second) << "pack id used twice: " << id;
            EXPECT_FALSE(pack.at("packName").get<std::string>().empty()) << id;
            EXPECT_FALSE(pack.at("packDescription").get<std::string>().empty()) << id;
            EXPECT_TRUE(pack.at("AmountDimond").is_number_integer()) << id;
            EXPECT_LE(pack.at("AmountDimond").get<int>(), pack.at("MaxAmountDimond").get<int>())
                << id;
            std::string unlock = pack.at("unlockType").get<std::string>();
            EXPECT_TRUE(unlock == "None" || unlock == "Stars") << id;
            EXPECT_TRUE(pack.at("unlockStarsAmount").is_number_integer()) << id;
            // The flag lives outside both loops, so just the first pack of the whole catalogue has
            // to be open.
            if (first) {
                EXPECT_EQ(unlock, "None") << "the first pack must be open";
                first = false;
            }
            // Enough levels that the gift of a hint every 25 levels comes more than once.
            EXPECT_GE(pack.at("levelFiles").size(), 50u) << id;
            levels += pack.at("levelFiles").size();
        }
    }
    EXPECT_GE(packIds.size(), 10u);
    EXPECT_GE(levels, 800u);
}

TEST(ShippedCatalogTest, LevelIdsAreUniqueAcrossAllPacks) {
    std::vector<std::string> names;
    std::vector<LevelCheck> checks;
    for (const PackFiles& pack : CatalogPacks()) {
        for (const std::string& file : pack.levelFiles) {
            auto text = Engine::ReadWholeFile(fs::path(ORBELLE_CONTENT_DIR) / file);
            ASSERT_TRUE(text) << file;
            names.push_back(file);
            LevelCheck check;
            // The id is the file's first line. Without a line feed find() gives npos and substr()
            // takes the whole text.
            check.id = text->substr(0, text->find('\n'));
            checks.push_back(std::move(check));
        }
    }
    // names[i] and checks[i] must describe the same file, as the loop below pairs them by index.
    // Only the ids are filled in; ShippedPackTest checks the rules for a single level.
    CheckUniqueIds(names, checks);
    for (size_t i = 0; i < checks.size(); ++i) {
        EXPECT_FALSE(checks[i].HasErrors()) << names[i] << ": " << checks[i].issues[0].text;
    }
}

// Names the pack in test output instead of dumping its bytes.
void PrintTo(const PackFiles& pack, std::ostream* out) {
    *out << pack.packId;
}

class ShippedPackTest : public testing::TestWithParam<PackFiles> {};

// The stored text is checked against the rules, then the puzzle is solved from its end points and
// the answer compared with the stored paths. A failed ASSERT ends the test for the whole pack,
// while a failed EXPECT lets it go on.
TEST_P(ShippedPackTest, EveryLevelIsValidAndHasOneSolution) {
    const PackFiles& pack = GetParam();
    for (const std::string& file : pack.levelFiles) {
        auto text = Engine::ReadWholeFile(fs::path(ORBELLE_CONTENT_DIR) / file);
        ASSERT_TRUE(text) << file << " is listed but missing";
        LevelCheck check = CheckLevelText(file, *text);
        // Warnings fail a shipped level too, unlike in ExpectSolves(), which counts only issues
        // with isError set.
        for (const LevelIssue& issue : check.issues) {
            ADD_FAILURE() << file << ": " << issue.text;
        }
        Tavik::Lintra::LevelData level(std::make_shared<Engine::InMemoryTextAsset>(file, *text), "",
                                       0);
        std::string error;
        auto problem = MakeProblem(level, error);
        ASSERT_TRUE(problem) << file << ": " << error;
        // The generator's shortest line; shorter ones make trivial moves.
        for (const auto& path : *level.LinePositions()) {
            EXPECT_GE(path.size(), 3u) << file << ": a line of " << path.size() << " cells";
        }
        SolveReport report = SolveLevel(*problem);
        EXPECT_EQ(report.verdict, SolveVerdict::Unique) << file;
        // With a Unique verdict there is one answer to compare, so a mismatch means the stored
        // paths are not it, or list the lines or their cells in another order.
        EXPECT_EQ(report.solution, level.LinePositions()) << file << ": stored paths differ";
    }
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedPackTest, testing::ValuesIn(CatalogPacks()),
                         [](const testing::TestParamInfo<PackFiles>& param) {
                             return TestNameOf(param.param.packId);
                         });

// A pack as tools/levels/make_content.sh makes it: the generator's arguments from its table.
struct PackRecipe {
    std::string packId;
    // The command line without --out, which the test adds because its folder differs from run to
    // run.
    std::vector<std::string> generateWords;
    int32_t count = 0;
};

void PrintTo(const PackRecipe& recipe, std::ostream* out) {
    *out << recipe.packId;
}

// The table rows of the script, "bundle|packId|rows|cols|count|seed|blocks|shape|...".
std::vector<PackRecipe> ScriptRecipes() {
    std::ifstream in(fs::path(ORBELLE_CONTENT_DIR) / ".." / "tools" / "levels" / "make_content.sh");
    std::vector<PackRecipe> recipes;
    std::string line;
    while (std::getline(in, line)) {
        // rfind() with position 0 is a starts-with test. Seven bars are the least that can
        // separate the eight fields read below, up to fields[7]; other lines of the script are
        // passed over.
        if (line.rfind("  \"", 0) != 0 || std::count(line.begin(), line.end(), '|') < 7) {
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream row(line.substr(3));
        for (std::string field; std::getline(row, field, '|');) {
            fields.push_back(field);
        }
        PackRecipe recipe;
        recipe.packId = fields[1];
        recipe.count = std::stoi(fields[4]);
        // The prefix makes ids from the pack id and a padded number: pack "p" gets "p-001",
        // "p-002" and so on. The id is part of the compared bytes.
        recipe.generateWords = {"generate", "--rows",  fields[2], "--cols",  fields[3],
                                "--count",  fields[4], "--seed",  fields[5], "--blocks",
                                fields[6],  "--shape", fields[7], "--id-prefix", fields[1] + "-"};
        recipes.push_back(std::move(recipe));
    }
    return recipes;
}

TEST(ShippedRecipesTest, TheScriptsTableListsEveryPack) {
    std::set<std::string> scripted;
    for (const PackRecipe& recipe : ScriptRecipes()) {
        scripted.insert(recipe.packId);
    }
    std::set<std::string> shipped;
    for (const PackFiles& pack : CatalogPacks()) {
        shipped.insert(pack.packId);
    }
    // Without this, two unreadable files would give two empty sets and pass as equal.
    EXPECT_FALSE(shipped.empty());
    EXPECT_EQ(scripted, shipped);
}

// The generator scores difficulty with the SAT search's effort, and the packs are ordered by it:
// a change to the search that leaks into the generator's path shows here as other files.
class ShippedRecipeTest : public testing::TestWithParam<PackRecipe> {};

TEST_P(ShippedRecipeTest, TheGeneratorStillMakesTheShippedFiles) {
    const PackRecipe& recipe = GetParam();
    fs::path folder = fs::temp_directory_path() /
                      ("orbelle-recipe-" + recipe.packId + "-" + std::to_string(::getpid()));
    // A test stopped by an ASSERT does not reach the clean-up at the end, so a folder left under
    // the same name is cleared first.
    fs::remove_all(folder);
    std::vector<std::string> words = recipe.generateWords;
    words.insert(words.end(), {"--out", folder.string()});
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RunLevelTool(words, out, err), kExitOk) << err.str();
    for (int32_t n = 1; n <= recipe.count; ++n) {
        char name[16];
        // Pads to three digits: 7 gives 007.txt and 1000 gives 1000.txt. The longest positive
        // int32_t needs 15 characters with the ending and the terminator, so 16 is enough.
        std::snprintf(name, sizeof name, "%03d.txt", n);
        auto made = Engine::ReadWholeFile(folder / name);
        auto shipped =
            Engine::ReadWholeFile(fs::path(ORBELLE_CONTENT_DIR) / "levels" / recipe.packId / name);
        ASSERT_TRUE(made && shipped) << recipe.packId << "/" << name;
        // Compares whole files, and since GenerateLevels() numbers levels after sorting them by
        // difficulty, a changed score can move many files at once.
        EXPECT_EQ(*made, *shipped) << recipe.packId << "/" << name;
    }
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedRecipeTest, testing::ValuesIn(ScriptRecipes()),
                         [](const testing::TestParamInfo<PackRecipe>& param) {
                             return TestNameOf(param.param.packId);
                         });

}  // namespace
}  // namespace LevelTools
