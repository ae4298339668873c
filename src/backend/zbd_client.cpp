// ZbdClient over libcurl's easy interface: one handle per call, no redirects followed, answers cut
// off past 1 MiB, and a call that never sent its request told apart from one whose answer was lost.
#include "backend/zbd_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/json_limits.h"
#include "engine/json_text.h"

namespace Backend {
namespace {

using nlohmann::json;

// 1 << 20 is 1048576 bytes. Collect compares the bytes gathered so far plus the next chunk with
// it, so a body of exactly 1048576 bytes still passes and one byte more ends the transfer.
constexpr size_t kMaxAnswerBytes = 1 << 20;

// The outcome of one Exchange. Callers test `status == 0` first: then `failure` tells why and
// `body` is empty. Any other status, an error status included, is an answer to be read.
struct HttpResult {
    // 0 when no answer came.
    long status = 0;
    std::string body;
    // True when not one byte of the request left this process (a refused connection, a name that
    // does not resolve, a failed TLS handshake): the other side cannot have acted on it.
    bool neverSent = false;
    std::string failure;
};

// libcurl's write callback, run for each chunk as it arrives. Returning fewer bytes than were
// offered makes libcurl abort, so an oversized answer ends on Exchange's failure path with status
// 0. The request had been sent by then, so `neverSent` stays false and Pay reports Unknown.
size_t Collect(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<std::string*>(target);
    size_t bytes = size * count;
    if (body->size() + bytes > kMaxAnswerBytes) {
        return 0;
    }
    body->append(data, bytes);
    return bytes;
}

// Runs one blocking request. 4xx and 5xx statuses come back as ordinary answers, since libcurl is
// not told to fail on them. `body` is read for POST only, and a null one posts zero bytes.
HttpResult Exchange(const std::string& method, const std::string& url,
                    const std::vector<std::string>& headers, const std::string* body,
                    std::chrono::milliseconds timeout) {
    // libcurl's global set-up must be done before handles are used, and it is not thread-safe in
    // every build. call_once makes concurrent first calls wait until one of them has finished it.
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    HttpResult result;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    // Without a handle nothing can have been sent, so the flag is set by hand; Pay can then answer
    // Failed and not Unknown.
    if (!curl) {
        result.neverSent = true;
        result.failure = "libcurl could not start a request";
        return result;
    }
    curl_slist* list = nullptr;
    for (const std::string& header : headers) {
        list = curl_slist_append(list, header.c_str());
    }
    // libcurl keeps a pointer to this list and does not copy it, so the list must live until
    // curl_easy_perform has returned.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(list,
                                                                           &curl_slist_free_all);
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Without this libcurl may use signals to time out name lookups, which does not work in a
    // process with several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // A 3xx is handed back as an answer. Following it could carry the apikey and usertoken headers
    // to another host.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // The limit covers the whole transfer, from name lookup to the last body byte. libcurl reads 0
    // as no limit.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &result.body);
    if (method == "POST") {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // POSTFIELDS stores the pointer and makes no copy, so the caller's string must stay
        // unchanged until the transfer ends.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body ? body->c_str() : "");
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body ? body->size() : 0));
    }
    CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_OK) {
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
        return result;
    }
    // libcurl counts the request bytes it issued. A refused connection leaves 0, so `neverSent` is
    // true; a timeout after a 300-byte request leaves 300, so it is false and the other side may
    // have acted.
    long requestBytes = 0;
    curl_easy_getinfo(handle, CURLINFO_REQUEST_SIZE, &requestBytes);
    result.neverSent = requestBytes == 0;
    result.failure = curl_easy_strerror(code);
    // Part of an answer may have arrived before the failure. It is dropped, and the status stays
    // 0, so that no caller reads half an answer.
    result.body.clear();
    return result;
}

// An empty key adds no header. ExchangeCode passes "" because its credentials travel in the body.
std::vector<std::string> JsonHeaders(const std::string& apiKey) {
    std::vector<std::string> headers = {"Content-Type: application/json",
                                        "Accept: application/json"};
    if (!apiKey.empty()) {
        headers.push_back("apikey: " + apiKey);
    }
    return headers;
}

// Depth is measured on the raw text, before the parser sees it. Text that is too deep, malformed
// or not an object becomes {}, so the lookups in Text, Success and Payload find nothing and need
// no error path.
json ParseObject(const std::string& body) {
    if (JsonNestingDepth(body, kMaxJsonDepth) > kMaxJsonDepth) {
        return json::object();
    }
    std::optional<json> parsed = Engine::ParseJsonText(body);
    return parsed && parsed->is_object() ? std::move(*parsed) : json::object();
}

