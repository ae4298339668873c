// The ZBD login and withdrawals over real HTTP: the sandbox's authorize page and token endpoint,
// "getUserData" linking the caller to its ZBD user, and "withdraw" paying that user exactly once
// whatever happens to the payment.
#include <httplib.h>

#include <algorithm>
#include <regex>
#include <thread>

#include "backend/backend_crypto.h"
#include "backend/sqlite_store.h"
#include "backend/throwaway_postgres.h"
#include "backend/zbd_sandbox.h"
#include "backend/zbd_scripts.h"
#include "server_fixture.h"

namespace BackendTest {
namespace {

using Backend::PaymentFault;
using Backend::ZbdSandbox;

// RFC 7636 Appendix B.
constexpr const char* kVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
// The S256 challenge of kVerifier: its SHA-256 digest in unpadded base64url, where 32 bytes give
// 43 characters. The two must change together, or each login in these tests fails at the exchange.
constexpr const char* kChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
constexpr const char* kClientId = "orbelle-test";
constexpr const char* kRedirect = "orbelle://zbd/callback";
constexpr const char* kSecret = "test-client-secret";
constexpr const char* kApiKey = "test-api-key";
// 64 hex digits, so 32 bytes. The tests use the same key to open the tokens the server has stored.
constexpr const char* kTokenKey =
    "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// The answer of the authorize page. The location stays empty when the page doesn't redirect, and a
// status of 0 means that no answer came.
struct Redirect {
    int status = 0;
    std::string location;
    std::string body;
};

// A query parameter of a redirect (not decoded); empty when absent.
std::string QueryValue(const std::string& url, const std::string& name) {
    std::smatch match;
    // The leading [?&] keeps "code" from matching the end of a longer parameter name, and the
    // value stops at the next "&". The name goes into the pattern as it is, so it must hold no
    // regex characters.
    std::regex pattern("[?&]" + name + "=([^&]*)");
    return std::regex_search(url, match, pattern) ? match[1].str() : "";
}

// Starts a server that plays both sides: the game's backend and, through its sandbox, ZBD. Tests
// drive the login over HTTP, then compare three records of each withdrawal: the player's balance,
// the server's booking and the sandbox's list of payments.
class ZbdTest : public ServerFixture {
  protected:
    Backend::ServerOptions ZbdOptions() {
        Backend::ServerOptions options = Options();
        options.zbd.clientId = kClientId;
        options.zbd.redirectUri = kRedirect;
        options.zbd.clientSecret = kSecret;
        options.zbd.apiKey = kApiKey;
        options.zbd.tokenKeyHex = kTokenKey;
        options.zbd.timeout = std::chrono::milliseconds(400);
        // The grace test steps the clock to 599 and then 600 seconds, so it must change along with
        // this value.
        options.zbd.unknownPaymentGraceSeconds = 600;
        // Settled only when a test asks, unless it says otherwise.
        options.zbd.settleInterval = std::chrono::seconds(0);
        Backend::Limits limits;
        // The second cap lies between one and two account caps, so that two accounts sharing a ZBD
        // user can reach it while the second is still under its own. After 50 from the first, 31
        // from the second makes 81, over 80 but well below 50 for that account.
        limits.dailyWithdrawPerAccount = 50;
        limits.dailyWithdrawPerZbdUser = 80;
        options.limits = limits;
        return options;
    }
    // A test that needs other options stops this server, starts one with its own and logs the
    // player in again.
    void SetUp() override {
        StartServer(ZbdOptions());
        player = LogIn("device-player");
    }

    // The server whose sandbox plays ZBD: this one, unless a test points it at another's.
    Backend::BackendServer& ZbdHost() { return zbdHost ? *zbdHost : *server; }
    // A server that runs without the sandbox has a null one, so zbdHost must be set before a test
    // with such a server calls this.
    ZbdSandbox& Sandbox() { return *ZbdHost().Sandbox(); }

    // Without a decision in the extra part the sandbox shows its page; with one it answers at
    // once. The extra part is appended as it is, so it must start with "&" and be encoded already.
    std::string AuthorizeQuery(const std::string& extra = "") {
        return "redirect_uri=" + Backend::PercentEncode(kRedirect) +
               "&scope=user&client_id=" + kClientId +
               "&response_type=code&code_challenge=" + kChallenge +
               "&code_challenge_method=S256&state=st-1" + extra;
    }

