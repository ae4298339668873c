// PlayFab's Client API envelopes: the success wrapper, the error wrapper with the error names
// and numbers this backend answers with, and the date text of every reply.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Backend {

// One error as an answer carries it: HTTP status, PlayFab error name and number, a text for people.
struct ApiError {
    int httpStatus = 400;
    std::string error;
    int errorCode = 0;
    std::string message;
    // Sent as retryAfterSeconds (and the Retry-After header) when set.
    std::optional<int> retryAfterSeconds;
};

// Thrown by request handlers to answer with the error envelope.
struct ApiFailure : std::exception {
    explicit ApiFailure(ApiError e) : error(std::move(e)) {}
    const char* what() const noexcept override { return error.message.c_str(); }
    ApiError error;
};

namespace Errors {
ApiError InvalidParams(std::string message);
ApiError AccountNotFound(std::string message = "User not found");
ApiError InvalidTitleId(std::string message);
ApiError NotAuthenticated();
ApiError InvalidSessionTicket();
// A path or call this backend does not serve (HTTP 404).
ApiError UnknownCall(const std::string& what);
// A /Client/ call sent with another method than POST (HTTP 405).
ApiError MethodNotAllowed(const std::string& method);
// A body above `limitBytes` (HTTP 413).
ApiError BodyTooLarge(size_t limitBytes);
ApiError CloudScriptNotFound(const std::string& functionName);
ApiError RateLimited(int retryAfterSeconds);
ApiError InternalServerError();
}  // namespace Errors

// {"code":200,"status":"OK","data":data}.
nlohmann::json SuccessEnvelope(nlohmann::json data);
// {"code","status","error","errorCode","errorMessage"[,"retryAfterSeconds"]}.
nlohmann::json ErrorEnvelope(const ApiError& error);
// The status text the envelope carries: "OK", "BadRequest", "Unauthorized"…
std::string HttpStatusName(int httpStatus);

// "YYYY-MM-DDTHH:MM:SS.000Z" for a Unix time in seconds (UTC).
std::string PlayFabDate(int64_t unixSeconds);

// JSON text safe for any string content (invalid UTF-8 is replaced, never thrown on).
std::string JsonText(const nlohmann::json& value);

}  // namespace Backend
