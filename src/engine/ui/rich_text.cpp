// Parsing colour tags into runs of one colour.
#include "engine/ui/rich_text.h"

#include <optional>

namespace Engine {
namespace {

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

// "#RRGGBB" or "#RRGGBBAA"; none when malformed.
std::optional<Color> ParseHexColor(std::string_view hex, float baseAlpha) {
    // The size is tested first so an empty value is never indexed; the two allowed lengths also
    // guarantee that the digits below come in whole pairs.
    if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#') {
        return std::nullopt;
    }
    // The six-digit form never writes the fourth channel, so the base alpha stays.
    float channels[4] = {0, 0, 0, baseAlpha};
    for (size_t i = 1, channel = 0; i < hex.size(); i += 2, ++channel) {
        auto high = HexDigit(hex[i]);
        auto low = HexDigit(hex[i + 1]);
        if (!high || !low) {
            return std::nullopt;
        }
        // "#FF8000" gives 255, 128 and 0, so about 1, 0.5 and 0.
        channels[channel] = static_cast<float>(*high * 16 + *low) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

void Append(std::vector<RichTextRun>& runs, std::string_view piece, Color color) {
    if (piece.empty()) {
        return;
    }
    // Merging here lets the parser add text in small pieces: "a<b" arrives as three pieces and
    // still becomes one run.
    if (!runs.empty() && runs.back().color == color) {
        runs.back().text += piece;
    } else {
        runs.push_back({std::string(piece), color});
    }
}

constexpr std::string_view kOpenPrefix = "<color=";
constexpr std::string_view kClose = "</color>";

}  // namespace

std::vector<RichTextRun> ParseRichText(std::string_view text, Color baseColor) {
    std::vector<RichTextRun> runs;
    // The base colour stays at the bottom and is never popped, so stack.back() is valid
    // throughout.
    std::vector<Color> stack{baseColor};
    size_t pos = 0;
    while (pos < text.size()) {
        size_t tag = text.find('<', pos);
        if (tag == std::string_view::npos) {
            Append(runs, text.substr(pos), stack.back());
            break;
        }
        Append(runs, text.substr(pos, tag - pos), stack.back());
        std::string_view rest = text.substr(tag);
        // With only the base colour left, a closing tag has nothing to close and falls through to
        // plain text.
        if (rest.starts_with(kClose) && stack.size() > 1) {
            stack.pop_back();
            pos = tag + kClose.size();
            continue;
        }
        if (rest.starts_with(kOpenPrefix)) {
            size_t end = rest.find('>');
            if (end != std::string_view::npos) {
                std::string_view value = rest.substr(kOpenPrefix.size(), end - kOpenPrefix.size());
                // The alpha comes from the base colour, not from the enclosing tag, even when tags
                // are nested.
                if (auto color = ParseHexColor(value, baseColor.a)) {
                    stack.push_back(*color);
                    // `end` counts from the '<', so the tag's position is added to continue just
                    // after the '>'.
                    pos = tag + end + 1;
                    continue;
                }
            }
        }
        // Not a tag we understand: the '<' is plain text.
        Append(runs, "<", stack.back());
        // Only the '<' is consumed, so what follows is scanned again: in "<<color=#FF0000>" the
        // first '<' is text and the second opens a tag. Each pass moves pos forward, so the loop
        // ends.
        pos = tag + 1;
    }
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string plain;
    // The colour passed in does not matter, as only the text of the runs is used.
    for (const RichTextRun& run : ParseRichText(text, Color::White())) {
        plain += run.text;
    }
    return plain;
}

}  // namespace Engine