    // GET the sandbox's authorize URL (the base the game would use) with `query`.
    Redirect Authorize(const std::string& query) {
        // The request below goes straight to the host, so this makes sure that the server under
        // test would send the game to the same place.
        EXPECT_EQ(server->ZbdBaseUrl(), ZbdHost().BaseUrl() + "/zbd/");
        httplib::Client client("127.0.0.1", ZbdHost().Port());
        // The client doesn't follow redirects by default, so the 302 and its Location reach the
        // test. The target is an app address that HTTP couldn't open anyway.
        httplib::Result result = client.Get(("/zbd/v0/oauth2/authorize?" + query).c_str());
        if (!result) {
            // An ASSERT macro returns without a value and so can't be used in a function that
            // returns one. The failure is recorded and an empty answer handed back.
            ADD_FAILURE() << "no answer from the authorize page";
            return {};
        }
        return {result->status, result->get_header_value("Location"), result->body};
    }

    // An approved login's code for `user` (the default sandbox user when empty).
    std::string ApprovedCode(const std::string& user = "") {
        Redirect approved = Authorize(
            AuthorizeQuery("&decision=approve" + (user.empty() ? std::string() : "&user=" + user)));
        EXPECT_EQ(approved.status, 302);
        return QueryValue(approved.location, "code");
    }

    // The record the game passes to "getUserData". Unlike TokenBody it carries no client secret:
    // the server holds that in its options and the game doesn't send it.
    json AuthCodeArgs(const std::string& code, const std::string& verifier = kVerifier) {
        return {{"client_id", kClientId},
                {"code_verifier", verifier},
                {"grant_type", "authorization_code"},
                {"redirect_uri", kRedirect},
                {"code", code}};
    }

    // POST the sandbox's token endpoint directly.
    Answer Token(json body) {
        // Goes to the server under test and not to ZbdHost(), so it suits tests whose server runs
        // its own sandbox.
        httplib::Client client("127.0.0.1", server->Port());
        httplib::Result result =
            client.Post("/zbd/v0/oauth2/token", body.dump(), "application/json");
        if (!result) {
            ADD_FAILURE() << "no answer from the token endpoint";
            return {};
        }
        // With exceptions turned off, a body that isn't JSON becomes a discarded value instead of
        // throwing here.
        return {result->status, json::parse(result->body, nullptr, false), result->headers};
    }

    json TokenBody(const std::string& code, const std::string& verifier = kVerifier) {
        return {{"client_id", kClientId},
                {"client_secret", kSecret},
                {"grant_type", "authorization_code"},
                {"redirect_uri", kRedirect},
                {"code", code},
                {"code_verifier", verifier}};
    }

    // Logs `who` in with ZBD as sandbox user `user`.
    void LinkZbd(const Login& who, const std::string& user = "") {
        // Goes through the whole login: approve at the sandbox, take the code from the redirect,
        // and let the server exchange it with the matching verifier.
        json data = Script(who, "getUserData", AuthCodeArgs(ApprovedCode(user)));
        // A failed ASSERT leaves just this helper. The calling test goes on with an account that
        // isn't linked, so its later failures may stem from here.
        ASSERT_TRUE(data.contains("FunctionResult")) << data.dump();
        ASSERT_EQ(data["FunctionResult"]["success"], true) << data.dump();
    }

    // Takes any JSON so that tests can send amounts of the wrong type. A refused withdrawal is
    // still a normal function result with success false, which is why an "Error" fails the check
    // here.
    json Withdraw(const Login& who, json amount) {
        json data = Script(who, "withdraw", {{"amount", std::move(amount)}});
        EXPECT_FALSE(data.contains("Error")) << data.dump();
        json result = data.value("FunctionResult", json());
        EXPECT_EQ(result.value("type", ""), "withdraw") << data.dump();
        return result;
    }

    // Reads the store anew at each call, so a status checked after a settlement is the current
    // one.
    std::vector<Backend::Withdrawal> Withdrawals(const Login& who) {
        return server->GetStore().Withdrawals(who.playFabId, false);
    }

    // The payments as ZBD's side recorded them, read from the host's store. This shows what was
    // really paid, whatever the server booked.
    std::vector<Backend::SandboxPayment> Paid() { return ZbdHost().GetStore().SandboxPayments(); }

