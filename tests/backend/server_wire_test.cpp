// The Client API as a client sees it over HTTP: envelopes, sessions, login rules, body limits, the
// rate limit, user data rules and the read-only calls.
#include <string>

#include "server_fixture.h"

namespace BackendTest {
namespace {

using WireTest = ServerFixture;

// Exercises the HTTP interface from the client's side: tests start a server, send calls over
// loopback and check the envelope, and where state matters they also look into the store. Login
// requests share the body built here, and most error answers go through ExpectError. Requests that
// must contain exact or malformed bytes use CallRaw, or SendRaw when the connection itself is
// under test, with Nested and Chunked building their bodies. The clock stands still unless a test
// moves it, so ticket lifetimes, retry delays and timestamps can be compared exactly. Log lines
// appear after the answer, so tests that count them wait through LogLines.
json LoginBody(const std::string& customId) {
    return {{"TitleId", "ORBELLE"}, {"CustomId", customId}, {"CreateAccount", true}};
}

// Requires the HTTP status and the envelope's code to agree. Fields are read with a default, so a
// missing one shows up as a mismatch instead of an exception.
void ExpectError(const Answer& answer, int httpStatus, const std::string& name, int code) {
    EXPECT_EQ(answer.httpStatus, httpStatus) << answer.body.dump();
    EXPECT_EQ(answer.body.value("code", 0), httpStatus);
    EXPECT_EQ(answer.body.value("error", ""), name) << answer.body.dump();
    EXPECT_EQ(answer.body.value("errorCode", 0), code);
    EXPECT_FALSE(answer.body.value("errorMessage", "").empty());
}

TEST_F(WireTest, LoginAnswersTheSuccessEnvelopeWithTicketAndPayload) {
    StartServer();
    json body = LoginBody("device-1");
    body["InfoRequestParameters"] = {{"GetUserVirtualCurrency", true}, {"GetTitleData", true}};
    Answer answer = Call("LoginWithCustomID", body);
    ASSERT_EQ(answer.httpStatus, 200);
    EXPECT_EQ(answer.body["code"], 200);
    EXPECT_EQ(answer.body["status"], "OK");
    const json& data = answer.body["data"];
    // NewlyCreated is true only for the login that made the account; the second login below gets
    // false.
    EXPECT_TRUE(data["NewlyCreated"].get<bool>());
    EXPECT_EQ(data["PlayFabId"].get<std::string>().size(), 16u);
    // The id can be worked out from the custom id, so the server's own function must give the same
    // one.
    EXPECT_EQ(data["PlayFabId"], server->AccountIdFor("device-1"));
    EXPECT_EQ(data["SessionTicket"].get<std::string>().size(), 64u);
    // This is kStartUnix written out in UTC with milliseconds.
    EXPECT_EQ(data["LastLoginTime"], "2025-01-15T12:00:00.000Z");
    // Both currencies are listed at 0 although nothing has been granted to the new account.
    EXPECT_EQ(data["InfoResultPayload"]["UserVirtualCurrency"], json({{"LC", 0}, {"PT", 0}}));
    EXPECT_EQ(data["InfoResultPayload"]["TitleData"]["limitation"], "false");
    EXPECT_EQ(data["InfoResultPayload"]["AccountInfo"]["PlayFabId"], data["PlayFabId"]);
    EXPECT_FALSE(answer.headers.find("X-RequestId") == answer.headers.end());

    Answer again = Call("LoginWithCustomID", LoginBody("device-1"));
    EXPECT_FALSE(again.body["data"]["NewlyCreated"].get<bool>());
    EXPECT_EQ(again.body["data"]["PlayFabId"], data["PlayFabId"]);
    // The payload comes only when InfoRequestParameters asks for it, and this second login sent
    // none.
    EXPECT_FALSE(again.body["data"].contains("InfoResultPayload"));
    // Each login issues its own ticket, even for the same account at the same instant.
    EXPECT_NE(again.body["data"]["SessionTicket"], data["SessionTicket"]);
}

TEST_F(WireTest, LoginRefusesBadRequestsAndCreatesNothing) {
    StartServer();
    struct Case {
        const char* what;
        json body;
        const char* error;
        int code;
    };
    json wrongTitle = LoginBody("x");
    wrongTitle["TitleId"] = "OTHER";
    json noTitle = LoginBody("x");
    noTitle.erase("TitleId");
    // These two bodies are valid apart from CreateAccount and use an id of their own, so the store
    // can be asked afterwards whether an account appeared.
    json noCreate = LoginBody("never-seen");
    noCreate["CreateAccount"] = false;
    json noCreateField = LoginBody("never-seen");
    noCreateField.erase("CreateAccount");
    // The C1 control character is U+0085, sent as the two bytes c2 85, so it is found only by
    // decoding the text. The numeric CustomId case also lacks CreateAccount, yet it gets 1000 and
    // not 1001: the type is checked before any account is looked for.
    const Case cases[] = {
        {"another title", wrongTitle, "InvalidTitleId", 1004},
        {"no title", noTitle, "InvalidParams", 1000},
        {"empty custom id", LoginBody(""), "InvalidParams", 1000},
        {"101 characters", LoginBody(std::string(101, 'a')), "InvalidParams", 1000},
        {"a control character", LoginBody("dev\x01ice"), "InvalidParams", 1000},
        {"a C1 control character", LoginBody("dev\xc2\x85ice"), "InvalidParams", 1000},
        {"a number for CustomId", {{"TitleId", "ORBELLE"}, {"CustomId", 5}}, "InvalidParams", 1000},
        {"CreateAccount false", noCreate, "AccountNotFound", 1001},
        {"CreateAccount absent", noCreateField, "AccountNotFound", 1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectError(Call("LoginWithCustomID", c.body), 400, c.error, c.code);
    }
    EXPECT_FALSE(server->GetStore().AccountByCustomId("never-seen"));
    EXPECT_FALSE(server->GetStore().AccountByCustomId("x"));
    // 100 characters (not bytes) is the bound.
    EXPECT_EQ(Call("LoginWithCustomID", LoginBody(std::string(100, 'a'))).httpStatus, 200);
    // One hundred two-byte characters make 200 bytes, which would fail a limit counted in bytes.
    std::string hundredAccented;
    for (int i = 0; i < 100; ++i) {
        hundredAccented += "\xc3\xa9";
    }
    EXPECT_EQ(Call("LoginWithCustomID", LoginBody(hundredAccented)).httpStatus, 200);
}

TEST_F(WireTest, SessionsAreCheckedOnEveryCallButLogin) {
    StartServer();
    Login player = LogIn("device-1");
    std::string forged = player.ticket;
    // Changes the first character to one it surely is not, keeping the length, so the forged
    // ticket still has a real one's shape.
    forged[0] = forged[0] == 'a' ? 'b' : 'a';
    // A missing ticket and a wrong one are separate errors: 1074 for none, 1100 for one that is
    // not valid.
    ExpectError(Call("GetUserInventory", json::object()), 401, "NotAuthenticated", 1074);
    ExpectError(Call("GetUserInventory", json::object(), forged), 401, "InvalidSessionTicket",
                1100);
    ExpectError(Call("GetUserInventory", json::object(), "not-a-ticket"), 401,
                "InvalidSessionTicket", 1100);
    EXPECT_EQ(Call("GetUserInventory", json::object(), player.ticket).httpStatus, 200);

    // One second before 24 hours the ticket still works. Two seconds later it is refused, although
    // it was used in between, so using a ticket does not extend it.
    clock.Advance(std::chrono::hours(24) - std::chrono::seconds(1));
    EXPECT_EQ(Call("GetUserInventory", json::object(), player.ticket).httpStatus, 200);
    clock.Advance(std::chrono::seconds(2));
    ExpectError(Call("GetUserInventory", json::object(), player.ticket), 401,
                "InvalidSessionTicket", 1100);
    EXPECT_EQ(Call("GetUserInventory", json::object(), LogIn("device-1").ticket).httpStatus, 200);
}

TEST_F(WireTest, CallsWithoutAValidTicketChangeNothing) {
    StartServer();
    Login player = LogIn("device-1");
    ASSERT_EQ(Call("UpdateUserData", {{"Data", {{"k", "before"}}}}, player.ticket).httpStatus, 200);
    // Kept before the clock moves, so the test holds a ticket that was once real. At exactly 24
    // hours it no longer counts.
    std::string expired = player.ticket;
    clock.Advance(std::chrono::hours(24));
    player = LogIn("device-1");
    std::string forged = player.ticket;
    forged[0] = forged[0] == 'a' ? 'b' : 'a';
    const json credit = {{"FunctionName", "AddGameCurrency"},
                         {"FunctionParameter", {{"rewaedType", "dimonds"}, {"Amount", 50}}}};
    // One key exists already and one is new, so both an overwrite and an insertion would show in
    // the store.
    const json update = {{"Data", {{"k", "after"}, {"new", "x"}}}};
    struct Case {
        const char* what;
        std::string ticket;
        const char* error;
    };
    const Case cases[] = {{"no ticket", "", "NotAuthenticated"},
                          {"a forged ticket", forged, "InvalidSessionTicket"},
                          {"an expired ticket", expired, "InvalidSessionTicket"},
                          {"not a ticket", "x", "InvalidSessionTicket"}};
    // Read just before the refused calls, so even an update that wrote the same values again would
    // be noticed.
    uint32_t version = server->GetStore().UserDataVersion(player.playFabId);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Call("ExecuteCloudScript", credit, c.ticket).body.value("error", ""), c.error);
        EXPECT_EQ(Call("UpdateUserData", update, c.ticket).body.value("error", ""), c.error);
    }
    // The store lists no balance at all for the account, so no refused credit was booked.
    EXPECT_TRUE(server->GetStore().Balances(player.playFabId).empty());
    auto data = server->GetStore().UserData(player.playFabId);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data.at("k").value, "before");
    EXPECT_EQ(server->GetStore().UserDataVersion(player.playFabId), version);
    // The same calls with the valid ticket do change things: the refusals were the tickets'.
    EXPECT_EQ(Call("ExecuteCloudScript", credit, player.ticket).httpStatus, 200);
    EXPECT_EQ(Balance(player.playFabId, "LC"), 50);
}

