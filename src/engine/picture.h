// Pictures downloaded at run time (offer images): decoded pixels, and the decoder service that
// makes them from PNG or JPEG bytes within size limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

// Straight (not premultiplied) RGBA, 8 bits a channel, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // Different for every decoded picture of a run (renderers key their textures on it).
    uint64_t serial = 0;
};

struct PictureLimits {
    // Larger files are refused before decoding.
    size_t maxBytes = 1u << 20;
    // Larger pictures (either side) are refused after reading the header, before the pixels.
    int maxSide = 1024;
};

class PictureDecoder {
  public:
    virtual ~PictureDecoder() = default;

    // The picture in `bytes` (PNG or JPEG, told apart by their signatures); none with the reason
    // in `error` for anything else, a damaged file or one past `limits`.
    virtual std::optional<Picture> Decode(const std::string& bytes, const PictureLimits& limits,
                                          std::string* error) const = 0;
};

}  // namespace Engine
