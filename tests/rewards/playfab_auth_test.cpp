// The wallet: the start-up login, the title data's daily-limit switch, the login panel's failure
// text and Retry, awards with their banner timing, awards before the login, refused awards and
// the newest-instance rule.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "common/fake_backend.h"
#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ui/animator.h"
#include "engine/ui/text.h"
#include "rewards/playfab_auth.h"
#include "timers/g_manger.h"
#include "timers/timer_manger.h"

namespace Testing {
namespace {

using State = PlayfabAuth::LoginState;

// Runs a PlayfabAuth wallet against a backend that holds requests open until a test answers them.
// Start-up goes from the login to the title data; only after both is the wallet Ready and the
// panel hidden, and awards asked for earlier are sent then. An award calls the script first, then
// plays the banner and credits the balance as frames pass, so a test has to run frames before it
// looks for the credit. ScriptDone is the plain success answer; the amount credited is the one
// asked for, not the 1 in this answer.
Engine::ExecuteCloudScriptResult ScriptDone() {
    return {"AddGameCurrency", std::string(R"({"credited":1})")};
}

// A scene with the login panel, the award banner, the level timer and one wallet. After
// construction one frame has run: the login is sent and nothing has been answered yet.
class WalletWorld {
  public:
    WalletWorld() {
        // Has to be set before the first frame, because the start-up login sends it as the custom
        // id.
        world.device.SetUniqueId("device-7");
        world.services.backend = &backend;
        Engine::Scene& scene = world.scene();
        Engine::GameObject* ui = scene.CreateObject("UI");
        panel = ui->CreateChild("panelLogine");
        status = panel->CreateChild("status")->AddComponent<Engine::Text>();
        retry = panel->CreateChild("retry");
        balance = ui->CreateChild("dimondText")->AddComponent<Engine::Text>();
        amount = ui->CreateChild("getDimondText")->AddComponent<Engine::Text>();
        message = ui->CreateChild("getDimondText_2")->AddComponent<Engine::Text>();
        animator = ui->CreateChild("banner")->AddComponent<Engine::Animator>();
        timerPanel = ui->CreateChild("PanelTime");
        // The timer is filled in before it enters the scene, so it starts with its names, hours
        // and panel in place.
        auto timerObject = Engine::GameObject::Create("TimerManger");
        timer = timerObject->AddComponent<TimerManger>();
        timer->DataName = "LevelLimitStart";
        timer->DataName_2 = "LevelLimitDate";
        timer->hours = 1;
        timer->PanelTime = timerPanel;
        scene.Instantiate(std::move(timerObject));
        wallet = AddWallet();
        world.Frames(1);
    }

    // Adds one more wallet on the same panel and texts. The newest one becomes
    // PlayfabAuth::playfab at once and the older object is gone after the next frame, so a test
    // that goes on working has to store the result in `wallet`.
    PlayfabAuth* AddWallet() {
        auto object = Engine::GameObject::Create("PlayfabAuth");
        auto* added = object->AddComponent<PlayfabAuth>();
        added->panelLogine = panel;
        added->loginStatusText = status;
        added->retryButton = retry;
        added->dimondText = balance;
        added->getDimondText = amount;
        added->getDimondText_2 = message;
        added->animator = animator;
        world.scene().Instantiate(std::move(object));
        return added;
    }

    // Logs in with `lc` diamonds and answers the title data with `limitation` (none: no key).
    void LogIn(int64_t lc = 100, std::optional<std::string> limitation = "true") {
        // Needs an open login, either the one from start-up or one that Retry has sent. The title
        // data is requested only once the login is accepted, so the two answers cannot be swapped.
        ASSERT_TRUE(backend.Succeed("LoginWithCustomID", FakeBackend::Login("ACC1", lc)));
        std::map<std::string, std::string> data;
        if (limitation) {
            data["limitation"] = *limitation;
        }
        ASSERT_TRUE(backend.Succeed("GetTitleData", data));
    }

