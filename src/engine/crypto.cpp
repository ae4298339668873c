// Base64 text of bytes.
#include "engine/crypto.h"

namespace Engine {

std::string Base64Encode(const uint8_t* bytes, size_t count) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    text.reserve((count + 2) / 3 * 4);
    for (size_t i = 0; i < count; i += 3) {
        // Missing bytes stay zero bits. The single byte 0x4D makes the group 0x4D0000, whose top
        // two sextets are 19 and 16, so the text is "TQ==".
        uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
        size_t left = count - i;
        if (left > 1) {
            group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        }
        if (left > 2) {
            group |= bytes[i + 2];
        }
        text += kAlphabet[(group >> 18) & 0x3F];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += left > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        text += left > 2 ? kAlphabet[group & 0x3F] : '=';
    }
    return text;
}

}  // namespace Engine