// ZBD's message in an error answer, shortened and without control characters, for logs.
std::string MessageOf(const json& answer, long status) {
    std::string message;
    // The first key holding a string wins: {"error":"a","message":"b"} gives "b", while
    // {"message":null,"error":"a"} gives "a".
    for (const char* key : {"message", "error_description", "error"}) {
        if (answer.contains(key) && answer[key].is_string()) {
            message = answer[key].get<std::string>();
            break;
        }
    }
    std::string clean;
    // Cut to 200 bytes first; then line breaks and tabs turn into spaces, so the text stays on one
    // log line.
    for (char c : message.substr(0, 200)) {
        clean.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
    }
    return clean.empty() ? "HTTP " + std::to_string(status) : clean;
}

// A missing key and a value that is not a string both give "", so callers check a required field
// with empty().
std::string Text(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// The answer's "success" flag; none when it has no such boolean.
std::optional<bool> Success(const json& answer) {
    // None is kept apart from false because Lookup accepts NotFound on an explicit false only.
    auto it = answer.find("success");
    if (it == answer.end() || !it->is_boolean()) {
        return std::nullopt;
    }
    return it->get<bool>();
}

// The answer's payload: its "data" object when it has one (ZBD's envelope), else itself.
const json& Payload(const json& answer) {
    // The result refers into `answer`, so the caller must keep that object alive while using it. A
    // "data" that is null or a list falls back to the whole answer.
    auto data = answer.find("data");
    return data != answer.end() && data->is_object() ? *data : answer;
}

// Any word not listed, "pending" or "" among them, gives Unknown, so a new status word cannot
// settle a payment by accident.
PaymentState StateOfStatus(const std::string& status) {
    if (status == "settled" || status == "completed" || status == "paid") {
        return PaymentState::Paid;
    }
    if (status == "failed" || status == "error" || status == "expired") {
        return PaymentState::Failed;
    }
    return PaymentState::Unknown;
}

}  // namespace

std::string PercentEncode(const std::string& text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    // The bytes are read as unsigned, since a negative char would give a negative index into
    // kDigits. "a/b" becomes "a%2Fb", which stays one path segment, and a two-byte "é" becomes
    // "%C3%A9".
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(kDigits[c >> 4]);
            encoded.push_back(kDigits[c & 0x0f]);
        }
    }
    return encoded;
}

ZbdClient::ZbdClient(ZbdEndpoint e) : endpoint(std::move(e)) {}

ZbdAnswer<ZbdTokens> ZbdClient::ExchangeCode(const std::string& code,
                                             const std::string& verifier) const {
    json request = {{"client_id", endpoint.clientId},
                    {"client_secret", endpoint.clientSecret},
                    {"grant_type", "authorization_code"},
                    {"redirect_uri", endpoint.redirectUri},
                    {"code", code},
                    {"code_verifier", verifier}};
    std::string body = request.dump();
    HttpResult http = Exchange("POST", endpoint.baseUrl + endpoint.oauthPath + "/token",
                               JsonHeaders(""), &body, endpoint.timeout);
    ZbdAnswer<ZbdTokens> answer;
    if (http.status == 0) {
        answer.problem = "ZBD could not be reached (" + http.failure + ")";
        return answer;
    }
    json parsed = ParseObject(http.body);
    const json& tokens = Payload(parsed);
    // Integer division lets 200 to 299 through. A 2xx without an access token is refused too; the
    // other token fields may be missing and then stay empty.
    if (http.status / 100 != 2 || Text(tokens, "access_token").empty()) {
        answer.problem = "ZBD refused the login: " + MessageOf(parsed, http.status);
        return answer;
    }
    ZbdTokens value;
    value.accessToken = Text(tokens, "access_token");
    value.refreshToken = Text(tokens, "refresh_token");
    value.tokenType = Text(tokens, "token_type");
    value.scope = Text(tokens, "scope");
    // An "expires_in" sent as text or left out keeps the default 0.
    if (tokens.contains("expires_in") && tokens["expires_in"].is_number_integer()) {
        value.expiresIn = tokens["expires_in"].get<int64_t>();
    }
    answer.value = value;
    return answer;
}