    // Reads the newest script call, so at least one must have been sent; back() on an empty list
    // is undefined.
    nlohmann::json LastScriptArgs() const {
        return nlohmann::json::parse(backend.scripts.back().functionParameterJson);
    }

    TestWorld world;
    FakeBackend backend;
    Engine::GameObject* panel = nullptr;
    Engine::Text* status = nullptr;
    Engine::GameObject* retry = nullptr;
    Engine::Text* balance = nullptr;
    Engine::Text* amount = nullptr;
    Engine::Text* message = nullptr;
    Engine::Animator* animator = nullptr;
    Engine::GameObject* timerPanel = nullptr;
    TimerManger* timer = nullptr;
    // Owned by the scene like the other objects here. It dangles once a newer wallet has replaced
    // this one, unless it is set again.
    PlayfabAuth* wallet = nullptr;
};

TEST(PlayfabAuthTest, LogsInWithTheDeviceAndReadsTheBalance) {
    // Captures from before the world is built, so messages from start-up are included.
    Engine::CapturingLog log;
    WalletWorld w;
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ(w.backend.logins.size(), 1u);
    const Engine::LoginWithCustomIDRequest& login = w.backend.logins[0];
    EXPECT_EQ(login.customId, "device-7");
    EXPECT_TRUE(login.createAccount);
    ASSERT_TRUE(login.infoRequestParameters.has_value());
    // The balance is requested together with the login, so no request of its own is needed for it.
    EXPECT_TRUE(login.infoRequestParameters->getUserVirtualCurrency);
    EXPECT_TRUE(w.panel->ActiveSelf());
    EXPECT_EQ(w.status->text, PlayfabAuth::kSigningInText);
    EXPECT_FALSE(w.retry->ActiveSelf());
    // Until the server has answered, a dash stands for the unknown balance, so it cannot be
    // mistaken for zero.
    EXPECT_EQ(w.balance->text, "-");

    ASSERT_TRUE(w.backend.Succeed("LoginWithCustomID", FakeBackend::Login("ACC1", 120)));
    EXPECT_EQ(w.wallet->GetMyID(), "ACC1");
    EXPECT_EQ(w.wallet->GetDimond(), 120);
    EXPECT_EQ(w.balance->text, "120");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "logine"));
    // The panel waits for the title data.
    EXPECT_EQ(w.backend.OpenCount("GetTitleData"), 1u);
    EXPECT_TRUE(w.panel->ActiveSelf());
}

TEST(PlayfabAuthTest, OnlyTheExactTitleValueTrueSwitchesTheLimitOff) {
    struct Case {
        std::optional<std::string> value;
        bool limitation;
    };
    // The comparison is exact: another case, a leading space, an empty text or no key at all leave
    // the limit on. The flag means that the limit applies, so the value "true" gives false here.
    for (const Case& c : {Case{"true", false}, Case{"True", true}, Case{"false", true},
                          Case{" true", true}, Case{"", true}, Case{std::nullopt, true}}) {
        SCOPED_TRACE(c.value.value_or("<absent>"));
        Engine::CapturingLog log;
        WalletWorld w;
        w.LogIn(0, c.value);
        EXPECT_EQ(w.wallet->limitation, c.limitation);
        // The value decides only about the limit; whatever it is, the answer completes the
        // start-up.
        EXPECT_EQ(w.wallet->State(), State::Ready);
        EXPECT_FALSE(w.panel->ActiveSelf());
        // The level timer hides its panel when the limit is off and starts when it is on.
        EXPECT_EQ(w.timerPanel->ActiveSelf(), c.limitation);
        EXPECT_EQ(log.Contains(Engine::LogLevel::Info, "[TimerManger] the level allowance renews"),
                  c.limitation);
    }
}

