// The cloud scripts' checks over HTTP: every refusal is HTTP 200 with data.Error, no
// result, and leaves the balances and payouts as they were.
#include <thread>

#include "server_fixture.h"

namespace BackendTest {
namespace {

// Drives the AddGameCurrency, addPoint, getPoints and GetCashOut scripts over HTTP and compares
// their answers with what the store holds afterwards. SetUp starts a server with the fixture's
// options and logs in two accounts, so the tests begin with a running server and valid tickets.
// Script returns the data part of an answer, and a test passes it to Refusal or Result depending
// on the outcome it expects; both also fail the test when the other outcome came back. Tests that
// cross server days move the fixture's clock. The budget test for points needs its own limits, so
// it uses the plain fixture and starts the server itself.
class ScriptsTest : public ServerFixture {
  protected:
    void SetUp() override {
        StartServer();
        player = LogIn("device-player");
        friendLogin = LogIn("device-friend");
    }

    // The refusal's message; fails the test when the script did not refuse.
    std::string Refusal(const json& data) {
        EXPECT_TRUE(data.contains("Error")) << data.dump();
        EXPECT_FALSE(data.contains("FunctionResult")) << data.dump();
        // Indexing a const json object with a missing key is undefined, so the function must leave
        // before reading Error. The empty text also makes the caller's search for a message fail.
        if (!data.contains("Error")) {
            return "";
        }
        EXPECT_EQ(data["Error"]["Error"], "JavascriptException");
        return data["Error"].value("Message", "");
    }

    // Has a use even when the caller drops the value: the check for Error still runs. A missing
    // FunctionResult comes back as null and so fails a comparison with the expected object.
    json Result(const json& data) {
        EXPECT_FALSE(data.contains("Error")) << data.dump();
        return data.value("FunctionResult", json());
    }

    // Awards to the player's own account. An empty source is left out of the arguments, so the
    // script sees an absent field and not an empty one. The misspelled keys and values are what
    // goes over the wire and must stay as they are.
    json Award(int64_t amount, const std::string& source = "") {
        json args = {
            {"rewaedType", "dimonds"}, {"Amount", amount}, {"PlayFabID", player.playFabId}};
        if (!source.empty()) {
            args["source"] = source;
        }
        return Script(player, "AddGameCurrency", args);
    }

    // Tests replace these logins after moving the clock far ahead, because the tickets run out
    // while the accounts stay the same.
    Login player;
    Login friendLogin;
};

TEST_F(ScriptsTest, AddGameCurrencyCreditsTheCallerAndAnswersTheBalance) {
    json data = Award(85);
    EXPECT_EQ(Result(data), json({{"credited", 85}, {"balance", 85}}));
    EXPECT_EQ(data["FunctionName"], "AddGameCurrency");
    for (const char* field : {"Revision", "ExecutionTimeSeconds", "ProcessorTimeSeconds",
                              "MemoryConsumedBytes", "APIRequestsIssued", "HttpRequestsIssued"}) {
        EXPECT_TRUE(data[field].is_number()) << field;
    }
    EXPECT_TRUE(data["Logs"].is_array());
    // No PlayFabID (an award sent before the login finished) is the caller's own.
    Result(Script(player, "AddGameCurrency", {{"rewaedType", "dimonds"}, {"Amount", 15}}));
    Result(Award(150, "offer:rate-the-game"));
    // 85 with no source, 15 without a PlayFabID and 150 from the offer make 250.
    EXPECT_EQ(Balance(player.playFabId, "LC"), 250);
    EXPECT_EQ(Balance(player.playFabId, "PT"), 0);
}

TEST_F(ScriptsTest, AddGameCurrencyRefusalsChangeNothing) {
    // Starting from 10 and not 0 lets the final check tell an untouched balance from one that was
    // wiped.
    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "LC", 10));
    int64_t largest = server->GetLimits().largestDiamondAward;
    // The expected text is built from the server's own limit, so the test follows a change of the
    // default.
    std::string range = "Amount must be a whole number from 0 to " + std::to_string(largest);
    json base = {{"rewaedType", "dimonds"}, {"PlayFabID", player.playFabId}};
    // Starts from a valid award of 10 and then overwrites or adds one field, so each case differs
    // from a good request in that field alone. with("Amount", -1) replaces the 10, while
    // with("source", "level") keeps it.
    auto with = [&](const char* key, json value) {
        json args = base;
        args["Amount"] = 10;
        args[key] = std::move(value);
        return args;
    };
    json notReferral = with("source", "level");
    notReferral["PlayFabID"] = friendLogin.playFabId;
    json overOffer = with("source", "offer:share-the-game");
    // 51 and 49 sit on either side of the offer's 50, which shows that the amount must match and
    // is not merely capped.
    overOffer["Amount"] = 51;
    json underOffer = with("source", "offer:share-the-game");
    underOffer["Amount"] = 49;
    struct Case {
        const char* what;
        json args;
        std::string message;
    };
    // The huge amount is the largest unsigned 64-bit number, which a careless conversion to
    // int64_t would turn into -1. 10.0 is refused for its JSON type although its value is whole.
    // An award to another account without a source is taken as a referral, hence the message about
    // 320, whereas naming the source "level" gives the message about the own account.
    const Case cases[] = {
        {"negative", with("Amount", -1), range},
        {"one above the largest award", with("Amount", largest + 1), range},
        {"huge", with("Amount", json::parse("18446744073709551615")), range},
        {"a fraction", with("Amount", 10.5), range},
        {"a whole number written as a float", with("Amount", 10.0), range},
        {"text", with("Amount", "10"), range},
        {"missing", base, range},
        {"another currency", with("rewaedType", "points"), "rewaedType"},
        {"an unknown source", with("source", "lottery"), "source must be"},
        {"an unknown offer", with("source", "offer:no-such-item"), "No offer"},
        {"more than the offer pays", overOffer, "pays exactly 50"},
        {"less than the offer pays", underOffer, "pays exactly 50"},
        {"another account, not a referral", notReferral, "own account"},
        {"another account, not 320", with("PlayFabID", friendLogin.playFabId), "exactly 320"},
        {"no argument record", json("text"), "argument record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(Refusal(Script(player, "AddGameCurrency", c.args)).find(c.message),
                  std::string::npos);
    }
    EXPECT_EQ(Balance(player.playFabId, "LC"), 10);
    // Several cases name the friend's account, so it is checked as well as the caller's.
    EXPECT_EQ(Balance(friendLogin.playFabId, "LC"), 0);
}

