// Reading the fields of a Client call's JSON body. Each reader throws ApiFailure (InvalidParams)
// naming the field when it has the wrong type, so handlers read like the wire tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Backend {

// Absent and null are "not given".
std::optional<std::string> OptionalString(const nlohmann::json& body, const char* name);
std::optional<bool> OptionalBool(const nlohmann::json& body, const char* name);
std::optional<int64_t> OptionalInteger(const nlohmann::json& body, const char* name);
std::optional<std::vector<std::string>> OptionalStringList(const nlohmann::json& body,
                                                           const char* name);
// The field when it is an object; none when absent or null.
const nlohmann::json* OptionalObject(const nlohmann::json& body, const char* name);

// True when `text` holds a control character (C0, DEL or C1; `text` is valid UTF-8).
bool HasControlCharacter(const std::string& text);
// The number of code points in valid UTF-8 `text`.
size_t CodePointCount(const std::string& text);

}  // namespace Backend