ZbdAnswer<ZbdUser> ZbdClient::FetchUser(const std::string& accessToken) const {
    std::vector<std::string> headers = JsonHeaders(endpoint.apiKey);
    // v1 takes the token in "usertoken", v0 as a bearer token; both are sent.
    headers.push_back("usertoken: " + accessToken);
    headers.push_back("Authorization: Bearer " + accessToken);
    HttpResult http = Exchange("GET", endpoint.baseUrl + endpoint.oauthPath + "/user", headers,
                               nullptr, endpoint.timeout);
    ZbdAnswer<ZbdUser> answer;
    if (http.status == 0) {
        answer.problem = "ZBD could not be reached (" + http.failure + ")";
        return answer;
    }
    json parsed = ParseObject(http.body);
    const json& user = Payload(parsed);
    // The id is required, as Pay later finds the user by it. The e-mail address and gamertag may
    // be empty.
    if (http.status / 100 != 2 || Text(user, "id").empty()) {
        answer.problem = "ZBD did not give the user: " + MessageOf(parsed, http.status);
        return answer;
    }
    answer.value = ZbdUser{Text(user, "id"), Text(user, "email"), Text(user, "gamertag")};
    return answer;
}

// Makes two exchanges, each with the full timeout, so with 10000 ms it can take up to about 20
// seconds.
PaymentReport ZbdClient::Pay(const std::string& reference, const std::string& zbdUserId,
                             int64_t amountMsat, const std::string& description) const {
    // The gamertag is looked up now, from the linked id, so a gamertag given up and taken by
    // someone else since the login is never paid.
    HttpResult who =
        Exchange("GET", endpoint.baseUrl + "v0/gamertag/user-id/" + PercentEncode(zbdUserId),
                 JsonHeaders(endpoint.apiKey), nullptr, endpoint.timeout);
    json whoAnswer = ParseObject(who.body);
    std::string gamertag = Text(Payload(whoAnswer), "gamertag");
    // Every failure up to here is Failed, even a lost answer, because the lookup moves no money.
    if (who.status / 100 != 2 || gamertag.empty()) {
        return {PaymentState::Failed,
                who.status == 0
                    ? "ZBD could not be reached (" + who.failure + ")"
                    : "ZBD does not know the linked user: " + MessageOf(whoAnswer, who.status)};
    }
    // The amount goes out as text, 21000 as "21000". `reference` becomes the internal id that
    // Lookup asks for later.
    json request = {{"amount", std::to_string(amountMsat)},
                    {"gamertag", gamertag},
                    {"description", description},
                    {"internalId", reference}};
    std::string body = request.dump();
    HttpResult http = Exchange("POST", endpoint.baseUrl + "v0/gamertag/send-payment",
                               JsonHeaders(endpoint.apiKey), &body, endpoint.timeout);
    if (http.status == 0) {
        return {http.neverSent ? PaymentState::Failed : PaymentState::Unknown,
                "no answer from ZBD (" + http.failure + ")"};
    }
    json parsed = ParseObject(http.body);
    // A 2xx is not enough: "success" must be true, and then the status word decides. A 2xx without
    // it falls through to Unknown.
    if (http.status / 100 == 2 && Success(parsed).value_or(false)) {
        PaymentState state = StateOfStatus(Text(Payload(parsed), "status"));
        return {state, MessageOf(parsed, http.status)};
    }
    // A refusal is sure; a server error, a timeout at a proxy or a clash with an earlier payment
    // of this id may hide a payment that went through.
    bool sure = http.status / 100 == 4 && http.status != 408 && http.status != 409;
    // So 400 and 401 give Failed, while 408, 409, 500 and 302 give Unknown.
    return {sure ? PaymentState::Failed : PaymentState::Unknown, MessageOf(parsed, http.status)};
}

PaymentReport ZbdClient::Lookup(const std::string& reference) const {
    HttpResult http =
        Exchange("GET", endpoint.baseUrl + "v0/gamertag/send-payment/" + PercentEncode(reference),
                 JsonHeaders(endpoint.apiKey), nullptr, endpoint.timeout);
    // `neverSent` does not matter here: it tells of this question, not of the payment asked about.
    if (http.status == 0) {
        return {PaymentState::Unknown, "no answer from ZBD (" + http.failure + ")"};
    }
    // A proxy's HTML 404 parses to {}, so Success gives none, which does not equal false, and the
    // result is Unknown.
    json parsed = ParseObject(http.body);
    // Only ZBD's own envelope saying so counts as "no such payment", not any 404 on the way.
    if (http.status == 404 && Success(parsed) == false) {
        return {PaymentState::NotFound, MessageOf(parsed, http.status)};
    }
    if (http.status / 100 == 2 && Success(parsed).value_or(false)) {
        return {StateOfStatus(Text(Payload(parsed), "status")), MessageOf(parsed, http.status)};
    }
    return {PaymentState::Unknown, MessageOf(parsed, http.status)};
}

}  // namespace Backend
