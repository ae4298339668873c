// GPU textures made once and kept while they are drawn: sprites by their plan's key (small ones
// also by tint, see Sprite), labels by font, size and text. A texture not drawn for a while is
// freed, and so is a painted sprite bitmap.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/sdl/sprite_painter.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace Engine {

// What a painted sprite covers.
struct SpriteCoverage {
    // The part of the texture with any coverage (normalised texture coordinates, y down); empty
    // (zero width) when nothing is covered.
    Rect covered{0, 0, 1, 1};
    // Every texel is fully covered: the sprite draws as a plain fill of its tint.
    bool opaque = false;
};

// A sprite's texture, ready to draw.
struct SpriteTexture {
    SDL_Texture* texture = nullptr;
    SpriteCoverage coverage;
    // The tint's red, green and blue are painted in: draw it with white and the tint's alpha.
    bool tinted = false;
};

class SdlTextureCache {
  public:
    // Frames a texture survives without being drawn.
    static constexpr uint64_t kKeepFrames = 180;
    // Sprites up to this many texels a side get a texture per tint colour: the software
    // renderer blends an untinted texture several times faster than it modulates one, and the
    // board's many small pieces come in the few colours of the line palette. Larger sprites are
    // few, and their tints change more (fades, presses).
    static constexpr int kMaxTintedSide = 128;

    // `renderer` outlives the cache.
    explicit SdlTextureCache(SDL_Renderer* renderer);
    ~SdlTextureCache();
    SdlTextureCache(const SdlTextureCache&) = delete;
    SdlTextureCache& operator=(const SdlTextureCache&) = delete;

    // What `plan` covers, painting it now when not cached (no texture is made).
    SpriteCoverage Coverage(const SpritePlan& plan);
    // The texture of `plan` for drawing tinted by `tint`; a null texture only when SDL fails.
    SpriteTexture Sprite(const SpritePlan& plan, Color tint);
    // The texture under `key`, made from `makeSurface` (which may return null: nothing to draw)
    // when missing. The cache frees the surface.
    SDL_Texture* Get(const std::string& key, const std::function<SDL_Surface*()>& makeSurface);
    // Ends a frame: frees textures and bitmaps not used in the last kKeepFrames frames.
    void EndFrame();
    size_t Size() const { return entries.size(); }
    // Textures created since the cache was made (for tests and benchmarks).
    uint64_t CreatedCount() const { return created; }

  private:
    struct Painted {
        SpriteBitmap bitmap;
        SpriteCoverage coverage;
        uint64_t lastUsed = 0;
    };
    struct Entry {
        SDL_Texture* texture = nullptr;
        uint64_t lastUsed = 0;
    };

    Painted& PaintedSprite(const SpritePlan& plan);
    // Uploads and frees `surface`; null when it is null or the upload fails.
    SDL_Texture* Insert(const std::string& key, SDL_Surface* surface);

    SDL_Renderer* renderer;
    std::unordered_map<std::string, Painted> painted;
    std::unordered_map<std::string, Entry> entries;
    uint64_t frame = 0;
    uint64_t created = 0;
};

}  // namespace Engine