TEST_F(ScriptsTest, AnOfferPaysEachAccountOnceWhateverTheDay) {
    Result(Award(50, "offer:share-the-game"));
    // The client forgot it took the offer (its list was lost): the server has not.
    EXPECT_NE(Refusal(Award(50, "offer:share-the-game")).find("already been paid"),
              std::string::npos);
    clock.Advance(std::chrono::hours(24 * 40));
    // Forty days outlast the 24 hours a ticket is valid. Logging in with the same device ids gives
    // new tickets for the same accounts, so the record of the paid offer still applies.
    player = LogIn("device-player");
    friendLogin = LogIn("device-friend");
    EXPECT_NE(Refusal(Award(50, "offer:share-the-game")).find("already been paid"),
              std::string::npos);
    // Other offers, and other accounts, are not affected.
    Result(Award(100, "offer:follow-us"));
    Result(Script(friendLogin, "AddGameCurrency",
                  {{"rewaedType", "dimonds"},
                   {"Amount", 50},
                   {"PlayFabID", friendLogin.playFabId},
                   {"source", "offer:share-the-game"}}));
    // The first 50 and the other offer's 100 make 150; the repeated claims added nothing.
    EXPECT_EQ(Balance(player.playFabId, "LC"), 150);
    EXPECT_EQ(Balance(friendLogin.playFabId, "LC"), 50);
}

TEST_F(ScriptsTest, DailyBudgetsHoldPerSourceAndRenewTheNextServerDay) {
    int64_t budget = server->GetLimits().dailyDiamondBudget.at("daily");
    int64_t largest = server->GetLimits().largestDiamondAward;
    int64_t credited = 0;
    // Spends the budget in the largest awards allowed, stopping before one that would overshoot.
    // With a budget of 1000 and a largest award of 300, for example, three awards credit 900 and
    // leave 100 for the step after the loop.
    while (credited + largest <= budget) {
        Result(Award(largest, "daily"));
        credited += largest;
    }
    int64_t left = budget - credited;
    // When the budget is a multiple of the largest award nothing is left, and the extra award is
    // skipped.
    if (left > 0) {
        Result(Award(left, "daily"));
    }
    // One diamond is the smallest award that could still be credited, so its refusal shows the
    // budget is fully used.
    EXPECT_NE(Refusal(Award(1, "daily")).find("limit"), std::string::npos);
    EXPECT_EQ(Balance(player.playFabId, "LC"), budget);
    // Another source has its own budget.
    Result(Award(5, "wheel"));
    // The clock starts at noon UTC, so twelve hours lead exactly to midnight and the next server
    // day. The ticket is still valid then, and no new login is needed.
    clock.Advance(std::chrono::hours(12));
    Result(Award(1, "daily"));
    // The wheel's 5 and the new day's 1 come on top of the full budget.
    EXPECT_EQ(Balance(player.playFabId, "LC"), budget + 6);
}

