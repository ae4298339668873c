// The nesting pre-scan and the request-body parse.
#include "backend/json_limits.h"

#include "backend/playfab_envelope.h"
#include "engine/json_text.h"

namespace Backend {

// Turns a raw request body into a JSON object, refusing excessive nesting before the parser runs.
// ParseRequestBody first has the scan measure bracket depth in one pass, with a counter instead of
// recursion, and parses only if the limit holds. Bodies nested too deep, text that is not JSON and
// values that are not objects all end in an InvalidParams failure.
int JsonNestingDepth(std::string_view text, int stopAbove) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so \" does not end the string and
            // brackets in the text after it stay uncounted.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > stopAbove) {
                    return stopAbove + 1;
                }
            }
        } else if ((c == '}' || c == ']') && depth > 0) {
            // A stray closer leaves the depth at 0 rather than below it, so "]][" still measures
            // 1.
            --depth;
        }
    }
    return deepest;
}

nlohmann::json ParseRequestBody(std::string_view body) {
    if (JsonNestingDepth(body, kMaxJsonDepth) > kMaxJsonDepth) {
        throw ApiFailure(Errors::InvalidParams("The request body is nested deeper than " +
                                               std::to_string(kMaxJsonDepth) + " levels."));
    }
    std::string problem;
    std::optional<nlohmann::json> value = Engine::ParseJsonText(body, &problem);
    if (!value) {
        throw ApiFailure(Errors::InvalidParams("The request body is not valid JSON: " + problem + "."));
    }
    if (!value->is_object()) {
        throw ApiFailure(Errors::InvalidParams("The request body must be a JSON object."));
    }
    return std::move(*value);
}

}  // namespace Backend
