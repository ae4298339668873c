// The sandbox's routes. Codes and tokens live in memory (a restart logs everyone out of the
// sandbox, which nothing after the login needs); payments go to the store, so
// `orbelle-backend payouts list` shows them.
#include "backend/zbd_sandbox.h"

#include <httplib.h>

#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "backend/backend_crypto.h"
#include "backend/json_limits.h"
#include "backend/zbd_client.h"
#include "engine/json_text.h"

namespace Backend {
namespace {

using nlohmann::json;

// Added to the clock when a code is issued. The token route refuses only once the clock is past
// the sum: a code issued at 1000 still works at 1600 and is refused at 1601.
constexpr int64_t kCodeSeconds = 600;
// Counted in bytes before percent-encoding, so the state can take up to 1536 characters in the
// redirect.
constexpr size_t kMaxStateLength = 512;

// Each input character is replaced once, so the "&" of a fresh "&lt;" is not escaped again. Both
// quote marks are covered because the result is also placed inside href attributes.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

void SendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// ZbdClient relies on this shape: MessageOf reads "message", and Lookup needs the explicit
// "success": false to take a 404 as NotFound.
void SendFailure(httplib::Response& res, int status, const std::string& message) {
    SendJson(res, status, {{"success", false}, {"message", message}});
}

// The title is escaped here, but `body` is inserted as it is, so callers must escape every value
// they put into it.
void SendPage(httplib::Response& res, int status, const std::string& title,
              const std::string& body) {
    res.status = status;
    res.set_content("<!doctype html><html><head><meta charset=\"utf-8\"><title>" +
                        HtmlEscape(title) + "</title></head><body><h1>" + HtmlEscape(title) +
                        "</h1>" + body + "</body></html>",
                    "text/html; charset=utf-8");
}

// The body as JSON; discarded (null) when nested deeper than the Client routes allow.
json ParseBody(const std::string& body) {
    // The null returned here is not an object, so the POST routes answer 400 for it just as they
    // do for malformed text.
    if (JsonNestingDepth(body, kMaxJsonDepth) > kMaxJsonDepth) {
        return json();
    }
    return Engine::ParseJsonText(body).value_or(json());
}

// A SHA-256 hash has 256 bits, and at 6 bits a character that makes 43 characters without padding.
// "." and "~" are allowed in a PKCE verifier but are not base64url. What passes can go into a URL
// without encoding.
bool IsBase64UrlChallenge(const std::string& text) {
    return text.size() == 43 && IsCodeVerifier(text) &&
           text.find_first_of(".~") == std::string::npos;
}

// The name serves as gamertag and as the front part of the e-mail address, so it is kept to a
// small set of characters. Refusing the empty name lets the user route read "" as no such token.
bool IsUserName(const std::string& name) {
    if (name.empty() || name.size() > 32) {
        return false;
    }
    for (char c : name) {
        // The cast matters: isalnum is undefined for negative values, which a plain char above
        // 0x7f can have.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') {
            return false;
        }
    }
    return true;
}

// An absent parameter and an empty one read the same here; a route that must tell them apart asks
// has_param itself.
std::string Param(const httplib::Request& req, const char* name) {
    return req.has_param(name) ? req.get_param_value(name) : "";
}

// The user token of a user request: "usertoken" (v1) or a bearer token (v0).
std::string UserToken(const httplib::Request& req) {
    // ZbdClient::FetchUser sends both headers, so this one wins when both are there.
    if (req.has_header("usertoken")) {
        return req.get_header_value("usertoken");
    }
    std::string authorization = req.get_header_value("Authorization");
    constexpr std::string_view kBearer = "Bearer ";
    // rfind with position 0 tests the prefix alone. "Bearer abc" gives "abc"; another scheme, or
    // "bearer" in lower case, gives "".
    return authorization.rfind(kBearer, 0) == 0 ? authorization.substr(kBearer.size()) : "";
}

std::string Redirect(const std::string& redirectUri, const std::string& query) {
    return redirectUri + (redirectUri.find('?') == std::string::npos ? "?" : "&") + query;
}

}  // namespace

ZbdSandbox::ZbdSandbox(Store& s, SandboxCredentials c, std::function<int64_t()> clock)
    : store(s), credentials(std::move(c)), now(std::move(clock)) {
    // The default user is known from the start, so it can be looked up and paid before anyone has
    // logged in. Other users are added when a login is approved.
    User fallback = UserNamed(std::string(kDefaultUser));
    users[fallback.id] = fallback.gamertag;
}

