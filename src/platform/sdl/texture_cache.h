// GPU textures made once and kept while they are drawn: sprites by their plan's key, labels by
// font, size and text. A texture not drawn for a while is freed.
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

// A painted sprite: its texture and the part of it with any coverage (texture coordinates).
struct SpriteTexture {
    SDL_Texture* texture = nullptr;
    Rect covered{0, 0, 1, 1};
    // Every texel is fully covered: the sprite draws as a plain fill of its tint.
    bool opaque = false;
};

class SdlTextureCache {
  public:
    // Frames a texture survives without being drawn.
    static constexpr uint64_t kKeepFrames = 180;

    // `renderer` outlives the cache.
    explicit SdlTextureCache(SDL_Renderer* renderer);
    ~SdlTextureCache();
    SdlTextureCache(const SdlTextureCache&) = delete;
    SdlTextureCache& operator=(const SdlTextureCache&) = delete;

    // The painted sprite for `plan`, painted now when not cached; a null texture only when SDL
    // fails.
    SpriteTexture Sprite(const SpritePlan& plan);
    // The texture under `key`, made from `makeSurface` (which may return null: nothing to draw)
    // when missing. The cache frees the surface.
    SDL_Texture* Get(const std::string& key, const std::function<SDL_Surface*()>& makeSurface);
    // Ends a frame: frees textures not drawn in the last kKeepFrames frames.
    void EndFrame();
    size_t Size() const { return entries.size(); }
    // Textures created since the cache was made (for tests and benchmarks).
    uint64_t CreatedCount() const { return created; }

  private:
    // Uploads and frees `surface`; null when it is null or the upload fails.
    SDL_Texture* Insert(const std::string& key, SDL_Surface* surface);

    struct Entry {
        SDL_Texture* texture = nullptr;
        uint64_t lastUsed = 0;
        Rect covered{0, 0, 1, 1};
        bool opaque = false;
    };

    SDL_Renderer* renderer;
    std::unordered_map<std::string, Entry> entries;
    uint64_t frame = 0;
    uint64_t created = 0;
};

}  // namespace Engine