    Login player;
    // Null unless a test runs ZBD on a second server. ZbdHost(), and with it Sandbox() and Paid(),
    // switch over as soon as it is set.
    std::unique_ptr<Backend::BackendServer> zbdHost;
};

TEST_F(ZbdTest, AuthorizePageOffersApproveAndDenyAndRedirectsWithCodeOrError) {
    Redirect page = Authorize(AuthorizeQuery());
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.location.empty());
    EXPECT_NE(page.body.find(">Approve<"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find(">Deny<"), std::string::npos);

    Redirect approved = Authorize(AuthorizeQuery("&decision=approve"));
    EXPECT_EQ(approved.status, 302);
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix.
    EXPECT_EQ(approved.location.rfind(std::string(kRedirect) + "?code=", 0), 0u)
        << approved.location;
    EXPECT_EQ(QueryValue(approved.location, "code").size(), 36u);
    EXPECT_EQ(QueryValue(approved.location, "state"), "st-1");

    Redirect denied = Authorize(AuthorizeQuery("&decision=deny"));
    EXPECT_EQ(denied.status, 302);
    EXPECT_EQ(QueryValue(denied.location, "error"), "access_denied");
    // The state comes back on a denial too, so the game can match either outcome to the login it
    // began.
    EXPECT_EQ(QueryValue(denied.location, "state"), "st-1");
    EXPECT_EQ(QueryValue(denied.location, "code"), "");
}

TEST_F(ZbdTest, AuthorizeRefusesABadRequestWithoutRedirecting) {
    std::string redirect = "redirect_uri=" + Backend::PercentEncode(kRedirect);
    std::string rest = "&response_type=code&code_challenge_method=S256&decision=approve";
    struct Case {
        std::string query;
        const char* message;
    };
    // Each query already carries the approval, so its one defect is all that stands between it and
    // a redirect. The fourth uses the 43 characters of the verifier plus "x", one more than an
    // S256 challenge can have.
    const Case cases[] = {
        {redirect + "&client_id=someone-else&code_challenge=" + kChallenge + rest, "client_id"},
        {"redirect_uri=" + Backend::PercentEncode("https://evil.example/cb") +
             "&client_id=" + kClientId + "&code_challenge=" + kChallenge + rest,
         "redirect_uri"},
        {redirect + "&client_id=" + kClientId + "&code_challenge=" + kChallenge +
             "&response_type=code&code_challenge_method=plain&decision=approve",
         "S256"},
        {redirect + "&client_id=" + kClientId + "&code_challenge=" + kVerifier + "x" + rest,
         "code_challenge"},
        {redirect + "&client_id=" + kClientId + "&code_challenge=" + kChallenge + rest +
             "&user=" + Backend::PercentEncode("<script>"),
         "user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        Redirect refused = Authorize(c.query);
        EXPECT_EQ(refused.status, 400);
        // The refusal has to stay on the page. When the redirect address itself is the defect, a
        // redirect would send the answer to an address that isn't the client's.
        EXPECT_TRUE(refused.location.empty());
        EXPECT_NE(refused.body.find(c.message), std::string::npos) << refused.body;
    }
}

TEST_F(ZbdTest, TokenEndpointChecksTheClientTheRedirectAndPkceAndUsesEachCodeOnce) {
    // A verifier of the right form that is not the one the challenge was made from.
    const std::string otherVerifier(43, 'a');
    struct Case {
        const char* what;
        // Builds the body from a code given at run time, because each case needs a fresh one: a
        // failed exchange may already have spent the last.
        std::function<json(const std::string&)> body;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"wrong client id",
         [&](const std::string& code) {
             json body = TokenBody(code);
             body["client_id"] = "someone-else";
             return body;
         },
         401, "client"},
        {"wrong secret",
         [&](const std::string& code) {
             json body = TokenBody(code);
             body["client_secret"] = "guess";
             return body;
         },
         401, "client"},
        {"wrong redirect",
         [&](const std::string& code) {
             json body = TokenBody(code);
             body["redirect_uri"] = "orbelle://other";
             return body;
         },
         400, "redirect_uri"},
        {"wrong verifier", [&](const std::string& code) { return TokenBody(code, otherVerifier); },
         400, "Error validating challenge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string code = ApprovedCode();
        Answer refused = Token(c.body(code));
        EXPECT_EQ(refused.httpStatus, c.status);
        EXPECT_EQ(refused.body.value("success", true), false);
        EXPECT_NE(refused.body.value("message", "").find(c.message), std::string::npos)
            << refused.body.dump();
        // A code presented once is spent, even by a failed exchange (a wrong client id never
        // reaches the code).
        if (c.status == 400) {
            // Each field is right this time, so the refusal can come only from the code having
            // been spent by the failed try.
            EXPECT_EQ(Token(TokenBody(code)).httpStatus, 400);
        }
    }
    std::string code = ApprovedCode();
    Answer tokens = Token(TokenBody(code));
    EXPECT_EQ(tokens.httpStatus, 200);
    EXPECT_FALSE(tokens.body.value("access_token", "").empty());
    EXPECT_EQ(tokens.body.value("token_type", ""), "Bearer");
    // The very same body that just earned a token must not earn a second one.
    Answer replay = Token(TokenBody(code));
    EXPECT_EQ(replay.httpStatus, 400);
    EXPECT_EQ(replay.body.contains("access_token"), false);

    // Bodies that are not one flat-enough JSON object are refused as such, a sound exchange with
    // bytes after a NUL among them.
    httplib::Client client("127.0.0.1", server->Port());
    // The 40 nested arrays test the depth limit. The last body is a valid exchange with a NUL and
    // a brace after it; the explicit length of 2 is needed because a plain C string would end at
    // the NUL. A parser that stopped there would accept it.
    for (const std::string& body : {std::string("not json"), std::string("[1]"),
                                    std::string(40, '[') + std::string(40, ']'),
                                    TokenBody(ApprovedCode()).dump() + std::string("\0}", 2)}) {
        httplib::Result result = client.Post("/zbd/v0/oauth2/token", body, "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
        EXPECT_NE(result->body.find("must be a JSON object"), std::string::npos) << body;
    }
}

TEST_F(ZbdTest, GetUserDataLinksTheCallerAndKeepsTheTokensSealed) {
    json data = Script(player, "getUserData", AuthCodeArgs(ApprovedCode()));
    ZbdSandbox::User user = ZbdSandbox::UserNamed(std::string(ZbdSandbox::kDefaultUser));
    // The whole result is compared, so a token or any other extra field sent to the game would
    // fail the test.
    EXPECT_EQ(data["FunctionResult"],
              json({{"type", "getUserData"},
                    {"success", true},
                    {"data", {{"email", user.email}, {"gamertag", user.gamertag}}}}))
        << data.dump();
    std::optional<Backend::ZbdLink> link = server->GetStore().ZbdLinkOf(player.playFabId);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->zbdUserId, user.id);
    EXPECT_EQ(link->gamertag, user.gamertag);
    // Opening the stored text with the configured key proves that it really holds the tokens. The
    // search below then shows that the access token can't be read in it without the key.
    std::optional<std::string> tokens = Backend::Unseal(kTokenKey, link->sealedTokens);
    ASSERT_TRUE(tokens);
    std::string access = json::parse(*tokens).value("access_token", "");
    EXPECT_EQ(access.size(), 64u);
    EXPECT_EQ(link->sealedTokens.find(access), std::string::npos);
    // Neither the code, the verifier nor a token reaches the log.
    for (const std::string& line : LogLines()) {
        EXPECT_EQ(line.find(kVerifier), std::string::npos) << line;
        EXPECT_EQ(line.find(access), std::string::npos) << line;
        EXPECT_EQ(line.find("code="), std::string::npos) << line;
    }
}

TEST_F(ZbdTest, GetUserDataRefusesBadCodesAndVerifiersAndLinksNothing) {
    // Spent by the first player, so the second one's try with it must be told that it has been
    // used, even though the verifier is right.
    std::string used = ApprovedCode();
    ASSERT_TRUE(Script(player, "getUserData", AuthCodeArgs(used)).contains("FunctionResult"));
    Login other = LogIn("device-other");
    struct Case {
        const char* what;
        json args;
        const char* message;
    };
    // Takes a record that would succeed and removes one key, so the missing key is the only reason
    // for the refusal.
    auto without = [&](const char* key) {
        json args = AuthCodeArgs(ApprovedCode());
        args.erase(key);
        return args;
    };
    json nullCode = AuthCodeArgs("");
    nullCode["code"] = nullptr;
    // Lengths 42 and 129 lie just outside the allowed 43 to 128. The "+" and the space come after
    // 42 letters, so the length is right and the character alone is refused. The verifier of 128
    // letters has a valid form, so it gets as far as the challenge check.
    const Case cases[] = {
        {"no code (a denied login)", without("code"), "code is missing"},
        {"null code", nullCode, "code is missing"},
        {"empty code", AuthCodeArgs(""), "code is missing"},
        {"no verifier", without("code_verifier"), "code_verifier must be 43 to 128"},
        {"verifier of 42", AuthCodeArgs(ApprovedCode(), std::string(42, 'a')),
         "code_verifier must be 43 to 128"},
        {"verifier of 129", AuthCodeArgs(ApprovedCode(), std::string(129, 'a')),
         "code_verifier must be 43 to 128"},
        {"verifier with +", AuthCodeArgs(ApprovedCode(), std::string(42, 'a') + "+"),
         "code_verifier must be 43 to 128"},
        {"verifier with a space", AuthCodeArgs(ApprovedCode(), std::string(42, 'a') + " "),
         "code_verifier must be 43 to 128"},
        {"a code used before", AuthCodeArgs(used), "already been used"},
        {"the wrong verifier", AuthCodeArgs(ApprovedCode(), std::string(128, 'a')),
         "Error validating challenge"},
        {"a code the sandbox never handed out",
         AuthCodeArgs("00000000-0000-4000-8000-000000000000"), "ZBD refused the login"},
        {"not an object", json::array({1}), "argument record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json data = Script(other, "getUserData", c.args);
        ASSERT_TRUE(data.contains("Error")) << data.dump();
        EXPECT_FALSE(data.contains("FunctionResult"));
        EXPECT_NE(data["Error"].value("Message", "").find(c.message), std::string::npos)
            << data.dump();
    }
    // None of the refused calls may leave a link behind. The check is on the second account
    // because the first was linked by the successful login above.
    EXPECT_FALSE(server->GetStore().ZbdLinkOf(other.playFabId));
}

TEST_F(ZbdTest, WithdrawWithoutALoginAsksForOneAndBooksNothing) {
    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "PT", 5));
    // The balance covers the 5 asked for, so the missing login is the only thing in the way. The
    // answer is a result for the game to show, not a script error.
    EXPECT_EQ(Withdraw(player, 5),
              json({{"type", "withdraw"}, {"success", false}, {"data", Backend::kPleaseLogin}}));
    EXPECT_EQ(Balance(player.playFabId, "PT"), 5);
    EXPECT_TRUE(Withdrawals(player).empty());
    EXPECT_TRUE(Paid().empty());
}

TEST_F(ZbdTest, WithdrawPaysTheLinkedUserInMillisatoshiAndDebitsFirst) {
    LinkZbd(player, "alice");
    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "PT", 12));
    json result = Withdraw(player, 7);
    EXPECT_EQ(result["success"], true) << result.dump();
    EXPECT_EQ(result["data"], "7 sats sent to your ZBD account alice.");
    EXPECT_EQ(Balance(player.playFabId, "PT"), 5);
    std::vector<Backend::SandboxPayment> paid = Paid();
    ASSERT_EQ(paid.size(), 1u);
    // One point is one sat, and a sat is 1000 millisatoshi, so 7 points become 7000.
    EXPECT_EQ(paid[0].amountMsat, 7000);
    EXPECT_EQ(paid[0].gamertag, "alice");
    EXPECT_EQ(paid[0].zbdUserId, ZbdSandbox::UserNamed("alice").id);
    std::vector<Backend::Withdrawal> booked = Withdrawals(player);
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(booked[0].status, "paid");
    EXPECT_EQ(booked[0].points, 7);
    EXPECT_EQ(booked[0].amountMsat, 7000);
    // The booking and the payment share this id, which ties one to the other when the two sides
    // are compared.
    EXPECT_EQ(booked[0].reference, paid[0].internalId);
    // "getPoints" answers the balance the server holds after the payment.
    EXPECT_EQ(Script(player, "getPoints", json())["FunctionResult"]["data"], "5");
}

