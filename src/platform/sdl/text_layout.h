// Line breaking for labels: rich-text runs laid into lines that fit a width, independent of the
// font back end (the renderer measures with SDL_ttf, tests with a fixed-advance font).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math_types.h"
#include "engine/ui/rich_text.h"

namespace Engine {

// One colour's stretch of a line, `x` pixels from the line's start.
struct TextPiece {
    std::string text;
    Color color;
    float x = 0;
    float width = 0;
};

struct TextLine {
    std::vector<TextPiece> pieces;
    float width = 0;
};

// Width in pixels of `text` set in one line.
using MeasureText = std::function<float(std::string_view text)>;

// Lays `runs` into lines at most `maxWidth` wide: '\n' always breaks; otherwise lines break at
// spaces (the space at a break is dropped), and a word wider than the line breaks between
// characters. A non-positive width breaks only at '\n'. Empty text gives no lines; each '\n'
// gives a line even when empty.
std::vector<TextLine> LayoutText(const std::vector<RichTextRun>& runs, float maxWidth,
                                 const MeasureText& measure);

}  // namespace Engine
