// Reading and checking the catalogue file.
#include "app/catalog_loader.h"

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/log.h"

namespace Orbelle {
namespace {

using Json = nlohmann::ordered_json;
using Tavik::Lintra::BundleInfo;
using Tavik::Lintra::PackInfo;
using Tavik::Lintra::PackUnlockType;

class CatalogReader {
public:
    CatalogReader(const Engine::Content& catalogContent, std::string catalogName)
        : content(catalogContent), fileName(std::move(catalogName)) {}

    Catalog Read(const Json& bundles) {
        Catalog catalog;
        for (size_t b = 0; b < bundles.size(); ++b) {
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

    std::unique_ptr<BundleInfo> ReadBundle(const Json& node, const std::string& where) {
        if (!node.is_object()) {
            Error(where, "not an object");
            return nullptr;
        }
        auto bundle = std::make_unique<BundleInfo>();
        if (!ReadString(node, "bundleName", where, bundle->bundleName)) {
            return nullptr;
        }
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

    std::unique_ptr<PackInfo> ReadPack(const Json& node, std::string where) {
        if (!node.is_object()) {
            Error(where, "not an object");
            return nullptr;
        }
        auto pack = std::make_unique<PackInfo>();
        if (!ReadString(node, "packId", where, pack->packId)) {
            return nullptr;
        }
        where += " (\"" + pack->packId + "\")";
        if (!packIds.insert(pack->packId).second) {
            Error(where, "duplicate pack id; the first pack with it is kept");
            return nullptr;
        }
        std::string unlockType = "None";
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
            Error(where, "\"unlockType\" must be \"None\" or \"Stars\", got \"" + unlockType + "\"");
            return nullptr;
        }
        pack->unlockType = unlockType == "Stars" ? PackUnlockType::Stars : PackUnlockType::None;
        ReadLevelFiles(node, where, *pack);
        return pack;
    }

    void ReadLevelFiles(const Json& node, const std::string& where, PackInfo& pack) {
        if (!node.contains("levelFiles") || !node["levelFiles"].is_array()) {
            Error(where, "\"levelFiles\" must be an array of paths");
            return;
        }
        for (const Json& entry : node["levelFiles"]) {
            if (!entry.is_string()) {
                Error(where, "a level file entry is not a string: " + entry.dump());
                continue;
            }
            std::string path = entry.get<std::string>();
            auto resolved = content.Resolve(path);
            std::error_code ec;
            if (!resolved || !std::filesystem::is_regular_file(*resolved, ec)) {
                Error(where, "level file " + path + " is missing");
                continue;
            }
            std::string id = FirstLine(*resolved);
            if (!id.empty() && !levelIds.insert(id).second) {
                Error(where, "level file " + path + " repeats the level id \"" + id + "\"; it is skipped");
                continue;
            }
            pack.levelFiles.push_back(content.OpenText(path));
        }
    }

    // Only the id line is read here, so listing stays cheap.
    static std::string FirstLine(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::string line;
        std::getline(in, line);
        size_t begin = line.find_first_not_of(" \t\r\v\f");
        size_t end = line.find_last_not_of(" \t\r\v\f");
        return begin == std::string::npos ? std::string() : line.substr(begin, end - begin + 1);
    }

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
        if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            v.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
            Error(where, std::string("\"") + key + "\" must be a 32-bit integer");
            return false;
        }
        out = static_cast<int32_t>(v.get<int64_t>());
        return true;
    }

    const Engine::Content& content;
    std::string fileName;
    std::set<std::string> packIds;
    std::set<std::string> levelIds;
};

}  // namespace

CatalogResult LoadCatalog(const Engine::Content& content, const std::string& fileName) {
    std::string error;
    auto text = content.ReadText(fileName, &error);
    if (!text) {
        return {std::nullopt, "cannot read the catalogue " + fileName + ": " + error};
    }
    Json root = Json::parse(*text, nullptr, false);
    if (root.is_discarded()) {
        return {std::nullopt, "the catalogue " + fileName + " is not valid JSON"};
    }
    if (!root.is_object() || !root.contains("bundles") || !root["bundles"].is_array()) {
        return {std::nullopt, "the catalogue " + fileName + " must be an object with a \"bundles\" array"};
    }
    CatalogReader reader(content, fileName);
    return {reader.Read(root["bundles"]), {}};
}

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
