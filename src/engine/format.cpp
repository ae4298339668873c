// Numbered-placeholder formatting.
#include "engine/format.h"

#include <cctype>

namespace Engine {

// Scans the pattern once from left to right, copying plain text and swapping in arguments, while
// unmatched or malformed braces pass through as they stand.
std::string FormatPlaceholders(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        char ch = pattern[i];
        if ((ch == '{' || ch == '}') && i + 1 < pattern.size() && pattern[i + 1] == ch) {
            out += ch;
            ++i;
            continue;
        }
        if (ch == '{') {
            size_t close = pattern.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view digits = pattern.substr(i + 1, close - i - 1);
                // Three digits at most keep std::stoul far from overflow: "{12}" is index 12,
                // "{1234}" stays literal.
                bool allDigits = digits.size() < 4;
                for (char d : digits) {
                    allDigits = allDigits && std::isdigit(static_cast<unsigned char>(d));
                }
                if (allDigits) {
                    size_t index = std::stoul(std::string(digits));
                    if (index < args.size()) {
                        out += args[index];
                        // The loop's own increment then steps past the closing brace. Inserted
                        // text is not scanned again, so braces inside an argument stay literal.
                        i = close;
                        continue;
                    }
                }
            }
        }
        out += ch;
    }
    return out;
}

}  // namespace Engine
