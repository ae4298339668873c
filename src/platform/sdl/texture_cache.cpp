// Texture upload and ageing.
#include "platform/sdl/texture_cache.h"

#include <SDL.h>

#include "engine/log.h"

namespace Engine {
namespace {

SDL_Surface* SurfaceFromBitmap(const SpriteBitmap& bitmap) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, bitmap.width, bitmap.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        return nullptr;
    }
    SDL_LockSurface(surface);
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    size_t rowBytes = static_cast<size_t>(bitmap.width) * 4;
    for (int y = 0; y < bitmap.height; ++y) {
        SDL_memcpy(pixels + static_cast<size_t>(y) * surface->pitch,
                   bitmap.rgba.data() + y * rowBytes, rowBytes);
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

}  // namespace

SdlTextureCache::SdlTextureCache(SDL_Renderer* sdlRenderer) : renderer(sdlRenderer) {}

SdlTextureCache::~SdlTextureCache() {
    for (auto& [key, entry] : entries) {
        SDL_DestroyTexture(entry.texture);
    }
}

SpriteTexture SdlTextureCache::Sprite(const SpritePlan& plan) {
    std::string key = "sprite:" + plan.cacheKey;
    if (auto found = entries.find(key); found != entries.end()) {
        found->second.lastUsed = frame;
        return {found->second.texture, found->second.covered, found->second.opaque};
    }
    SpriteBitmap bitmap = PaintSprite(plan);
    SDL_Texture* texture = Insert(key, SurfaceFromBitmap(bitmap));
    if (!texture) {
        return {};
    }
    Entry& entry = entries[key];
    entry.covered = CoveredArea(bitmap);
    entry.opaque = IsOpaque(bitmap);
    return {texture, entry.covered, entry.opaque};
}

SDL_Texture* SdlTextureCache::Get(const std::string& key,
                                  const std::function<SDL_Surface*()>& makeSurface) {
    if (auto found = entries.find(key); found != entries.end()) {
        found->second.lastUsed = frame;
        return found->second.texture;
    }
    return Insert(key, makeSurface());
}

SDL_Texture* SdlTextureCache::Insert(const std::string& key, SDL_Surface* surface) {
    if (!surface) {
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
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
        if (frame - it->second.lastUsed > kKeepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    ++frame;
}

}  // namespace Engine
