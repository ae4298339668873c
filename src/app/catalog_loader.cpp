// Reading and checking the catalogue file.
#include "app/catalog_loader.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/json_text.h"
#include "engine/log.h"
#include "puzzle/level_data.h"

namespace Orbelle {
namespace {

using Json = nlohmann::json;
using Tavik::Lintra::BundleInfo;
using Tavik::Lintra::PackInfo;
using Tavik::Lintra::PackUnlockType;

// Turns catalogue JSON into bundles of packs, dropping bad entries instead of failing the whole
// load. LoadCatalog handles faults of the file as a whole and returns them as text; from there
// control goes down from Read through ReadBundle and ReadPack to ReadLevelFiles, where faults are
// logged and only the affected bundle, pack or level file is left out. The sets of ids seen so far
// are shared by the whole descent, so one reader serves one catalogue and file order decides which
// duplicate wins. SingleLevelCatalog builds the same structure without the reader or its checks.
class CatalogReader {
  public:
    CatalogReader(const Engine::Content& catalogContent, std::string catalogName)
        : content(catalogContent), fileName(std::move(catalogName)) {}

    Catalog Read(const Json& bundles) {
        Catalog catalog;
        for (size_t b = 0; b < bundles.size(); ++b) {
            // The index counts positions in the JSON array, skipped entries included, so a message
            // still points at the right place in the file.
            if (auto bundle = ReadBundle(bundles[b], "bundle " + std::to_string(b))) {
                catalog.push_back(std::move(bundle));
            }
        }
        return catalog;
    }

  private:
    void Error(const std::string& where, const std::string& what) {
        Engine::Log::Error(fileName + ": " + where + ": " + what);
    }

    // Null means the bundle is dropped. A bundle whose packs were all rejected is still returned,
    // with an empty pack list.
    std::unique_ptr<BundleInfo> ReadBundle(const Json& node, const std::string& where) {
        if (!node.is_object()) {
            Error(where, "not an object");
            return nullptr;
        }
        auto bundle = std::make_unique<BundleInfo>();
        if (!ReadString(node, "bundleName", where, bundle->bundleName)) {
            return nullptr;
        }
        // The contains test must come first: indexing a const JSON object with a key it lacks is
        // undefined in nlohmann::json.
        if (!node.contains("packs") || !node["packs"].is_array()) {
            Error(where, "\"packs\" must be an array");
            return nullptr;
        }
        const Json& packs = node["packs"];
        for (size_t p = 0; p < packs.size(); ++p) {
            if (auto pack = ReadPack(packs[p], where + " pack " + std::to_string(p))) {
                bundle->packInfos.push_back(std::move(pack));
            }
        }
        return bundle;
    }

    // The location is taken by value because it grows here: "bundle 0 pack 2" gains the pack id in
    // brackets once that id has passed its checks, and later messages for the pack carry both.
    std::unique_ptr<PackInfo> ReadPack(const Json& node, std::string where) {
        if (!node.is_object()) {
            Error(where, "not an object");
            return nullptr;
        }
        auto pack = std::make_unique<PackInfo>();
        if (!ReadString(node, "packId", where, pack->packId)) {
            return nullptr;
        }
        // The pack id keys saved progress: it must be a plain, non-empty name.
        if (pack->packId.empty() || pack->packId.find_first_of("\"\\") != std::string::npos ||
            std::any_of(pack->packId.begin(), pack->packId.end(),
                        [](char ch) { return static_cast<unsigned char>(ch) < 0x20; })) {
            Error(where,
                  "\"packId\" must be a non-empty name without quotes, backslashes or control "
                  "characters");
            return nullptr;
        }
        where += " (\"" + pack->packId + "\")";
        // The set spans all bundles, so the same id in two different bundles clashes as well.
        if (!packIds.insert(pack->packId).second) {
            Error(where, "duplicate pack id; the first pack with it is kept");
            return nullptr;
        }
        // ReadString leaves its output alone when an optional key is absent, so this default
        // survives for a pack without an unlock type.
        std::string unlockType = "None";
        // The chain stops at the first field that fails, so a pack logs at most one of these
        // errors.
        bool ok = ReadString(node, "packName", where, pack->packName) &&
                  ReadString(node, "packDescription", where, pack->packDescription, true) &&
                  ReadInt(node, "AmountDimond", where, pack->AmountDimond) &&
                  ReadInt(node, "MaxAmountDimond", where, pack->MaxAmountDimond) &&
                  ReadString(node, "unlockType", where, unlockType, true) &&
                  ReadInt(node, "unlockStarsAmount", where, pack->unlockStarsAmount, true);
        if (!ok) {
            return nullptr;
        }
        if (unlockType != "None" && unlockType != "Stars") {
            Error(where,
                  "\"unlockType\" must be \"None\" or \"Stars\", got \"" + unlockType + "\"");
            return nullptr;
        }
        pack->unlockType = unlockType == "Stars" ? PackUnlockType::Stars : PackUnlockType::None;
        ReadLevelFiles(node, where, *pack);
        return pack;
    }