// The id is computed from the name and not drawn at random, so the same name has the same id after
// a restart and an id linked earlier still fits once the user is back in `users`.
ZbdSandbox::User ZbdSandbox::UserNamed(const std::string& name) {
    std::string hex = Sha256Hex("zbd-sandbox-user:" + name);
    // Shapes the hash like a version 4 UUID: the fixed "4" and "a" stand in place of hex digits 12
    // and 16, counted from 0. A hash starting 0123456789abcdef0123456789abcdef gives
    // 01234567-89ab-4def-a123-456789abcdef.
    std::string id = hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-4" + hex.substr(13, 3) + "-a" +
                     hex.substr(17, 3) + "-" + hex.substr(20, 12);
    // The .invalid ending is reserved, so mail to this address cannot reach anyone.
    return {id, name + "@sandbox.zbd.invalid", name};
}

// Faults are used in the order they were queued, one for each send-payment request that gets as
// far as taking one.
void ZbdSandbox::QueuePaymentFault(PaymentFault fault) {
    std::lock_guard<std::mutex> lock(mutex);
    faults.push_back(fault);
}

// A payment request copies the value when it takes its fault, so a change does not affect a
// request already sleeping.
void ZbdSandbox::SetHangTime(std::chrono::milliseconds time) {
    std::lock_guard<std::mutex> lock(mutex);
    hangFor = time;
}

// Turns a request path into a text for logging, with ids replaced by a placeholder:
// "/zbd/v0/gamertag/send-payment/abc" gives "/zbd/v0/gamertag/send-payment/{internalId}". Unknown
// paths give "". The patterns repeat the routes in Register, so a new route must be added here as
// well.
std::string ZbdSandbox::LoggedRoute(const std::string& path) {
    if (path.rfind("/zbd/", 0) != 0) {
        return "";
    }
    // Static, so the patterns are compiled once. regex_match needs the whole path to fit, so
    // trailing extra segments do not count as a known route.
    static const std::regex oauth(R"(/zbd/v[01]/oauth2/(authorize|token|user))");
    static const std::regex userId(R"(/zbd/v0/gamertag/user-id/[^/]+)");
    static const std::regex payment(R"(/zbd/v0/gamertag/send-payment(/[^/]+)?)");
    std::smatch match;
    if (std::regex_match(path, oauth)) {
        return path;
    }
    if (std::regex_match(path, userId)) {
        return "/zbd/v0/gamertag/user-id/{id}";
    }
    if (std::regex_match(path, match, payment)) {
        return match[1].matched ? "/zbd/v0/gamertag/send-payment/{internalId}"
                                : "/zbd/v0/gamertag/send-payment";
    }
    return "";
}