TEST_F(ScriptsTest, AReferralPaysTheReferrerOnceAndOnlyThreeHundredTwenty) {
    // Here `who` makes the call and `referrer` is the account named for payment; they are the same
    // when a player claims its own bonus. A null source leaves the field out.
    auto refer = [&](const Login& who, const std::string& referrer, json amount,
                     const char* source = nullptr) {
        json args = {{"rewaedType", "dimonds"}, {"Amount", amount}, {"PlayFabID", referrer}};
        if (source) {
            args["source"] = source;
        }
        return Script(who, "AddGameCurrency", args);
    };
    EXPECT_NE(Refusal(refer(player, friendLogin.playFabId, 319)).find("320"), std::string::npos);
    EXPECT_NE(Refusal(refer(player, friendLogin.playFabId, 320, "level")).find("own account"),
              std::string::npos);
    EXPECT_NE(Refusal(refer(player, player.playFabId, 320, "referral")).find("own referral code"),
              std::string::npos);
    // This id has the 16 characters of a real account id but belongs to nobody, so the refusal
    // concerns the missing account.
    EXPECT_NE(Refusal(refer(player, "0123456789ABCDEF", 320)).find("No account"),
              std::string::npos);
    EXPECT_EQ(Balance(friendLogin.playFabId, "LC"), 0);
    EXPECT_EQ(Balance(player.playFabId, "LC"), 0);
    // No bonus before a code is used.
    EXPECT_NE(Refusal(refer(player, player.playFabId, 200, "referral")).find("code used first"),
              std::string::npos);
    EXPECT_EQ(Balance(player.playFabId, "LC"), 0);

    // The answer's balance is the caller's, still 0, although the 320 went to the friend.
    EXPECT_EQ(Result(refer(player, friendLogin.playFabId, 320)),
              json({{"credited", 320}, {"balance", 0}}));
    EXPECT_EQ(Balance(friendLogin.playFabId, "LC"), 320);
    // The first claim had no source and this one says "referral"; both count as the same use of a
    // code, so the second is refused.
    EXPECT_NE(Refusal(refer(player, friendLogin.playFabId, 320, "referral")).find("already"),
              std::string::npos);
    EXPECT_EQ(Balance(friendLogin.playFabId, "LC"), 320);

    // The redeeming player's own bonus: 200, once.
    Result(refer(player, player.playFabId, 200, "referral"));
    EXPECT_NE(Refusal(refer(player, player.playFabId, 200, "referral")).find("already"),
              std::string::npos);
    EXPECT_EQ(Balance(player.playFabId, "LC"), 200);
    // The referrer used no code: its own bonus claim is refused.
    EXPECT_NE(
        Refusal(refer(friendLogin, friendLogin.playFabId, 200, "referral")).find("code used first"),
        std::string::npos);
    EXPECT_EQ(Balance(friendLogin.playFabId, "LC"), 320);
}

TEST_F(ScriptsTest, AReferralCountsOnlyFromAYoungAccount) {
    // One second past the window makes both accounts from SetUp too old to use a code.
    clock.Advance(std::chrono::seconds(server->GetLimits().referralWindowSeconds + 1));
    // This account is created after the clock moved, so its age is zero.
    Login late = LogIn("device-late");
    // The window may be longer than a ticket's life, so the player needs a fresh one. Its creation
    // time does not change.
    player = LogIn("device-player");
    EXPECT_NE(
        Refusal(Script(player, "AddGameCurrency", {{"Amount", 320}, {"PlayFabID", late.playFabId}}))
            .find("days of creating"),
        std::string::npos);
    EXPECT_EQ(Balance(late.playFabId, "LC"), 0);
    // The age rule applies to the account using the code and not to the one being paid, so the old
    // player can still be a referrer.
    Result(Script(late, "AddGameCurrency", {{"Amount", 320}, {"PlayFabID", player.playFabId}}));
    EXPECT_EQ(Balance(player.playFabId, "LC"), 320);
}