TEST_F(ZbdTest, WithdrawRefusesBadAmountsAndMoreThanTheBalanceAndPaysNothing) {
    LinkZbd(player);
    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "PT", 4));
    struct Case {
        json amount;
        const char* message;
    };
    // The balance is 4, so 5 is a valid amount that fails on the balance alone, and the text "4"
    // would be covered if strings were accepted. The last number is the largest unsigned 64-bit
    // value, which would turn into -1 if it were squeezed into a signed one.
    const Case cases[] = {
        {5, "NOT ENOUGH BALANCE! You have 4 sats to withdraw."},
        {0, "amount must be a whole number from 1"},
        {-3, "amount must be a whole number from 1"},
        {1.5, "amount must be a whole number from 1"},
        {"4", "amount must be a whole number from 1"},
        {nullptr, "amount must be a whole number from 1"},
        {json(uint64_t{18446744073709551615u}), "amount must be a whole number from 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount.dump());
        json result = Withdraw(player, c.amount);
        EXPECT_EQ(result["success"], false);
        EXPECT_NE(result.value("data", "").find(c.message), std::string::npos) << result.dump();
    }
    EXPECT_EQ(Balance(player.playFabId, "PT"), 4);
    EXPECT_TRUE(Withdrawals(player).empty());
    EXPECT_TRUE(Paid().empty());
}