TEST(PlayfabAuthTest, AFailedLoginSaysWhyAndRetryLogsInAgain) {
    Engine::CapturingLog log;
    WalletWorld w;
    ASSERT_TRUE(w.backend.Fail("LoginWithCustomID", FakeBackend::NoConnection()));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Error"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "ConnectionError"));
    EXPECT_EQ(w.wallet->State(), State::LoginFailed);
    EXPECT_TRUE(w.panel->ActiveSelf());
    // A fixed opening is joined with a reason chosen by the kind of error, while the log keeps the
    // error's own name.
    EXPECT_EQ(w.status->text, "Could not sign in: no connection to the server.");
    EXPECT_TRUE(w.retry->ActiveSelf());
    EXPECT_EQ(w.wallet->GetDimond(), 0);

    // After a failed login Retry repeats the login itself, so a second request appears, which
    // LogIn then answers.
    w.wallet->Retry();
    EXPECT_EQ(w.backend.logins.size(), 2u);
    EXPECT_FALSE(w.retry->ActiveSelf());
    w.LogIn(40);
    EXPECT_FALSE(w.panel->ActiveSelf());
    EXPECT_EQ(w.balance->text, "40");
    // Nothing to repeat once ready.
    w.wallet->Retry();
    EXPECT_EQ(w.backend.logins.size(), 2u);
}

// The panel speaks to the player; the client's own diagnosis of a broken answer is for the log.
TEST(PlayfabAuthTest, AnUnreadableAnswerIsShownInPlainWords) {
    Engine::CapturingLog log;
    WalletWorld w;
    // The client's own message names the request and JSON. Of all that, only the HTTP status may
    // reach the panel.
    ASSERT_TRUE(w.backend.Fail("LoginWithCustomID",
                               {500, "InvalidResponse", 0,
                                "the answer to LoginWithCustomID is not a JSON object (HTTP 500)"}));
    EXPECT_EQ(w.status->text, "Could not sign in: the server's answer could not be read (HTTP 500).");
    EXPECT_TRUE(w.retry->ActiveSelf());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "InvalidResponse"));
}

TEST(PlayfabAuthTest, ALoginWithoutAnAccountIdFailsAndRetryLogsInAgain) {
    Engine::CapturingLog log;
    WalletWorld w;
    // The request succeeds but the account id is empty. Awards send that id to the script, so the
    // wallet must treat this as a failed login and not go on to the title data.
    ASSERT_TRUE(w.backend.Succeed("LoginWithCustomID", FakeBackend::Login("", 30)));
    EXPECT_EQ(w.wallet->State(), State::LoginFailed);
    EXPECT_FALSE(w.wallet->IsLoggedIn());
    EXPECT_EQ(w.backend.OpenCount("GetTitleData"), 0u);
    EXPECT_TRUE(w.panel->ActiveSelf());
    EXPECT_EQ(w.status->text, "Could not sign in: the server sent no account id.");
    EXPECT_TRUE(w.retry->ActiveSelf());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no PlayFabId"));
    w.wallet->Retry();
    EXPECT_EQ(w.backend.logins.size(), 2u);
    w.LogIn(30);
    EXPECT_EQ(w.wallet->State(), State::Ready);
    EXPECT_FALSE(w.panel->ActiveSelf());
}

TEST(PlayfabAuthTest, AFailedTitleDataReadIsRetriedAlone) {
    WalletWorld w;
    ASSERT_TRUE(w.backend.Succeed("LoginWithCustomID", FakeBackend::Login("ACC1", 5)));
    ASSERT_TRUE(w.backend.Fail("GetTitleData", {503, "ServiceUnavailable", 1123, "down"}));
    // For an error that the server reports itself, its message "down" is shown as the reason, with
    // a full stop added.
    EXPECT_EQ(w.status->text, "Could not load the game settings: down.");
    EXPECT_TRUE(w.retry->ActiveSelf());
    w.wallet->Retry();
    // Retry takes up the step that failed. The login is still good, so the count stays at 1 and
    // only the title data is read again.
    EXPECT_EQ(w.backend.logins.size(), 1u);
    EXPECT_EQ(w.status->text, PlayfabAuth::kLoadingSettingsText);
    EXPECT_FALSE(w.retry->ActiveSelf());
    ASSERT_TRUE(w.backend.Succeed("GetTitleData",
                                  std::map<std::string, std::string>{{"limitation", "true"}}));
    EXPECT_FALSE(w.panel->ActiveSelf());
}

