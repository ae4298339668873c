// How a script command ends early (a script that cannot go on, a check that did not hold), and the
// parsers of command words that raise them.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Orbelle::Automation {

// The script cannot go on: exit 2 with "error <line>: <message>".
struct ScriptError {
    std::string message;
};
// A check did not hold: exit 1 with "FAIL <line>: expected <…>, got <…>".
struct CheckFailure {
    std::string expected;
    std::string got;
};

// Parsers for command words; a bad word is a ScriptError naming `what`.
inline int64_t ParseInteger(const std::string& text, const char* what) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        throw ScriptError{std::string("bad ") + what + " '" + text + "': want a whole number"};
    }
    return value;
}

inline double ParseNumber(const std::string& text, const char* what) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)) {
        throw ScriptError{std::string("bad ") + what + " '" + text + "': want a number"};
    }
    return value;
}

inline void NeedWords(const std::vector<std::string>& w, size_t least, size_t most,
                      const std::string& usage) {
    if (w.size() < least || w.size() > most) {
        throw ScriptError{"usage: " + usage};
    }
}

}  // namespace Orbelle::Automation
