// content/config.json: component settings keyed by component type name, for example
// {"GameManager":{"startingHints":5}}. An absent key keeps the component's default; a value of the
// wrong type is logged as an error naming the file and the key, and the default is kept.
#pragma once

#include <memory>
#include <string>

#include "engine/content.h"

namespace Orbelle {

class GameConfig {
  public:
    // An empty configuration: every setting keeps its default.
    GameConfig();
    ~GameConfig();
    GameConfig(GameConfig&&) noexcept;
    GameConfig& operator=(GameConfig&&) noexcept;

    // Reads `fileName` from the content folder; a missing file is no error, a malformed one is.
    static GameConfig Load(const Engine::Content& content,
                           const std::string& fileName = "config.json");
    static GameConfig FromText(const std::string& text, const std::string& fileName);

    int GetInt(const std::string& component, const std::string& key, int fallback) const;
    // A count: as GetInt, but a value below 0 reads as 0 with an error.
    int GetCount(const std::string& component, const std::string& key, int fallback) const;
    bool GetBool(const std::string& component, const std::string& key, bool fallback) const;
    float GetFloat(const std::string& component, const std::string& key, float fallback) const;
    std::string GetString(const std::string& component, const std::string& key,
                          const std::string& fallback) const;

  private:
    struct Data;
    std::unique_ptr<Data> data;
};

}  // namespace Orbelle