TEST(PlayfabAuthTest, ALoginWithoutABalanceKeepsTheOldOne) {
    Engine::CapturingLog log;
    WalletWorld w;
    // A balance other than 0 is needed to tell keeping the old value from falling back to zero.
    w.wallet->SetDimond(7);
    // Filled with an account id only, so the "LC" entry is absent rather than 0, and the login
    // still succeeds.
    Engine::LoginResult result;
    result.playFabId = "ACC1";
    ASSERT_TRUE(w.backend.Succeed("LoginWithCustomID", result));
    EXPECT_EQ(w.wallet->GetDimond(), 7);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                             "[PlayfabAuth] the login answer has no \"LC\" balance; it stays 7"));
}

TEST(PlayfabAuthTest, AnAwardCallsTheScriptThenPlaysTheBannerThenCredits) {
    // An award of 0 goes the same way as any other: script, banner and credit.
    for (int award : {25, 0}) {
        SCOPED_TRACE(award);
        WalletWorld w;
        w.LogIn(100);
        w.wallet->AddDimond(award);
        ASSERT_EQ(w.backend.scripts.size(), 1u);
        EXPECT_EQ(w.backend.scripts[0].functionName, "AddGameCurrency");
        EXPECT_TRUE(w.backend.scripts[0].generatePlayStreamEvent);
        // The keys are the names under which the script receives its arguments, so their spelling
        // has to match exactly. "level" is the source used when the caller gives none.
        EXPECT_EQ(w.LastScriptArgs(), nlohmann::json({{"rewaedType", "dimonds"},
                                                      {"Amount", award},
                                                      {"PlayFabID", "ACC1"},
                                                      {"source", "level"}}));
        ASSERT_TRUE(w.backend.Succeed("ExecuteCloudScript", ScriptDone()));
        std::string n = std::to_string(award);
        EXPECT_EQ(w.message->text, "You earn + " + n + " Dimonds!");
        EXPECT_EQ(w.amount->text, n + "+");
        EXPECT_TRUE(w.animator->GetBool("Play"));
        // The steps add up from the script's success: at 0.39 s the banner still plays, at 0.41 s
        // it has stopped but the balance is still 100, and at 0.82 s the award has been credited.
        w.world.Frame(0.39);
        EXPECT_TRUE(w.animator->GetBool("Play"));
        w.world.Frame(0.02);
        EXPECT_FALSE(w.animator->GetBool("Play"));
        EXPECT_EQ(w.wallet->GetDimond(), 100);
        w.world.Frame(0.41);
        EXPECT_EQ(w.wallet->GetDimond(), 100 + award);
        EXPECT_EQ(w.balance->text, std::to_string(100 + award));
    }
}

TEST(PlayfabAuthTest, OverlappingAwardsEachCreditTheirOwnAmount) {
    WalletWorld w;
    w.LogIn(0);
    w.wallet->AddDimond(10);
    ASSERT_TRUE(w.backend.Succeed("ExecuteCloudScript", ScriptDone()));
    // Starts the second award while the first one's banner still plays, so both are under way at
    // once.
    w.world.Frames(12);  // 0.2 s
    w.wallet->AddDimond(5);
    ASSERT_TRUE(w.backend.Succeed("ExecuteCloudScript", ScriptDone()));
    // The later banner's texts replace the earlier ones.
    EXPECT_EQ(w.amount->text, "5+");
    // 12 + 39 frames at 60 a second are 0.85 s for the first award but only 0.65 s for the second.
    // Just the first is due, and it must credit its own 10, not the 5 now on show.
    w.world.Frames(39);  // 0.85 s after the first success
    EXPECT_EQ(w.wallet->GetDimond(), 10);
    // Now the second award has had its 51 frames as well, so 5 is added to the 10.
    w.world.Frames(12);  // 0.85 s after the second
    EXPECT_EQ(w.wallet->GetDimond(), 15);
}

