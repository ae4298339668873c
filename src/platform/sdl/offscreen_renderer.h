// The UI renderer on a software surface, with no window or display: screenshots, golden-image
// tests and the render benchmark use it. Free of SDL types.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math_types.h"

namespace Engine {

class Scene;

// RGBA pixels, rows top to bottom.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Reads a PNG file; none, with `error` set when given, if it cannot be read.
std::optional<Pixels> ReadPng(const std::string& path, std::string* error);

class OffscreenRenderer {
  public:
    // A surface of `size` pixels (each side 1..16384); check IsReady.
    explicit OffscreenRenderer(Vector2 size);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    // False (with Error() telling why) when the surface or renderer could not be made.
    bool IsReady() const;
    const std::string& Error() const { return error; }
    Vector2 Size() const { return size; }

    // Draws the scene's current state (canvases as they are laid out) over `background`.
    // Textures stay cached between calls, as in the window.
    void Render(const Scene& scene, Color background);
    Pixels ReadPixels() const;
    // False with `saveError` set when the file cannot be written.
    bool SavePng(const std::string& path, std::string* saveError) const;
    // Textures the renderer has created so far.
    uint64_t CreatedTextureCount() const;

  private:
    struct State;
    std::unique_ptr<State> state;
    Vector2 size;
    std::string error;
};

}  // namespace Engine
