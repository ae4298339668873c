// The text checks behind request fields: UTF-8 validity and the e-mail rule of cash-out.
#include <gtest/gtest.h>

#include "backend/request_fields.h"

namespace Backend {
namespace {

// `count` code points of two bytes each.
std::string Accented(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        // One code point in two bytes: Accented(249) has 249 code points but 498 bytes, which
        // tells a limit on code points from a limit on bytes.
        text += "\xc3\xa9";
    }
    return text;
}

TEST(RequestFields, Utf8MustBeWellFormed) {
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    };
    // Each refused row breaks one rule. The overlong slash spells "/" (0x2F) in two bytes where
    // one is enough, the cut-off sequence announces three bytes and ends after two, and F4 90 80
    // 80 would be U+110000, one past the last code point.
    const Case cases[] = {
        {"ASCII", "name@example.org", true},
        {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true},
        {"a stray continuation byte", "a\x80", false},
        {"a cut-off sequence", "a\xe2\x82", false},
        {"an overlong slash", "\xc0\xaf", false},
        {"an overlong three-byte form", "\xe0\x80\xaf", false},
        {"a surrogate", "\xed\xa0\x80", false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false},
        {"a byte never used", "\xff", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsValidUtf8(c.text), c.valid);
    }
}

TEST(RequestFields, EmailAddressesFollowTheCashOutRule) {
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
    };
    // Five code points, which the length rows count on: 249 + 5 = 254 is the longest accepted
    // address and 250 + 5 = 255 is refused. With two-byte letters, 249 * 2 + 5 = 503 bytes still
    // pass.
    const std::string domain = "@b.cd";
    // The refused characters stand before the @, after it, at the start and at the end, so a check
    // of one part alone would miss some. Two rows split their literal before "example" because a
    // hex escape takes in each hex digit that follows, and "e" is one: \x8e and the "e" would
    // become a single, too large escape.
    const Case cases[] = {
        {"plain", "player@example.org", true},
        {"non-ASCII letters", "jos\xc3\xa9@exampl\xc3\xa9.org", true},
        {"254 code points", std::string(249, 'a') + domain, true},
        {"254 code points in 503 bytes", Accented(249) + domain, true},
        {"255 code points", std::string(250, 'a') + domain, false},
        {"255 code points of two bytes", Accented(250) + domain, false},
        {"empty", "", false},
        {"no @", "player.example.org", false},
        {"two @", "pla@yer@example.org", false},
        {"@ twice in a row", "player@@example.org", false},
        {"leading @", "@example.org", false},
        {"trailing @", "player@", false},
        {"only @", "@", false},
        {"a space", "pla yer@example.org", false},
        {"a no-break space", "player\xc2\xa0@example.org", false},
        {"an ideographic space", "player@example\xe3\x80\x80.org", false},
        {"a tab", "player\t@example.org", false},
        {"a line feed", "player@example.org\n", false},
        {"DEL", "player\x7f@example.org", false},
        {"C1 next line U+0085", "player\xc2\x85@example.org", false},
        {"C1 U+009F", "player@example.org\xc2\x9f", false},
        {"right-to-left override U+202E", "player\xe2\x80\xae@example.org", false},
        {"left-to-right mark U+200E",
         "player@\xe2\x80\x8e"
         "example.org",
         false},
        {"right-to-left mark U+200F", "player@example.org\xe2\x80\x8f", false},
        {"embedding U+202A", "\xe2\x80\xaaplayer@example.org", false},
        {"isolate U+2066",
         "player@\xe2\x81\xa6"
         "example.org",
         false},
        {"pop isolate U+2069", "player@example.org\xe2\x81\xa9", false},
        {"line separator U+2028", "player\xe2\x80\xa8@example.org", false},
        {"paragraph separator U+2029", "player@example.org\xe2\x80\xa9", false},
        {"invalid UTF-8", "player\xff@example.org", false},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since many of these characters are invisible when
        // printed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsEmailAddress(c.text), c.accepted);
    }
}

}  // namespace
}  // namespace Backend
