// The ZBD login's building blocks: the RFC 7636 vectors, verifier rules, base64url, the redirect
// URI's percent-encoding, the state GUID and getParam's reading of a URL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/crypto.h"
#include "rewards/zbd_login_controller.h"
#include "services/openssl_crypto.h"

namespace Testing {
namespace {

using Zbd = ZBDLoginController;

// Feeds fixed bytes and texts to the static helpers of ZBDLoginController and compares the
// results; no scene, frame or backend takes part. PKCEFromBytes chains the helpers: the bytes
// become a base64url verifier, and the SHA-256 of that text, again in base64url, becomes the
// challenge. One test draws random bytes and can therefore check only the shape of a pair.
// AllBase64Url also accepts an empty text, so that test checks the lengths first.
bool AllBase64Url(const std::string& text) {
    return text.find_first_not_of(
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
           std::string::npos;
}

TEST(Pkce, Rfc7636AppendixBVector) {
    Services::OpenSslCrypto crypto;
    const std::vector<uint8_t> octets = {116, 24,  223, 180, 151, 153, 224, 37,  79,  250, 96,
                                         125, 216, 173, 187, 186, 22,  212, 37,  77,  105, 214,
                                         191, 240, 91,  88,  5,   88,  83,  132, 141, 121};
    // 32 octets are 256 bits, which need 43 characters of 6 bits each; the padding character that
    // base64 adds is dropped.
    Zbd::PKCE pair = Zbd::PKCEFromBytes(crypto, octets);
    EXPECT_EQ(pair.verifier, "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    EXPECT_EQ(pair.challenge, "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const Engine::Sha256Digest expected = {19, 211, 30,  150, 26,  26,  216, 236, 47,  22,  177,
                                           12, 76,  152, 46,  8,   118, 168, 120, 173, 109, 241,
                                           68, 86,  110, 225, 137, 74,  203, 112, 249, 195};
    // The hash runs over the 43 characters of the verifier, not over the 32 octets it was made
    // from.
    EXPECT_EQ(Zbd::Sha256(crypto, pair.verifier), expected);
}

TEST(Pkce, ChallengesOfOtherVerifiersAtTheBounds) {
    Services::OpenSslCrypto crypto;
    struct Case {
        std::string verifier;
        std::string challenge;
    };
    // The texts of 43 and 128 characters are the shortest and the longest verifier allowed.
    const Case cases[] = {
        {"wJKN8qz5t8SSI9lMFhBB6qwNkQBkuPZoCxzRhwLRUo1",
         "BSCQwo_m8Wf0fpjmwkIKmPAJ1A7tiuRSNDnXzODS7QI"},
        {std::string(43, 'a'), "ZtNPunH49FD35FWYhT5Tv8I7vRKQJ8uxMaL0_9eHjNA"},
        {std::string(128, 'a'), "aDbPE7rEAOkQUHHNavRwhN-srU5eMCyUv-0k4BOvtz4"},
    };
    for (const Case& c : cases) {
        Engine::Sha256Digest digest = Zbd::Sha256(crypto, c.verifier);
        // PKCEFromBytes takes bytes and not a finished verifier, so its steps are repeated here:
        // hash, base64, then the URL alphabet.
        std::string challenge = Zbd::URLEncode(Engine::Base64Encode(digest.data(), digest.size()));
        EXPECT_EQ(challenge, c.challenge) << c.verifier.size();
        EXPECT_TRUE(Zbd::IsValidCodeVerifier(c.verifier)) << c.verifier.size();
    }
}

TEST(Pkce, VerifierRulesOfLengthAndCharacters) {
    struct Case {
        std::string verifier;
        bool valid;
    };
    // Holds both ends of each permitted letter and digit range and the four permitted marks.
    const std::string unreserved = "AZaz09-._~";
    // Apart from the length cases and the empty text, the entries have a valid length, so their
    // characters alone decide: 10 + 33 and 42 + 1 are both 43. The accented letter takes two
    // bytes, which makes 44 and is still in range.
    const Case cases[] = {
        {std::string(42, 'a'), false},
        {std::string(43, 'a'), true},
        {std::string(128, 'a'), true},
        {std::string(129, 'a'), false},
        {"", false},
        {unreserved + std::string(33, 'x'), true},
        {std::string(42, 'a') + "+", false},
        {std::string(42, 'a') + "/", false},
        {std::string(42, 'a') + "=", false},
        {std::string(42, 'a') + " ", false},
        {std::string(42, 'a') + "\xC3\xA9", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Zbd::IsValidCodeVerifier(c.verifier), c.valid) << "[" << c.verifier << "]";
    }
}

TEST(Pkce, EveryGeneratedPairIsFortyThreeBase64UrlCharacters) {
    Services::OpenSslCrypto crypto;
    // One round would prove little: about one random text in four contains neither of the two
    // characters that base64url replaces. Over 200 rounds a missed replacement is practically
    // certain to show.
    for (int round = 0; round < 200; ++round) {
        auto bytes = crypto.SecureRandomBytes(32);
        ASSERT_TRUE(bytes);
        Zbd::PKCE pair = Zbd::PKCEFromBytes(crypto, *bytes);
        ASSERT_EQ(pair.verifier.size(), 43u);
        ASSERT_EQ(pair.challenge.size(), 43u);
        ASSERT_TRUE(AllBase64Url(pair.verifier)) << pair.verifier;
        ASSERT_TRUE(AllBase64Url(pair.challenge)) << pair.challenge;
        ASSERT_TRUE(Zbd::IsValidCodeVerifier(pair.verifier));
    }
}

TEST(Pkce, UrlEncodeTurnsBase64IntoBase64Url) {
    EXPECT_EQ(Zbd::URLEncode("a+b/c=="), "a-b_c");
    EXPECT_EQ(Zbd::URLEncode("+/+/="), "-_-_");
    EXPECT_EQ(Zbd::URLEncode(""), "");
    // The bits 11111011 11111111 split into 62, 63 and, filled up with two zeros, 60, which are
    // "+", "/" and "8". Both characters that URLEncode has to replace thus come from real bytes.
    EXPECT_EQ(Engine::Base64Encode(std::vector<uint8_t>{0xFB, 0xFF}), "+/8=");
    EXPECT_EQ(Engine::Base64Encode(std::vector<uint8_t>{'f', 'o', 'o', 'b'}), "Zm9vYg==");
}

TEST(Pkce, RedirectUriIsPercentEncodedPerRfc3986) {
    EXPECT_EQ(Zbd::PercentEncode("orbelle://zbd"), "orbelle%3A%2F%2Fzbd");
    // A space must become %20 and not "+", while the marks ".", "-", "_" and "~" stay as they are.
    EXPECT_EQ(Zbd::PercentEncode("https://a.b/c?d=e f&g~h_i.j-k"),
              "https%3A%2F%2Fa.b%2Fc%3Fd%3De%20f%26g~h_i.j-k");
    // Works byte by byte with upper-case hex digits, so a two-byte UTF-8 letter gives two escapes.
    EXPECT_EQ(Zbd::PercentEncode("\xC3\xA9+"), "%C3%A9%2B");
}

TEST(Pkce, StateIsAVersionFourGuidInLowerCase) {
    // All ones and all zeros together show which bits are forced. The high half of byte 6 becomes
    // 4, and the top two bits of byte 8 become 10, so 0xFF turns into bf and 0x00 into 80.
    std::vector<uint8_t> bytes(16, 0xFF);
    EXPECT_EQ(Zbd::GuidText(bytes), "ffffffff-ffff-4fff-bfff-ffffffffffff");
    std::vector<uint8_t> zero(16, 0x00);
    EXPECT_EQ(Zbd::GuidText(zero), "00000000-0000-4000-8000-000000000000");
}

TEST(GetParam, ReadsTheFirstKeyIgnoringCaseWithoutDecoding) {
    struct Case {
        std::string url;
        std::string param;
        std::optional<std::string> value;
    };
    // An empty value and a missing key are different results: "code=" gives "", and a URL without
    // it gives nullopt. A value ends at the next "&" or at the end of the URL.
    const Case cases[] = {
        {"orbelle://zbd?code=abc&state=s1", "code", "abc"},
        {"orbelle://zbd?code=abc&state=s1", "state", "s1"},
        {"orbelle://zbd?CODE=abc&STATE=s1", "code", "abc"},
        {"orbelle://zbd?Code=abc&State=s1", "state", "s1"},
        // The first "code=" anywhere counts, also inside a longer name.
        {"orbelle://zbd?xcode=1&code=2", "code", "1"},
        {"orbelle://zbd?state=a%2Fb", "state", "a%2Fb"},
        {"orbelle://zbd?code=&state=s", "code", ""},
        {"orbelle://zbd?state=s", "code", std::nullopt},
        {"orbelle://zbd", "state", std::nullopt},
        {"orbelle://zbd?error=access_denied&state=s", "code", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Zbd::getParam(c.url, c.param), c.value) << c.url << " " << c.param;
    }
}

}  // namespace
}  // namespace Testing