TEST_F(ZbdTest, APaymentThatFailsForSureIsRefunded) {
    LinkZbd(player);
    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "PT", 9));
    // Must be queued before the withdrawal it is meant for. It is used up by that one payment, as
    // the last withdrawal of this test succeeds.
    Sandbox().QueuePaymentFault(PaymentFault::Fail);
    json result = Withdraw(player, 9);
    EXPECT_EQ(result["success"], false);
    EXPECT_NE(result.value("data", "").find("your 9 sats are back"), std::string::npos)
        << result.dump();
    EXPECT_EQ(Balance(player.playFabId, "PT"), 9);
    // A refund keeps the booking and changes its status, so the failed try stays on record.
    ASSERT_EQ(Withdrawals(player).size(), 1u);
    EXPECT_EQ(Withdrawals(player)[0].status, "refunded");
    EXPECT_TRUE(Paid().empty());
    // The refund also gives the day's allowance back: the whole cap is still there.
    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "PT", 41));
    // The balance is now 9 + 41 = 50. If the refunded 9 still counted, just 41 would be allowed
    // today and this would be refused.
    EXPECT_EQ(Withdraw(player, 50)["success"], true);
}

TEST_F(ZbdTest, AnUnknownOutcomeThatWasPaidIsSettledOnceAndNeverPaidAgain) {
    LinkZbd(player);
    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "PT", 10));
    Sandbox().QueuePaymentFault(PaymentFault::HangPaid);
    json result = Withdraw(player, 6);
    EXPECT_EQ(result["success"], false);
    EXPECT_NE(result.value("data", "").find("not confirmed"), std::string::npos) << result.dump();
    // The 6 points stay debited while the outcome is open. Giving them back now would let the
    // player spend points whose payment did go through.
    EXPECT_EQ(Balance(player.playFabId, "PT"), 4);
    ASSERT_EQ(Withdrawals(player).size(), 1u);
    EXPECT_EQ(Withdrawals(player)[0].status, "pending");

    // The next balance read asks ZBD, which knows the payment.
    EXPECT_EQ(Script(player, "getPoints", json())["FunctionResult"]["data"], "4");
    EXPECT_EQ(Withdrawals(player)[0].status, "paid");
    // The balance read has settled the only pending withdrawal, so this pass finds nothing to do.
    EXPECT_EQ(server->SettlePendingWithdrawals(), 0);
    // A later withdrawal pays only itself.
    EXPECT_EQ(Withdraw(player, 4)["success"], true);
    std::vector<Backend::SandboxPayment> paid = Paid();
    // Paying the first withdrawal again would add a third entry here.
    ASSERT_EQ(paid.size(), 2u);
    EXPECT_EQ(paid[0].amountMsat, 6000);
    EXPECT_EQ(paid[1].amountMsat, 4000);
    EXPECT_EQ(Balance(player.playFabId, "PT"), 0);
}