TEST_F(WireTest, ErrorsCanBeReportedAsSuccess) {
    StartServer();
    // The call fails for lack of a ticket, and the extra header turns only the HTTP status into
    // 200. The envelope keeps 401, which is why ExpectError, needing both to agree, does not fit
    // here.
    Answer answer = CallRaw("GetTitleData", "{}", "", {{"X-ReportErrorAsSuccess", "true"}});
    EXPECT_EQ(answer.httpStatus, 200);
    EXPECT_EQ(answer.body["code"], 401);
    EXPECT_EQ(answer.body["error"], "NotAuthenticated");
    EXPECT_EQ(answer.body["status"], "Unauthorized");
}

TEST_F(WireTest, MalformedRequestsGetClearErrors) {
    StartServer();
    Login player = LogIn("device-1");
    // The ticket is valid here and in the cases below, so the refusals come from the request
    // itself.
    ExpectError(CallRaw("NoSuchCall", "{}", player.ticket), 404, "InvalidRequest", 1071);
    struct Case {
        const char* what;
        std::string body;
    };
    // These bodies go out as raw text because a json value could not hold them. The last one
    // passes its length of 15 explicitly: built from a plain C string it would end at the NUL and
    // become the valid body "{}".
    const Case cases[] = {{"not JSON", "{\"Keys\": ["},
                          {"a list", "[]"},
                          {"a number", "7"},
                          {"empty", ""},
                          {"invalid UTF-8", "{\"Keys\":[\"\xff\"]}"},
                          {"Keys of numbers", "{\"Keys\":[1,2]}"},
                          {"bytes after a NUL", std::string("{}\0{\"Keys\":[1]}", 15)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectError(CallRaw("GetTitleData", c.body, player.ticket), 400, "InvalidParams", 1000);
    }
    // The body counts, not the declared type.
    Answer plain = CallRaw("GetTitleData", "{}", player.ticket, {}, "text/plain");
    EXPECT_EQ(plain.httpStatus, 200);
    EXPECT_EQ(plain.body["data"]["Data"]["limitation"], "false");
}

TEST_F(WireTest, CallsWithAnotherMethodThanPostAnswerMethodNotAllowed) {
    StartServer();
    Login player = LogIn("device-1");
    httplib::Client client("127.0.0.1", server->Port());
    httplib::Headers headers = {{"X-Authorization", player.ticket}};
    const std::string path = "/Client/GetUserInventory";
    struct Case {
        const char* method;
        httplib::Result result;
    };
    // The requests are sent while this array is being built, so every answer is in hand before the
    // first check.
    Case cases[] = {
        {"GET", client.Get(path.c_str(), headers)},
        {"PUT", client.Put(path.c_str(), headers, "{}", "application/json")},
        {"PATCH", client.Patch(path.c_str(), headers, "{}", "application/json")},
        {"DELETE", client.Delete(path.c_str(), headers)},
        {"OPTIONS", client.Options(path.c_str(), headers)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.method);
        // The result is empty when no answer arrived, and it must not be dereferenced then.
        ASSERT_TRUE(c.result);
        // Packs the answer into the fixture's type so that ExpectError can check it; the values
        // follow the order of Answer's members.
        Answer answer{c.result->status, json::parse(c.result->body, nullptr, false),
                      c.result->headers};
        ExpectError(answer, 405, "InvalidRequest", 1071);
        EXPECT_EQ(answer.body["status"], "MethodNotAllowed");
        std::string message = answer.body.value("errorMessage", "");
        EXPECT_NE(message.find("POST"), std::string::npos) << message;
        EXPECT_NE(message.find(c.method), std::string::npos) << message;
        EXPECT_EQ(c.result->get_header_value("Allow"), "POST");
    }
    // The same for a call this server does not know: the method is wrong before the name.
    httplib::Result unknown = client.Get("/Client/NoSuchCall", headers);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 405);
}

