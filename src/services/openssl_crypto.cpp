// OpenSSL behind the engine's crypto interface.
#include "services/openssl_crypto.h"

#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <climits>

#include "engine/log.h"

namespace Services {

// Wraps two OpenSSL calls: random bytes come back as an empty optional on failure, never as a
// partly filled buffer, and a digest is computed in one pass.
std::optional<std::vector<uint8_t>> OpenSslCrypto::SecureRandomBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    if (count == 0) {
        return bytes;
    }
    // RAND_bytes takes its length as an int, so a larger count is refused before the cast could
    // change it.
    if (count > static_cast<size_t>(INT_MAX) ||
        RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
        char reason[256] = "unknown";
        ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
        Engine::Log::Error(std::string("[Crypto] the secure random source failed: ") + reason);
        return std::nullopt;
    }
    return bytes;
}

Engine::Sha256Digest OpenSslCrypto::Sha256(std::string_view data) const {
    Engine::Sha256Digest digest{};
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data());
    return digest;
}

}  // namespace Services
