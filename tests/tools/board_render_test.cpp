// Board pictures: the PNG bytes decode back to the drawn pixels (signature, chunk CRCs, stored
// deflate blocks, Adler-32), and the picture shows cells and lines where the level has them.
#include "board_render.h"

#include <gtest/gtest.h>

namespace LevelTools {
namespace {

uint32_t ReadBigEndian(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

uint32_t Crc(const std::string& bytes, size_t from, size_t length) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < from + length; ++i) {
        c ^= static_cast<uint8_t>(bytes[i]);
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
    }
    return c ^ 0xFFFFFFFFu;
}

// The raw scanlines of a PNG made of stored blocks; fails the test on any malformed part.
std::string DecodeStoredPng(const std::string& png, uint32_t& width, uint32_t& height) {
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    std::string zlib;
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t length = ReadBigEndian(png, at);
        std::string type = png.substr(at + 4, 4);
        EXPECT_EQ(ReadBigEndian(png, at + 8 + length), Crc(png, at + 4, length + 4)) << type;
        if (type == "IHDR") {
            width = ReadBigEndian(png, at + 8);
            height = ReadBigEndian(png, at + 12);
        } else if (type == "IDAT") {
            zlib += png.substr(at + 8, length);
        }
        at += 12 + length;
    }
    std::string raw;
    size_t at = 2;
    bool last = false;
    while (!last) {
        last = (zlib[at] & 1) != 0;
        uint32_t length = static_cast<uint8_t>(zlib[at + 1]) | static_cast<uint8_t>(zlib[at + 2])
                                                                   << 8;
        raw += zlib.substr(at + 5, length);
        at += 5 + length;
    }
    uint32_t a = 1;
    uint32_t b = 0;
    for (char ch : raw) {
        a = (a + static_cast<uint8_t>(ch)) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(ReadBigEndian(zlib, at), (b << 16) | a);
    return raw;
}

TEST(BoardRenderTest, PngBytesDecodeBackToThePixels) {
    // Wide enough that the scanlines need more than one stored block.
    PngImage image(200, 120, {10, 20, 30});
    image.FillRect(5, 5, 50, 40, {200, 0, 0});
    image.FillDisc(150, 60, 20, {0, 255, 0});
    uint32_t width = 0;
    uint32_t height = 0;
    std::string raw = DecodeStoredPng(image.Encode(), width, height);
    ASSERT_EQ(width, 200u);
    ASSERT_EQ(height, 120u);
    ASSERT_EQ(raw.size(), static_cast<size_t>(height) * (1 + 3 * width));
    for (uint32_t y = 0; y < height; ++y) {
        ASSERT_EQ(raw[y * (1 + 3 * width)], 0) << "filter byte of row " << y;
        for (uint32_t x = 0; x < width; x += 7) {
            Rgb p = image.Pixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
            size_t at = y * (1 + 3 * width) + 1 + 3 * x;
            ASSERT_EQ(static_cast<uint8_t>(raw[at]), p.r);
            ASSERT_EQ(static_cast<uint8_t>(raw[at + 1]), p.g);
            ASSERT_EQ(static_cast<uint8_t>(raw[at + 2]), p.b);
        }
    }
    EXPECT_EQ(image.Pixel(10, 10).r, 200);
    EXPECT_EQ(image.Pixel(150, 60).g, 255);
    EXPECT_EQ(image.Pixel(150, 85).g, 20);  // outside the disc: background
}

TEST(BoardRenderTest, PictureShowsBlanksBlocksAndLineColours) {
    GridCellValues cells = {{0, 0, 2}, {0, 1, 0}};
    LinePaths paths = {{{0, 0}, {0, 1}}, {{1, 0}, {0, 0}}};
    PngImage picture = BoardPicture(cells, 2, 3, paths, 40);
    int32_t margin = 10;
    auto centre = [&](int32_t r, int32_t c) {
        return picture.Pixel(margin + c * 40 + 20, margin + r * 40 + 20);
    };
    auto corner = [&](int32_t r, int32_t c) {
        return picture.Pixel(margin + c * 40 + 3, margin + r * 40 + 3);
    };
    auto same = [](Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    EXPECT_TRUE(same(corner(0, 2), picture.Pixel(0, 0)));  // a blank cell is not drawn
    EXPECT_FALSE(same(corner(1, 1), corner(1, 2)));        // a block differs from an open cell
    EXPECT_FALSE(same(centre(0, 1), centre(1, 0)));        // two lines, two colours
    EXPECT_TRUE(same(centre(1, 2), corner(1, 2)));         // an empty cell shows no line
}

}  // namespace
}  // namespace LevelTools