TEST_F(WireTest, BodiesAboveSixtyFourKibibytesAreRefusedWithAnEnvelope) {
    StartServer();
    Login player = LogIn("device-1");
    // The balance of 7 and the stored "before" give the later checks a state that any accepted
    // call would change.
    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "LC", 7));
    ASSERT_EQ(Call("UpdateUserData", {{"Data", {{"k", "before"}}}}, player.ticket).httpStatus, 200);
    uint32_t version = server->GetStore().UserDataVersion(player.playFabId);
    const std::string padding(1024 * 1024, 'x');
    // One call would overwrite user data and the other would credit diamonds, so both kinds of
    // change are covered. The padding of 1 MiB is sixteen times the limit.
    const std::pair<const char*, json> huge[] = {
        {"UpdateUserData", {{"Data", {{"k", padding}}}}},
        {"ExecuteCloudScript",
         {{"FunctionName", "AddGameCurrency"},
          {"FunctionParameter", {{"Amount", 50}, {"Pad", padding}}}}}};
    for (const auto& [call, body] : huge) {
        SCOPED_TRACE(call);
        Answer answer = Call(call, body, player.ticket);
        ExpectError(answer, 413, "InvalidRequest", 1071);
        EXPECT_NE(answer.body.value("errorMessage", "").find("too large"), std::string::npos);
    }
    // Nothing changed.
    EXPECT_EQ(Balance(player.playFabId, "LC"), 7);
    EXPECT_EQ(server->GetStore().UserData(player.playFabId).at("k").value, "before");
    EXPECT_EQ(server->GetStore().UserDataVersion(player.playFabId), version);
    // The value takes the 10 KiB a single value may have, and an extra field fills the body to
    // 61,466 bytes, under the 65,536 allowed. A longer value would be refused for its own size,
    // not the body's.
    std::string justUnder = "{\"Data\":{\"k\":\"" + std::string(10 * 1024, 'x') + "\"},\"Pad\":\"" +
                            std::string(50 * 1024, ' ') + "\"}";
    EXPECT_EQ(CallRaw("UpdateUserData", justUnder, player.ticket).httpStatus, 200);
    EXPECT_EQ(server->GetStore().UserData(player.playFabId).at("k").value.size(), 10u * 1024);
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Builds a chunked HTTP body from 64 KiB chunks, rounding the total up to whole chunks: 200 KiB
// becomes four chunks, 256 KiB. The size line is hexadecimal, "10000" for 65,536, and a chunk of
// size zero ends the body.
std::string Chunked(size_t totalBytes) {
    const std::string chunk(64 * 1024, 'x');
    std::string body;
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    for (size_t sent = 0; sent < totalBytes; sent += chunk.size()) {
        body += size + chunk + "\r\n";
    }
    return body + "0\r\n\r\n";
}