TEST_F(ScriptsTest, AReferralCountsUpToTheLastSecondOfTheWindow) {
    const int64_t window = server->GetLimits().referralWindowSeconds;
    // The window's last second still counts: an account exactly `window` seconds old is accepted,
    // and one a second older is refused.
    const std::pair<int64_t, bool> ages[] = {{window, true}, {window + 1, false}};
    for (const auto& [age, counts] : ages) {
        SCOPED_TRACE("an account " + std::to_string(age) + " s old");
        // The age is part of the device id, so each round creates its own account instead of
        // finding the previous one.
        std::string device = "device-aged-" + std::to_string(age);
        // The first round leaves the clock ahead, so it is set back before the next account is
        // created.
        clock.Set(kStartUnix);
        LogIn(device);
        clock.Set(kStartUnix + age);
        // A second login on the same device gives a ticket valid at the new time, while the
        // account keeps its first creation time.
        Login caller = LogIn(device);
        Login referrer = LogIn("device-friend");
        // The referrer is shared by both rounds and enters the second with 320, so the check
        // compares against the balance before the call.
        int64_t before = Balance(referrer.playFabId, "LC");
        json data =
            Script(caller, "AddGameCurrency",
                   {{"rewaedType", "dimonds"}, {"Amount", 320}, {"PlayFabID", referrer.playFabId}});
        if (counts) {
            Result(data);
        } else {
            EXPECT_NE(Refusal(data).find("days of creating"), std::string::npos);
        }
        EXPECT_EQ(Balance(referrer.playFabId, "LC"), before + (counts ? 320 : 0));
        // A refused referral must also leave no record of a referrer, or the caller's one code
        // would be used up.
        EXPECT_EQ(server->GetStore().ReferrerOf(caller.playFabId).has_value(), counts);
    }
}

TEST_F(ScriptsTest, PointsAreBoundedAndReadBackAsText) {
    int64_t largest = server->GetLimits().largestPointAward;
    EXPECT_EQ(Result(Script(player, "addPoint", {{"amount", 1}})),
              json({{"credited", 1}, {"balance", 1}}));
    // 0 and largest + 1 lie just outside the allowed range. 1.5 and the text "1" fail for their
    // type, even though the text spells an allowed number.
    for (json amount : {json(0), json(-1), json(largest + 1), json(1.5), json("1")}) {
        SCOPED_TRACE(amount.dump());
        EXPECT_NE(Refusal(Script(player, "addPoint", {{"amount", amount}})).find("amount must be"),
                  std::string::npos);
    }
    // nullptr makes Script send no FunctionParameter. The stored balance is the single accepted
    // point, returned as the text "1".
    EXPECT_EQ(Result(Script(player, "getPoints", nullptr)),
              json({{"type", "getPoints"}, {"success", true}, {"data", "1"}}));
    EXPECT_EQ(Balance(player.playFabId, "LC"), 0);
}

