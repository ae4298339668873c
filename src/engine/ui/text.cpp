// The label's shown text.
#include "engine/ui/text.h"

#include "engine/ui/rich_text.h"

namespace Engine {

std::string Text::PlainText() const {
    return richText ? StripRichText(text) : text;
}

}  // namespace Engine
