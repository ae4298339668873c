// The backend client's wire: request bodies and headers, envelopes, script failures inside a
// normal answer, and the renewal of an expired session.
#include "services/playfab_rest_client.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/fake_web.h"

namespace {

using nlohmann::json;
using Services::PlayFabRestClient;

// Wraps the payload in the envelope of a successful call. The payload goes under "data" unchanged,
// so Success(json::object()) is an answer whose data is present but empty, which the client must
// tell apart from an answer with no "data" key at all.
std::string Success(const json& data) {
    return json{{"code", 200}, {"status", "OK"}, {"data", data}}.dump();
}

// Builds the error envelope. The name and errorCode are what the client hands to the caller, so
// tests assert on these two. The code is written into the body as well; callers pass the same
// number to web.Reply, so that status line and envelope agree.
std::string Failure(int code, const std::string& name, int errorCode) {
    return json{{"code", code},
                {"status", "BadRequest"},
                {"error", name},
                {"errorCode", errorCode},
                {"errorMessage", "said the server"}}
        .dump();
}

// Finds a header by its exact name, case included. The marker "<absent>" instead of an empty
// string keeps a header that was sent empty distinct from one that was not sent.
std::string Header(const Engine::WebRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.headers) {
        if (key == name) {
            return value;
        }
    }
    return "<absent>";
}

// The client is built over the fake web, so web has to stay declared before client: members are
// constructed in declaration order and destroyed in reverse.
class PlayFabRestClientTest : public ::testing::Test {
  protected:
    Testing::FakeWeb web;
    PlayFabRestClient client{web, {"https://t.example/", "TITLE1"}};
    // Holds the latest error that came through RecordError. Nothing clears it between calls, so a
    // test that makes several calls must reset it itself before it can trust a new value.
    std::optional<Engine::PlayFabError> lastError;

    // The returned handler captures the fixture, so it must not outlive the test. It can be handed
    // to any number of calls; a later error overwrites an earlier one.
    PlayFabRestClient::Failed RecordError() {
        return [this](const Engine::PlayFabError& error) { lastError = error; };
    }

    // Leaves the client with a live session under the given ticket. The success callback is null
    // because the tests that use this helper look at later calls, and "device-1" is the id that a
    // renewal is expected to send again. The login stays in web.requests, so later tests look at
    // back() and not at a fixed index.
    void LogIn(const std::string& ticket = "ticket-1") {
        client.LoginWithCustomID({"device-1", true, std::nullopt}, nullptr, nullptr, RecordError());
        web.Reply(
            200,
            Success({{"PlayFabId", "ABC"}, {"SessionTicket", ticket}, {"NewlyCreated", true}}));
        // Reply alone does not run the client's handlers; without this delivery the ticket would
        // not be stored yet.
        web.DeliverAnswers();
    }
};

TEST_F(PlayFabRestClientTest, LoginSendsTheTitleAndEveryInfoFlagAndReadsTheCurrencies) {
    Engine::InfoRequestParameters info;
    info.getUserVirtualCurrency = true;
    std::optional<Engine::LoginResult> result;
    client.LoginWithCustomID(
        {"device-1", true, info}, nullptr, [&](const Engine::LoginResult& r) { result = r; },
        RecordError());
    ASSERT_EQ(web.requests.size(), 1u);
    const Engine::WebRequest& sent = web.requests[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.url, "https://t.example/Client/LoginWithCustomID");
    // No session exists before the first login, so the header must be missing altogether, not sent
    // with an empty ticket.
    EXPECT_EQ(Header(sent, "X-Authorization"), "<absent>");
    json body = json::parse(sent.body);
    EXPECT_EQ(body["TitleId"], "TITLE1");
    EXPECT_EQ(body["CustomId"], "device-1");
    EXPECT_EQ(body["CreateAccount"], true);
    // One flag was set, yet ten are expected: flags that are off are written out as false and not
    // dropped. A flag added to the request has to be counted here too.
    EXPECT_EQ(body["InfoRequestParameters"].size(), 10u);
    EXPECT_EQ(body["InfoRequestParameters"]["GetUserVirtualCurrency"], true);
    EXPECT_EQ(body["InfoRequestParameters"]["GetTitleData"], false);

    web.Reply(200,
              Success({{"PlayFabId", "ABC"},
                       {"SessionTicket", "t-1"},
                       {"NewlyCreated", true},
                       {"InfoResultPayload", {{"UserVirtualCurrency", {{"LC", 40}, {"PT", 3}}}}}}));
    EXPECT_FALSE(result) << "answers wait for the frame's delivery";
    web.DeliverAnswers();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->playFabId, "ABC");
    EXPECT_TRUE(result->newlyCreated);
    EXPECT_EQ(result->userVirtualCurrency.at("LC"), 40);
    EXPECT_EQ(result->userVirtualCurrency.at("PT"), 3);

    // This call is never answered. It is made for its outgoing header, which shows that the ticket
    // from the login answer was kept for later calls.
    client.GetUserInventory(nullptr, nullptr, RecordError());
    EXPECT_EQ(Header(web.requests.back(), "X-Authorization"), "t-1");
}

