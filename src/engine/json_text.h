// Whole-text JSON reading for the readers of files and answers.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Parses `text` as exactly one JSON value. The platform's parser takes a NUL byte for the end of
// the input, so "{…}\0anything" would read as the object: no valid JSON text holds a raw NUL, and
// one anywhere is refused. None, with `error` ("a NUL byte at byte N" or "not valid JSON (at byte
// N)") when given, for text that is not one JSON value. Objects are std::map based, so reading
// stays O(n log n) however many keys an object has.
std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string* error = nullptr);

// For readers with their own parser: empty when `text` holds no NUL byte, else where it is.
std::string NulByteProblem(std::string_view text);

}  // namespace Engine
