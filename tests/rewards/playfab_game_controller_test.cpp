// The satoshi controller: points and their re-read, the withdrawal with and without a ZBD login,
// the answers that restart the cooldown or a login, the in-flight guard, the redeemed bar's day
// window and its bookings.
#include "rewards/zbd_controllers_fixture.h"

#include "engine/log.h"
#include "engine/prefs.h"
#include "timers/iso_date_time.h"

namespace Testing {
namespace {

// The balance travels as text inside data, not as a JSON number, so a test can also pass strings
// that are no number and see what the controller makes of them.
nlohmann::json Points(const std::string& data) {
    return {{"type", "getPoints"}, {"success", true}, {"data", data}};
}

// The type is a parameter because the controller looks at it as well as at success: a successful
// answer of another type does not restart the cooldown.
nlohmann::json Withdrawn(const std::string& type, bool success, const std::string& data) {
    return {{"type", type}, {"success", success}, {"data", data}};
}

TEST(PlayfabGameControllerTest, TheWalletsLoginFillsTheBalanceAndHidesTheOverlay) {
    // With false the world starts before the wallet's login; the default world is already logged
    // in with a balance of 7 and an empty script list.
    ZbdWorld w(false);
    EXPECT_TRUE(w.overlay->ActiveSelf());
    w.LogInWallet(12);
    EXPECT_EQ(w.satoshi->Totalsats, 12);
    EXPECT_FALSE(w.overlay->ActiveSelf());
    EXPECT_EQ(w.satoshi->BalanceText(), "12 sats");
}

TEST(PlayfabGameControllerTest, AddPointCreditsThenRereadsTheBalance) {
    Engine::CapturingLog log;
    ZbdWorld w;
    w.satoshi->AddPoint(1);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "ADD"));
    ASSERT_EQ(w.ScriptNames(), std::vector<std::string>{"addPoint"});
    EXPECT_EQ(w.LastArgs(), nlohmann::json({{"amount", 1}}));
    // This answer carries the new balance itself, 7 + 1 = 8, which is shown before the re-read has
    // been answered.
    ASSERT_TRUE(w.Answer({{"credited", 1}, {"balance", 8}}));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "work"));
    EXPECT_EQ(w.satoshi->Totalsats, 8);
    ASSERT_EQ(w.ScriptNames(), (std::vector<std::string>{"addPoint", "getPoints"}));
    EXPECT_TRUE(w.backend.scripts.back().generatePlayStreamEvent);
    // 30 differs from 8 on purpose: the check below passes only if the re-read replaces the
    // balance and does not add to it.
    ASSERT_TRUE(w.Answer(Points("30")));
    EXPECT_EQ(w.satoshi->Totalsats, 30);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Data: 30"));
}

TEST(PlayfabGameControllerTest, ARefusedPointChangesNothing) {
    ZbdWorld w;
    w.satoshi->AddPoint(2);
    ASSERT_TRUE(w.backend.Fail("ExecuteCloudScript", {200, "JavascriptException", 1, "budget"}));
    EXPECT_EQ(w.satoshi->Totalsats, 7);
    // No call left open also shows that a refused credit is not followed by getPoints, unlike a
    // successful one.
    EXPECT_EQ(w.backend.OpenCount("ExecuteCloudScript"), 0u);
}

TEST(PlayfabGameControllerTest, PointsBeforeTheWalletsLoginWaitForIt) {
    ZbdWorld w(false);
    w.satoshi->AddPoint(1);
    EXPECT_TRUE(w.backend.scripts.empty());
    EXPECT_EQ(w.satoshi->WaitingPoints(), 1u);
    w.LogInWallet(4);
    EXPECT_EQ(w.ScriptNames(), std::vector<std::string>{"addPoint"});
    // Without a balance field in the answer the controller adds the credited amount to what it
    // holds: 4 + 1 = 5.
    ASSERT_TRUE(w.Answer({{"credited", 1}}));
    EXPECT_EQ(w.satoshi->Totalsats, 5);
}

