// Loading the title content files.
#include "backend/title_content.h"

#include <date/date.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "backend/backend_crypto.h"
#include "engine/json_text.h"

namespace Backend {
namespace {

using nlohmann::json;

// Values are taken only as JSON strings and never converted: {"limit": "5"} is stored as the text
// 5, while {"limit": 5} throws. LoadFile puts the file's path in front of the message.
std::map<std::string, std::string> TitleDataFrom(const json& file) {
    if (!file.is_object()) {
        throw std::runtime_error("must be an object of text values");
    }
    std::map<std::string, std::string> data;
    for (const auto& [key, value] : file.items()) {
        if (!value.is_string()) {
            throw std::runtime_error("the value of \"" + key + "\" is not text");
        }
        data[key] = value.get<std::string>();
    }
    return data;
}

// Completes a copy of the item, so fields not named here pass through unchanged and the caller's
// JSON stays as it was.
json CatalogItemFrom(const json& item) {
    // The order matters: operator[] on a const json object must not be given a missing key, so
    // contains has to come first.
    if (!item.is_object() || !item.contains("ItemId") || !item["ItemId"].is_string() ||
        item["ItemId"].get<std::string>().empty()) {
        throw std::runtime_error("every Catalog entry needs a non-empty ItemId");
    }
    json full = item;
    for (const char* key : {"DisplayName", "Description", "ItemImageUrl"}) {
        if (!full.contains(key)) {
            full[key] = "";
        } else if (!full[key].is_string()) {
            throw std::runtime_error(std::string(key) + " of " + item["ItemId"].dump() +
                                     " is not text");
        }
    }
    // A missing price list becomes an empty object, but an explicit null is returned as null and
    // refused below.
    json prices = full.value("VirtualCurrencyPrices", json::object());
    if (!prices.is_object()) {
        throw std::runtime_error("VirtualCurrencyPrices must be an object");
    }
    for (const auto& [currency, price] : prices.items()) {
        // The parser stores whole numbers without a minus sign as unsigned, so 0 and 25 pass while
        // -5 and 25.0 throw.
        if (!price.is_number_unsigned()) {
            throw std::runtime_error("the " + currency + " price of " + item["ItemId"].dump() +
                                     " is not a whole number");
        }
    }
    full["VirtualCurrencyPrices"] = prices;
    // Clients read these as required fields; the shipped file need not spell them out.
    full["CatalogVersion"] = "Tasks";
    // Only absent flags are filled in; one the file sets keeps its value.
    for (const char* flag :
         {"CanBecomeCharacter", "IsStackable", "IsTradable", "IsLimitedEdition"}) {
        if (!full.contains(flag)) {
            full[flag] = false;
        }
    }
    if (!full.contains("InitialLimitedEditionCount")) {
        full["InitialLimitedEditionCount"] = 0;
    }
    if (!full.contains("Tags")) {
        full["Tags"] = json::array();
    }
    return full;
}

json CatalogFrom(const json& file) {
    if (!file.is_object() || !file.contains("Catalog") || !file["Catalog"].is_array()) {
        throw std::runtime_error("must be {\"Catalog\": [items]}");
    }
    json items = json::array();
    std::set<std::string> ids;
    for (const auto& item : file["Catalog"]) {
        json full = CatalogItemFrom(item);
        // insert reports false in `second` when the id is already in the set, so a repeated ItemId
        // rejects the whole file instead of one item replacing the other.
        if (!ids.insert(full["ItemId"].get<std::string>()).second) {
            throw std::runtime_error("ItemId " + full["ItemId"].dump() + " appears twice");
        }
        items.push_back(std::move(full));
    }
    return items;
}

// Integers are returned as they are, negative ones included; a fraction such as 1.5 matches
// neither branch and throws.
int64_t NewsTimestamp(const json& value) {
    if (value.is_number_integer()) {
        return value.get<int64_t>();
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        int year = 0, hour = 0, minute = 0, second = 0, length = 0;
        unsigned month = 0, day = 0;
        // %n stores how many characters were read and is not counted in `fields`. If the Z is
        // missing, parsing stops before %n and `length` stays 0. The widths are upper limits, so
        // "2024-1-2T3:4:5Z" is accepted too.
        int fields = std::sscanf(text.c_str(), "%4d-%2u-%2uT%2d:%2d:%2dZ%n", &year, &month, &day,
                                 &hour, &minute, &second, &length);
        date::year_month_day ymd{date::year{year}, date::month{month}, date::day{day}};
        // Comparing `length` with the text's size refuses trailing characters, and ymd.ok()
        // refuses dates such as February 30. The lower bounds are needed because %2d can read
        // "-1".
        if (fields == 6 && length == static_cast<int>(text.size()) && ymd.ok() && hour < 24 &&
            minute < 60 && second < 60 && hour >= 0 && minute >= 0 && second >= 0) {
            // The sum is counted in seconds, the finest unit added: 1970-01-02T00:00:10Z gives
            // 86400 + 10 = 86410.
            auto instant = date::sys_days{ymd} + std::chrono::hours{hour} +
                           std::chrono::minutes{minute} + std::chrono::seconds{second};
            return instant.time_since_epoch().count();
        }
    }
    throw std::runtime_error("a Timestamp must be Unix seconds or \"YYYY-MM-DDTHH:MM:SSZ\"");
}

std::vector<NewsItem> NewsFrom(const json& file) {
    if (!file.is_object() || !file.contains("News") || !file["News"].is_array()) {
        throw std::runtime_error("must be {\"News\": [items]}");
    }
    std::vector<NewsItem> news;
    for (const auto& entry : file["News"]) {
        // A missing key yields a null json, which is not a string, so absent and wrongly typed
        // texts fail the same check.
        if (!entry.is_object() || !entry.value("Title", json()).is_string() ||
            !entry.value("Body", json()).is_string()) {
            throw std::runtime_error("every News entry needs a Title and a Body text");
        }
        NewsItem item;
        item.title = entry["Title"].get<std::string>();
        item.body = entry["Body"].get<std::string>();
        if (entry.contains("Timestamp")) {
            item.timestampUnix = NewsTimestamp(entry["Timestamp"]);
        }
        // Computed once the timestamp is set, because the id covers it; an entry without a
        // Timestamp is hashed with 0 and so gets the same id on every load.
        item.newsId = NewsIdFor(item.title, item.body, item.timestampUnix);
        news.push_back(std::move(item));
    }
    return news;
}

// Runs one file's reader, turning its complaint into "file: reason".
template <typename Read>
void LoadFile(const std::filesystem::path& path, Read read) {
    // Read outside the try block because ReadJsonFile already names the file in its errors;
    // inside, the path would appear twice.
    std::optional<json> file = ReadJsonFile(path);
    if (!file) {
        return;
    }
    try {
        read(*file);
    } catch (const std::exception& e) {
        throw std::runtime_error(path.string() + ": " + e.what());
    }
}

}  // namespace

std::optional<json> ReadJsonFile(const std::filesystem::path& path) {
    std::error_code ignored;
    // The error_code overload keeps exists from throwing on a file system error.
    if (path.empty() || !std::filesystem::exists(path, ignored)) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error(path.string() + ": cannot be read");
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string problem;
    std::optional<json> value = Engine::ParseJsonText(text.str(), &problem);
    if (!value) {
        throw std::runtime_error(path.string() + ": " + problem);
    }
    return value;
}

bool LoadTitleContent(const TitleContentFiles& files, TitleContent* content, std::string* error) {
    try {
        // Everything is gathered in a local object and moved out only after all three files have
        // loaded, so a failure leaves *content untouched. The first bad file ends the loading.
        TitleContent loaded;
        LoadFile(files.titleData, [&](const json& f) { loaded.titleData = TitleDataFrom(f); });
        LoadFile(files.catalogTasks, [&](const json& f) { loaded.tasksCatalog = CatalogFrom(f); });
        LoadFile(files.news, [&](const json& f) { loaded.news = NewsFrom(f); });
        *content = std::move(loaded);
        return true;
    } catch (const std::exception& e) {
        // The caller may pass null for `error` when it needs only the result; `content` must not
        // be null.
        if (error) {
            *error = e.what();
        }
        return false;
    }
}

std::filesystem::path ShippedContentDir() {
    return ORBELLE_DEFAULT_CONTENT_DIR;
}

std::string NewsIdFor(const std::string& title, const std::string& body, int64_t timestampUnix) {
    // The 64 hex digits of the hash are cut to 16. Changing the title, body or time gives a
    // different id.
    return Sha256Hex(title + "\n" + body + "\n" + std::to_string(timestampUnix)).substr(0, 16);
}

// Only joins paths and does not touch the disk; whether a file exists is found out when it is
// read.
TitleContentFiles TitleContentIn(const std::filesystem::path& contentDir) {
    TitleContentFiles files;
    files.titleData = contentDir / "backend" / "title_data.json";
    files.catalogTasks = contentDir / "backend" / "catalog_tasks.json";
    files.news = contentDir / "backend" / "news.json";
    files.gameCatalog = contentDir / "catalog.json";
    files.rewards = contentDir / "rewards.json";
    files.catalogImages = {contentDir / "backend" / "images"};
    return files;
}

}  // namespace Backend