// Runs answers that are broken in different ways through the same inventory call. Whatever is
// wrong, the success callback must stay silent and the error callback must get a named error with
// a report that is not empty.
TEST_F(PlayFabRestClientTest, EveryUnusableAnswerTakesTheErrorPath) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        // Text for an exchange that failed below HTTP. It goes with status 0 and an empty body,
        // since no answer arrived.
        std::string transportError;
        std::string expectedError;
    };
    // A missing envelope part and a malformed payload have different names: no "data" key gives
    // UnknownError, while data without its currency table gives InvalidResponse. The last row has
    // a complete, valid document followed by a NUL and a brace. The explicit length 2 is needed
    // because a plain literal would end at the NUL, and a reader that stopped there would wrongly
    // accept the answer.
    const std::vector<Case> cases = {
        {"error envelope", 400, Failure(400, "InvalidParams", 1000), "", "InvalidParams"},
        {"no answer", 0, "", "Connection refused", "ConnectionError"},
        {"not JSON", 502, "<html>bad gateway</html>", "", "InvalidResponse"},
        {"success without data", 200, json{{"code", 200}, {"status", "OK"}}.dump(), "",
         "UnknownError"},
        {"currency not a number", 200, Success({{"VirtualCurrency", {{"LC", "many"}}}}), "",
         "InvalidResponse"},
        {"currency table missing", 200, Success(json::object()), "", "InvalidResponse"},
        {"bytes after a NUL", 200,
         Success({{"VirtualCurrency", {{"LC", 5}, {"PT", 0}}}, {"Inventory", json::array()}}) +
             std::string("\0}", 2),
         "", "InvalidResponse"},
    };
    LogIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset, the error of the previous row would satisfy the ASSERT_TRUE below
        // even if this row reported nothing.
        lastError.reset();
        bool succeeded = false;
        client.GetUserInventory(
            nullptr, [&](const auto&) { succeeded = true; }, RecordError());
        web.Reply(c.status, c.body, c.transportError);
        web.DeliverAnswers();
        EXPECT_FALSE(succeeded);
        ASSERT_TRUE(lastError);
        EXPECT_EQ(lastError->error, c.expectedError);
        EXPECT_FALSE(lastError->GenerateErrorReport().empty());
    }
}

