// Typed, forgiving access to the component settings file.
#include "app/game_config.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/json_text.h"
#include "engine/log.h"

namespace Orbelle {

// Holds the parsed settings file and answers typed lookups from it. Load reads the text and
// FromText parses it into `root`; a failure at either step leaves `root` an empty object, so the
// getters need no error state. Each getter goes through Find, returns the fallback when that gives
// null, and checks the JSON type before converting, because a mismatched conversion in
// nlohmann::json throws. Nothing changes `root` after loading, so the pointers Find returns stay
// valid while a getter uses them.
struct GameConfig::Data {
    std::string fileName;
    nlohmann::json root = nlohmann::json::object();

    const nlohmann::json* Find(const std::string& component, const std::string& key) const {
        auto c = root.find(component);
        // A component that is not an object counts as absent. FromText has already logged it, so
        // with {"GameManager":5} every lookup under GameManager quietly yields its fallback.
        if (c == root.end() || !c->is_object()) {
            return nullptr;
        }
        auto k = c->find(key);
        return k == c->end() ? nullptr : &*k;
    }
    void WrongType(const std::string& component, const std::string& key, const char* wanted) const {
        Engine::Log::Error(fileName + ": " + component + "." + key + " must be " + wanted +
                           "; the default is kept");
    }
};

// The getters dereference `data` unchecked, so even an empty configuration allocates it. A
// moved-from object holds null and must be assigned again before use.
GameConfig::GameConfig() : data(std::make_unique<Data>()) {}
// Defined here, where Data is complete; unique_ptr cannot delete the type the header only
// declares.
GameConfig::~GameConfig() = default;
GameConfig::GameConfig(GameConfig&&) noexcept = default;
GameConfig& GameConfig::operator=(GameConfig&&) noexcept = default;

GameConfig GameConfig::Load(const Engine::Content& content, const std::string& fileName) {
    if (!content.Exists(fileName)) {
        return GameConfig();
    }
    std::string error;
    auto text = content.ReadText(fileName, &error);
    if (!text) {
        Engine::Log::Error("Cannot read " + fileName + ": " + error);
        return GameConfig();
    }
    return FromText(*text, fileName);
}

GameConfig GameConfig::FromText(const std::string& text, const std::string& fileName) {
    GameConfig config;
    config.data->fileName = fileName;
    std::string error;
    std::optional<nlohmann::json> read = Engine::ParseJsonText(text, &error);
    if (!read || !read->is_object()) {
        // The parser's reason is added only when parsing failed; valid JSON of another kind, such
        // as an array, has none.
        Engine::Log::Error(fileName + " is not a JSON object" +
                           (read ? std::string() : " (" + error + ")") +
                           "; every setting keeps its default");
        return config;
    }
    nlohmann::json parsed = std::move(*read);
    // This pass only reports. Bad entries stay in `root`, and the other components remain usable.
    for (const auto& [component, settings] : parsed.items()) {
        if (!settings.is_object()) {
            Engine::Log::Error(fileName + ": \"" + component +
                               "\" must hold an object of settings");
        }
    }
    config.data->root = std::move(parsed);
    return config;
}

int GameConfig::GetInt(const std::string& component, const std::string& key, int fallback) const {
    const nlohmann::json* v = data->Find(component, key);
    if (!v) {
        return fallback;
    }
    // The parser stores non-negative integers as unsigned, so they are compared unsigned:
    // 18446744073709551615 read as int64_t would wrap to -1 and pass. So 3000000000 is refused, -5
    // takes the signed branch and fits, and 5.0 is refused as a floating-point value.
    bool fits = v->is_number_unsigned()
                    ? v->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                    : v->is_number_integer() &&
                          v->get<int64_t>() >= std::numeric_limits<int>::min() &&
                          v->get<int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) {
        data->WrongType(component, key, "a 32-bit integer");
        return fallback;
    }
    return static_cast<int>(v->get<int64_t>());
}

int GameConfig::GetCount(const std::string& component, const std::string& key,
                         int fallback) const {
    int value = GetInt(component, key, fallback);
    if (value < 0) {
        Engine::Log::Error(data->fileName + ": " + component + "." + key + " is " +
                           std::to_string(value) + ", below 0; read as 0");
        return 0;
    }
    return value;
}

bool GameConfig::GetBool(const std::string& component, const std::string& key,
                         bool fallback) const {
    const nlohmann::json* v = data->Find(component, key);
    if (!v) {
        return fallback;
    }
    if (!v->is_boolean()) {
        data->WrongType(component, key, "true or false");
        return fallback;
    }
    return v->get<bool>();
}

float GameConfig::GetFloat(const std::string& component, const std::string& key,
                           float fallback) const {
    const nlohmann::json* v = data->Find(component, key);
    if (!v) {
        return fallback;
    }
    // Integers pass too: 5 reads as 5.0f.
    if (!v->is_number()) {
        data->WrongType(component, key, "a number");
        return fallback;
    }
    return v->get<float>();
}

std::string GameConfig::GetString(const std::string& component, const std::string& key,
                                  const std::string& fallback) const {
    const nlohmann::json* v = data->Find(component, key);
    if (!v) {
        return fallback;
    }
    if (!v->is_string()) {
        data->WrongType(component, key, "a string");
        return fallback;
    }
    return v->get<std::string>();
}

}  // namespace Orbelle
