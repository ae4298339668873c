// The settings file's text through the game's reader, every setting it holds read as each type.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_config.h"
#include "engine/log.h"

// Builds the config from the text, then parses the same text separately to learn which component
// and key names to ask for. The values read are not checked; the getters only have to cope with
// each one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine::CapturingLog quiet;
    quiet.Clear();
    std::string text(reinterpret_cast<const char*>(data), size);
    Orbelle::GameConfig config = Orbelle::GameConfig::FromText(text, "config.json");
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and ends the run below.
    nlohmann::json names = nlohmann::json::parse(text, nullptr, false);
    if (!names.is_object()) {
        return 0;
    }
    for (const auto& [component, settings] : names.items()) {
        if (!settings.is_object()) {
            config.GetInt(component, "missing", 1);
            continue;
        }
        for (const auto& [key, value] : settings.items()) {
            config.GetInt(component, key, 1);
            config.GetCount(component, key, 1);
            config.GetBool(component, key, true);
            config.GetFloat(component, key, 1.0f);
            config.GetString(component, key, "x");
        }
    }
    return 0;
}