TEST(PlayfabAuthTest, AnAwardBeforeTheWalletIsReadyWaitsForIt) {
    WalletWorld w;
    w.wallet->AddDimond(12, "daily");
    EXPECT_TRUE(w.backend.scripts.empty());
    EXPECT_EQ(w.wallet->WaitingAwards(), 1u);
    // A failed login keeps it waiting; the retried login sends it with the account id.
    ASSERT_TRUE(w.backend.Fail("LoginWithCustomID", FakeBackend::NoConnection()));
    EXPECT_TRUE(w.backend.scripts.empty());
    w.wallet->Retry();
    // The id is known only from here on. Finding ACC9 in the script's arguments later proves that
    // it is filled in on sending, not when the award was asked for.
    ASSERT_TRUE(w.backend.Succeed("LoginWithCustomID", FakeBackend::Login("ACC9", 0)));
    // Logged in, but the daily limit is not known yet: it still waits, also past a failed read.
    EXPECT_TRUE(w.wallet->limitation);
    ASSERT_TRUE(w.backend.Fail("GetTitleData", FakeBackend::NoConnection()));
    EXPECT_TRUE(w.backend.scripts.empty());
    w.wallet->Retry();
    // The value "false" releases the award just as "true" would, because what it waits for is
    // knowing the limit, whichever way it goes.
    ASSERT_TRUE(w.backend.Succeed("GetTitleData",
                                  std::map<std::string, std::string>{{"limitation", "false"}}));
    ASSERT_EQ(w.backend.scripts.size(), 1u);
    EXPECT_EQ(w.LastScriptArgs()["PlayFabID"], "ACC9");
    EXPECT_EQ(w.LastScriptArgs()["source"], "daily");
    EXPECT_EQ(w.wallet->WaitingAwards(), 0u);
}

// A login that keeps failing until the app is killed loses no award: the next run sends each
// kept award once, in order, and forgets it; awards with their own answer stay in memory only.
TEST(PlayfabAuthTest, AwardsWaitingForTheLoginOutliveAKilledApp) {
    Engine::CapturingLog log;
    WalletWorld w;
    ASSERT_TRUE(w.backend.Fail("LoginWithCustomID", FakeBackend::NoConnection()));
    w.wallet->AddDimond(5);
    w.wallet->AddDimond(12, "daily");
    // This award has a callback that cannot be stored, so it counts among the three waiting now
    // but not among the two that the next run finds.
    w.wallet->AddDimond(200, "referral", [](const Engine::PlayFabError*) {});
    EXPECT_EQ(w.wallet->WaitingAwards(), 3u);

    // Killed: only what reached the file counts.
    w.world.prefs = std::make_unique<Engine::FilePreferenceStore>(
        w.world.files.DataPath("prefs.json"), "20261225T100000Z");
    // The services hold a plain pointer to the store, which dangles once the store is replaced, so
    // it has to be set again before anything reads preferences.
    w.world.services.prefs = w.world.prefs.get();
    EXPECT_TRUE(w.world.prefs->HasKey(PlayfabAuth::kKeptAwardsKey));
    // Plays the part of the wallet in the next run; in its first frame it takes the kept awards
    // from the file.
    w.wallet = w.AddWallet();
    w.world.Frames(1);
    EXPECT_EQ(w.wallet->WaitingAwards(), 2u);
    EXPECT_TRUE(w.backend.scripts.empty());
    // Answers the new wallet's own login and title data, which sends both kept awards in the order
    // they were asked for.
    w.LogIn(0);
    ASSERT_EQ(w.backend.scripts.size(), 2u);
    auto args = [&](size_t i) {
        return nlohmann::json::parse(w.backend.scripts[i].functionParameterJson);
    };
    EXPECT_EQ(args(0)["Amount"], 5);
    EXPECT_EQ(args(0)["source"], "level");
    EXPECT_EQ(args(1)["Amount"], 12);
    EXPECT_EQ(args(1)["source"], "daily");
    EXPECT_EQ(args(0)["PlayFabID"], "ACC1");
    // Sent means forgotten, before any answer: a run that dies now sends nothing twice.
    EXPECT_FALSE(w.world.prefs->HasKey(PlayfabAuth::kKeptAwardsKey));
    EXPECT_EQ(w.wallet->WaitingAwards(), 0u);
}