TEST_F(ZbdTest, AnUnknownOutcomeThatNeverArrivedIsRefundedAfterTheGraceTime) {
    LinkZbd(player);
    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "PT", 10));
    Sandbox().QueuePaymentFault(PaymentFault::HangUnpaid);
    EXPECT_EQ(Withdraw(player, 10)["success"], false);
    EXPECT_EQ(Balance(player.playFabId, "PT"), 0);
    // Still in flight as far as anyone knows: nothing is given back yet.
    clock.Advance(std::chrono::seconds(599));
    // One second short of the 600 seconds of grace, so the pass must leave the withdrawal pending.
    EXPECT_EQ(server->SettlePendingWithdrawals(), 0);
    EXPECT_EQ(Balance(player.playFabId, "PT"), 0);
    // Brings the wait to exactly 600 seconds, which is already enough. The balance read on the
    // next line makes the refund itself and answers with the 10 points restored.
    clock.Advance(std::chrono::seconds(1));
    EXPECT_EQ(Script(player, "getPoints", json())["FunctionResult"]["data"], "10");
    EXPECT_EQ(Withdrawals(player)[0].status, "refunded");
    EXPECT_TRUE(Paid().empty());
    // A second pass must not refund again, which would take the balance to 20.
    EXPECT_EQ(server->SettlePendingWithdrawals(), 0);
    EXPECT_EQ(Balance(player.playFabId, "PT"), 10);
}