TEST(PlayfabGameControllerTest, AWheelPointNamesItsSourceAlsoAfterWaitingForTheLogin) {
    ZbdWorld w(false);
    w.satoshi->AddPoint(5, "wheel");
    w.satoshi->AddPoint(1);
    w.LogInWallet(0);
    // Both waiting points go out as separate calls in the order they were added; they are not
    // merged into one amount of 6.
    ASSERT_EQ(w.ScriptNames(), (std::vector<std::string>{"addPoint", "addPoint"}));
    EXPECT_EQ(nlohmann::json::parse(w.backend.scripts[0].functionParameterJson),
              nlohmann::json({{"amount", 5}, {"source", "wheel"}}));
    EXPECT_EQ(w.LastArgs(), nlohmann::json({{"amount", 1}})) << "a level's point as before";
}

// Points waiting for the login outlive a killed app and go out once, with their sources, in the
// next run whose login works.
TEST(PlayfabGameControllerTest, PointsWaitingForTheLoginOutliveAKilledApp) {
    ZbdWorld w(false);
    w.satoshi->AddPoint(5, "wheel");
    w.satoshi->AddPoint(1);
    // The frame after Destroy lets the old controller go before its store is replaced, so the next
    // run starts from the file alone.
    Engine::Scene::Destroy(w.satoshi->GetGameObject());
    w.world.Frames(1);
    w.world.prefs = std::make_unique<Engine::FilePreferenceStore>(
        w.world.files.DataPath("prefs.json"), "20261225T100000Z");
    // Replacing the store above destroyed the old object, so services must point at the new one
    // before AddController creates a controller that reads it.
    w.world.services.prefs = w.world.prefs.get();
    w.satoshi = w.AddController();
    w.world.Frames(1);
    EXPECT_EQ(w.satoshi->WaitingPoints(), 2u);
    w.LogInWallet(0);
    ASSERT_EQ(w.ScriptNames(), (std::vector<std::string>{"addPoint", "addPoint"}));
    EXPECT_EQ(nlohmann::json::parse(w.backend.scripts[0].functionParameterJson),
              nlohmann::json({{"amount", 5}, {"source", "wheel"}}));
    EXPECT_EQ(w.LastArgs(), nlohmann::json({{"amount", 1}}));
    // No addPoint has been answered yet, so the kept points are cleared when they are sent, not
    // when they are credited. This is what keeps a later run from sending them twice.
    EXPECT_FALSE(w.world.prefs->HasKey(PlayfabGameController::kKeptPointsKey));
    EXPECT_EQ(w.satoshi->WaitingPoints(), 0u);
}

TEST(PlayfabGameControllerTest, GetPointsAnswersThatAreNoCountKeepTheBalance) {
    // Each string breaks the parse in its own way: nothing at all, trailing letters, a sign
    // without digits, a value above the 32-bit limit of 2147483647, and a leading space that a
    // lenient parser would skip.
    for (const char* data : {"", "12x", "-", "99999999999", " 3"}) {
        SCOPED_TRACE(data);
        Engine::CapturingLog log;
        ZbdWorld w;
        w.satoshi->GetPoint();
        ASSERT_TRUE(w.Answer(Points(data)));
        EXPECT_EQ(w.satoshi->Totalsats, 7);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "not a decimal integer"));
    }
}

TEST(PlayfabGameControllerTest, WithdrawBeforeAnyZbdLoginOpensTheLoginAndSendsNothing) {
    // The wallet's login is done here, but the ZBD login is a separate one; a withdrawal needs
    // both.
    ZbdWorld w;
    w.satoshi->WithdrawAll();
    EXPECT_TRUE(w.backend.scripts.empty());
    ASSERT_EQ(w.world.device.openedUrls.size(), 1u);
    EXPECT_NE(w.world.device.openedUrls[0].find("/oauth2/authorize?"), std::string::npos);
}

TEST(PlayfabGameControllerTest, AnEmptyBalanceIsNotWithdrawnEvenWhenLoggedIn) {
    ZbdWorld w;
    w.LogInZbd();
    w.satoshi->Totalsats = 0;
    w.satoshi->Withdraw(5);
    // getUserData belongs to the ZBD login, so the refusal is decided locally from Totalsats and
    // no withdraw call goes out.
    EXPECT_EQ(w.ScriptNames(), std::vector<std::string>{"getUserData"});
    EXPECT_TRUE(w.notice->ActiveSelf());
    EXPECT_EQ(w.errorMsg->text, "NOT ENOUGH BALANCE!");
}

