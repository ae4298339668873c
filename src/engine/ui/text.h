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

    // The string as shown: colour tags removed when rich text is on.
    std::string PlainText() const;
};

}  // namespace Engine
