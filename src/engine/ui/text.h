// A text label. With rich text on, <color=#RRGGBB>…</color> tags colour parts of the string
// (rich_text.h parses them for the renderer and for tests).
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace Engine {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Graphic {
  public:
    Text() { raycastTarget = false; }

    std::string text;
    // Canvas units.
    float fontSize = 48;
    bool bold = false;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool richText = true;
    // For a one-line centred label whose rect lies off its parent's centre (a title between a
    // bar's buttons): the line is centred on the parent's centre whenever it fits the rect there,
    // at `fontSize` or shrunk as far as `minFontSize` (canvas units; 0: not shrunk); a line that
    // does not is centred in its own rect at `fontSize`.
    bool centreOnParent = false;
    float minFontSize = 0;

    // The string as shown: colour tags removed when rich text is on.
    std::string PlainText() const;
};

}  // namespace Engine
