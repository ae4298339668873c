// An automation script's text through the lexer: every line split into words, or one error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/automation/script_lexer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Orbelle::Automation::LexResult result = Orbelle::Automation::LexScript(text);
    for (const Orbelle::Automation::ScriptLine& line : result.lines) {
        if (line.number < 1) {
            __builtin_trap();
        }
        std::string error;
        Orbelle::Automation::SplitWords(line.raw, error);
    }
    return 0;
}
