// Whole-text JSON reading: the NUL check in front of the platform's parser.
#include "engine/json_text.h"

namespace Engine {

// Refuses text that holds a NUL byte, then runs the JSON parser and turns its exceptions into an
// empty result with an optional message.
std::string NulByteProblem(std::string_view text) {
    size_t at = text.find('\0');
    return at == std::string_view::npos ? std::string() : "a NUL byte at byte " + std::to_string(at);
}

std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string* error) {
    if (std::string problem = NulByteProblem(text); !problem.empty()) {
        if (error) {
            *error = std::move(problem);
        }
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // parse_error derives from the exception type caught below, so its handler has to come
        // first or the byte position would be lost from the message.
        if (error) {
            *error = "not valid JSON (at byte " + std::to_string(e.byte) + ")";
        }
    } catch (const nlohmann::json::exception& e) {
        if (error) {
            *error = std::string("not valid JSON (") + e.what() + ")";
        }
    }
    return std::nullopt;
}

}  // namespace Engine