TEST(PlayfabAuthTest, UnreadableKeptAwardsAreReportedAndDropped) {
    // In turn: no JSON, an object instead of a list, an amount given as text, a missing source, a
    // number that the parser reads as floating-point, 2^64 - 1, and 2^31, which is one more than a
    // 32-bit int can hold.
    const std::vector<std::string> values = {"not json", R"({"amount":5})",
                                             R"([{"amount":"5","source":"level"}])",
                                             R"([{"amount":5}])", R"([{"amount":1e3,"source":"x"}])",
                                             R"([{"amount":18446744073709551615,"source":"x"}])",
                                             R"([{"amount":2147483648,"source":"x"}])"};
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        Engine::CapturingLog log;
        WalletWorld w;
        // The first wallet started before this value existed, so a second one is added to read it.
        w.world.prefs->SetString(PlayfabAuth::kKeptAwardsKey, value);
        w.wallet = w.AddWallet();
        w.world.Frames(1);
        EXPECT_EQ(w.wallet->WaitingAwards(), 0u);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "cannot be read and are dropped"));
        // The key goes as well, so the next start does not meet the same value again.
        EXPECT_FALSE(w.world.prefs->HasKey(PlayfabAuth::kKeptAwardsKey));
    }
}

TEST(PlayfabAuthTest, ARefusedAwardShowsANoticeAndCreditsNothing) {
    WalletWorld w;
    w.LogIn(50);
    w.wallet->AddDimond(30);
    // The HTTP status is 200 here, but an error raised by the script still counts as a refused
    // award.
    ASSERT_TRUE(w.backend.Fail("ExecuteCloudScript",
                               {200, "CloudScriptError", 0, "Today's limit is reached."}));
    EXPECT_FALSE(w.animator->GetBool("Play"));
    EXPECT_EQ(w.message->text, PlayfabAuth::kAwardFailedText);
    // The amount is emptied, so the notice does not stand next to a sum that was not paid.
    EXPECT_EQ(w.amount->text, "");
    // A full second is longer than the 0.82 s after which a successful award has been credited, so
    // a late credit would show.
    w.world.Frame(1);
    EXPECT_EQ(w.wallet->GetDimond(), 50);
}

TEST(PlayfabAuthTest, TheNewestWalletReplacesTheOlderOne) {
    WalletWorld w;
    Engine::GameObject* first = w.wallet->GetGameObject();
    // A weak handle, because the raw pointer must not be followed once the object is gone.
    Engine::Weak<Engine::GameObject> firstObject(first);
    PlayfabAuth* second = w.AddWallet();
    // The static pointer changes as soon as the newer wallet is added, before a frame has run.
    EXPECT_EQ(PlayfabAuth::playfab, second);
    w.world.Frames(1);
    EXPECT_FALSE(firstObject.Get());
    // Checked again because the older wallet's removal must not clear or reset the pointer, which
    // by then belongs to the newer one.
    EXPECT_EQ(PlayfabAuth::playfab, second);
}

}  // namespace
}  // namespace Testing