// Against a real ZBD, "no such payment" is not proof that it was never paid: the withdrawal
// stays pending for an operator however long it waits, and nothing is given back.
TEST_F(ZbdTest, AnUnknownOutcomeAtARealZbdStaysPendingForAnOperator) {
    server->Stop();
    // This server plays the real ZBD, with a store file of its own so that its payments stay apart
    // from the bookings of the server under test.
    zbdHost = std::make_unique<Backend::BackendServer>(
        std::make_unique<Backend::SqliteStore>((folder.Path() / "zbd.sqlite").string()),
        ZbdOptions());
    std::string error;
    ASSERT_TRUE(zbdHost->Start(&error)) << error;
    Backend::ServerOptions options = ZbdOptions();
    options.zbd.sandbox = false;
    // The host must be running before this is read, since its address is what the second server
    // will call.
    options.zbd.baseUrl = zbdHost->ZbdBaseUrl();
    StartServer(options);
    // Proves that the server has no sandbox of its own, so each ZBD call below goes over HTTP to
    // the host.
    ASSERT_EQ(server->Sandbox(), nullptr);
    player = LogIn("device-player");
    LinkZbd(player);
    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "PT", 10));
    Sandbox().QueuePaymentFault(PaymentFault::HangUnpaid);
    EXPECT_EQ(Withdraw(player, 10)["success"], false);
    // Twelve times the 600 seconds of grace. With its own sandbox the server would have refunded
    // long before.
    clock.Advance(std::chrono::hours(2));
    EXPECT_EQ(server->SettlePendingWithdrawals(), 0);
    EXPECT_EQ(Script(player, "getPoints", json())["FunctionResult"]["data"], "0");
    ASSERT_EQ(Withdrawals(player).size(), 1u);
    EXPECT_EQ(Withdrawals(player)[0].status, "pending");
    EXPECT_TRUE(Paid().empty());
    // The points stay debited, since a refund could give back what was also paid out.
    EXPECT_EQ(Balance(player.playFabId, "PT"), 0);
}

TEST_F(ZbdTest, TheServerSettlesPendingWithdrawalsOnItsOwn) {
    // The interval is part of the options given at the start, so the running server can't be
    // switched over and a new one is needed.
    server->Stop();
    Backend::ServerOptions options = ZbdOptions();
    options.zbd.settleInterval = std::chrono::seconds(1);
    StartServer(options);
    player = LogIn("device-player");
    LinkZbd(player);
    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "PT", 3));
    Sandbox().QueuePaymentFault(PaymentFault::HangPaid);
    EXPECT_EQ(Withdraw(player, 3)["success"], false);
    // No call of the player's: the server's own pass finds the payment made.
    for (int waited = 0; waited < 100 && Withdrawals(player)[0].status == "pending"; ++waited) {
        // Waits up to 100 times 100 ms, so ten seconds for a pass due each second. The loop reads
        // the store and not "getPoints", because that call would settle the withdrawal itself and
        // hide a pass that never ran.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(Withdrawals(player)[0].status, "paid");
    EXPECT_EQ(Paid().size(), 1u);
    EXPECT_EQ(Balance(player.playFabId, "PT"), 0);
    std::vector<std::string> lines = LogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line == "zbd: settled 1 pending withdrawal(s)";
    }));
}

TEST_F(ZbdTest, DailyCapsHoldPerAccountAndPerZbdUserAndRenewTheNextServerDay) {
    // Account cap 50, ZBD user cap 80 (the fixture's limits).
    Login second = LogIn("device-second");
    // Both accounts pay out to one ZBD user, so their withdrawals add up under its cap.
    LinkZbd(player, "shared");
    LinkZbd(second, "shared");
    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "PT", 100));
    ASSERT_TRUE(server->GetStore().Grant(second.playFabId, "PT", 100));
    struct Step {
        const Login* who;
        int amount;
        bool paid;
        const char* message;
    };
    // The first account takes 45; 6 more would make 51, so 5 are left, and taking them reaches its
    // 50. For the shared ZBD user 50 + 31 would be 81, so 30 are left, and taking them reaches 80.
    // The steps build on each other and must keep this order.
    const Step steps[] = {
        {&player, 45, true, "45 sats sent"},
        {&player, 6, false, "Today's withdrawal limit of 50 sats is reached; 5 sats can still"},
        {&player, 5, true, "5 sats sent"},
        {&second, 31, false, "Today's limit of 80 sats to this ZBD account is reached; 30 sats"},
        {&second, 30, true, "30 sats sent"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.amount);
        json result = Withdraw(*step.who, step.amount);
        EXPECT_EQ(result["success"], step.paid) << result.dump();
        EXPECT_NE(result.value("data", "").find(step.message), std::string::npos) << result.dump();
    }
    // 100 - 45 - 5 leaves 50 and 100 - 30 leaves 70, so the refused steps debited nothing.
    EXPECT_EQ(Balance(player.playFabId, "PT"), 50);
    EXPECT_EQ(Balance(second.playFabId, "PT"), 70);
    clock.Advance(std::chrono::hours(24));
    player = LogIn("device-player");
    // Needs both caps renewed: yesterday the account had used all of its 50 and the ZBD user all
    // of its 80.
    EXPECT_EQ(Withdraw(player, 50)["success"], true);
    // The three accepted steps and the one after the new day.
    EXPECT_EQ(Paid().size(), 4u);
}

enum class StoreKind { Sqlite, Postgres };

