// Drawing and PNG encoding. Stored deflate blocks keep the encoder tiny; previews are small.
#include "png_image.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace LevelTools {
namespace {

constexpr uint32_t kMaxStoredBlock = 65535;

const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    return table;
}

uint32_t Crc32(const std::string& bytes, size_t from) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        c = CrcTable()[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

void PutBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.append(type, 4);
    out += data;
    PutBigEndian(out, Crc32(out, start));
}

// A zlib stream of stored blocks, with its Adler-32 trailer.
std::string ZlibStored(const std::string& raw) {
    std::string out = "\x78\x01";
    size_t pos = 0;
    do {
        auto length = static_cast<uint32_t>(std::min<size_t>(kMaxStoredBlock, raw.size() - pos));
        bool last = pos + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<char>(length & 0xFF));
        out.push_back(static_cast<char>(length >> 8));
        out.push_back(static_cast<char>(~length & 0xFF));
        out.push_back(static_cast<char>((~length >> 8) & 0xFF));
        out.append(raw, pos, length);
        pos += length;
    } while (pos < raw.size());
    uint32_t a = 1;
    uint32_t b = 0;
    for (char ch : raw) {
        a = (a + static_cast<uint8_t>(ch)) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

}  // namespace

PngImage::PngImage(int32_t imageWidth, int32_t imageHeight, Rgb background)
    : width(imageWidth),
      height(imageHeight),
      pixels(static_cast<size_t>(imageWidth) * imageHeight, background) {}

void PngImage::FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgb colour) {
    for (int32_t y = std::max(0, y0); y < std::min(height, y1); ++y) {
        for (int32_t x = std::max(0, x0); x < std::min(width, x1); ++x) {
            pixels[static_cast<size_t>(y) * width + x] = colour;
        }
    }
}

void PngImage::FillDisc(double centreX, double centreY, double radius, Rgb colour) {
    auto y0 = static_cast<int32_t>(std::floor(centreY - radius));
    auto y1 = static_cast<int32_t>(std::ceil(centreY + radius));
    auto x0 = static_cast<int32_t>(std::floor(centreX - radius));
    auto x1 = static_cast<int32_t>(std::ceil(centreX + radius));
    for (int32_t y = std::max(0, y0); y < std::min(height, y1); ++y) {
        for (int32_t x = std::max(0, x0); x < std::min(width, x1); ++x) {
            double dx = x + 0.5 - centreX;
            double dy = y + 0.5 - centreY;
            if (dx * dx + dy * dy <= radius * radius) {
                pixels[static_cast<size_t>(y) * width + x] = colour;
            }
        }
    }
}

std::string PngImage::Encode() const {
    std::string raw;
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * width));
    for (int32_t y = 0; y < height; ++y) {
        raw.push_back(0);  // filter type: none
        for (int32_t x = 0; x < width; ++x) {
            Rgb p = pixels[static_cast<size_t>(y) * width + x];
            raw.push_back(static_cast<char>(p.r));
            raw.push_back(static_cast<char>(p.g));
            raw.push_back(static_cast<char>(p.b));
        }
    }
    std::string header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    std::string out = "\x89PNG\r\n\x1a\n";
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", ZlibStored(raw));
    PutChunk(out, "IEND", "");
    return out;
}

}  // namespace LevelTools
