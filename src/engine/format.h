// Text formatting with numbered placeholders ("LEVEL {0}"), the form the game's texts are written
// in.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Replaces each "{N}" with the N-th argument; "{{" and "}}" give literal braces; an index with no
// argument is left as written.
std::string FormatPlaceholders(std::string_view pattern, const std::vector<std::string>& args);

template <typename T>
std::string ToText(const T& value) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    return FormatPlaceholders(pattern, {ToText(args)...});
}

}  // namespace Engine