TEST_F(ScriptsTest, WheelPointsAreOnlyTheShippedPieces) {
    // The pieces come from the shipped wheel, kept as internal title data clients never see.
    const std::vector<int64_t>& pieces = server->GetLimits().wheelPointAmounts;
    ASSERT_EQ(pieces, (std::vector<int64_t>{1, 2, 5, 10}));
    EXPECT_FALSE(Call("GetTitleData", json::object(), player.ticket)
                     .body["data"]["Data"]
                     .contains("internal.wheelPointAmounts"));
    EXPECT_EQ(Result(Script(player, "addPoint", {{"amount", 10}, {"source", "wheel"}})),
              json({{"credited", 10}, {"balance", 10}}));
    struct Case {
        json args;
        const char* message;
    };
    // 3 would be a fair amount for a level, but the wheel has no such piece. 0 and the text "5"
    // fail the general amount check before the pieces are compared. Without a source the amount is
    // judged as a level's, so 11 is over its bound.
    const Case cases[] = {
        {{{"amount", 3}, {"source", "wheel"}}, "one of its pieces (1, 2, 5, 10), not 3"},
        // A diamond piece's amount is not a point piece.
        {{{"amount", 25}, {"source", "wheel"}}, "one of its pieces (1, 2, 5, 10), not 25"},
        {{{"amount", 0}, {"source", "wheel"}}, "amount must be"},
        {{{"amount", "5"}, {"source", "wheel"}}, "amount must be"},
        // More than a level pays is not a level's.
        {{{"amount", 11}}, "amount must be a whole number from 1 to 10"},
        {{{"amount", 1}, {"source", "offer"}}, "source must be \"level\" or \"wheel\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.dump());
        EXPECT_NE(Refusal(Script(player, "addPoint", c.args)).find(c.message), std::string::npos);
    }
    // Only the accepted piece of 10 was booked.
    EXPECT_EQ(Balance(player.playFabId, "PT"), 10);
}

TEST_F(ScriptsTest, CashOutOncePerServerDay) {
    Backend::Store& store = server->GetStore();
    // The client's own figures do not decide the payout: userDimonds says 1, yet the result below
    // follows the stored balance.
    json args = {
        {"bitcoinAmount", "0.000000020"}, {"userDimonds", 1}, {"coinemail", "a@b.example"}};
    ASSERT_TRUE(store.Grant(player.playFabId, "LC", 499));
    // 499 is one diamond short of the minimum.
    EXPECT_NE(Refusal(Script(player, "GetCashOut", args)).find("at least 500"), std::string::npos);
    ASSERT_TRUE(store.Grant(player.playFabId, "LC", 750));
    // 499 + 750 = 1249. Each full 500 pays one satoshi, so 1000 is debited for 2 satoshi and 249
    // remains.
    EXPECT_EQ(Result(Script(player, "GetCashOut", args)),
              json({{"satoshi", 2}, {"debited", 1000}, {"balance", 249}}));
    EXPECT_EQ(Balance(player.playFabId, "LC"), 249);
    // This brings the balance back to 1249, enough for another cash-out, so the refusal can only
    // come from the day's limit.
    ASSERT_TRUE(store.Grant(player.playFabId, "LC", 1000));
    EXPECT_NE(Refusal(Script(player, "GetCashOut", args)).find("already cashed out"),
              std::string::npos);
    EXPECT_EQ(Balance(player.playFabId, "LC"), 1249);

    // 2025-01-15 23:59:59 is still the same server day; midnight starts the next.
    clock.Set(kStartUnix + 12 * 3600 - 1);
    // The message is not compared here; Refusal itself fails the test if the script paid out.
    Refusal(Script(player, "GetCashOut", args));
    clock.Advance(std::chrono::seconds(1));
    EXPECT_EQ(Result(Script(player, "GetCashOut", args)),
              json({{"satoshi", 2}, {"debited", 1000}, {"balance", 249}}));
    std::vector<Backend::Payout> payouts = store.Payouts(player.playFabId);
    ASSERT_EQ(payouts.size(), 2u);
    // Index 1 is the later payout, dated by the server day on which it was booked.
    EXPECT_EQ(payouts[1].to, "a@b.example");
    EXPECT_EQ(payouts[1].day, "2025-01-16");
}

TEST_F(ScriptsTest, CashOutRefusesAddressesThatAreNotEmail) {
    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "LC", 5000));
    // The long address has 250 letters plus the five characters of "@b.cd", 255 in all and one
    // over the bound. The list also holds control characters, a text-direction override and values
    // that are not text.
    for (json email : {json("no-at-sign"), json("two@@ats"), json("@example.org"), json("name@"),
                       json("spa ce@example.org"), json("tab\t@example.org"),
                       json("c1\u0085@example.org"), json("bidi\u202e@example.org"),
                       json(std::string(250, 'a') + "@b.cd"), json(42), json(nullptr)}) {
        SCOPED_TRACE(email.dump());
        EXPECT_NE(Refusal(Script(player, "GetCashOut", {{"coinemail", email}})).find("e-mail"),
                  std::string::npos);
    }
    EXPECT_EQ(Balance(player.playFabId, "LC"), 5000);
    EXPECT_TRUE(server->GetStore().Payouts(player.playFabId).empty());
    // 254 characters is the bound, counted as characters, not bytes.
    std::string longest;
    // Each turn adds one two-byte character. With the five-character ending that makes 254
    // characters in 503 bytes.
    for (int i = 0; i < 249; ++i) {
        longest += "\xc3\xa9";
    }
    longest += "@b.cd";
    // The payout succeeds on the same server day, so the refusals above did not use up the day's
    // cash-out. 5000 diamonds at 500 each give 10 satoshi.
    EXPECT_EQ(Result(Script(player, "GetCashOut", {{"coinemail", longest}})),
              json({{"satoshi", 10}, {"debited", 5000}, {"balance", 0}}));
    ASSERT_EQ(server->GetStore().Payouts(player.playFabId).size(), 1u);
    EXPECT_EQ(server->GetStore().Payouts(player.playFabId)[0].to, longest);
}