TEST_F(WireTest, ABodyTooLargeEndsTheConnectionSoNothingAfterItIsRead) {
    StartServer();
    Login player = LogIn("device-1");
    // Stops short of the blank line that ends the headers, because each case adds its own length
    // or transfer header first.
    const std::string head =
        "POST /Client/UpdateUserData HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/json\r\nX-Authorization: " +
        player.ticket + "\r\n";
    // Bytes that would be a request if the server read on after the refused body.
    const std::string pipelined =
        "POST /Client/GetTitleData HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "X-Authorization: " +
        player.ticket + "\r\nContent-Length: 2\r\n\r\n{}";
    std::string declared = std::string(1024 * 1024, 'x');
    struct Case {
        const char* what;
        std::string request;
    };
    const Case cases[] = {
        {"a declared length over the limit",
         head + "Content-Length: " + std::to_string(declared.size()) + "\r\n\r\n" + declared},
        {"a chunked body over the limit",
         head + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(200 * 1024)},
        {"a chunked body past what is drained",
         head + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(17 * 1024 * 1024)},
    };
    // The login's line may still be on its way. If it arrived later, it would be counted as the
    // first case's line.
    LogLines(1);  // the login's line
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t linesBefore = LogLines().size();
        // Both requests go out in one stream, so a server that kept reading after the refusal
        // would find the second one.
        RawExchange exchange = SendRaw(c.request + pipelined);
        EXPECT_TRUE(exchange.closedByServer);
        // Each answer begins with this version text, so a count of two would mean the second
        // request was served.
        EXPECT_EQ(Occurrences(exchange.received, "HTTP/1.1 "), 1u) << exchange.received;
        EXPECT_EQ(exchange.received.rfind("HTTP/1.1 413", 0), 0u) << exchange.received;
        EXPECT_NE(exchange.received.find("Connection: close"), std::string::npos);
        EXPECT_NE(exchange.received.find("\"error\":\"InvalidRequest\""), std::string::npos);
        // Waits for the refused request's line and then requires that it is the only new one.
        EXPECT_EQ(LogLines(linesBefore + 1).size(), linesBefore + 1);
    }
    EXPECT_TRUE(server->GetStore().UserData(player.playFabId).empty());
    // A call on a new connection shows that only the refused connection ended, not the server.
    EXPECT_EQ(Call("GetTitleData", json::object(), player.ticket).httpStatus, 200);
}

