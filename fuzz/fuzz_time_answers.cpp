// Answers of the two time services: the world-time JSON and the maker's "YYYY-MM-DD/HH:MM:SS" line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "timers/time_answers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    std::string why;
    if (!ParseWorldTimeAnswer(body, why) && why.empty()) {
        __builtin_trap();
    }
    why.clear();
    if (!ParseMakerTimeAnswer(body, why) && why.empty()) {
        __builtin_trap();
    }
    return 0;
}
