// Line breaking for labels: rich-text runs laid into lines that fit a width, independent of the
// font back end (the renderer measures with SDL_ttf, tests with a fixed-advance font).
#pragma once

#include <functional>
#include <optional>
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

// A one-line label's size and left edge, in pixels, when centred away from its rect's middle.
struct CentredLine {
    int fontPixels = 0;
    float left = 0;
};

// The largest font size from `fontPixels` down to `minFontPixels` at which one line
// (`lineWidthAt` gives its width at a size) lies within [0, rectWidth] when centred on `centre`;
// nothing when none does.
std::optional<CentredLine> FitCentredOn(float centre, float rectWidth, int fontPixels,
                                        int minFontPixels,
                                        const std::function<float(int fontPixels)>& lineWidthAt);

}  // namespace Engine
