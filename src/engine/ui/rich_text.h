// Splits a rich-text string into runs of one colour. Understood tags: <color=#RRGGBB>,
// <color=#RRGGBBAA> and </color>, nestable; anything else (a malformed or unknown tag, a stray
// </color>) stays in the text as written, so a bad label shows its raw text rather than vanishing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math_types.h"

namespace Engine {

struct RichTextRun {
    std::string text;
    Color color;
    friend bool operator==(const RichTextRun&, const RichTextRun&) = default;
};

// Runs in order; adjacent text of the same colour is merged; empty runs are left out. Text outside
// any tag takes `baseColor`; a tag without alpha keeps the base colour's alpha.
std::vector<RichTextRun> ParseRichText(std::string_view text, Color baseColor);

// The text with every understood tag removed.
std::string StripRichText(std::string_view text);

}  // namespace Engine
