// Greedy word wrapping over coloured runs.
#include "platform/sdl/text_layout.h"

#include <algorithm>

namespace Engine {
namespace {

// Breaks coloured text into measured lines and, separately, searches for a font size at which a
// single centred line fits. LayoutText cuts the runs into tokens, gathers neighbouring word tokens
// and the spaces before them, and hands each such pair to LineBuilder. The builder keeps one open
// line with its running width and closes it into a TextLine when a word does not fit or a newline
// arrives. MarkStarted has to come before the first word, and Finish comes last because it moves
// the lines out.
enum class TokenKind { Word, Space, Newline };

struct Token {
    TokenKind kind;
    std::string text;
    Color color;
};

// Works byte by byte, which keeps UTF-8 characters whole because none of their bytes equals a
// space or a newline. A colour change splits a word into several tokens: red "ab" followed by blue
// "c" gives two Word tokens, which LayoutText still wraps as one word.
std::vector<Token> Tokenise(const std::vector<RichTextRun>& runs) {
    std::vector<Token> tokens;
    for (const RichTextRun& run : runs) {
        for (char c : run.text) {
            TokenKind kind = c == '\n'  ? TokenKind::Newline
                             : c == ' ' ? TokenKind::Space
                                        : TokenKind::Word;
            // Newlines are never merged, so each one ends its own line.
            bool extends = !tokens.empty() && kind != TokenKind::Newline &&
                           tokens.back().kind == kind && tokens.back().color == run.color;
            if (extends) {
                tokens.back().text += c;
            } else {
                tokens.push_back(
                    {kind, kind == TokenKind::Newline ? "" : std::string(1, c), run.color});
            }
        }
    }
    return tokens;
}

// Length of the UTF-8 character starting at text[at].
size_t CharLength(std::string_view text, size_t at) {
    auto lead = static_cast<unsigned char>(text[at]);
    // A stray continuation byte (0x80 to 0xBF) counts as one character, so the caller's loop still
    // advances.
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A character cut off by the end of the text is limited to the bytes that remain.
    return std::min(length, text.size() - at);
}

// Invariant: lineWidth is the sum of the measured tokens in current, and both are reset together
// in EndLine. The measure function is held by reference and has to outlive the builder.
class LineBuilder {
  public:
    LineBuilder(float width, const MeasureText& measureText)
        : maxWidth(width), measure(measureText) {}

    // Adds a word (adjacent tokens without a space between them) after `gap` spaces.
    void AddWord(const std::vector<Token>& word, const std::vector<Token>& gap) {
        float wordWidth = 0;
        for (const Token& t : word) {
            wordWidth += measure(t.text);
        }
        float gapWidth = 0;
        for (const Token& t : gap) {
            gapWidth += measure(t.text);
        }
        bool fits = maxWidth <= 0 || lineWidth + gapWidth + wordWidth <= maxWidth;
        // On a wrap the gap is not appended, which drops the spaces at the break. Otherwise it
        // goes in before the word, and at a paragraph start it stays as an indent.
        if (!current.empty() && !fits) {
            EndLine();
        } else if (!current.empty() || atParagraphStart) {
            Append(gap);
        }
        atParagraphStart = false;
        // With a width of 5 and characters 1 wide, "ab cdefgh" needs 2 + 1 + 6 = 9, so "ab" is
        // closed; the 6 still exceed 5, so the word splits into "cdefg" and "h", and the next word
        // may continue after "h".
        if (maxWidth > 0 && lineWidth + wordWidth > maxWidth) {
            BreakWord(word);
        } else {
            Append(word);
        }
    }
    void AddNewline() {
        EndLine();
        // Makes Finish emit the line after a final newline even when it is empty: "a\n" gives two
        // lines.
        atParagraphStart = true;
    }
    std::vector<TextLine> Finish() {
        if (!current.empty() || atParagraphStart) {
            EndLine();
        }
        return std::move(lines);
    }
    void MarkStarted() { atParagraphStart = true; }

  private:
    void Append(const std::vector<Token>& tokens) {
        for (const Token& t : tokens) {
            current.push_back(t);
            lineWidth += measure(t.text);
        }
    }
    // Breaks a word too long for any line between characters, at least one character a line.
    void BreakWord(const std::vector<Token>& word) {
        for (const Token& t : word) {
            for (size_t at = 0; at < t.text.size();) {
                size_t length = CharLength(t.text, at);
                std::string character = t.text.substr(at, length);
                float width = measure(character);
                // The check for an empty line places a character wider than the whole width
                // anyway, instead of closing empty lines before it.
                if (!current.empty() && lineWidth + width > maxWidth) {
                    EndLine();
                }
                current.push_back({TokenKind::Word, character, t.color});
                lineWidth += width;
                at += length;
            }
        }
    }
    // Merges the line's tokens into one piece per colour stretch and measures each.
    void EndLine() {
        TextLine line;
        for (const Token& t : current) {
            if (!line.pieces.empty() && line.pieces.back().color == t.color) {
                line.pieces.back().text += t.text;
            } else {
                line.pieces.push_back({t.text, t.color, 0, 0});
            }
        }
        for (TextPiece& piece : line.pieces) {
            piece.x = line.width;
            // The merged text is measured afresh, since a font may set a whole string to a
            // different width than the sum of its parts. These widths position the pieces;
            // lineWidth only decides the breaks.
            piece.width = measure(piece.text);
            line.width += piece.width;
        }
        lines.push_back(std::move(line));
        current.clear();
        lineWidth = 0;
    }

    float maxWidth;
    const MeasureText& measure;
    std::vector<Token> current;
    float lineWidth = 0;
    bool atParagraphStart = false;
    std::vector<TextLine> lines;
};

}  // namespace

std::vector<TextLine> LayoutText(const std::vector<RichTextRun>& runs, float maxWidth,
                                 const MeasureText& measure) {
    std::vector<Token> tokens = Tokenise(runs);
    if (tokens.empty()) {
        return {};
    }
    LineBuilder builder(maxWidth, measure);
    builder.MarkStarted();
    std::vector<Token> gap;
    std::vector<Token> word;
    // With no word pending the gap is left alone, so spaces of different colours in a row add up
    // to one gap.
    auto flushWord = [&] {
        if (!word.empty()) {
            builder.AddWord(word, gap);
            word.clear();
            gap.clear();
        }
    };
    for (Token& token : tokens) {
        switch (token.kind) {
            case TokenKind::Word:
                word.push_back(std::move(token));
                break;
            case TokenKind::Space:
                flushWord();
                gap.push_back(std::move(token));
                break;
            case TokenKind::Newline:
                flushWord();
                // Spaces before a newline are dropped, so they do not widen the line or indent the
                // next one.
                gap.clear();
                builder.AddNewline();
                break;
        }
    }
    // The last word has no token after it to trigger a flush; spaces at the very end are dropped.
    flushWord();
    return builder.Finish();
}

std::optional<CentredLine> FitCentredOn(float centre, float rectWidth, int fontPixels,
                                        int minFontPixels,
                                        const std::function<float(int fontPixels)>& lineWidthAt) {
    // Tries sizes one pixel at a time, largest first. With centre 30 in a rect 100 wide, a line of
    // 70 would start at -5 and is refused, while one of 60 spans 0 to 60 and is taken with left 0.
    for (int pixels = fontPixels; pixels >= std::max(1, minFontPixels); --pixels) {
        float half = lineWidthAt(pixels) / 2;
        if (centre - half >= 0 && centre + half <= rectWidth) {
            return CentredLine{pixels, centre - half};
        }
    }
    return std::nullopt;
}

}  // namespace Engine