    // Nothing is returned because no fault here rejects the pack: without a usable list it simply
    // keeps no levels.
    void ReadLevelFiles(const Json& node, const std::string& where, PackInfo& pack) {
        if (!node.contains("levelFiles") || !node["levelFiles"].is_array()) {
            Error(where, "\"levelFiles\" must be an array of paths");
            return;
        }
        for (const Json& entry : node["levelFiles"]) {
            if (!entry.is_string()) {
                // Named by kind: dumping a deeply nested entry would recurse past the stack.
                Error(where, std::string("a level file entry is not a string but ") +
                                 (entry.is_array() || entry.is_object() ? "an " : "a ") +
                                 entry.type_name());
                continue;
            }
            std::string path = entry.get<std::string>();
            auto resolved = content.Resolve(path);
            std::error_code ec;
            // The error_code overload reports a file system failure as false instead of throwing,
            // so an unreadable path is skipped like a missing one.
            if (!resolved || !std::filesystem::is_regular_file(*resolved, ec)) {
                Error(where, "level file " + path + " is missing");
                continue;
            }
            std::string id = FirstLine(*resolved);
            if (id.empty()) {
                Error(where, "level file " + path + " has no id line; it is skipped");
                continue;
            }
            if (std::string problem = Tavik::Lintra::LevelData::IdProblem(id); !problem.empty()) {
                Error(where, "level file " + path + ": " + problem + "; it is skipped");
                continue;
            }
            // The id is recorded only after the file has passed the checks above, so a rejected
            // file never blocks a later one. Level ids must be unique across all packs, not just
            // within this one.
            if (!levelIds.insert(id).second) {
                Error(where,
                      "level file " + path + " repeats the level id \"" + id + "\"; it is skipped");
                continue;
            }
            pack.levelFiles.push_back(content.OpenText(path));
        }
    }

    // Only the id line is read here, so listing stays cheap; a line past the longest id (with
    // room for spaces around it) is not read to its end.
    static std::string FirstLine(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::string line(Tavik::Lintra::kMaxLevelIdBytes * 4, '\0');
        in.read(line.data(), static_cast<std::streamsize>(line.size()));
        // A file shorter than the buffer makes the read fail, yet gcount still tells how many
        // bytes arrived; cutting to it removes the zero padding.
        line.resize(static_cast<size_t>(in.gcount()));
        if (size_t lineFeed = line.find('\n'); lineFeed != std::string::npos) {
            line.resize(lineFeed);
        }
        // Trimming also removes the carriage return of a CRLF file. For "  abc " begin is 2 and
        // end is 4, so three characters are taken from position 2; a blank line gives an empty
        // string, which the caller skips.
        size_t begin = line.find_first_not_of(" \t\r\v\f");
        size_t end = line.find_last_not_of(" \t\r\v\f");
        return begin == std::string::npos ? std::string() : line.substr(begin, end - begin + 1);
    }

    // An absent key returns the value of optional and leaves out unchanged. A key that is present
    // must hold a string even when optional, so null is an error.
    bool ReadString(const Json& node, const char* key, const std::string& where, std::string& out,
                    bool optional = false) {
        if (!node.contains(key)) {
            if (!optional) {
                Error(where, std::string("missing \"") + key + "\"");
            }
            return optional;
        }
        if (!node[key].is_string()) {
            Error(where, std::string("\"") + key + "\" must be a string");
            return false;
        }
        out = node[key].get<std::string>();
        return true;
    }

    bool ReadInt(const Json& node, const char* key, const std::string& where, int32_t& out,
                 bool optional = false) {
        if (!node.contains(key)) {
            if (!optional) {
                Error(where, std::string("missing \"") + key + "\"");
            }
            return optional;
        }
        const Json& v = node[key];
        // Unsigned values are compared as unsigned first, because 18446744073709551615 read as
        // int64_t would become -1 and pass the range test. Floating-point values are refused even
        // when whole, such as 5.0.
        bool fits =
            v.is_number_unsigned()
                ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                : v.is_number_integer() &&
                      v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                      v.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!fits) {
            Error(where, std::string("\"") + key + "\" must be a 32-bit integer");
            return false;
        }
        out = static_cast<int32_t>(v.get<int64_t>());
        return true;
    }

    // Held by reference, so the content must outlive the reader.
    const Engine::Content& content;
    std::string fileName;
    std::set<std::string> packIds;
    std::set<std::string> levelIds;
};

}  // namespace

// Gives either a catalogue with an empty error or no catalogue with the reason. Success does not
// mean every entry was good: the catalogue may even be empty, with the rejected entries found only
// in the log.
CatalogResult LoadCatalog(const Engine::Content& content, const std::string& fileName) {
    std::string error;
    auto text = content.ReadText(fileName, &error);
    if (!text) {
        return {std::nullopt, "cannot read the catalogue " + fileName + ": " + error};
    }
    std::string where = content.Resolve(fileName) ? content.Resolve(fileName)->string() : fileName;
    std::string parseError;
    std::optional<Json> read = Engine::ParseJsonText(*text, &parseError);
    if (!read) {
        // The parser's message may already open with this phrase; the test keeps it from appearing
        // twice.
        return {std::nullopt, "the catalogue " + where + " is " +
                                  (parseError.starts_with("not valid JSON")
                                       ? parseError
                                       : "not valid JSON: " + parseError)};
    }
    const Json& root = *read;
    if (!root.is_object() || !root.contains("bundles") || !root["bundles"].is_array()) {
        return {std::nullopt,
                "the catalogue " + fileName + " must be an object with a \"bundles\" array"};
    }
    CatalogReader reader(content, fileName);
    return {reader.Read(root["bundles"]), {}};
}

// Wraps one level file in a bundle with a single pack, so it can be used wherever a catalogue is
// expected. The pack id is fixed, and the name is the file name without folder or extension:
// levels/one.txt gives "one".
Catalog SingleLevelCatalog(const std::string& levelPath) {
    auto pack = std::make_unique<PackInfo>();
    pack->packId = "file";
    pack->packName = std::filesystem::path(levelPath).stem().string();
    pack->levelFiles.push_back(std::make_shared<Engine::FileTextAsset>(levelPath, levelPath));
    auto bundle = std::make_unique<BundleInfo>();
    bundle->bundleName = "Level file";
    bundle->packInfos.push_back(std::move(pack));
    Catalog catalog;
    catalog.push_back(std::move(bundle));
    return catalog;
}

}  // namespace Orbelle
