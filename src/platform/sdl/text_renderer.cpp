// Font faces by size, label layout and the label quads.
#include "platform/sdl/text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/format.h"
#include "engine/log.h"
#include "engine/ui/rich_text.h"
#include "platform/sdl/sdl_draw.h"
#include "platform/sdl/texture_cache.h"

namespace Engine {
namespace {

// Font sizes are whole pixels; beyond this many open faces the oldest sizes are closed.
constexpr size_t kMaxOpenFonts = 24;
// Draw skips a label whose rounded size is above this.
constexpr int kMaxFontPixels = 512;

// An alignment that is neither left nor right is centred by Draw; IsUpper and IsLower split the
// vertical direction the same way, leaving the middle as the remaining case.
bool IsLeft(TextAlignment a) {
    return a == TextAlignment::UpperLeft || a == TextAlignment::MiddleLeft ||
           a == TextAlignment::LowerLeft;
}
bool IsRight(TextAlignment a) {
    return a == TextAlignment::UpperRight || a == TextAlignment::MiddleRight ||
           a == TextAlignment::LowerRight;
}
bool IsUpper(TextAlignment a) {
    return a == TextAlignment::UpperLeft || a == TextAlignment::UpperCenter ||
           a == TextAlignment::UpperRight;
}
bool IsLower(TextAlignment a) {
    return a == TextAlignment::LowerLeft || a == TextAlignment::LowerCenter ||
           a == TextAlignment::LowerRight;
}

// Without rich text the whole string becomes one run in the label's colour, so markup characters
// are drawn as they stand.
std::vector<RichTextRun> RunsOf(const Text& label) {
    if (label.richText) {
        return ParseRichText(label.text, label.color);
    }
    return {{label.text, label.color}};
}

}  // namespace

SdlTextRenderer::SdlTextRenderer(SDL_Renderer* sdlRenderer, SdlTextureCache& textureCache)
    : renderer(sdlRenderer), textures(textureCache) {}

// Faces are closed before TTF_Quit, because SDL_ttf must still be running when a font is closed.
// TTF_Quit is called only to match a TTF_Init that succeeded.
SdlTextRenderer::~SdlTextRenderer() {
    for (auto& [key, font] : fonts) {
        TTF_CloseFont(font);
    }
    if (ttfStarted) {
        TTF_Quit();
    }
}

// Returns a pointer that the fonts map owns. A later call for another size may close that face, so
// fetch it again after any call that can open fonts rather than keeping it.
TTF_Font* SdlTextRenderer::Font(bool bold, int pixels) {
    if (!located) {
        // Set before the search, so a failed search or a failed TTF_Init is not repeated on every
        // label.
        located = true;
        files = LocateFonts();
        ttfStarted = !files.regular.empty() && TTF_Init() == 0;
    }
    if (!ttfStarted) {
        // Both warnings share this flag, so at most one of them is logged in the renderer's
        // lifetime.
        if (!reportedMissing) {
            reportedMissing = true;
            Log::Warning(
                "no font found (DejaVu Sans via fontconfig, or set ORBELLE_FONT to a .ttf "
                "file): text is not drawn");
        }
        return nullptr;
    }
    // Bold is part of the key even when both weights come from the regular file, because the bold
    // style is set on the face itself and would otherwise show in plain labels.
    auto key = std::make_pair(bold, pixels);
    if (auto found = fonts.find(key); found != fonts.end()) {
        return found->second;
    }
    if (fonts.size() >= kMaxOpenFonts) {
        // The map is ordered by weight and then size, so the entry closed here is the smallest
        // regular face, or the smallest bold one when no regular face is open.
        TTF_CloseFont(fonts.begin()->second);
        fonts.erase(fonts.begin());
    }
    bool ownBold = bold && !files.bold.empty();
    TTF_Font* font = TTF_OpenFont((ownBold ? files.bold : files.regular).c_str(), pixels);
    if (!font) {
        if (!reportedMissing) {
            reportedMissing = true;
            Log::Warning(Format("cannot open the font {0}: {1}; text is not drawn", files.regular,
                                TTF_GetError()));
        }
        return nullptr;
    }
    // Without a bold file, SDL_ttf thickens the regular face.
    if (bold && !ownBold) {
        TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts[key] = font;
    return font;
}

std::vector<TextLine> SdlTextRenderer::Layout(const Text& label, int fontPixels,
                                              float widthPixels) {
    TTF_Font* font = Font(label.bold, fontPixels);
    if (!font) {
        return {};
    }
    MeasureText measure = [font](std::string_view text) {
        int width = 0;
        int height = 0;
        // A string_view need not end in a zero byte, which TTF_SizeUTF8 relies on, hence the copy.
        std::string copy(text);
        TTF_SizeUTF8(font, copy.c_str(), &width, &height);
        return static_cast<float>(width);
    };
    return LayoutText(RunsOf(label), widthPixels, measure);
}

// Picks a pixel size, lays out the lines, places the block by the alignment and draws one textured
// quad per piece. The horizontal position comes from the parent's centre when the line fits there,
// otherwise from the alignment; the vertical position follows the alignment in both cases.
void SdlTextRenderer::Draw(const Text& label, const ScreenFrame& frame, float pixelsPerUnit,
                           Color tint, std::optional<float> parentCentre) {
    int pixels = static_cast<int>(std::lround(label.fontSize * pixelsPerUnit));
    float width = frame.Width();
    float height = frame.Height();
    // The size checks also protect the divisions by width and height when the quads are built.
    if (label.text.empty() || pixels < 1 || pixels > kMaxFontPixels || width <= 0 || height <= 0) {
        return;
    }
    std::optional<CentredLine> centred;
    if (parentCentre && label.text.find('\n') == std::string::npos) {
        // With a font size of 20, a minimum of 12 and 1.5 pixels per unit, sizes from 30 down to
        // 18 are tried. Without a minimum only the full size is tried.
        int minPixels = label.minFontSize > 0
                            ? static_cast<int>(std::lround(label.minFontSize * pixelsPerUnit))
                            : pixels;
        // The lower bound is capped at the starting size, so a minimum above the font size still
        // lets that one size be tried.
        centred = FitCentredOn(*parentCentre, width, pixels, std::min(minPixels, pixels),
                               [&](int fontPixels) {
                                   // Width 0 turns wrapping off, so the first line holds the whole
                                   // text.
                                   std::vector<TextLine> one = Layout(label, fontPixels, 0);
                                   return one.empty() ? 0.0f : one.front().width;
                               });
        if (centred) {
            pixels = centred->fontPixels;
        }
    }
    // A centred line is known to fit: laid out without wrapping, it stays one line.
    std::vector<TextLine> lines = Layout(label, pixels, centred ? 0 : width);
    // Fetched after the last Layout call, since the size search may have opened and closed faces;
    // nothing below opens another one.
    TTF_Font* font = Font(label.bold, pixels);
    if (!font || lines.empty()) {
        return;
    }
    auto lineSkip = static_cast<float>(TTF_FontLineSkip(font));
    float blockHeight = lineSkip * static_cast<float>(lines.size());
    // In a frame 100 high, two lines of 20 start at 0, 60 or 30 for upper, lower and middle. A
    // block taller than the frame gets a negative top unless it is upper-aligned.
    float top = IsUpper(label.alignment)   ? 0
                : IsLower(label.alignment) ? height - blockHeight
                                           : (height - blockHeight) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        float left = centred                    ? centred->left
                     : IsLeft(label.alignment)  ? 0
                     : IsRight(label.alignment) ? width - line.width
                                                : (width - line.width) / 2;
        float y = std::round(top + lineSkip * static_cast<float>(i));
        for (const TextPiece& piece : line.pieces) {
            // The colour is left out of the key: glyphs are rendered white and coloured while
            // drawing, so the same text in several colours shares one texture.
            std::string key = Format("text:{0}:{1}:{2}", label.bold ? 1 : 0, pixels, piece.text);
            SDL_Texture* texture = textures.Get(key, [&] {
                return TTF_RenderUTF8_Blended(font, piece.text.c_str(),
                                              SDL_Color{255, 255, 255, 255});
            });
            int textureWidth = 0;
            int textureHeight = 0;
            // Only this piece is skipped; the others keep their places, because their offsets come
            // from the layout.
            if (!texture ||
                SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight) != 0) {
                continue;
            }
            // Whole pixels keep an unrotated label sharp.
            float x = std::round(left + piece.x);
            // Corners are fractions of the frame, followed by texture coordinates: in a frame 200
            // wide, a texture of 50 at x = 20 spans 0.1 to 0.35. The texture's own size is used,
            // not the measured width, so the glyphs are not stretched.
            SpritePolygon quad = {{x / width, y / height, 0, 0},
                                  {(x + textureWidth) / width, y / height, 1, 0},
                                  {(x + textureWidth) / width, (y + textureHeight) / height, 1, 1},
                                  {x / width, (y + textureHeight) / height, 0, 1}};
            Color color = piece.color * tint;
            DrawPolygons(renderer, texture, {quad}, frame, color);
        }
    }
}

}  // namespace Engine
