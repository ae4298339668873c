// Line breaking of labels with a fixed-advance font (every byte 10 pixels wide).
#include "platform/sdl/text_layout.h"

#include <gtest/gtest.h>

namespace {

using Engine::CentredLine;
using Engine::FitCentredOn;
using Engine::LayoutText;
using Engine::TextLine;

// The width is the byte count times ten, spaces included, so a wrap width divided by ten is the
// number of bytes that fit on a line.
const Engine::MeasureText kTenPerByte = [](std::string_view text) {
    return 10.0f * static_cast<float>(text.size());
};

// Joins the pieces of each line back into plain text, so the expected values need not know how the
// runs were cut. Colour, x and width are lost here and need checks of their own.
std::vector<std::string> LineTexts(const std::vector<TextLine>& lines) {
    std::vector<std::string> texts;
    for (const TextLine& line : lines) {
        std::string text;
        for (const auto& piece : line.pieces) {
            text += piece.text;
        }
        texts.push_back(text);
    }
    return texts;
}

std::vector<std::string> Wrap(const std::string& text, float width) {
    return LineTexts(LayoutText({{text, Engine::Color::White()}}, width, kTenPerByte));
}

TEST(TextLayoutTest, BreaksAtSpacesNewlinesAndInsideOverlongWords) {
    struct Case {
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    // Seven bytes are 70 pixels, so "one two" at width 70 shows that a line may fill the width
    // exactly, and the space at the break belongs to neither line. An overlong word starts on a
    // fresh line: "abcdefgh" does not use the room left after "ab", but is cut into 5 and 3 bytes.
    // Empty text gives no lines, though an empty stretch between newlines gives an empty one, and
    // width 0 turns wrapping off.
    const Case cases[] = {
        {"one two three", 200, {"one two three"}},
        {"one two three", 70, {"one two", "three"}},
        {"one two three", 50, {"one", "two", "three"}},
        {"a\nb", 200, {"a", "b"}},
        {"a\n\nb", 200, {"a", "", "b"}},
        {"abcdefgh", 30, {"abc", "def", "gh"}},
        {"ab abcdefgh", 50, {"ab", "abcde", "fgh"}},
        {"", 100, {}},
        {"no wrap at zero width", 0, {"no wrap at zero width"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " @" + std::to_string(c.width));
        EXPECT_EQ(Wrap(c.text, c.width), c.lines);
    }
}

TEST(TextLayoutTest, KeepsColoursAcrossBreaksAndMeasuresPieces) {
    Engine::Color gold{1, 0.8f, 0.4f, 1};
    std::vector<Engine::RichTextRun> runs = {{"tap the ", Engine::Color::White()},
                                             {"gold dots", gold},
                                             {" now", Engine::Color::White()}};
    // "tap the gold" is 12 bytes and fills the 120 pixels exactly, so the break falls inside the
    // gold run, which has to give a piece to both lines.
    std::vector<TextLine> lines = LayoutText(runs, 120, kTenPerByte);
    ASSERT_EQ(LineTexts(lines), (std::vector<std::string>{"tap the gold", "dots now"}));
    ASSERT_EQ(lines[0].pieces.size(), 2u);
    EXPECT_EQ(lines[0].pieces[1].text, "gold");
    EXPECT_EQ(lines[0].pieces[1].color, gold);
    // The first piece keeps its trailing space: "tap the " is 8 bytes, so "gold" starts at 80.
    EXPECT_FLOAT_EQ(lines[0].pieces[1].x, 80);
    EXPECT_FLOAT_EQ(lines[0].width, 120);
    EXPECT_EQ(lines[1].pieces[0].color, gold);
    EXPECT_FLOAT_EQ(lines[1].width, 80);
}

// Width 30 holds three bytes, which would cut the second character in half, so each line takes one
// character and leaves 10 pixels unused.
TEST(TextLayoutTest, OverlongWordBreaksBetweenUtf8Characters) {
    // "é" is two bytes (20 pixels here): a break never splits it.
    std::vector<std::string> lines = Wrap("\xC3\xA9\xC3\xA9\xC3\xA9", 30);
    EXPECT_EQ(lines, (std::vector<std::string>{"\xC3\xA9", "\xC3\xA9", "\xC3\xA9"}));
}

// A title in a 600 px rect whose parent's centre lies 400 px from the rect's left: room for
// 400 px there. Lines are 10 px per font pixel.
TEST(TextLayoutTest, CentredOnTheParentWhenTheLineFitsThereShrunkIfNeedBe) {
    auto widthAt = [](int pixels) { return 10.0f * static_cast<float>(pixels); };
    struct Case {
        const char* name;
        float centre;
        int pixels;
        int minPixels;
        std::optional<CentredLine> expected;
    };
    // A centred line has half its width on either side of the centre. At 30 font pixels it is 300
    // wide, so it starts at 400 - 150 = 250. Size 44 would need 440 and comes down to 40, while
    // minimums of 45 and 41 still need 450 and 410 and give nothing.
    for (const Case& c : {
             Case{"fits at its size", 400, 30, 26, CentredLine{30, 250}},
             Case{"fits exactly", 400, 40, 36, CentredLine{40, 200}},
             Case{"fits a little smaller", 400, 44, 38, CentredLine{40, 200}},
             Case{"too long even at the smallest", 400, 50, 45, std::nullopt},
             Case{"no shrinking allowed", 400, 41, 41, std::nullopt},
             Case{"centre past the rect", 650, 10, 5, std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        std::optional<CentredLine> got =
            FitCentredOn(c.centre, 600, c.pixels, c.minPixels, widthAt);
        // Stops the case on a mismatch, as the lines below read both optionals after testing only
        // one.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->fontPixels, c.expected->fontPixels);
            EXPECT_FLOAT_EQ(got->left, c.expected->left);
        }
    }
}

}  // namespace
