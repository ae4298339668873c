// The backend's few cryptographic needs: secure random text, SHA-256, the PKCE S256 challenge and
// sealing secrets kept at rest (AES-256-GCM), over OpenSSL.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Backend {

// `byteCount` bytes from OpenSSL's secure random source, as lower-case hex (2 characters a byte).
// Throws std::runtime_error when the source fails.
std::string RandomHex(size_t byteCount);

// The SHA-256 of `text`, lower-case hex (64 characters).
std::string Sha256Hex(std::string_view text);

// A random version-4 UUID, lower-case "8-4-4-4-12" hex.
std::string RandomUuid();

// base64url without padding (RFC 4648 section 5) of `bytes`.
std::string Base64Url(std::string_view bytes);

// The PKCE S256 challenge of `verifier`: base64url(SHA-256(ASCII(verifier))), 43 characters.
std::string PkceChallenge(std::string_view verifier);

// True when `verifier` is 43 to 128 unreserved characters (A-Z a-z 0-9 - . _ ~), as a PKCE code
// verifier must be.
bool IsCodeVerifier(std::string_view verifier);

// Seals `plaintext` with the 32-byte key `keyHex` (64 hex digits) using AES-256-GCM and a random
// nonce: hex of nonce, ciphertext and tag. Throws std::invalid_argument for a malformed key.
std::string Seal(std::string_view keyHex, std::string_view plaintext);
// The plaintext of a Seal output; none when the key is wrong or the text was altered.
std::optional<std::string> Unseal(std::string_view keyHex, std::string_view sealed);

}  // namespace Backend
