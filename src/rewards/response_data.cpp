// Reading the scripts' result records.
#include "rewards/response_data.h"

#include <nlohmann/json.hpp>

#include "engine/json_text.h"

namespace {

// Turns a script's optional JSON text into a typed record in two stages: ParsedObject admits only
// a JSON object, then each reader checks the fields it needs. The first check that fails passes
// its reason to Say and ends the read with none. On success `why` is left as it was, so it means
// something only when the result is empty.
void Say(std::string* why, const std::string& text) {
    if (why) {
        *why = text;
    }
}

std::optional<nlohmann::json> ParsedObject(const std::optional<std::string>& text,
                                           std::string* why) {
    if (!text) {
        Say(why, "the script returned nothing");
        return std::nullopt;
    }
    std::optional<nlohmann::json> parsed = Engine::ParseJsonText(*text);
    if (!parsed || !parsed->is_object()) {
        Say(why, "the script's result is not a JSON object");
        return std::nullopt;
    }
    return parsed;
}

// A missing key and a value that is not text both give `fallback`; the type is tested first
// because get<std::string>() throws on any other type.
std::string TextOr(const nlohmann::json& object, const char* key, const std::string& fallback) {
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

}  // namespace

std::optional<ResponseData> ReadResponseData(const std::optional<std::string>& json,
                                             std::string* why) {
    auto parsed = ParsedObject(json, why);
    if (!parsed) {
        return std::nullopt;
    }
    auto type = parsed->find("type");
    auto success = parsed->find("success");
    auto data = parsed->find("data");
    // Each end() test stands before its type test because an end iterator must not be
    // dereferenced. A record whose `success` is false still passes, so the caller has to check
    // that field itself.
    if (type == parsed->end() || !type->is_string() || success == parsed->end() ||
        !success->is_boolean() || data == parsed->end() || !data->is_string()) {
        Say(why, "the script's result lacks a text type, a boolean success or a text data");
        return std::nullopt;
    }
    return ResponseData{type->get<std::string>(), success->get<bool>(), data->get<std::string>()};
}

std::optional<RootObject> ReadSucceededRootObject(const std::optional<std::string>& json,
                                                  std::string* why) {
    auto parsed = ParsedObject(json, why);
    if (!parsed) {
        return std::nullopt;
    }
    auto success = parsed->find("success");
    // A missing or non-boolean `success` counts as a refusal too: {"success":1} gives "refused: no
    // reason given".
    if (success == parsed->end() || !success->is_boolean() || !success->get<bool>()) {
        // A refusal's data is the server's message to the player.
        Say(why, "refused: " + TextOr(*parsed, "data", "no reason given"));
        return std::nullopt;
    }
    auto data = parsed->find("data");
    if (data == parsed->end() || !data->is_object()) {
        Say(why, "the answer has no data object");
        return std::nullopt;
    }
    RootObject record;
    record.type = TextOr(*parsed, "type", "");
    record.success = true;
    record.data.email = TextOr(*data, "email", "");
    record.data.gamertag = TextOr(*data, "gamertag", "");
    return record;
}
