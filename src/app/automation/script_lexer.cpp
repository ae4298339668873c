// Line and word splitting of automation scripts.
#include "app/automation/script_lexer.h"

#include <sstream>

namespace Orbelle::Automation {

// Turns script text into numbered lines of words in one pass, with no lookahead across lines.
// LexScript feeds each line to SplitWords and stops at the first one that fails, so its result
// then holds the lines before the failure plus the error. An empty pair of quotes yields an empty
// word, and a closing quote ends its word even with no space after it: "a"b gives a and b.
std::optional<std::vector<std::string>> SplitWords(const std::string& line, std::string& error) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        char ch = line[i];
        if (ch == ' ' || ch == '\t' || ch == '\r') {
            ++i;
            continue;
        }
        if (ch == '#') {
            break;
        }
        std::string word;
        if (ch == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // A backslash before any other character is kept as it stands, so "C:\dir" keeps
                // its backslash.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) {
                error = "unclosed quote";
                return std::nullopt;
            }
        } else {
            // A quote inside an unquoted word is an ordinary character: a"b c" splits into a"b and
            // c".
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '#') {
                word += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

LexResult LexScript(const std::string& text) {
    LexResult result;
    // A byte-order mark from an editor is not part of the first command.
    std::istringstream in(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string error;
        auto words = SplitWords(line, error);
        if (!words) {
            result.error = {number, error};
            return result;
        }
        // getline removes only the line feed, so a CRLF script would otherwise leave a carriage
        // return at the end of the raw text.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Lines without words are kept too, so a reader must check that words is not empty before
        // taking the first.
        result.lines.push_back({number, std::move(*words), line});
    }
    return result;
}

}  // namespace Orbelle::Automation
