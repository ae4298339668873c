// The engine's cryptography on OpenSSL: RAND_bytes (the operating system's secure source behind
// OpenSSL's generator) and SHA-256.
#pragma once

#include "engine/crypto.h"

namespace Services {

class OpenSslCrypto : public Engine::Crypto {
  public:
    // None (with the library's reason logged) when OpenSSL's generator is not seeded or fails.
    std::optional<std::vector<uint8_t>> SecureRandomBytes(size_t count) override;
    Engine::Sha256Digest Sha256(std::string_view data) const override;
};

}  // namespace Services