TEST_F(ScriptsTest, TwoClientsRacingACashOutBookOnePayout) {
    ASSERT_TRUE(server->GetStore().Grant(player.playFabId, "LC", 1500));
    // A second login for the same account gives the other thread its own ticket, as if the player
    // used two devices.
    Login secondDevice{player.playFabId, LogIn("device-player").ticket};
    json args = {{"coinemail", "a@b.example"}};
    json first;
    json second;
    // Each thread writes only its own json, and the test reads both after the joins, so the
    // results need no lock.
    std::thread one([&] { first = Script(player, "GetCashOut", args); });
    std::thread two([&] { second = Script(secondDevice, "GetCashOut", args); });
    one.join();
    two.join();
    // Comparing the two flags for inequality demands that exactly one call was refused, whichever
    // thread won.
    EXPECT_NE(first.contains("Error"), second.contains("Error")) << first.dump() << second.dump();
    EXPECT_EQ(server->GetStore().Payouts(player.playFabId).size(), 1u);
    // 1500 is three times 500, so the one payout takes the whole balance.
    EXPECT_EQ(Balance(player.playFabId, "LC"), 0);
}

TEST_F(ScriptsTest, UnknownFunctionsAreNotFound) {
    // Uses Call because Script expects HTTP 200. An unknown function is an error of the API call
    // itself, unlike a script's refusal, which arrives inside a successful answer.
    Answer unknown =
        Call("ExecuteCloudScript", {{"FunctionName", "grantEverything"}}, player.ticket);
    EXPECT_EQ(unknown.httpStatus, 400);
    EXPECT_EQ(unknown.body["error"], "CloudScriptNotFound");
    EXPECT_EQ(unknown.body["errorCode"], 1136);
    EXPECT_EQ(Call("ExecuteCloudScript", json::object(), player.ticket).body["error"],
              "InvalidParams");
}

using ScriptLimitsTest = ServerFixture;

TEST_F(ScriptLimitsTest, PointsStopAtTheDailyBudgetAndRenewTheNextServerDay) {
    Backend::ServerOptions options = Options();
    Backend::Limits limits;
    limits.largestPointAward = 10;
    limits.dailyPointBudget = 25;
    // The piece of 20 is above the largest award of 10 on purpose: wheel amounts are checked
    // against this list and not against the bound for levels.
    limits.wheelPointAmounts = {20, 5};
    options.limits = limits;
    StartServer(options);
    Login player = LogIn("device-player");
    struct Step {
        int64_t amount;
        bool credited;
        int64_t balanceAfter;
    };
    // Against a budget of 25, two awards of 10 reach 20. A third would make 30 and is refused, 5
    // lands exactly on 25, and even 1 is then too much.
    const Step steps[] = {
        {10, true, 10},
        {10, true, 20},
        // Refused whole, though part of it would fit.
        {10, false, 20},
        {5, true, 25},
        {1, false, 25},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.amount);
        json data = Script(player, "addPoint", {{"amount", step.amount}});
        EXPECT_EQ(data.contains("Error"), !step.credited) << data.dump();
        if (!step.credited) {
            EXPECT_NE(data["Error"].value("Message", "").find("limit of 25 PT"), std::string::npos);
        }
        EXPECT_EQ(Balance(player.playFabId, "PT"), step.balanceAfter);
    }
    // One second before midnight it is still the same server day; midnight starts the next.
    clock.Set(kStartUnix + 12 * 3600 - 1);
    EXPECT_TRUE(Script(player, "addPoint", {{"amount", 1}}).contains("Error"));
    clock.Advance(std::chrono::seconds(1));
    // The budget starts again but the balance carries over: 25 + 1 = 26.
    EXPECT_EQ(Script(player, "addPoint", {{"amount", 1}}).value("FunctionResult", json()),
              json({{"credited", 1}, {"balance", 26}}));
    // The wheel's points count against the same day's budget.
    EXPECT_TRUE(Script(player, "addPoint", {{"amount", 20}, {"source", "wheel"}})
                    .contains("FunctionResult"));
    // The new day has already credited 1 + 20 = 21, so a piece of 5 would make 26 and pass the
    // limit of 25.
    EXPECT_NE(Script(player, "addPoint", {{"amount", 5}, {"source", "wheel"}})["Error"]
                  .value("Message", "")
                  .find("limit of 25 PT"),
              std::string::npos);
    // 26 plus the wheel's 20; the refused 5 is not in it.
    EXPECT_EQ(Balance(player.playFabId, "PT"), 46);
}

}  // namespace
}  // namespace BackendTest