// The object counts as one level and the lists supply the other depth - 1. The depth must be at
// least 2, since 1 would leave "Deep" without a value; Nested(2) ends in "Deep":[]}.
std::string Nested(int depth) {
    // The body's own object is the first level.
    return "{\"FunctionName\":\"getPoints\",\"Deep\":" + std::string(depth - 1, '[') +
           std::string(depth - 1, ']') + "}";
}

TEST_F(WireTest, NestingDeeperThanThirtyTwoIsRefused) {
    StartServer();
    Login player = LogIn("device-1");
    // 32 levels are accepted and 33 refused, so the bound is inclusive. The unknown field "Deep"
    // does not disturb the call.
    EXPECT_EQ(CallRaw("ExecuteCloudScript", Nested(32), player.ticket).httpStatus, 200);
    Answer deep = CallRaw("ExecuteCloudScript", Nested(33), player.ticket);
    ExpectError(deep, 400, "InvalidParams", 1000);
    EXPECT_NE(deep.body.value("errorMessage", "").find("nested deeper than 32"), std::string::npos);
    // Brackets inside strings are text, not nesting.
    std::string quoted = "{\"FunctionName\":\"getPoints\",\"Text\":\"" + std::string(100, '[') +
                         "\\\"" + std::string(100, '{') + "\"}";
    // The text holds an escaped quote between the two runs of brackets. A scan that took it for
    // the end of the string would count the 100 braces after it as nesting.
    EXPECT_EQ(CallRaw("ExecuteCloudScript", quoted, player.ticket).httpStatus, 200);
    // Far too deep for any recursive parser: refused, the server still answers.
    ExpectError(CallRaw("GetTitleData", std::string(60000, '['), player.ticket), 400,
                "InvalidParams", 1000);
    // The 60,000 brackets just sent are within the 64 KiB body limit, which is why the answer was
    // 400 and not 413.
    EXPECT_EQ(Call("GetTitleData", json::object(), player.ticket).httpStatus, 200);
}