// The withdrawal's whole life on each store: what the store must hold together (the debit, both
// caps, a settlement once) is where the two differ.
class ZbdStoresTest : public ZbdTest, public ::testing::WithParamInterface<StoreKind> {
  protected:
    // The Postgres server is shared by the tests of this suite and stopped once, after the last of
    // them.
    static void TearDownTestSuite() { sharedPostgres.Stop(); }
    void SetUp() override {
        if (GetParam() == StoreKind::Sqlite) {
            ZbdTest::SetUp();
            return;
        }
        ThrowawayPostgres* postgres = sharedPostgres.Get();
        if (!postgres) {
            // A machine without Postgres skips the test, while a Postgres that is there but
            // doesn't work fails it, so a real problem isn't passed over as a skip.
            if (sharedPostgres.Missing()) {
                GTEST_SKIP() << sharedPostgres.Problem();
            }
            FAIL() << sharedPostgres.Problem();
        }
        // Each test gets its own database, so accounts, caps and payments from another can't
        // change its counts.
        database = postgres->NewDatabase();
        StartServer(ZbdOptions(), Backend::OpenStore(postgres->ConnectionString(database)));
        player = LogIn("device-player");
    }
    // Runs even when SetUp skipped or failed, so both the server and the database may be missing.
    // The server has to go first: Postgres refuses to drop a database that still has connections.
    void TearDown() override {
        if (server) {
            server->Stop();
            server.reset();
        }
        // The name is set only after Postgres was reached, so the pointer used here isn't null.
        if (!database.empty()) {
            sharedPostgres.Get()->DropDatabase(database);
        }
    }

    static inline LazyPostgres sharedPostgres;
    std::string database;
};

TEST_P(ZbdStoresTest, AWithdrawalIsPaidOnceRefundedOnFailureAndKeepsBothCaps) {
    Login second = LogIn("device-second");
    LinkZbd(player, "shared");
    LinkZbd(second, "shared");
    Backend::Store& store = server->GetStore();
    ASSERT_TRUE(store.Grant(player.playFabId, "PT", 60));
    ASSERT_TRUE(store.Grant(second.playFabId, "PT", 60));

    // 61 is more than both the balance of 60 and the cap of 50. It is refused before anything is
    // booked, so it doesn't appear among the three bookings below.
    EXPECT_EQ(Withdraw(player, 61)["success"], false);
    EXPECT_EQ(Withdraw(player, 20)["success"], true);
    Sandbox().QueuePaymentFault(PaymentFault::Fail);
    EXPECT_EQ(Withdraw(player, 10)["success"], false);
    Sandbox().QueuePaymentFault(PaymentFault::HangPaid);
    EXPECT_EQ(Withdraw(player, 30)["success"], false);
    // Account cap 50: 20 paid and 30 pending leave nothing today.
    EXPECT_NE(Withdraw(player, 1).value("data", "").find("withdrawal limit of 50"),
              std::string::npos);
    // ZBD user cap 80 over both accounts: 50 taken, 30 left.
    EXPECT_NE(Withdraw(second, 31).value("data", "").find("to this ZBD account"),
              std::string::npos);
    // Refused steps must not have used up any allowance: 50 + 30 reaches the shared cap of 80
    // exactly.
    EXPECT_EQ(Withdraw(second, 30)["success"], true);

    // This read also settles the pending 30. The balance is 60 - 20 - 30 = 10, with the failed 10
    // back in it.
    EXPECT_EQ(Script(player, "getPoints", json())["FunctionResult"]["data"], "10");
    std::vector<Backend::Withdrawal> mine = Withdrawals(player);
    ASSERT_EQ(mine.size(), 3u);
    EXPECT_EQ(mine[0].status, "paid");
    EXPECT_EQ(mine[1].status, "refunded");
    EXPECT_EQ(mine[2].status, "paid");
    std::vector<int64_t> paid;
    for (const Backend::SandboxPayment& payment : Paid()) {
        paid.push_back(payment.amountMsat);
    }
    // In the order paid: the first 20 sats, the 30 whose answer was lost, and the second account's
    // 30. The failed 10 is absent, and a repeat of the lost payment would add an entry.
    EXPECT_EQ(paid, (std::vector<int64_t>{20000, 30000, 30000}));
    EXPECT_EQ(Balance(second.playFabId, "PT"), 30);
}

INSTANTIATE_TEST_SUITE_P(Stores, ZbdStoresTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const ::testing::TestParamInfo<StoreKind>& instance) {
                             // Names the runs by store instead of by number. GoogleTest allows
                             // just letters, digits and underscores in these names.
                             return instance.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
                         });

}  // namespace
}  // namespace BackendTest
