// Software surface, software renderer, and PNG in and out.
#include "platform/sdl/offscreen_renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "platform/sdl/ui_renderer.h"

namespace Engine {
namespace {

// Draws a scene into memory and moves pixels between surfaces, plain RGBA buffers and PNG files.
// The constructor builds a chain in which the surface backs the renderer and the renderer backs
// the UI renderer, and it stops at the first step that fails, leaving a message in `error`.
// Drawing and reading back both check IsReady first, so a failed object draws nothing and returns
// empty results.
constexpr int kMaxSide = 16384;

Pixels FromSurface(SDL_Surface* source) {
    Pixels pixels;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        return pixels;
    }
    pixels.width = rgba->w;
    pixels.height = rgba->h;
    pixels.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
    // Rows are copied one by one because a surface's pitch may be wider than its pixels, while the
    // result is tightly packed.
    for (int y = 0; y < rgba->h; ++y) {
        SDL_memcpy(pixels.rgba.data() + y * rowBytes,
                   static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch, rowBytes);
    }
    SDL_FreeSurface(rgba);
    return pixels;
}

}  // namespace

struct OffscreenRenderer::State {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlUiRenderer> ui;

    // Torn down in reverse order of creation, since the UI renderer uses the renderer and the
    // renderer draws into the surface.
    ~State() {
        ui.reset();
        if (renderer) {
            SDL_DestroyRenderer(renderer);
        }
        SDL_FreeSurface(surface);
    }
};

std::optional<Pixels> ReadPng(const std::string& path, std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        if (error) {
            *error = "cannot read " + path + ": " + IMG_GetError();
        }
        return std::nullopt;
    }
    Pixels pixels = FromSurface(loaded);
    SDL_FreeSurface(loaded);
    return pixels;
}

OffscreenRenderer::OffscreenRenderer(Vector2 surfaceSize)
    : state(std::make_unique<State>()), size(surfaceSize) {
    int width = static_cast<int>(std::lround(size.x));
    int height = static_cast<int>(std::lround(size.y));
    // Checked after rounding, so a side of 0.5 becomes 1 and passes, while 0.4 becomes 0 and is
    // refused.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        error = "the surface must be between 1 and 16384 pixels a side";
        return;
    }
    state->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    state->renderer = state->surface ? SDL_CreateSoftwareRenderer(state->surface) : nullptr;
    // A failed surface also leaves the renderer null, so this one check covers both steps.
    if (!state->renderer) {
        error = std::string("cannot create a software renderer: ") + SDL_GetError();
        return;
    }
    state->ui = std::make_unique<SdlUiRenderer>(state->renderer);
}

OffscreenRenderer::~OffscreenRenderer() = default;

bool OffscreenRenderer::IsReady() const {
    // The UI renderer is made last, so its presence proves that the surface and renderer exist
    // too.
    return state->ui != nullptr;
}

void OffscreenRenderer::Render(const Scene& scene, Color background) {
    if (IsReady()) {
        state->ui->Render(scene, background);
        // SDL may queue draw commands; presenting flushes them, so the surface holds the finished
        // frame for ReadPixels and SavePng.
        SDL_RenderPresent(state->renderer);
    }
}

Pixels OffscreenRenderer::ReadPixels() const {
    return IsReady() ? FromSurface(state->surface) : Pixels{};
}

bool OffscreenRenderer::SavePng(const std::string& path, std::string* saveError) const {
    if (IsReady() && IMG_SavePNG(state->surface, path.c_str()) == 0) {
        return true;
    }
    if (saveError) {
        *saveError = IsReady() ? "cannot write " + path + ": " + IMG_GetError() : error;
    }
    return false;
}

uint64_t OffscreenRenderer::CreatedTextureCount() const {
    return IsReady() ? state->ui->CreatedTextureCount() : 0;
}

}  // namespace Engine