TEST_F(WireTest, EachAccountHasItsOwnRateLimit) {
    Backend::ServerOptions options = Options();
    Backend::Limits limits;
    // Three a minute is one every 20 seconds, which is where the retry delay below comes from.
    limits.requestsPerMinute = 3;
    options.limits = limits;
    StartServer(options);
    Login first = LogIn("device-1");
    Login second = LogIn("device-2");
    // All three pass although the login came first, so a login does not use up the account's
    // calls.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Call("GetUserInventory", json::object(), first.ticket).httpStatus, 200);
    }
    Answer limited = Call("GetUserInventory", json::object(), first.ticket);
    ExpectError(limited, 429, "APIClientRequestRateLimitExceeded", 1199);
    EXPECT_EQ(limited.body.value("retryAfterSeconds", 0), 20);
    EXPECT_EQ(Call("GetUserInventory", json::object(), second.ticket).httpStatus, 200);
    clock.Advance(std::chrono::seconds(20));
    // After 20 seconds exactly one more call is let through and the next is refused, so the
    // allowance returns bit by bit and not all at once.
    EXPECT_EQ(Call("GetUserInventory", json::object(), first.ticket).httpStatus, 200);
    EXPECT_EQ(Call("GetUserInventory", json::object(), first.ticket).httpStatus, 429);
}

TEST_F(WireTest, LoginsAreRateLimitedPerCustomId) {
    Backend::ServerOptions options = Options();
    Backend::Limits limits;
    limits.requestsPerMinute = 3;
    options.limits = limits;
    StartServer(options);
    // The first of these creates the account and the others only log in to it; all three count
    // against the same custom id.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Call("LoginWithCustomID", LoginBody("device-1")).httpStatus, 200);
    }
    Answer limited = Call("LoginWithCustomID", LoginBody("device-1"));
    ExpectError(limited, 429, "APIClientRequestRateLimitExceeded", 1199);
    EXPECT_EQ(limited.body.value("retryAfterSeconds", 0), 20);
    Login other = LogIn("device-2");
    // The account's calls count apart from its logins.
    EXPECT_EQ(Call("GetUserInventory", json::object(), other.ticket).httpStatus, 200);
    // The 20 seconds announced in the refusal are enough for one more login.
    clock.Advance(std::chrono::seconds(20));
    EXPECT_EQ(Call("LoginWithCustomID", LoginBody("device-1")).httpStatus, 200);
}

