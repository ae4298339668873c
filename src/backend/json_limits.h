// Reading request bodies: a nesting check that runs before the parser (flat, no recursion), then
// the parse itself, with the errors PlayFab's Client API answers.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace Backend {

// Request bodies may nest objects and arrays at most this deep (the body's own object counts).
inline constexpr int kMaxJsonDepth = 32;

// The deepest nesting of objects and arrays in `text`, brackets inside strings not counted; stops
// early and answers `stopAbove` + 1 once the text goes deeper than `stopAbove`. Tolerates text
// that is not JSON (the parser reports that).
int JsonNestingDepth(std::string_view text, int stopAbove);

// The body as a JSON object. Throws ApiFailure (InvalidParams) when it is nested deeper than
// kMaxJsonDepth, is not JSON, or is not an object.
nlohmann::json ParseRequestBody(std::string_view body);

}  // namespace Backend
