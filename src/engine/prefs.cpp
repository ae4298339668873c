// The preference store kept in one JSON file.
#include "engine/prefs.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/json_text.h"
#include "engine/log.h"

namespace Engine {

// Loads int and string preferences from one JSON file into a map, answers reads from memory and
// writes the whole map back on Flush. Setters and deletions only mark the store dirty, and Flush
// skips the write when nothing is marked. If the file found at load must not be touched, writable
// turns false and stays so, and Flush then reports failure for pending changes. Nothing is written
// on destruction, so the owner has to call Flush to keep changes.
FilePreferenceStore::FilePreferenceStore(std::filesystem::path file,
                                         const std::string& utcTimestamp)
    : path(std::move(file)) {
    Load(utcTimestamp);
}

void FilePreferenceStore::Load(const std::string& utcTimestamp) {
    RemoveLeftoverTemporary(path);
    std::error_code ec;
    // symlink_status reports a link as a link instead of following it to its target. With an error
    // code it does not throw: a failed query gives a type that is neither not_found nor regular,
    // and so ends in the branch that leaves the file alone.
    std::filesystem::file_type type = std::filesystem::symlink_status(path, ec).type();
    // A missing file is an ordinary first run: the store starts empty and stays writable, so the
    // first Flush with changes creates it.
    if (type == std::filesystem::file_type::not_found) {
        return;
    }
    // A FIFO would block the start and a link would be replaced by the next write: such a file
    // is left alone and this run keeps its values in memory.
    if (type != std::filesystem::file_type::regular) {
        Log::Error("The preference store " + path.string() +
                   " is not a regular file; it is left alone and this run starts empty");
        writable = false;
        return;
    }
    std::string error;
    auto text = ReadWholeFile(path, &error);
    std::string problem;
    nlohmann::json parsed;
    if (!text) {
        problem = error;
    } else {
        std::optional<nlohmann::json> read = ParseJsonText(*text, &problem);
        if (read && !read->is_object()) {
            problem = "not a JSON object";
        } else if (read) {
            parsed = std::move(*read);
            for (const auto& [key, value] : parsed.items()) {
                // The parser stores non-negative integers as unsigned and negative ones as signed,
                // so each kind has its own range check. 2147483648 arrives unsigned and is refused
                // for exceeding the int maximum, -2147483648 arrives signed and passes, and 1.5
                // fails both tests.
                bool isInt = value.is_number_integer() && !value.is_number_unsigned()
                                 ? value.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                       value.get<int64_t>() <= std::numeric_limits<int>::max()
                                 : value.is_number_unsigned() &&
                                       value.get<uint64_t>() <=
                                           static_cast<uint64_t>(std::numeric_limits<int>::max());
                if (!isInt && !value.is_string()) {
                    // One unusable value condemns the whole file; the message names the first one
                    // found.
                    problem =
                        "the value of \"" + key + "\" is neither a 32-bit integer nor a string";
                    break;
                }
            }
        }
    }
    // Values are copied only after the whole object has passed the checks, so a file rejected
    // halfway leaves no partial set behind.
    if (problem.empty()) {
        for (const auto& [key, value] : parsed.items()) {
            if (value.is_string()) {
                values[key] = value.get<std::string>();
            } else {
                values[key] = static_cast<int>(value.get<int64_t>());
            }
        }
        return;
    }
    // Unreadable files, invalid JSON, a top-level value that is not an object and unusable values
    // all end up here.
    auto kept = MoveAsideCorrupt(path, utcTimestamp);
    Log::Error("The preference store " + path.string() + " is corrupt (" + problem + "); " +
               (kept ? "kept as " + kept->string() : std::string("left in place")) +
               ", starting empty");
    if (!kept) {
        // It could not be moved aside: never write over it; this run keeps its values in memory.
        writable = false;
    }
}

int FilePreferenceStore::GetInt(const std::string& key, int fallback) const {
    auto it = values.find(key);
    // A value of the other type counts as absent; numeric strings are not converted, so a stored
    // "3" yields the fallback.
    if (it == values.end() || !std::holds_alternative<int>(it->second)) {
        return fallback;
    }
    return std::get<int>(it->second);
}

std::string FilePreferenceStore::GetString(const std::string& key,
                                           const std::string& fallback) const {
    auto it = values.find(key);
    if (it == values.end() || !std::holds_alternative<std::string>(it->second)) {
        return fallback;
    }
    return std::get<std::string>(it->second);
}

void FilePreferenceStore::SetInt(const std::string& key, int value) {
    values[key] = value;
    dirty = true;
}

void FilePreferenceStore::SetString(const std::string& key, const std::string& value) {
    values[key] = value;
    dirty = true;
}

bool FilePreferenceStore::HasKey(const std::string& key) const {
    return values.count(key) > 0;
}

void FilePreferenceStore::DeleteKey(const std::string& key) {
    // erase must stand left of the ||, otherwise an already dirty store would skip the deletion.
    // Deleting an absent key leaves the flag as it was.
    dirty = values.erase(key) > 0 || dirty;
}

void FilePreferenceStore::DeleteAll() {
    values.clear();
    dirty = true;
}

bool FilePreferenceStore::Flush() {
    if (!dirty) {
        return true;
    }
    if (!writable) {
        Log::Error("The preference store " + path.string() +
                   " is kept unchanged this run (it is corrupt and could not be moved aside, or "
                   "is not a regular file); changes are not saved");
        // Clearing the flag reports the loss once for each batch of changes rather than at every
        // Flush. The values themselves remain readable in memory.
        dirty = false;
        return false;
    }
    // Starting from an explicit object makes an empty map write {} and not null, which the next
    // Load would reject as not an object.
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        if (std::holds_alternative<int>(value)) {
            out[key] = std::get<int>(value);
        } else {
            out[key] = std::get<std::string>(value);
        }
    }
    std::string error;
    // Invalid UTF-8 in a value is replaced rather than failing the whole write.
    if (!WriteWholeFileAtomic(
            path, out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
            &error)) {
        // The flag stays set on this path, so the next Flush tries the write again.
        Log::Error("Cannot write the preference store: " + error);
        return false;
    }
    dirty = false;
    return true;
}

std::optional<std::string> FilePreferenceStore::ValueText(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end()) {
        return std::nullopt;
    }
    if (std::holds_alternative<int>(it->second)) {
        return std::to_string(std::get<int>(it->second));
    }
    return std::get<std::string>(it->second);
}

}  // namespace Engine
