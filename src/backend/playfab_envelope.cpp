// Envelopes, error values and dates of PlayFab's Client API.
#include "backend/playfab_envelope.h"

#include <date/date.h>

#include <chrono>

namespace Backend {
namespace Errors {

// The braces fill ApiError by position: HTTP status, name, number, message, retry delay.
// Reordering the struct's fields would break each builder here. The last {} leaves the delay
// unset.
ApiError InvalidParams(std::string message) {
    return {400, "InvalidParams", 1000, message, {}};
}

ApiError AccountNotFound(std::string message) {
    return {400, "AccountNotFound", 1001, message, {}};
}

ApiError InvalidTitleId(std::string message) {
    return {400, "InvalidTitleId", 1004, message, {}};
}

ApiError NotAuthenticated() {
    return {401, "NotAuthenticated", 1074, "This API method does not allow anonymous callers.", {}};
}

// Shares HTTP status 401 with NotAuthenticated, so a client tells a bad ticket from a missing
// login by the name or by 1100 against 1074.
ApiError InvalidSessionTicket() {
    return {401,
            "InvalidSessionTicket",
            1100,
            "The session ticket is unknown or has expired; log in again.",
            {}};
}

// This error, MethodNotAllowed and BodyTooLarge share one name and number; only the HTTP status
// (404, 405 or 413) and the message differ.
ApiError UnknownCall(const std::string& what) {
    return {404, "InvalidRequest", 1071, "This backend does not serve " + what + ".", {}};
}

ApiError MethodNotAllowed(const std::string& method) {
    return {405, "InvalidRequest", 1071, "Client calls take POST, not " + method + ".", {}};
}

ApiError BodyTooLarge(size_t limitBytes) {
    return {413,
            "InvalidRequest",
            1071,
            "The request body is too large: at most " + std::to_string(limitBytes) + " bytes.",
            {}};
}

ApiError CloudScriptNotFound(const std::string& functionName) {
    return {400,
            "CloudScriptNotFound",
            1136,
            "No cloud script function is named \"" + functionName + "\".",
            {}};
}

// The one builder that sets the delay, which then appears both in the message and as a field of
// its own.
ApiError RateLimited(int retryAfterSeconds) {
    return {429, "APIClientRequestRateLimitExceeded", 1199,
            "Too many requests from this account; retry in " + std::to_string(retryAfterSeconds) +
                " s.",
            retryAfterSeconds};
}

ApiError InternalServerError() {
    return {500, "InternalServerError", 1110, "The server could not complete the request.", {}};
}

}  // namespace Errors

nlohmann::json SuccessEnvelope(nlohmann::json data) {
    // nlohmann::json turns a list of pairs that each start with a string into an object, not an
    // array.
    return {{"code", 200}, {"status", "OK"}, {"data", std::move(data)}};
}

nlohmann::json ErrorEnvelope(const ApiError& error) {
    nlohmann::json body = {{"code", error.httpStatus},
                           {"status", HttpStatusName(error.httpStatus)},
                           {"error", error.error},
                           {"errorCode", error.errorCode},
                           {"errorMessage", error.message}};
    // Tests whether a delay is present, not its value, so a delay of 0 is still sent.
    if (error.retryAfterSeconds) {
        body["retryAfterSeconds"] = *error.retryAfterSeconds;
    }
    return body;
}

std::string HttpStatusName(int httpStatus) {
    switch (httpStatus) {
        case 200:
            return "OK";
        case 400:
            return "BadRequest";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "NotFound";
        case 405:
            return "MethodNotAllowed";
        case 413:
            return "RequestEntityTooLarge";
        case 414:
            return "RequestUriTooLong";
        case 429:
            return "TooManyRequests";
        case 500:
            return "InternalServerError";
        case 503:
            return "ServiceUnavailable";
        default:
            // Unlisted codes fall back to their class: 418 gives "BadRequest" and 502 gives
            // "InternalServerError".
            return httpStatus < 500 ? "BadRequest" : "InternalServerError";
    }
}

std::string PlayFabDate(int64_t unixSeconds) {
    date::sys_seconds instant{std::chrono::seconds{unixSeconds}};
    return date::format("%Y-%m-%dT%H:%M:%S.000Z", instant);
}

std::string JsonText(const nlohmann::json& value) {
    // -1 writes everything on one line and false keeps non-ASCII characters as UTF-8. The default
    // error handler would throw on invalid UTF-8.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace Backend
