// Splits an automation script into numbered lines of words: '#' outside quotes starts a comment,
// blank lines are dropped, a double-quoted word may hold spaces (\" and \\ escape inside quotes).
// Rows of an `expect board` block are read from the raw line, since '#' is a block cell there.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Orbelle::Automation {

struct ScriptLine {
    int number = 0;
    std::vector<std::string> words;
    // The line as written, for block bodies such as `expect board` rows.
    std::string raw;
};

struct LexResult {
    std::vector<ScriptLine> lines;
    // Set on the first line that cannot be split (an unclosed quote).
    std::optional<std::pair<int, std::string>> error;
};

LexResult LexScript(const std::string& text);

// The words of one line; none with `error` set for an unclosed quote.
std::optional<std::vector<std::string>> SplitWords(const std::string& line, std::string& error);

}  // namespace Orbelle::Automation
