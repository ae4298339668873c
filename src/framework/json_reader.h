// Reads JSON text into save values, the form the save file's sections are handed out in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "framework/save_value.h"

namespace Tavik::Utilities {

// Deeper nesting than this is refused rather than risking the stack on a damaged file.
constexpr size_t kMaxJsonDepth = 256;

// Parses standard JSON text. Objects keep their member order (a repeated key keeps its first
// place and takes its last value); null and numbers that are not 32-bit integers read as none.
// Returns none, with `error` saying what is wrong and where, when the text is not valid JSON or
// nests deeper than kMaxJsonDepth. Runs in time linear in the text's length.
std::optional<SaveValue> ParseJsonString(std::string_view text, std::string* error = nullptr);

}  // namespace Tavik::Utilities