// HTTP status and envelope both say 200 here; the failure sits in an "Error" object inside the
// data. The client has to look there before it calls the success handler, and to pass on the
// script's own error name and message.
TEST_F(PlayFabRestClientTest, AScriptErrorInsideANormalAnswerIsAFailure) {
    LogIn();
    bool succeeded = false;
    client.ExecuteCloudScript(
        {"GetCashOut", R"({"coinemail":"a@b.c"})", false}, nullptr,
        [&](const auto&) { succeeded = true; }, RecordError());
    json sent = json::parse(web.requests.back().body);
    EXPECT_EQ(sent["FunctionName"], "GetCashOut");
    // The parameter was given as JSON text but has to arrive as a nested object, not as a quoted
    // string; indexing into it proves that.
    EXPECT_EQ(sent["FunctionParameter"]["coinemail"], "a@b.c");
    // Unlike the login's info flags, this one is left out of the body when false. The second call
    // below sets it and finds it written as true.
    EXPECT_FALSE(sent.contains("GeneratePlayStreamEvent"));
    web.Reply(
        200, Success({{"FunctionName", "GetCashOut"},
                      {"Error", {{"Error", "JavascriptException"}, {"Message", "AlreadyToday"}}}}));
    web.DeliverAnswers();
    EXPECT_FALSE(succeeded);
    ASSERT_TRUE(lastError);
    EXPECT_EQ(lastError->error, "JavascriptException");
    EXPECT_EQ(lastError->errorMessage, "AlreadyToday");

    std::optional<Engine::ExecuteCloudScriptResult> result;
    client.ExecuteCloudScript(
        {"getPoints", "", true}, nullptr, [&](const auto& r) { result = r; }, RecordError());
    EXPECT_EQ(json::parse(web.requests.back().body)["GeneratePlayStreamEvent"], true);
    web.Reply(200, Success({{"FunctionName", "getPoints"},
                            {"FunctionResult", {{"type", "getPoints"}, {"data", "7"}}}}));
    web.DeliverAnswers();
    // Two levels are optional: the outer one is empty if the callback never ran, the inner one if
    // the script returned nothing. Both are checked before the dereference below.
    ASSERT_TRUE(result && result->functionResultJson);
    EXPECT_EQ(json::parse(*result->functionResultJson)["data"], "7");
}

// Follows one call through refusal, renewal and resend. The refused call is kept back, the
// remembered login goes out again, and its new ticket is put on the resent call, so the caller
// sees a single success.
TEST_F(PlayFabRestClientTest, AnExpiredSessionIsRenewedOnceAndTheCallResent) {
    LogIn("old");
    int successes = 0;
    // count gives 1 when the key is there, so a final total of 1 proves both that the callback ran
    // once and that it received the resent call's data.
    client.GetTitleData(
        nullptr, [&](const auto& data) { successes += data.count("limitation"); }, RecordError());
    web.Reply(401, Failure(401, "InvalidSessionTicket", 1100));
    web.DeliverAnswers();
    // The renewal goes out while the 401 is being delivered; no further frame or call from the
    // owner is needed.
    ASSERT_EQ(web.requests.back().url, "https://t.example/Client/LoginWithCustomID");
    EXPECT_EQ(json::parse(web.requests.back().body)["CustomId"], "device-1");
    web.Reply(200, Success({{"PlayFabId", "ABC"}, {"SessionTicket", "new"}}));
    web.DeliverAnswers();
    ASSERT_EQ(web.requests.back().url, "https://t.example/Client/GetTitleData");
    // The resend has to be built with the renewed ticket. Repeating the old headers would send
    // "old" and be refused again.
    EXPECT_EQ(Header(web.requests.back(), "X-Authorization"), "new");
    web.Reply(200, Success({{"Data", {{"limitation", "false"}}}}));
    web.DeliverAnswers();
    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(lastError);

    // A session refused again right after renewal is an error, not a loop.
    client.GetTitleData(nullptr, nullptr, RecordError());
    // Three answers follow: the refusal of the call, a successful renewal, and the refusal of the
    // resent call. The third must reach the caller.
    web.Reply(401, Failure(401, "NotAuthenticated", 1074));
    web.DeliverAnswers();
    web.Reply(200, Success({{"PlayFabId", "ABC"}, {"SessionTicket", "newer"}}));
    web.DeliverAnswers();
    web.Reply(401, Failure(401, "NotAuthenticated", 1074));
    web.DeliverAnswers();
    ASSERT_TRUE(lastError);
    EXPECT_EQ(lastError->error, "NotAuthenticated");
    // Nothing is left waiting, so the second refusal did not start another login.
    EXPECT_EQ(web.PendingCount(), 0u);
}

// With no login to repeat, the client has nothing to renew with. The 401 goes straight to the
// caller, and the request count of 1 shows that no login was attempted.
TEST_F(PlayFabRestClientTest, WithoutAnEarlierLoginASessionErrorIsReportedAsIs) {
    client.GetTitleData(nullptr, nullptr, RecordError());
    web.Reply(401, Failure(401, "NotAuthenticated", 1074));
    web.DeliverAnswers();
    ASSERT_TRUE(lastError);
    EXPECT_EQ(lastError->errorCode, 1074);
    EXPECT_EQ(web.requests.size(), 1u);
}

}  // namespace
