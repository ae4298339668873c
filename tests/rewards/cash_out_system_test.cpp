// The cash-out: the bitcoin text of a balance, and the wallet's cash-out against a backend that
// answers when told (the server balance decides, a refused script changes nothing, one at a time).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/fake_backend.h"
#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/ui/text.h"
#include "rewards/cash_out_system.h"
#include "rewards/playfab_auth.h"

namespace Testing {
namespace {

// Checks the text a diamond balance turns into and the chain of requests behind a cash-out.
// CashOutWorld brings a wallet through its start-up with 100 diamonds; cashout() then opens
// GetUserInventory, whose answer replaces the balance and, if that is enough, leads to
// ExecuteCloudScript. FakeBackend holds a request open until the test calls Succeed or Fail, so
// answers have to be given in that order. CashOutInFlight covers the whole chain and must be false
// again however it ends.
TEST(CashOutSystemTest, BitcoinTextIsWholeSatoshisWithNineDecimals) {
    struct Case {
        int64_t diamonds;
        const char* text;
    };
    // 500 diamonds make one satoshi and the remainder is cut off: 1999 / 500 gives 3, shown as
    // 0.000000030, because a satoshi is the eighth decimal and the ninth is always 0.
    // 50,000,000,000 diamonds are 100,000,000 satoshis, one whole bitcoin. A negative balance
    // gives zero, and the last case needs 64-bit arithmetic.
    const Case cases[] = {{0, "0.000000000"},        {499, "0.000000000"},
                          {500, "0.000000010"},      {1250, "0.000000020"},
                          {1999, "0.000000030"},     {-600, "0.000000000"},
                          {50'000'000'000, "1.000000000"}, {123'456'789'000'500, "2469.135780010"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CashOutSystem::BitcoinText(c.diamonds), c.text) << c.diamonds;
    }
}

class CashOutWorld {
  public:
    CashOutWorld() {
        // The backend has to be in place before the first frame, in which the wallet sends its
        // login.
        world.services.backend = &backend;
        auto object = Engine::GameObject::Create("PlayfabAuth");
        wallet = object->AddComponent<PlayfabAuth>();
        wallet->dimondText = object->CreateChild("dimondText")->AddComponent<Engine::Text>();
        world.scene().Instantiate(std::move(object));
        world.Frames(1);
        // 100 differs from each inventory amount used in the tests, so a balance that was not
        // replaced by the server's shows up.
        backend.Succeed("LoginWithCustomID", FakeBackend::Login("ACC1", 100));
        backend.Succeed("GetTitleData", std::map<std::string, std::string>{});
    }

    // A script must have been sent already, because back() on an empty list is undefined.
    nlohmann::json LastArgs() const {
        return nlohmann::json::parse(backend.scripts.back().functionParameterJson);
    }

    TestWorld world;
    FakeBackend backend;
    PlayfabAuth* wallet = nullptr;
};

TEST(CashOutSystemTest, SendsTheServerBalanceAndKeepsWhatTheServerKept) {
    struct Case {
        std::string answer;
        int kept;
    };
    // The last case has a NUL and a second brace after valid JSON; the explicit length 2 keeps the
    // NUL in the string. Such a tail makes the whole answer unreadable, so it counts like one
    // without a balance. A balance sent as text is not converted either.
    const Case cases[] = {
        {R"({"satoshi":3,"debited":1500,"balance":499})", 499},
        // An award landed between the read and the booking: the server's balance counts, not
        // 1999 - 1500.
        {R"({"satoshi":3,"debited":1500,"balance":819})", 819},
        // An answer that does not say leaves 0.
        {R"({"satoshi":3,"debited":1500})", 0},
        {R"({"satoshi":3,"debited":1500,"balance":"499"})", 0},
        {std::string(R"({"satoshi":3,"debited":1500,"balance":499})") + std::string("\0}", 2), 0},
    };
    for (const Case& c : cases) {
        CashOutWorld w;
        // The amount passed in is zero on purpose: the one sent must be worked out again from the
        // server's 1999.
        w.wallet->cashout("a@b.co", nullptr, "0.000000000");
        // The server's 1999 replaces the local 100 before anything is sent.
        ASSERT_TRUE(
            w.backend.Succeed("GetUserInventory", std::map<std::string, int64_t>{{"LC", 1999}}));
        ASSERT_EQ(w.backend.scripts.back().functionName, "GetCashOut");
        // Comparing parsed JSON leaves the order of the keys open.
        EXPECT_EQ(w.LastArgs(),
                  nlohmann::json::parse(
                      R"({"bitcoinAmount":"0.000000030","userDimonds":1999,"coinemail":"a@b.co"})"));
        ASSERT_TRUE(w.backend.Succeed(
            "ExecuteCloudScript", Engine::ExecuteCloudScriptResult{"GetCashOut", c.answer}));
        EXPECT_EQ(w.wallet->GetDimond(), c.kept) << c.answer;
        EXPECT_EQ(w.wallet->dimondText->text, std::to_string(c.kept));
        EXPECT_FALSE(w.wallet->CashOutInFlight());
    }
}

// The two errors cover a script that the server refused with HTTP 200 and a request that never
// reached it. Both must leave the 800 that was read, neither the older 100 nor a debited amount.
TEST(CashOutSystemTest, ARefusedOrFailedCashOutKeepsTheServerBalance) {
    const Engine::PlayFabError errors[] = {
        {200, "JavascriptException", 1099, "One cash-out a day"}, FakeBackend::NoConnection()};
    for (const Engine::PlayFabError& error : errors) {
        CashOutWorld w;
        w.wallet->cashout("a@b.co", nullptr, "");
        ASSERT_TRUE(
            w.backend.Succeed("GetUserInventory", std::map<std::string, int64_t>{{"LC", 800}}));
        ASSERT_TRUE(w.backend.Fail("ExecuteCloudScript", error));
        EXPECT_EQ(w.wallet->GetDimond(), 800) << error.error;
        EXPECT_EQ(w.wallet->dimondText->text, "800");
        EXPECT_FALSE(w.wallet->CashOutInFlight());
    }
}

// 499 is the largest balance that still converts to zero satoshis. The chain ends after the
// inventory read, yet the read balance is kept and the button is free again.
TEST(CashOutSystemTest, BelowTheMinimumNothingIsSent) {
    CashOutWorld w;
    w.wallet->cashout("a@b.co", nullptr, "");
    ASSERT_TRUE(w.backend.Succeed("GetUserInventory", std::map<std::string, int64_t>{{"LC", 499}}));
    EXPECT_TRUE(w.backend.scripts.empty());
    EXPECT_EQ(w.wallet->GetDimond(), 499);
    EXPECT_FALSE(w.wallet->CashOutInFlight());
}

TEST(CashOutSystemTest, APressWhileInFlightIsIgnoredUntilTheAnswer) {
    CashOutWorld w;
    w.wallet->cashout("a@b.co", nullptr, "");
    w.wallet->cashout("a@b.co", nullptr, "");
    EXPECT_EQ(w.backend.OpenCount("GetUserInventory"), 1u);
    ASSERT_TRUE(w.backend.Succeed("GetUserInventory", std::map<std::string, int64_t>{{"LC", 600}}));
    // The second request of the chain is now open, so this press has to be ignored as well;
    // otherwise the count below would be 1.
    w.wallet->cashout("a@b.co", nullptr, "");
    EXPECT_EQ(w.backend.OpenCount("GetUserInventory"), 0u);
    ASSERT_TRUE(w.backend.Fail("ExecuteCloudScript", FakeBackend::NoConnection()));
    // The inventory read failing also frees the button.
    w.wallet->cashout("a@b.co", nullptr, "");
    ASSERT_TRUE(w.backend.Fail("GetUserInventory", FakeBackend::NoConnection()));
    w.wallet->cashout("a@b.co", nullptr, "");
    EXPECT_EQ(w.backend.OpenCount("GetUserInventory"), 1u);
}

}  // namespace
}  // namespace Testing
