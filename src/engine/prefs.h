// The preference store: small int and string values by key, as the rewards layer keeps them.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace Engine {

class PreferenceStore {
  public:
    virtual ~PreferenceStore() = default;
    // The stored int, or `fallback` when the key is absent or holds a string.
    virtual int GetInt(const std::string& key, int fallback = 0) const = 0;
    // The stored string, or `fallback` when the key is absent or holds an int.
    virtual std::string GetString(const std::string& key,
                                  const std::string& fallback = "") const = 0;
    // Setting a key replaces its value whatever type it held.
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    // Writes pending changes to storage; false when that failed (the reason is logged).
    virtual bool Flush() = 0;
    // The value as text ("-" style absence is the caller's choice): none when absent.
    virtual std::optional<std::string> ValueText(const std::string& key) const = 0;
};

// Keeps the values in a JSON object in one file ({"key": 3, "other": "text"}), written atomically
// on Flush. A file that cannot be read as such an object is logged as an error and moved aside to
// "<file>.corrupt-<UTC timestamp>"; the store then starts empty. If it cannot be moved aside it is
// never overwritten: that run's values stay in memory and Flush reports the failure.
class FilePreferenceStore : public PreferenceStore {
  public:
    // Reads `path` at once; `utcTimestamp` names a corrupt file's kept copy.
    FilePreferenceStore(std::filesystem::path path, const std::string& utcTimestamp);

    int GetInt(const std::string& key, int fallback = 0) const override;
    std::string GetString(const std::string& key, const std::string& fallback = "") const override;
    void SetInt(const std::string& key, int value) override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    bool Flush() override;
    std::optional<std::string> ValueText(const std::string& key) const override;

    const std::filesystem::path& Path() const { return path; }

  private:
    void Load(const std::string& utcTimestamp);

    std::filesystem::path path;
    std::map<std::string, std::variant<int, std::string>> values;
    bool dirty = false;
    bool writable = true;
};

}  // namespace Engine
