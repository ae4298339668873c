// The kept awards as a JSON list of {"amount": N, "source": "…"} in one preference string.
#include "rewards/kept_awards.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/json_text.h"
#include "engine/log.h"
#include "engine/prefs.h"

namespace {

// Read as unsigned first: a huge count must not wrap into range on its way to a signed type.
bool FitsAnInt(const nlohmann::json& value) {
    // The parser stores non-negative integers as unsigned and negative ones as signed, so 5 is
    // decided here and -5 below. 2147483648 is one too large and fails; a fraction such as 5.0 is
    // no integer and fails too.
    if (value.is_number_unsigned()) {
        return value.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX);
    }
    return value.is_number_integer() && value.get<int64_t>() >= INT32_MIN &&
           value.get<int64_t>() <= INT32_MAX;
}

}  // namespace

std::vector<KeptAward> ReadKeptAwards(Engine::PreferenceStore& prefs, const std::string& key) {
    if (!prefs.HasKey(key)) {
        return {};
    }
    std::string text = prefs.GetString(key, "");
    // Text that does not parse becomes a null value, which is no array and so takes the same path
    // as a wrong structure.
    nlohmann::json list = Engine::ParseJsonText(text).value_or(nlohmann::json());
    std::vector<KeptAward> awards;
    bool readable = list.is_array();
    for (const auto& entry : readable ? list : nlohmann::json::array()) {
        auto amount = entry.find("amount");
        auto source = entry.find("source");
        // The object test comes first, so the lookups' results are used only for entries that can
        // have keys.
        if (!entry.is_object() || amount == entry.end() || !FitsAnInt(*amount) ||
            source == entry.end() || !source->is_string()) {
            // One bad entry condemns the whole list: the awards read before it are dropped as
            // well.
            readable = false;
            break;
        }
        awards.push_back({static_cast<int>(amount->get<int64_t>()), source->get<std::string>()});
    }
    if (!readable) {
        Engine::Log::Error("The kept awards \"" + key + "\" cannot be read and are dropped: " +
                           text.substr(0, 200));
        prefs.DeleteKey(key);
        prefs.Flush();
        return {};
    }
    return awards;
}

void KeepAwards(Engine::PreferenceStore& prefs, const std::string& key,
                const std::vector<KeptAward>& awards) {
    if (awards.empty()) {
        if (!prefs.HasKey(key)) {
            return;
        }
        prefs.DeleteKey(key);
    } else {
        nlohmann::json list = nlohmann::json::array();
        for (const KeptAward& award : awards) {
            // A list of pairs that each start with a string becomes a JSON object, which is the
            // form ReadKeptAwards expects.
            list.push_back({{"amount", award.amount}, {"source", award.source}});
        }
        prefs.SetString(key, list.dump());
    }
    prefs.Flush();
}
