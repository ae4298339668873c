// A plain RGB image with a few drawing primitives and a dependency-free PNG encoder (stored,
// uncompressed deflate blocks), enough for level previews.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace LevelTools {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

class PngImage {
  public:
    PngImage(int32_t width, int32_t height, Rgb background);

    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    Rgb Pixel(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Fills the rectangle [x0, x1) x [y0, y1), clipped to the image.
    void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgb colour);
    // Fills a disc of `radius` pixels around a centre given in pixels.
    void FillDisc(double centreX, double centreY, double radius, Rgb colour);

    // The image as PNG file bytes.
    std::string Encode() const;

  private:
    int32_t width;
    int32_t height;
    std::vector<Rgb> pixels;
};

}  // namespace LevelTools
