// The nesting pre-scan and the request-body parse.
#include "backend/json_limits.h"

#include "backend/playfab_envelope.h"

namespace Backend {

int JsonNestingDepth(std::string_view text, int stopAbove) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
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
    nlohmann::json value = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (value.is_discarded()) {
        throw ApiFailure(Errors::InvalidParams("The request body is not valid JSON."));
    }
    if (!value.is_object()) {
        throw ApiFailure(Errors::InvalidParams("The request body must be a JSON object."));
    }
    return value;
}

}  // namespace Backend
