// The backend's few cryptographic needs: secure random text and SHA-256, over OpenSSL.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Backend {

// `byteCount` bytes from OpenSSL's secure random source, as lower-case hex (2 characters a byte).
// Throws std::runtime_error when the source fails.
std::string RandomHex(size_t byteCount);

// The SHA-256 of `text`, lower-case hex (64 characters).
std::string Sha256Hex(std::string_view text);

}  // namespace Backend
