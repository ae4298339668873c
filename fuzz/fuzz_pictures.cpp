// Downloaded offer pictures: any bytes, decoded as a PNG or a JPEG within limits. The first byte
// picks the limits (the offer wall's own, or tight ones that refuse most headers); the rest is the
// file. A decoded picture must be within the limits and hold exactly its RGBA pixels; a refusal
// must say why.
#include <cstddef>
#include <cstdint>
#include <string>

#include "services/picture_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    Engine::PictureLimits limits;
    if (data[0] & 1) {
        limits.maxSide = 1 + data[0] / 2;
        limits.maxBytes = 4096;
    }
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    static const Services::PictureCodecs codecs;
    std::string error;
    auto picture = codecs.Decode(bytes, limits, &error);
    if (!picture) {
        if (error.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    bool withinLimits = picture->width > 0 && picture->height > 0 &&
                        picture->width <= limits.maxSide && picture->height <= limits.maxSide;
    if (!withinLimits || picture->rgba.size() != size_t(picture->width) * picture->height * 4) {
        __builtin_trap();
    }
    return 0;
}
