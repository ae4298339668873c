// The PKCE S256 check the sandbox and "getUserData" rely on, and the sealing of stored tokens.
#include <gtest/gtest.h>

#include "backend/backend_crypto.h"

namespace Backend {
namespace {

// Checks PKCE challenges, unpadded base64url encoding, the verifier format, sealing and unsealing
// of strings, and random UUIDs against fixed vectors and boundary values. The tests share no
// state, so their order does not matter. A string that cannot be unsealed must come back as an
// empty optional, while a malformed sealing key must throw.
TEST(PkceTest, ChallengeMatchesTheRfcVectors) {
    // RFC 7636 Appendix B, then vectors at the length bounds.
    EXPECT_EQ(PkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    EXPECT_EQ(PkceChallenge(std::string(43, 'a')), "ZtNPunH49FD35FWYhT5Tv8I7vRKQJ8uxMaL0_9eHjNA");
    EXPECT_EQ(PkceChallenge(std::string(128, 'a')), "aDbPE7rEAOkQUHHNavRwhN-srU5eMCyUv-0k4BOvtz4");
    // The RFC's 32 octets encode to its verifier.
    const unsigned char octets[] = {116, 24,  223, 180, 151, 153, 224, 37,  79,  250, 96,
                                    125, 216, 173, 187, 186, 22,  212, 37,  77,  105, 214,
                                    191, 240, 91,  88,  5,   88,  83,  132, 141, 121};
    EXPECT_EQ(Base64Url(std::string(reinterpret_cast<const char*>(octets), sizeof octets)),
              "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    // With zero bits added at the end, these two bytes split into the 6-bit values 62, 63 and 60.
    // That reaches both characters that differ from plain base64, '-' and '_', and shows that no
    // '=' is appended.
    EXPECT_EQ(Base64Url("\xfb\xff"), "-_8");
    EXPECT_EQ(Base64Url("f"), "Zg");
}

TEST(PkceTest, VerifiersAre43To128UnreservedCharacters) {
    struct Case {
        std::string verifier;
        bool valid;
    };
    // Each bad character follows 42 good ones, so the length of 43 is valid and only the character
    // can cause the rejection.
    const Case cases[] = {
        {std::string(42, 'a'), false},
        {std::string(43, 'a'), true},
        {std::string(128, 'a'), true},
        {std::string(129, 'a'), false},
        {"AZaz09-._~" + std::string(33, 'x'), true},
        {std::string(42, 'a') + "+", false},
        {std::string(42, 'a') + "/", false},
        {std::string(42, 'a') + "=", false},
        {std::string(42, 'a') + " ", false},
        {std::string(42, 'a') + "\xc3", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verifier);
        EXPECT_EQ(IsCodeVerifier(c.verifier), c.valid);
    }
}

TEST(SealTest, OpensOnlyWithItsKeyAndUnaltered) {
    const std::string key(64, 'a');
    const std::string otherKey(64, 'b');
    std::string sealed = Seal(key, "the access token");
    EXPECT_EQ(sealed.find("access"), std::string::npos);
    // Sealing the same text twice must give different results, so a sealed value cannot be
    // compared with a stored constant.
    EXPECT_NE(Seal(key, "the access token"), sealed);
    EXPECT_EQ(Unseal(key, sealed), "the access token");
    EXPECT_EQ(Unseal(otherKey, sealed), std::nullopt);
    std::string altered = sealed;
    // Picks a digit that is sure to differ from the one at this position, so the text really
    // changes while its length stays the same.
    altered[30] = altered[30] == '0' ? '1' : '0';
    EXPECT_EQ(Unseal(key, altered), std::nullopt);
    EXPECT_EQ(Unseal(key, "not hex"), std::nullopt);
    EXPECT_THROW(Seal("abc", "x"), std::invalid_argument);
}

TEST(RandomUuidTest, IsAVersion4UuidAndNeverRepeats) {
    std::string a = RandomUuid();
    EXPECT_EQ(a.size(), 36u);
    EXPECT_EQ(a[14], '4');
    // Index 19 holds the UUID variant, whose top two bits are 10, which leaves only the hex digits
    // 8, 9, a and b.
    EXPECT_NE(std::string("89ab").find(a[19]), std::string::npos);
    EXPECT_NE(a, RandomUuid());
}

}  // namespace
}  // namespace Backend
