// The save file's JSON writer: compact one-line text, map members in insertion order.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/save_value.h"

namespace Tavik::Utilities {

// Writes `data` as JSON with no whitespace. Strings get standard JSON escaping (quote, backslash
// and control characters; invalid UTF-8 bytes become U+FFFD so the text stays readable), so
// ordinary ids come out unchanged. With `addQuoteEscapes` the whole text is escaped once more so
// it can sit inside another quoted string: every quote the writer emits becomes \" (and
// backslashes become \\). Returns none, with `error` naming where, when `data` holds none.
std::optional<std::string> ConvertToJsonString(const SaveValue& data, bool addQuoteEscapes = false,
                                               std::string* error = nullptr);

// Appends `text` as a quoted JSON string with standard escaping.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace Tavik::Utilities
