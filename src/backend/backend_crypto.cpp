// Secure random text and SHA-256 for session tickets, account ids and request ids; the PKCE check
// and the sealing of ZBD tokens.
#include "backend/backend_crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Backend {
namespace {

// Writes the high half of each byte first, so 0x4f becomes "4f" and FromHex can turn the text back
// into the same bytes.
std::string Hex(const unsigned char* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0f]);
    }
    return text;
}

// Gives raw bytes, not hex. The string starts as all zeros, so a failed RAND_bytes has to throw:
// otherwise a predictable nonce or UUID would be returned.
std::string RandomBytes(size_t count) {
    std::string bytes(count, '\0');
    if (count > 0 &&
        RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        throw std::runtime_error("the secure random source failed");
    }
    return bytes;
}

// The strict inverse of Hex, taking either letter case. An odd length or any other character gives
// none, while empty input gives an empty string. "4f" is read as 4 * 16 + 15 = 79.
std::optional<std::string> FromHex(std::string_view hex) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = digit(hex[i]);
        int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

// These three sizes fix the layout of sealed text, so changing one makes text already stored
// unreadable. 12 bytes is also OpenSSL's default nonce length for GCM, which is why no call below
// sets it.
constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;

// Seal and Unseal both decode their key here, so a malformed key throws from either one. A
// well-formed but wrong key passes and is only noticed by Unseal's tag check.
std::string SealKey(std::string_view keyHex) {
    std::optional<std::string> key = FromHex(keyHex);
    if (!key || key->size() != kKeyBytes) {
        throw std::invalid_argument("a sealing key is 64 hex digits");
    }
    return *key;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The pointer borrows from `text` and is good only while the viewed characters live.
const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::string RandomHex(size_t byteCount) {
    std::vector<unsigned char> bytes(byteCount);
    if (byteCount > 0 && RAND_bytes(bytes.data(), static_cast<int>(byteCount)) != 1) {
        throw std::runtime_error("the secure random source failed");
    }
    return Hex(bytes.data(), bytes.size());
}

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return Hex(digest, length);
}

std::string RandomUuid() {
    std::string bytes = RandomBytes(16);
    // The top half of byte 6 is the UUID version and becomes 4: 0xab turns into 0x4b.
    bytes[6] = static_cast<char>((bytes[6] & 0x0f) | 0x40);
    // The top two bits of byte 8 are the variant and become binary 10: 0xff turns into 0xbf, so
    // this digit is always 8, 9, a or b.
    bytes[8] = static_cast<char>((bytes[8] & 0x3f) | 0x80);
    std::string hex = Hex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20);
}

std::string Base64Url(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    size_t i = 0;
    // Without the unsigned cast, a byte above 0x7f could be sign-extended and spill ones over the
    // rest of its group.
    auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    // Three bytes make 24 bits, cut from the top into four 6-bit indexes: "Man" becomes "TWFu".
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t group = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        for (int shift = 18; shift >= 0; shift -= 6) {
            text.push_back(kAlphabet[(group >> shift) & 0x3f]);
        }
    }
    // One byte left over gives two characters and two give three, with the missing low bits as
    // zeros. A lone 0xff becomes "_w".
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t group = byte(i) << 16;
        if (rest == 2) {
            group |= byte(i + 1) << 8;
        }
        text.push_back(kAlphabet[(group >> 18) & 0x3f]);
        text.push_back(kAlphabet[(group >> 12) & 0x3f]);
        if (rest == 2) {
            text.push_back(kAlphabet[(group >> 6) & 0x3f]);
        }
    }
    return text;
}

// Encodes the raw digest, not its hex: 30 of the 32 bytes give 40 characters and the last two give
// 3.
std::string PkceChallenge(std::string_view verifier) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(verifier.data(), verifier.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return Base64Url(std::string_view(reinterpret_cast<const char*>(digest), length));
}

bool IsCodeVerifier(std::string_view verifier) {
    if (verifier.size() < 43 || verifier.size() > 128) {
        return false;
    }
    for (char c : verifier) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (!unreserved) {
            return false;
        }
    }
    return true;
}

// A fresh nonce is drawn on each call, because GCM must not reuse one under the same key. Sealing
// the same text twice therefore gives different results, and empty text still gives 56 hex digits.
std::string Seal(std::string_view keyHex, std::string_view plaintext) {
    std::string key = SealKey(keyHex);
    std::string nonce = RandomBytes(kNonceBytes);
    std::string ciphertext(plaintext.size(), '\0');
    unsigned char tag[kTagBytes];
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int written = 0;
    int finished = 0;
    // GCM writes nothing at the end; the buffer is only somewhere to point.
    unsigned char spare[kTagBytes];
    // The chain stops at the first failure, including a null context. The tag exists only after
    // the final step, so it is fetched last.
    bool sealed =
        context &&
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce)) ==
            1 &&
        EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(ciphertext.data()),
                          &written, Bytes(plaintext), static_cast<int>(plaintext.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), spare, &finished) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
    if (!sealed) {
        throw std::runtime_error("sealing failed");
    }
    return Hex(Bytes(nonce), nonce.size()) + Hex(Bytes(ciphertext), ciphertext.size()) +
           Hex(tag, kTagBytes);
}

std::optional<std::string> Unseal(std::string_view keyHex, std::string_view sealed) {
    std::string key = SealKey(keyHex);
    std::optional<std::string> bytes = FromHex(sealed);
    // 28 bytes is a sealed empty text. Anything shorter would make the ciphertext length below
    // wrap around.
    if (!bytes || bytes->size() < kNonceBytes + kTagBytes) {
        return std::nullopt;
    }
    std::string_view all(*bytes);
    std::string_view nonce = all.substr(0, kNonceBytes);
    std::string_view ciphertext = all.substr(kNonceBytes, all.size() - kNonceBytes - kTagBytes);
    std::string tag(all.substr(all.size() - kTagBytes));
    std::string plaintext(ciphertext.size(), '\0');
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int written = 0;
    int finished = 0;
    // GCM writes nothing at the end; the buffer is only somewhere to point.
    unsigned char spare[kTagBytes];
    // The final step compares the tag, so the tag must be set before it. Until that succeeds,
    // `plaintext` holds unverified output and must not leave this function.
    bool opened =
        context &&
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce)) ==
            1 &&
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plaintext.data()),
                          &written, Bytes(ciphertext), static_cast<int>(ciphertext.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(context.get(), spare, &finished) == 1;
    if (!opened) {
        return std::nullopt;
    }
    return plaintext;
}

}  // namespace Backend