TEST_F(WireTest, UserDataKeepsPermissionsAndRefusesBadUpdates) {
    StartServer();
    Login owner = LogIn("device-1");
    Login other = LogIn("device-2");
    // The key is sent with spaces around it and read back below without them, so keys are trimmed
    // before they are stored.
    Answer set =
        Call("UpdateUserData", {{"Data", {{" referralSystem ", "true"}}}, {"Permission", "Public"}},
             owner.ticket);
    ASSERT_EQ(set.httpStatus, 200);
    uint32_t version = set.body["data"]["DataVersion"];
    // This update names no permission. Its key becomes Private, and the Public key stored before
    // it keeps its own setting.
    ASSERT_EQ(Call("UpdateUserData", {{"Data", {{"secret", "s"}}}}, owner.ticket).httpStatus, 200);

    json own = Call("GetUserData", json::object(), owner.ticket).body["data"];
    EXPECT_EQ(own["Data"]["referralSystem"]["Value"], "true");
    EXPECT_EQ(own["Data"]["referralSystem"]["Permission"], "Public");
    EXPECT_EQ(own["Data"]["referralSystem"]["LastUpdated"], "2025-01-15T12:00:00.000Z");
    EXPECT_EQ(own["Data"]["secret"]["Permission"], "Private");
    // Each accepted update raises the version, so it is now above the one the first update
    // returned.
    EXPECT_GT(own["DataVersion"].get<uint32_t>(), version);
    // The same data read by another account: only the Public key appears, and the private one is
    // left out without an error.
    json seen = Call("GetUserData", {{"PlayFabId", owner.playFabId}}, other.ticket).body["data"];
    EXPECT_TRUE(seen["Data"].contains("referralSystem"));
    EXPECT_FALSE(seen["Data"].contains("secret"));
    ExpectError(Call("GetUserData", {{"PlayFabId", "0000000000000000"}}, other.ticket), 400,
                "AccountNotFound", 1001);

    // Eleven short, valid entries, so that only their number can be the reason for the refusal.
    json elevenKeys = json::object();
    for (int i = 0; i < 11; ++i) {
        elevenKeys["k" + std::to_string(i)] = "v";
    }
    struct Case {
        const char* what;
        json body;
    };
    // The key of two spaces is empty once trimmed, and the big value is one byte over 10 KiB. The
    // permission case carries a valid entry, so the unknown word alone spoils it.
    const Case cases[] = {
        {"a key starting with !", {{"Data", {{"!admin", "x"}}}}},
        {"an empty key", {{"Data", {{"  ", "x"}}}}},
        {"eleven keys", {{"Data", elevenKeys}}},
        {"a value over 10 KB", {{"Data", {{"big", std::string(10 * 1024 + 1, 'x')}}}}},
        {"a number value", {{"Data", {{"n", 5}}}}},
        {"an unknown permission", {{"Data", {{"k", "v"}}}, {"Permission", "Friends"}}},
        {"KeysToRemove not a list", {{"KeysToRemove", "k"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectError(Call("UpdateUserData", c.body, owner.ticket), 400, "InvalidParams", 1000);
    }
    // Still the two keys written at the start: no refused update was applied, not even in part.
    EXPECT_EQ(server->GetStore().UserData(owner.playFabId).size(), 2u);

    // The braces around "secret" make a JSON list with one element, the form that the case above,
    // with a bare string, lacks.
    ASSERT_EQ(Call("UpdateUserData", {{"KeysToRemove", {"secret"}}}, owner.ticket).httpStatus, 200);
    EXPECT_EQ(server->GetStore().UserData(owner.playFabId).count("secret"), 0u);
}

TEST_F(WireTest, ReadOnlyCallsAnswerWhatTheStoreHolds) {
    StartServer();
    Login player = LogIn("device-1");
    Login friendLogin = LogIn("device-2");

    // Asking for a key that does not exist gives an empty object and not an error.
    json titleData = Call("GetTitleData", {{"Keys", {"nothing-here"}}}, player.ticket).body["data"];
    EXPECT_EQ(titleData["Data"], json::object());

    json catalog =
        Call("GetCatalogItems", {{"CatalogVersion", "Tasks"}}, player.ticket).body["data"];
    // Without this check an empty catalog would let the loop below pass without testing anything.
    ASSERT_GE(catalog["Catalog"].size(), 2u);
    for (const json& item : catalog["Catalog"]) {
        EXPECT_FALSE(item["ItemId"].get<std::string>().empty());
        EXPECT_TRUE(item["VirtualCurrencyPrices"]["LC"].is_number_unsigned());
        EXPECT_TRUE(item["IsStackable"].is_boolean());
        EXPECT_TRUE(item["InitialLimitedEditionCount"].is_number_integer());
    }
    EXPECT_EQ(Call("GetCatalogItems", {{"CatalogVersion", "Other"}}, player.ticket)
                  .body["data"]["Catalog"],
              json::array());

    json news = Call("GetTitleNews", {{"Count", 2}}, player.ticket).body["data"]["News"];
    ASSERT_EQ(news.size(), 2u);
    // Newest first. The timestamps can be compared as text because their parts run from year to
    // second in fixed width.
    EXPECT_GT(news[0]["Timestamp"].get<std::string>(), news[1]["Timestamp"].get<std::string>());
    // A negative count gives an empty list and not an error, while leaving Count out gives all
    // three items expected below.
    EXPECT_EQ(Call("GetTitleNews", {{"Count", -5}}, player.ticket).body["data"]["News"].size(), 0u);
    EXPECT_EQ(Call("GetTitleNews", json::object(), player.ticket).body["data"]["News"].size(), 3u);

    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "LC", 70));
    json inventory = Call("GetUserInventory", json::object(), player.ticket).body["data"];
    // PT is listed at 0 although only LC was ever granted.
    EXPECT_EQ(inventory["VirtualCurrency"], json({{"LC", 70}, {"PT", 0}}));
    EXPECT_EQ(inventory["Inventory"], json::array());

    json friendInfo =
        Call("GetAccountInfo", {{"PlayFabId", friendLogin.playFabId}}, player.ticket).body["data"];
    EXPECT_EQ(friendInfo["AccountInfo"]["PlayFabId"], friendLogin.playFabId);
    EXPECT_EQ(friendInfo["AccountInfo"]["TitleInfo"]["Created"], "2025-01-15T12:00:00.000Z");
    // Another player's device id is not shown.
    EXPECT_FALSE(friendInfo["AccountInfo"].contains("CustomIdInfo"));
    ExpectError(Call("GetAccountInfo", {{"PlayFabId", "FFFFFFFFFFFFFFFF"}}, player.ticket), 400,
                "AccountNotFound", 1001);
}

TEST_F(WireTest, TheLogHasOneLinePerRequestWithoutSecrets) {
    StartServer();
    // Each request's line is awaited before the next request: lines are written after the
    // answer, so two requests in quick succession may log in either order.
    Login player = LogIn("device-1");
    LogLines(1);
    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "LC", 600));
    // 600 diamonds are above the cash-out minimum, so the e-mail address passes through a payout
    // that succeeds, where it could most easily end up in the log.
    Script(player, "GetCashOut", {{"coinemail", "someone@example.org"}, {"userDimonds", 600}});
    LogLines(2);
    CallRaw("NoSuchCall", "{}", player.ticket);
    // Waiting for three lines and then requiring exactly three also catches a request that was
    // logged twice.
    std::vector<std::string> lines = LogLines(3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("POST /Client/LoginWithCustomID " + player.playFabId + " 200 "),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("POST /Client/ExecuteCloudScript " + player.playFabId + " 200 "),
              std::string::npos)
        << lines[1];
    // A call name the server does not know is replaced by this fixed text.
    EXPECT_NE(lines[2].find("(unknown route)"), std::string::npos) << lines[2];
    // The ticket, the e-mail domain and the device id were all sent in these requests, so each
    // line is searched for all three.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(player.ticket), std::string::npos);
        EXPECT_EQ(line.find("example.org"), std::string::npos);
        EXPECT_EQ(line.find("device-1"), std::string::npos);
        EXPECT_NE(line.find("ms"), std::string::npos);
    }
}

}  // namespace
}  // namespace BackendTest
