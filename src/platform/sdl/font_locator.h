// Finds the label fonts: DejaVu Sans and DejaVu Sans Bold.
#pragma once

#include <string>

namespace Engine {

struct FontFiles {
    // Empty when no usable file was found.
    std::string regular;
    // Empty when there is no bold face (the regular one is then emboldened).
    std::string bold;
};

// $ORBELLE_FONT (with $ORBELLE_FONT_BOLD) when set to an existing file; otherwise what fontconfig
// matches for "DejaVu Sans" (and its bold style); otherwise the fonts-dejavu-core paths.
FontFiles LocateFonts();

}  // namespace Engine
