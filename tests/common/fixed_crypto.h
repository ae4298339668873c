// Real SHA-256 with random bytes a test chooses (or a source that fails), so PKCE values and
// states are known in advance.
#pragma once

#include <deque>
#include <vector>

#include "services/openssl_crypto.h"

namespace Testing {

class FixedCrypto : public Engine::Crypto {
  public:
    // Each request takes the next queued byte string (cut or padded with 0x11 to the size asked);
    // with none queued it answers 0x11 bytes.
    std::optional<std::vector<uint8_t>> SecureRandomBytes(size_t count) override {
        if (failing) {
            return std::nullopt;
        }
        std::vector<uint8_t> bytes;
        if (!queued.empty()) {
            bytes = std::move(queued.front());
            queued.pop_front();
        }
        bytes.resize(count, 0x11);
        return bytes;
    }
    Engine::Sha256Digest Sha256(std::string_view data) const override { return real.Sha256(data); }

    std::deque<std::vector<uint8_t>> queued;
    bool failing = false;

  private:
    Services::OpenSslCrypto real;
};

}  // namespace Testing
