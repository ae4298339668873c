// Cryptography the game needs, behind an interface so the game's code never sees the library that
// does it: a secure random source and SHA-256. Base64 is plain code and lives here too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

using Sha256Digest = std::array<uint8_t, 32>;

class Crypto {
  public:
    virtual ~Crypto() = default;
    // `count` bytes from a cryptographically secure source; none when the source fails (the
    // caller must then not go on with guessable values).
    virtual std::optional<std::vector<uint8_t>> SecureRandomBytes(size_t count) = 0;
    // SHA-256 of the bytes of `data`.
    virtual Sha256Digest Sha256(std::string_view data) const = 0;
};

// Standard base64 (RFC 4648 section 4) with "=" padding.
std::string Base64Encode(const uint8_t* bytes, size_t count);
inline std::string Base64Encode(const std::vector<uint8_t>& bytes) {
    return Base64Encode(bytes.data(), bytes.size());
}

}  // namespace Engine
