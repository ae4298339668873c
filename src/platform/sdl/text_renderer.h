// Labels through SDL_ttf: DejaVu Sans (and Bold) at the label's on-screen pixel size, wrapped to
// the rect's width, coloured per rich-text run. Without a font file, text is skipped (logged once).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "engine/ui/text.h"
#include "platform/sdl/font_locator.h"
#include "platform/sdl/sprite_geometry.h"
#include "platform/sdl/text_layout.h"

struct SDL_Renderer;
typedef struct _TTF_Font TTF_Font;

namespace Engine {

class SdlTextureCache;

class SdlTextRenderer {
  public:
    // Both outlive the text renderer.
    SdlTextRenderer(SDL_Renderer* renderer, SdlTextureCache& textures);
    ~SdlTextRenderer();
    SdlTextRenderer(const SdlTextRenderer&) = delete;
    SdlTextRenderer& operator=(const SdlTextRenderer&) = delete;

    // Draws `label` over `frame`; `pixelsPerUnit` converts its font size to screen pixels and
    // `tint` (the canvas groups' alpha, a disabled button's tint) multiplies every run's colour.
    // `parentCentre` (pixels from the frame's left edge) is where a label that centres on its
    // parent puts its line when the line fits there.
    void Draw(const Text& label, const ScreenFrame& frame, float pixelsPerUnit, Color tint,
              std::optional<float> parentCentre = std::nullopt);

    // The laid-out lines of `label` at `fontPixels` in a rect `widthPixels` wide (for tests);
    // empty without a font.
    std::vector<TextLine> Layout(const Text& label, int fontPixels, float widthPixels);

  private:
    // The face at `pixels`, opened on first use; null without a font file.
    TTF_Font* Font(bool bold, int pixels);

    SDL_Renderer* renderer;
    SdlTextureCache& textures;
    FontFiles files;
    bool located = false;
    bool ttfStarted = false;
    bool reportedMissing = false;
    std::map<std::pair<bool, int>, TTF_Font*> fonts;
};

}  // namespace Engine