TEST(PlayfabGameControllerTest, TheWithdrawAnswerDecidesCooldownLoginAndNotice) {
    struct Case {
        nlohmann::json answer;
        bool cooldownRestarts;
        bool loginStarts;
    };
    // The cooldown needs both the type "withdraw" and success. The last two rows differ only in
    // their text, so it is the message asking for a login that opens one, not the failure as such.
    const Case cases[] = {
        {Withdrawn("withdraw", true, "7 sats sent"), true, false},
        {Withdrawn("other", true, "7 sats sent"), false, false},
        {Withdrawn("withdraw", false, "the payment failed"), false, false},
        {Withdrawn("withdraw", false, "please login with ZEBEDEE"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.dump());
        ZbdWorld w;
        w.LogInZbd();
        w.satoshi->WithdrawAll();
        ASSERT_EQ(w.backend.scripts.back().functionName, "withdraw");
        // WithdrawAll asks for the whole balance, the 7 the world starts with.
        EXPECT_EQ(w.LastArgs(), nlohmann::json({{"amount", 7}}));
        ASSERT_TRUE(w.Answer(c.answer));
        EXPECT_EQ(w.world.prefs->GetString("WithdrawalStart") == "Standby", c.cooldownRestarts);
        // LogInZbd has already opened one page, so 1 means no new login and 2 means the answer
        // started another.
        EXPECT_EQ(w.world.device.openedUrls.size(), c.loginStarts ? 2u : 1u);
        EXPECT_TRUE(w.notice->ActiveSelf());
        EXPECT_EQ(w.errorMsg->text, c.answer["data"].get<std::string>());
        // The balance is read again in every case.
        EXPECT_EQ(w.backend.scripts.back().functionName, "getPoints");
    }
}

// The guard covers both entry points: while one withdrawal is open, WithdrawAll and Withdraw send
// nothing. The button follows the guard, and a failure has to release both, or the player could
// not try again.
TEST(PlayfabGameControllerTest, AWithdrawalInFlightIgnoresFurtherPresses) {
    ZbdWorld w;
    w.LogInZbd();
    w.world.Frames(1);
    EXPECT_TRUE(w.withdrawButton->interactable);
    w.satoshi->WithdrawAll();
    w.world.Frames(1);
    EXPECT_TRUE(w.satoshi->WithdrawalInFlight());
    EXPECT_FALSE(w.withdrawButton->interactable);
    w.satoshi->WithdrawAll();
    w.satoshi->Withdraw(3);
    EXPECT_EQ(w.backend.OpenCount("ExecuteCloudScript"), 1u);
    ASSERT_TRUE(w.backend.Fail("ExecuteCloudScript", FakeBackend::NoConnection()));
    EXPECT_FALSE(w.satoshi->WithdrawalInFlight());
    // No frame runs between the failure and this check, so the failure itself enables the button
    // again instead of leaving it to the next update.
    EXPECT_TRUE(w.withdrawButton->interactable);
    w.satoshi->WithdrawAll();
    // The failed call is no longer open, so a count of 1 here is the new request.
    EXPECT_EQ(w.backend.OpenCount("ExecuteCloudScript"), 1u);
}

TEST(PlayfabGameControllerTest, AFirstStartOpensADayWindowAndKeepsTheFiller) {
    ZbdWorld w;
    auto stored = ParseOffsetDateTime(w.world.prefs->GetString("TargetDate"));
    ASSERT_TRUE(stored);
    // The window ends exactly 24 hours (86400 seconds) after the device clock's current time.
    EXPECT_EQ(*stored - ToInstant(w.world.deviceClock.Now()), std::chrono::seconds(86400));
    // The first start writes only the window's end; a missing Filler is shown as 0.
    EXPECT_FALSE(w.world.prefs->HasKey("Filler"));
    EXPECT_EQ(w.fillText->text, "0/200");
}

TEST(PlayfabGameControllerTest, APassedWindowStartsANewOneFromNowAndEmptiesTheBar) {
    ZbdWorld w;
    w.world.prefs->SetInt("Filler", 50);
    // 30 hours is 6 past the window's end. The new window runs from now, to hour 54 after the
    // first start, not from the old end, which would give hour 48.
    w.world.deviceClock.Advance(std::chrono::hours(30));
    // Turning the controller off and on makes it check the window again without building a new
    // one.
    w.satoshi->SetEnabled(false);
    w.satoshi->SetEnabled(true);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(w.world.prefs->GetInt("Filler", -1), 0);
    EXPECT_EQ(w.fillText->text, "0/200");
    EXPECT_EQ(w.slider->Value(), 0);
    auto stored = ParseOffsetDateTime(w.world.prefs->GetString("TargetDate"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, ToInstant(w.world.deviceClock.Now()) + std::chrono::seconds(86400));
}

TEST(PlayfabGameControllerTest, AWindowStillOpenShowsTheStoredFiller) {
    ZbdWorld w;
    w.world.prefs->SetInt("Filler", 50);
    w.world.deviceClock.Advance(std::chrono::hours(2));
    w.satoshi->SetEnabled(false);
    w.satoshi->SetEnabled(true);
    EXPECT_EQ(w.fillText->text, "50/200");
    // 50 of 200 gives 0.25; an integer division would leave the slider at 0.
    EXPECT_FLOAT_EQ(w.slider->Value(), 0.25f);
}

TEST(PlayfabGameControllerTest, PaymentsFillTheBarByRealFractions) {
    struct Case {
        bool fullFill;
        int pending;
        int deduct;
        int redeemed;
        int pendingAfter;
        float slider;
    };
    // Without FullFillBarPayment the whole pending amount is booked: 30 / 200 = 0.15 and nothing
    // stays pending. With it only satoshiToDetuct is booked: 10 / 200 = 0.05, and 30 - 10 = 20
    // stays pending.
    const Case cases[] = {
        {false, 30, 0, 30, 0, 0.15f},
        {true, 30, 10, 10, 20, 0.05f},
    };
    for (const Case& c : cases) {
        ZbdWorld w;
        w.satoshi->FullFillBarPayment = c.fullFill;
        w.satoshi->satoshiToDetuct = c.deduct;
        w.world.prefs->SetInt("TotalSatoshi", c.pending);
        w.satoshi->PaymentSuccessful();
        EXPECT_EQ(w.errorMsg->text, "WITHDRAW SUCCESSFUL!");
        EXPECT_TRUE(w.notice->ActiveSelf());
        EXPECT_EQ(w.world.prefs->GetInt("Filler", -1), c.redeemed);
        EXPECT_EQ(w.world.prefs->GetInt("TotalSatoshi", -1), c.pendingAfter);
        EXPECT_EQ(w.fillText->text, std::to_string(c.redeemed) + "/200");
        EXPECT_FLOAT_EQ(w.slider->Value(), c.slider);
    }
}

// Points come from the running total, so leftover coins count later. With 100 coins a point, 150
// gives 1; 40 more makes 190, still 1, so nothing is sent; 260 more makes 450, worth 4, and 4 - 1
// = 3 are credited, where 260 alone would give 2.
TEST(PlayfabGameControllerTest, CoinsCreditWhatTheNewCoinsAreWorth) {
    ZbdWorld w;
    w.satoshi->PerUnit = 100;
    w.satoshi->AddCoinsToGame(150);
    ASSERT_EQ(w.ScriptNames(), std::vector<std::string>{"addPoint"});
    EXPECT_EQ(w.LastArgs()["amount"], 1);
    w.satoshi->AddCoinsToGame(40);
    EXPECT_EQ(w.backend.scripts.size(), 1u);
    w.satoshi->AddCoinsToGame(260);
    ASSERT_EQ(w.backend.scripts.size(), 2u);
    EXPECT_EQ(w.LastArgs()["amount"], 3);
    EXPECT_EQ(w.world.prefs->GetInt("TotalCoins", -1), 450);
}

// A unit of 0 cannot be divided by, and a negative count would lower the running total. Both are
// refused before anything is stored or sent, with one error logged for each.
TEST(PlayfabGameControllerTest, CoinsWithABadCountOrUnitAreRefused) {
    Engine::CapturingLog log;
    ZbdWorld w;
    w.satoshi->PerUnit = 0;
    w.satoshi->AddCoinsToGame(10);
    w.satoshi->PerUnit = 10;
    w.satoshi->AddCoinsToGame(-10);
    EXPECT_TRUE(w.backend.scripts.empty());
    EXPECT_FALSE(w.world.prefs->HasKey("TotalCoins"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 2);
}

TEST(PlayfabGameControllerTest, TheFirstControllerStaysAndALaterOneGoes) {
    ZbdWorld w;
    PlayfabGameController* first = w.satoshi;
    w.AddController();
    // The later controller gets a frame to start, which is when it could take over Instance.
    w.world.Frames(1);
    EXPECT_EQ(PlayfabGameController::Instance, first);
}

}  // namespace
}  // namespace Testing
