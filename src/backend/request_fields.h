// Reading the fields of a Client call's JSON body. Each reader throws ApiFailure (InvalidParams)
// naming the field when it has the wrong type, so handlers read as a list of the call's fields.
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
// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(const std::string& text);
// True when valid UTF-8 `text` holds a space (U+0020 or another Unicode space separator).
bool HasSpace(const std::string& text);
// True when valid UTF-8 `text` holds a line or paragraph separator (U+2028, U+2029) or a
// bidirectional mark, embedding, override or isolate (U+200E, U+200F, U+202A-U+202E,
// U+2066-U+2069): they change how the text around them is shown to whoever reads it.
bool HasLineSeparatorOrDirectionMark(const std::string& text);

// An e-mail address as cash-out takes it: valid UTF-8 of at most 254 code points, exactly one "@"
// with text on both sides, and no spaces, control characters, separators or direction marks.
bool IsEmailAddress(const std::string& text);

}  // namespace Backend