// The routes build on each other: authorize stores a grant, token trades it for an access token,
// user resolves that token to a user, and the payment routes use `users` and the store. The
// handlers capture `this`, so the sandbox must outlive the server's use of them. They can run on
// several threads, so `mutex` guards the grants, tokens, users, faults and hang time.
void ZbdSandbox::Register(httplib::Server& server) {
    server.Get(R"(/zbd/v[01]/oauth2/authorize)", [this](const httplib::Request& req,
                                                        httplib::Response& res) {
        std::string clientId = Param(req, "client_id");
        std::string redirectUri = Param(req, "redirect_uri");
        std::string challenge = Param(req, "code_challenge");
        std::string method = Param(req, "code_challenge_method");
        std::string state = Param(req, "state");
        // A missing "user" means the default user, but "user=" stays empty and is refused below.
        std::string user = req.has_param("user") ? Param(req, "user") : std::string(kDefaultUser);
        std::string problem;
        if (clientId != credentials.clientId) {
            problem = "client_id is not a client registered here.";
        } else if (redirectUri != credentials.redirectUri) {
            problem = "redirect_uri is not the client's registered redirect URI.";
        } else if (Param(req, "response_type") != "code") {
            problem = "response_type must be \"code\".";
        } else if (method != "S256") {
            problem = "code_challenge_method must be \"S256\".";
        } else if (!IsBase64UrlChallenge(challenge)) {
            problem = "code_challenge must be 43 characters of base64url (an S256 challenge).";
        } else if (state.size() > kMaxStateLength) {
            problem = "state is longer than " + std::to_string(kMaxStateLength) + " characters.";
        } else if (!IsUserName(user)) {
            problem = "user must be 1 to 32 letters, digits, \"-\", \"_\" or \".\".";
        }
        // A bad request never redirects: the redirect URI itself may be the attacker's.
        if (!problem.empty()) {
            SendPage(res, 400, "ZBD sandbox: bad authorization request",
                     "<p>" + HtmlEscape(problem) + "</p>");
            return;
        }
        // The state goes back to the client so that it can match the answer to its request.
        // Encoding keeps an "&" inside it from starting a new parameter, and an empty state adds
        // nothing.
        std::string stateQuery = state.empty() ? "" : "&state=" + PercentEncode(state);
        // The route is visited twice. Without a decision it shows a page whose links lead back
        // here with the decision appended, and every parameter is checked again then.
        std::string decision = Param(req, "decision");
        if (decision == "approve") {
            std::string code = RandomUuid();
            User approved = UserNamed(user);
            {
                // Everything is stored before the redirect goes out, so the client cannot present
                // a code that is not there yet. The block releases the lock before the response is
                // written.
                std::lock_guard<std::mutex> lock(mutex);
                // The challenge and redirect URI are kept because the token route compares the
                // client's later values with them.
                grants[code] = Grant{challenge, redirectUri, user, now() + kCodeSeconds};
                users[approved.id] = approved.gamertag;
            }
            res.status = 302;
            res.set_header("Location", Redirect(redirectUri, "code=" + code + stateQuery));
            return;
        }
        if (decision == "deny") {
            // No grant is made; the client learns of the refusal from the error in the redirect.
            res.status = 302;
            res.set_header(
                "Location",
                Redirect(redirectUri, "error=access_denied&error_description=" +
                                          PercentEncode("The user denied access.") + stateQuery));
            return;
        }
        // An unknown word is refused and not taken as a yes or as a first visit.
        if (!decision.empty()) {
            SendPage(res, 400, "ZBD sandbox: bad authorization request",
                     "<p>decision must be \"approve\" or \"deny\".</p>");
            return;
        }
        // req.path keeps the v0 or v1 the client came with. The challenge needs no encoding, since
        // the check above left only base64url characters. HtmlEscape later turns each "&" into
        // "&amp;", which the browser reads back as "&".
        std::string base = req.path + "?client_id=" + PercentEncode(clientId) +
                           "&redirect_uri=" + PercentEncode(redirectUri) +
                           "&response_type=code&code_challenge=" + challenge +
                           "&code_challenge_method=S256" + stateQuery +
                           "&scope=user&user=" + PercentEncode(user) + "&decision=";
        SendPage(res, 200, "ZBD sandbox: log in to " + clientId,
                 "<p>Log in as <b>" + HtmlEscape(user) + "</b> and let <b>" + HtmlEscape(clientId) +
                     "</b> see your e-mail address and gamertag?</p>"
                     "<p><a id=\"approve\" href=\"" +
                     HtmlEscape(base + "approve") + "\">Approve</a> &nbsp; <a id=\"deny\" href=\"" +
                     HtmlEscape(base + "deny") + "\">Deny</a></p>");
    });

    server.Post(
        R"(/zbd/v[01]/oauth2/token)", [this](const httplib::Request& req, httplib::Response& res) {
            json body = ParseBody(req.body);
            // A missing or non-string field reads as "", so the checks below need no type tests of
            // their own.
            auto text = [&](const char* key) {
                return body.is_object() && body.contains(key) && body[key].is_string()
                           ? body[key].get<std::string>()
                           : std::string();
            };
            if (!body.is_object()) {
                SendFailure(res, 400, "The body must be a JSON object.");
                return;
            }
            // Checked before the code is looked up, so a request with wrong credentials does not
            // use up a code.
            if (text("client_id") != credentials.clientId ||
                text("client_secret") != credentials.clientSecret) {
                SendFailure(res, 401, "Invalid client credentials.");
                return;
            }
            if (text("grant_type") != "authorization_code") {
                SendFailure(res, 400, "grant_type must be \"authorization_code\".");
                return;
            }
            Grant grant;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Finding and erasing happen under one lock, so of two requests with the same code
                // only one can get the grant.
                auto found = grants.find(text("code"));
                if (found == grants.end()) {
                    SendFailure(res, 400, "Invalid or already used authorization code.");
                    return;
                }
                // Presented once, used up, whatever follows.
                grant = found->second;
                grants.erase(found);
            }
            if (now() > grant.expiresUnix) {
                SendFailure(res, 400, "The authorization code has expired.");
                return;
            }
            if (text("redirect_uri") != grant.redirectUri) {
                SendFailure(res, 400, "redirect_uri differs from the authorization request's.");
                return;
            }
            std::string verifier = text("code_verifier");
            // The challenge is computed again from the verifier and compared with the one sent to
            // authorize. This ties the exchange to whoever started the login: knowing the code
            // alone is not enough.
            if (!IsCodeVerifier(verifier) || PkceChallenge(verifier) != grant.challenge) {
                SendFailure(res, 400, "Error validating challenge.");
                return;
            }
            std::string access = RandomHex(32);
            {
                // The lock was released during the checks and is taken again just to store the
                // token, which must be there before the client receives it.
                std::lock_guard<std::mutex> lock(mutex);
                tokens[access] = grant.user;
            }
            // This answer has no "data" envelope, so ZbdClient's Payload falls back to the
            // top-level object to find the tokens.
            SendJson(res, 200,
                     {{"access_token", access},
                      {"token_type", "Bearer"},
                      {"expires_in", 86400},
                      {"refresh_token", RandomHex(32)},
                      {"refresh_token_expires_in", 2592000},
                      {"scope", "user"}});
        });

    server.Get(R"(/zbd/v[01]/oauth2/user)",
               [this](const httplib::Request& req, httplib::Response& res) {
                   if (req.get_header_value("apikey") != credentials.apiKey) {
                       SendFailure(res, 401, "Invalid API key.");
                       return;
                   }
                   std::string name;
                   {
                       std::lock_guard<std::mutex> lock(mutex);
                       auto found = tokens.find(UserToken(req));
                       if (found != tokens.end()) {
                           name = found->second;
                       }
                   }
                   // An empty name means the token was not found, as authorize stores no grant for
                   // an empty user name.
                   if (name.empty()) {
                       SendFailure(res, 401, "Bad token.");
                       return;
                   }
                   // Rebuilding the user from the name gives the same id that authorize put into
                   // `users`, so the id the client links here can be paid later.
                   User user = UserNamed(name);
                   SendJson(res, 200,
                            {{"success", true},
                             {"message", "Successfully retrieved user."},
                             {"data",
                              {{"id", user.id},
                               {"email", user.email},
                               {"gamertag", user.gamertag},
                               {"image", nullptr},
                               {"isVerified", true},
                               {"lightningAddress", user.gamertag + "@zbd.gg"},
                               {"publicBio", ""},
                               {"publicStaticCharge", ""},
                               {"social", json::object()}}}});
               });

    server.Get(R"(/zbd/v0/gamertag/user-id/([^/]+))",
               [this](const httplib::Request& req, httplib::Response& res) {
                   if (req.get_header_value("apikey") != credentials.apiKey) {
                       SendFailure(res, 401, "Invalid API key.");
                       return;
                   }
                   std::string gamertag;
                   {
                       std::lock_guard<std::mutex> lock(mutex);
                       // Holds the default user and those approved since the start. For any other
                       // id the 404 makes ZbdClient::Pay stop with Failed before a payment is
                       // sent.
                       auto found = users.find(req.matches[1]);
                       if (found != users.end()) {
                           gamertag = found->second;
                       }
                   }
                   if (gamertag.empty()) {
                       SendFailure(res, 404, "No user has this id.");
                       return;
                   }
                   SendJson(res, 200,
                            {{"success", true},
                             {"message", "Fetched gamertag from uuid"},
                             {"data", {{"gamertag", gamertag}}}});
               });

    server.Post("/zbd/v0/gamertag/send-payment", [this](const httplib::Request& req,
                                                        httplib::Response& res) {
        if (req.get_header_value("apikey") != credentials.apiKey) {
            SendFailure(res, 401, "Invalid API key.");
            return;
        }
        json body = ParseBody(req.body);
        if (!body.is_object()) {
            SendFailure(res, 400, "The body must be a JSON object.");
            return;
        }
        // The amount must be a JSON string: "1000" is read, the number 1000 is refused. The null
        // default covers a missing key.
        std::string amountText = body.value("amount", json()).is_string()
                                     ? body["amount"].get<std::string>()
                                     : std::string();
        int64_t amount = 0;
        // At most 15 digits always fit an int64_t, so stoll below cannot overflow. The digit test
        // also rules out signs, spaces and decimal points; "0" passes it and is refused by the
        // check for a positive amount.
        bool amountValid = !amountText.empty() && amountText.size() <= 15 &&
                           amountText.find_first_not_of("0123456789") == std::string::npos;
        if (amountValid) {
            amount = std::stoll(amountText);
        }
        if (!amountValid || amount <= 0) {
            SendFailure(res, 400, "amount must be a positive whole number of msat, as text.");
            return;
        }
        std::string gamertag =
            body.value("gamertag", json()).is_string() ? body["gamertag"].get<std::string>() : "";
        std::string internalId = body.value("internalId", json()).is_string()
                                     ? body["internalId"].get<std::string>()
                                     : "";
        std::string userId;
        std::optional<PaymentFault> fault;
        std::chrono::milliseconds hang{0};
        {
            std::lock_guard<std::mutex> lock(mutex);
            // `users` is keyed by id, so the gamertag has to be searched for. At most one entry
            // fits, because equal names get equal ids.
            for (const auto& [id, name] : users) {
                if (name == gamertag) {
                    userId = id;
                }
            }
            // A request that gets here uses up one queued fault, even if the user or internal id
            // check below then refuses it.
            if (!faults.empty()) {
                fault = faults.front();
                faults.pop_front();
            }
            // Copied out so that the sleeps below run without the lock; otherwise one hanging
            // payment would hold up the other routes.
            hang = hangFor;
        }
        if (userId.empty()) {
            SendFailure(res, 400, "No user has this gamertag.");
            return;
        }
        if (internalId.empty() || internalId.size() > 128) {
            SendFailure(res, 400, "internalId must be 1 to 128 characters.");
            return;
        }
        // With no fault queued the optional is empty and equals none of the kinds. This one
        // records nothing, and its 400 makes ZbdClient::Pay report Failed.
        if (fault == PaymentFault::Fail) {
            SendFailure(res, 400, "Insufficient balance in the project wallet.");
            return;
        }
        // Nothing is recorded. The client either times out first or gets the 504, and Pay reports
        // Unknown for both; a later Lookup then gives NotFound.
        if (fault == PaymentFault::HangUnpaid) {
            std::this_thread::sleep_for(hang);
            SendFailure(res, 504, "Timed out.");
            return;
        }
        // Recorded before any hang, so HangPaid leaves a payment the client may not have heard of.
        // The answer takes its id, receiver and amount from the record the store returns.
        SandboxPayment paid =
            store.RecordSandboxPayment({RandomUuid(), internalId, gamertag, userId, amount, now()});
        // With a client timeout of 10000 ms and a hang of 12000 ms, the client gives up with
        // Unknown although the payment is stored, and Lookup later finds it as Paid.
        if (fault == PaymentFault::HangPaid) {
            std::this_thread::sleep_for(hang);
        }
        // "settled" inside "data" beside "success": true is what ZbdClient::Pay needs to report
        // Paid.
        SendJson(res, 200,
                 {{"success", true},
                  {"message", "Payment done."},
                  {"data",
                   {{"id", paid.paymentId},
                    {"status", "settled"},
                    {"transactionId", paid.paymentId},
                    {"receiverId", paid.zbdUserId},
                    {"amount", std::to_string(paid.amountMsat)},
                    {"comment", body.value("description", json()).is_string()
                                    ? body["description"].get<std::string>()
                                    : ""},
                    {"internalId", paid.internalId}}}});
    });

    server.Get(R"(/zbd/v0/gamertag/send-payment/([^/]+))", [this](const httplib::Request& req,
                                                                  httplib::Response& res) {
        if (req.get_header_value("apikey") != credentials.apiKey) {
            SendFailure(res, 401, "Invalid API key.");
            return;
        }
        // Read from the store and not from memory, so unlike codes and tokens a payment can still
        // be found after a restart.
        std::optional<SandboxPayment> paid = store.SandboxPaymentByInternalId(req.matches[1]);
        if (!paid) {
            SendFailure(res, 404, "No payment has this internal id.");
            return;
        }
        // The status is fixed because a payment is recorded only once it has gone through; the
        // Fail and HangUnpaid faults return before that.
        SendJson(res, 200,
                 {{"success", true},
                  {"message", "Fetched payment."},
                  {"data",
                   {{"id", paid->paymentId},
                    {"status", "settled"},
                    {"receiverId", paid->zbdUserId},
                    {"amount", std::to_string(paid->amountMsat)},
                    {"internalId", paid->internalId}}}});
    });
}

}  // namespace Backend
