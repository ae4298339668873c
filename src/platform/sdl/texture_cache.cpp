// Sprite painting, tinting, texture upload and ageing.
#include "platform/sdl/texture_cache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace Engine {
namespace {

// Paints sprites into bitmaps, uploads bitmaps and other surfaces as textures, and keeps both for
// reuse. Sprite first finds or paints the bitmap, then asks Get for the texture, which builds and
// uploads a surface only when the key is missing. Bitmaps and textures live in separate maps but
// are stamped from the same frame counter. EndFrame compares those stamps with the counter, drops
// what has gone unused too long and then advances it, so it has to run once per frame, after the
// drawing.
uint8_t Channel(float value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

// A surface of the bitmap's coverage in `rgb` (white when null).
SDL_Surface* SurfaceFromBitmap(const SpriteBitmap& bitmap, const uint8_t* rgb) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, bitmap.width, bitmap.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        return nullptr;
    }
    SDL_LockSurface(surface);
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    size_t rowBytes = static_cast<size_t>(bitmap.width) * 4;
    for (int y = 0; y < bitmap.height; ++y) {
        // Rows are copied one by one because the surface's pitch may be larger than the bitmap's
        // row.
        uint8_t* row = pixels + static_cast<size_t>(y) * surface->pitch;
        SDL_memcpy(row, bitmap.rgba.data() + y * rowBytes, rowBytes);
        // Replaces red, green and blue and leaves alpha, which holds the coverage; with a null rgb
        // the loop does not run.
        for (size_t at = 0; rgb && at < rowBytes; at += 4) {
            std::copy(rgb, rgb + 3, row + at);
        }
    }
    SDL_UnlockSurface(surface);
    return surface;
}

bool IsOpaque(const SpriteBitmap& bitmap) {
    for (size_t at = 3; at < bitmap.rgba.size(); at += 4) {
        if (bitmap.rgba[at] != 255) {
            return false;
        }
    }
    return true;
}

// Tints are compared after rounding to 8 bits, so near-equal colours share a texture: red 1, green
// 0.5 and blue 0 become 255, 128 and 0 and end the key in "#ff8000". The "sprite:" prefix keeps
// these keys apart from the "text:" keys of labels in the same map.
std::string TintKey(const std::string& spriteKey, const uint8_t* rgb) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key = "sprite:" + spriteKey + '#';
    for (size_t i = 0; i < 3; ++i) {
        key += kHex[rgb[i] >> 4];
        key += kHex[rgb[i] & 15];
    }
    return key;
}

}  // namespace

SdlTextureCache::SdlTextureCache(SDL_Renderer* sdlRenderer) : renderer(sdlRenderer) {}

SdlTextureCache::~SdlTextureCache() {
    for (auto& [key, entry] : entries) {
        SDL_DestroyTexture(entry.texture);
    }
}

// Paints only on the first request for a key, so cacheKey has to differ whenever the painted
// result would. The reference stays valid while other sprites are added, until EndFrame erases the
// entry.
SdlTextureCache::Painted& SdlTextureCache::PaintedSprite(const SpritePlan& plan) {
    auto [found, inserted] = painted.try_emplace(plan.cacheKey);
    Painted& sprite = found->second;
    sprite.lastUsed = frame;
    if (inserted) {
        sprite.bitmap = PaintSprite(plan);
        sprite.coverage = {CoveredArea(sprite.bitmap), IsOpaque(sprite.bitmap)};
    }
    return sprite;
}

SpriteCoverage SdlTextureCache::Coverage(const SpritePlan& plan) {
    return PaintedSprite(plan).coverage;
}

// Refreshes the bitmap's stamp along with the texture's, so the bitmap is still there when another
// tint of the same sprite is needed.
SpriteTexture SdlTextureCache::Sprite(const SpritePlan& plan, Color tint) {
    Painted& sprite = PaintedSprite(plan);
    bool tinted = std::max(plan.textureWidth, plan.textureHeight) <= kMaxTintedSide;
    uint8_t rgb[3] = {Channel(tint.r), Channel(tint.g), Channel(tint.b)};
    std::string key = tinted ? TintKey(plan.cacheKey, rgb) : "sprite:" + plan.cacheKey;
    SDL_Texture* texture =
        Get(key, [&] { return SurfaceFromBitmap(sprite.bitmap, tinted ? rgb : nullptr); });
    return {texture, sprite.coverage, tinted};
}

SDL_Texture* SdlTextureCache::Get(const std::string& key,
                                  const std::function<SDL_Surface*()>& makeSurface) {
    if (auto found = entries.find(key); found != entries.end()) {
        found->second.lastUsed = frame;
        return found->second.texture;
    }
    // A failure is not stored, so the next call with this key tries again. The cache keeps
    // ownership of the texture it returns, and EndFrame may free it.
    return Insert(key, makeSurface());
}

SDL_Texture* SdlTextureCache::Insert(const std::string& key, SDL_Surface* surface) {
    if (!surface) {
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    // Freed before the check, so the surface is released whether or not the upload worked.
    SDL_FreeSurface(surface);
    if (!texture) {
        Log::Warning(std::string("cannot create a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    entries[key] = {texture, frame};
    ++created;
    return texture;
}

void SdlTextureCache::EndFrame() {
    for (auto it = entries.begin(); it != entries.end();) {
        // Stamps never exceed the counter, so the unsigned subtraction cannot wrap. A texture last
        // used in frame 10 survives the end of frame 190 (180 frames) and is freed at the end of
        // 191.
        if (frame - it->second.lastUsed > kKeepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(painted,
                  [&](const auto& item) { return frame - item.second.lastUsed > kKeepFrames; });
    ++frame;
}

}  // namespace Engine
