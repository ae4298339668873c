// The save file's JSON writer: compact one-line text, map members in insertion order.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/save_value.h"

namespace Tavik::Utilities {

// Writes `data` as JSON with no whitespace. Strings get standard JSON escaping (quote, backslash
// and control characters), so ordinary ids come out unchanged and any valid UTF-8 text reads back
// as it was. Limit: invalid UTF-8 bytes are written as U+FFFD so the file stays readable, hence
// such a string does not round-trip (ids are content and are expected to be valid UTF-8).
// With `addQuoteEscapes` the whole text is escaped once more so it can sit inside another quoted
// string: every quote the writer emits becomes \". Decision: backslashes (those of escaped
// strings) are doubled as well, since otherwise the embedded text would not unquote back to the
// plain form; for ordinary ids, which hold none, the output is the quote-only form.
// Returns none, with `error` naming where, when `data` holds none.
std::optional<std::string> ConvertToJsonString(const SaveValue& data, bool addQuoteEscapes = false,
                                               std::string* error = nullptr);

// Appends `text` as a quoted JSON string with standard escaping.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace Tavik::Utilities
