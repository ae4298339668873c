// The shipped title content (content/backend/*.json): title data defaults, the "Tasks" offer
// catalogue and the first news; read at start, never written back to the files.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/store.h"

namespace Backend {

// Where the shipped title content lies (each file optional).
struct TitleContentFiles {
    std::filesystem::path titleData;     // {"key": "value", …}
    std::filesystem::path catalogTasks;  // {"Catalog": [CatalogItem, …]}
    std::filesystem::path news;          // {"News": [{"Title","Body"[,"Timestamp"]}, …]}
    // The game's catalogue, read only to bound the level award.
    std::filesystem::path gameCatalog;
    // The game's prizes (content/rewards.json), read only for the spin wheel's pieces.
    std::filesystem::path rewards;
    // The folders of the offers' pictures, served under /catalog/images/NAME from the first folder
    // that holds NAME (a content overlay's folder first). A catalogue item whose ItemImageUrl has
    // no scheme ("images/NAME") is answered with the server's base URL before it.
    std::vector<std::filesystem::path> catalogImages;
};

struct TitleContent {
    std::map<std::string, std::string> titleData;
    // The "Tasks" catalogue's items, each completed with every field a client requires.
    nlohmann::json tasksCatalog = nlohmann::json::array();
    // Seeds an empty store. A timestamp of 0 means "the moment it is seeded".
    std::vector<NewsItem> news;
};

// Reads the files `files` names. An empty path or a missing file gives nothing; a file that is not
// valid gives false with the file and the reason in `error`.
bool LoadTitleContent(const TitleContentFiles& files, TitleContent* content, std::string* error);

// The title content files inside a content folder laid out like the shipped one:
// backend/title_data.json, backend/catalog_tasks.json, backend/news.json, catalog.json and
// rewards.json.
TitleContentFiles TitleContentIn(const std::filesystem::path& contentDir);

// The file's JSON; none when the path is empty or the file is missing. Throws std::runtime_error
// naming the file when it cannot be read or parsed.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path);

// The content folder this build ships (the repository's content/).
std::filesystem::path ShippedContentDir();

// A stable id for a news item: 16 hex characters from its title, body and time.
std::string NewsIdFor(const std::string& title, const std::string& body, int64_t timestampUnix);

}  // namespace Backend
