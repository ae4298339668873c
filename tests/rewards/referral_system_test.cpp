// Redeeming a referral code against a backend that answers when told: the order of the credits,
// the success text only once the player's 200 is in, and a lost 200 asked for again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/fake_backend.h"
#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/ui/text.h"
#include "rewards/playfab_auth.h"
#include "rewards/referral_system.h"

namespace Testing {
namespace {

// The script ran and threw, which is different from a lost connection: its errorMessage can reach
// the player, while a connection failure gets a fixed text.
const Engine::PlayFabError kRefused{200, "JavascriptException", 1099,
                                    "The referral bonus has already been paid to this account."};

// Holds a logged-in player "ME" and a referral screen. No request is answered until a test calls
// Succeed or Fail, so a test can stop between two steps and check what has been sent so far.
class ReferralWorld {
  public:
    ReferralWorld() {
        // The backend is set before the objects enter the scene, because the login goes out during
        // the frame below.
        world.services.backend = &backend;
        auto object = Engine::GameObject::Create("PlayfabAuth");
        wallet = object->AddComponent<PlayfabAuth>();
        world.scene().Instantiate(std::move(object));
        auto screen = Engine::GameObject::Create("referral");
        referral = screen->AddComponent<ReferralSystem>();
        referral->Massage = screen->CreateChild("Massage")->AddComponent<Engine::Text>();
        world.scene().Instantiate(std::move(screen));
        world.Frames(1);
        // The login is answered first, then the title data request; after both the wallet knows
        // its own id "ME", which the own-code check and the player's credit rely on.
        backend.Succeed("LoginWithCustomID", FakeBackend::Login("ME", 0));
        backend.Succeed("GetTitleData", std::map<std::string, std::string>{});
        // Clearing the startup traffic makes counts and script indexes in the tests cover the
        // redemption alone, so Args(0) is its first credit.
        backend.open.clear();
        backend.scripts.clear();
    }

    // Enters `code`, taps the button and lets the code's account exist with the user data `data`.
    void Redeem(const std::string& code, std::map<std::string, Engine::UserDataRecord> data) {
        referral->EnterID(code);
        referral->ClickButton();
        ASSERT_TRUE(backend.Succeed("GetAccountInfo", Engine::BackendClient::Empty{}));
        ASSERT_TRUE(backend.Succeed("GetUserData", std::move(data)));
    }
    // An index past the recorded scripts throws instead of reading outside the list.
    nlohmann::json Args(size_t i) const {
        return nlohmann::json::parse(backend.scripts.at(i).functionParameterJson);
    }
    const std::string& Message() const { return referral->Massage->text; }
    // The owner's and the player's credit get the same answer here, so the tests tell them apart
    // by the arguments sent, not by the reply.
    static Engine::ExecuteCloudScriptResult Credited() {
        return {"AddGameCurrency", std::string(R"({"credited":1})")};
    }

    TestWorld world;
    FakeBackend backend;
    PlayfabAuth* wallet = nullptr;
    ReferralSystem* referral = nullptr;
};

// Each step is answered only after checking that the next has not started: owner's credit, mark,
// player's credit, text. The owner comes first so that a mark is written only once the owner has
// been paid; isRedeeming stays set until the last answer.
TEST(ReferralSystemTest, TheOwnerFirstThenTheMarkThenThePlayersCreditThenTheText) {
    struct Case {
        bool markWritten;
        bool credited;
        Engine::PlayFabError error;
        const char* message;
    };
    const Case cases[] = {
        {true, true, {}, ReferralSystem::kSuccessText},
        // A lost mark still lets the 200 go out: the owner has been paid.
        {false, true, {}, ReferralSystem::kSuccessText},
        {true, false, kRefused,
         "The code could not be used: The referral bonus has already been paid to this account."},
        {true, false, FakeBackend::NoConnection(),
         "The code could not be used: no connection to the server; try again."},
    };
    for (const Case& c : cases) {
        ReferralWorld w;
        w.Redeem("FRIEND", {});
        ASSERT_EQ(w.backend.scripts.size(), 1u);
        EXPECT_EQ(w.Args(0)["PlayFabID"], "FRIEND");
        EXPECT_EQ(w.Args(0)["Amount"], ReferralSystem::kOwnerReward);
        ASSERT_TRUE(w.backend.Succeed("ExecuteCloudScript", ReferralWorld::Credited()));
        // The owner's 320 is in: the mark goes out; a second tap meanwhile starts nothing.
        EXPECT_EQ(w.backend.OpenCount("UpdateUserData"), 1u);
        EXPECT_EQ(w.backend.scripts.size(), 1u);
        // The tap falls while the mark is still open, so isRedeeming has to block it, or the
        // account lookup would start a second redemption.
        w.referral->ClickButton();
        EXPECT_EQ(w.backend.OpenCount("GetAccountInfo"), 0u);
        if (c.markWritten) {
            ASSERT_TRUE(w.backend.Succeed("UpdateUserData", Engine::BackendClient::Empty{}));
        } else {
            ASSERT_TRUE(w.backend.Fail("UpdateUserData", FakeBackend::NoConnection()));
        }
        // The second credit goes out once the mark's request is answered, whether it was written
        // or failed.
        ASSERT_EQ(w.backend.scripts.size(), 2u);
        EXPECT_EQ(w.Args(1)["PlayFabID"], "ME");
        EXPECT_EQ(w.Args(1)["Amount"], ReferralSystem::kPlayerReward);
        EXPECT_EQ(w.Args(1)["source"], "referral");
        // The owner is paid and the mark answered, but the message stays empty until the player's
        // own credit is in.
        EXPECT_EQ(w.Message(), "");
        EXPECT_TRUE(w.referral->isRedeeming);
        if (c.credited) {
            ASSERT_TRUE(w.backend.Succeed("ExecuteCloudScript", ReferralWorld::Credited()));
        } else {
            ASSERT_TRUE(w.backend.Fail("ExecuteCloudScript", c.error));
        }
        EXPECT_EQ(w.Message(), c.message) << c.message;
        EXPECT_FALSE(w.referral->isRedeeming);
    }
}

TEST(ReferralSystemTest, ARefusedOwnerCreditSendsNothingMoreUnlessTheCodeWasUsed) {
    struct Case {
        Engine::PlayFabError error;
        bool asksAgain;
        const char* message;
    };
    // The first and third rows have the same error name and code, so only the message text tells a
    // used code from another refusal. Just the used one goes on to ask for the player's credit.
    const Case cases[] = {
        {{200, "JavascriptException", 1099, "The referrer has reached today's limit of referral rewards."},
         false,
         "The code could not be used: The referrer has reached today's limit of referral rewards."},
        {FakeBackend::NoConnection(), false,
         "The code could not be used: no connection to the server; try again."},
        // The mark was lost after an earlier redemption: as for a marked account.
        {{200, "JavascriptException", 1099, "This account has already used a referral code."},
         true,
         ReferralSystem::kUsedText},
    };
    for (const Case& c : cases) {
        ReferralWorld w;
        w.Redeem("FRIEND", {});
        ASSERT_TRUE(w.backend.Fail("ExecuteCloudScript", c.error));
        // Checked right after the refusal: an owner credit that failed must not mark the account,
        // or the next attempt would be treated as a used code.
        EXPECT_EQ(w.backend.OpenCount("UpdateUserData"), 0u) << c.error.errorMessage;
        ASSERT_EQ(w.backend.scripts.size(), c.asksAgain ? 2u : 1u);
        if (c.asksAgain) {
            EXPECT_EQ(w.Args(1)["PlayFabID"], "ME");
            EXPECT_EQ(w.Args(1)["Amount"], ReferralSystem::kPlayerReward);
            // The same refusal shows its own text after a fresh owner credit, but here it means
            // both rewards were paid earlier, so the player reads kUsedText.
            ASSERT_TRUE(w.backend.Fail("ExecuteCloudScript", kRefused));
        }
        EXPECT_EQ(w.Message(), c.message);
        EXPECT_FALSE(w.referral->isRedeeming);
    }
}

// A mark skips the owner's credit and goes straight to the player's. If that was lost before, it
// is paid now; if it was paid, the refusal turns into kUsedText. A lost connection keeps its retry
// text, since it says nothing about whether the code was used.
TEST(ReferralSystemTest, AMarkedAccountAsksForTheLostCreditAgainAndNeverPaysTheOwner) {
    struct Case {
        const char* markValue;
        bool credited;
        Engine::PlayFabError error;
        const char* message;
    };
    // "true", "false" and an empty value lead to the same result: the key being present counts,
    // not what it holds.
    const Case cases[] = {
        // A 200 lost after the owner was paid arrives on the next attempt.
        {"true", true, {}, ReferralSystem::kSuccessText},
        // Already paid, or a mark of any value without a referral on record: the code is used.
        {"true", false, kRefused, ReferralSystem::kUsedText},
        {"false", false, kRefused, ReferralSystem::kUsedText},
        {"", false, kRefused, ReferralSystem::kUsedText},
        {"true", false, FakeBackend::NoConnection(),
         "The code could not be used: no connection to the server; try again."},
    };
    for (const Case& c : cases) {
        ReferralWorld w;
        Engine::UserDataRecord mark;
        mark.value = c.markValue;
        w.Redeem("FRIEND", {{"referralSystem", mark}});
        ASSERT_EQ(w.backend.scripts.size(), 1u) << c.markValue;
        // The first script already names the player, not "FRIEND", so the owner is not paid a
        // second time.
        EXPECT_EQ(w.Args(0)["PlayFabID"], "ME");
        EXPECT_EQ(w.Args(0)["Amount"], ReferralSystem::kPlayerReward);
        EXPECT_EQ(w.backend.OpenCount("UpdateUserData"), 0u);
        if (c.credited) {
            ASSERT_TRUE(w.backend.Succeed("ExecuteCloudScript", ReferralWorld::Credited()));
        } else {
            ASSERT_TRUE(w.backend.Fail("ExecuteCloudScript", c.error));
        }
        EXPECT_EQ(w.Message(), c.message) << c.markValue;
        EXPECT_FALSE(w.referral->isRedeeming);
        // Still one script after the answer: neither outcome falls back to the owner's credit.
        EXPECT_EQ(w.backend.scripts.size(), 1u);
    }
}

TEST(ReferralSystemTest, SpacesAroundAPastedCodeAreDroppedBeforeTheChecks) {
    struct Case {
        const char* typed;
        bool asksForAccount;
        const char* message;
    };
    // " ME" must be trimmed before it is compared with the player's own id, or it would pass as
    // someone else's code. Spaces alone become an empty code, which asks for nothing and shows
    // nothing.
    const Case cases[] = {
        {" ME", false, ReferralSystem::kOwnCodeText},
        {"ME \n", false, ReferralSystem::kOwnCodeText},
        {" \t ", false, ""},
        {"\tFRIEND\r\n", true, ""},
    };
    for (const Case& c : cases) {
        ReferralWorld w;
        w.referral->EnterID(c.typed);
        w.referral->ClickButton();
        EXPECT_EQ(w.Message(), c.message) << c.typed;
        ASSERT_EQ(w.backend.OpenCount("GetAccountInfo"), c.asksForAccount ? 1u : 0u) << c.typed;
        if (c.asksForAccount) {
            ASSERT_TRUE(w.backend.Succeed("GetAccountInfo", Engine::BackendClient::Empty{}));
            ASSERT_TRUE(w.backend.Succeed("GetUserData",
                                          std::map<std::string, Engine::UserDataRecord>{}));
            ASSERT_EQ(w.backend.scripts.size(), 1u);
            // The trimmed code is also what goes into the credit, without the tab or the line end.
            EXPECT_EQ(w.Args(0)["PlayFabID"], "FRIEND");
        }
    }
}

TEST(ReferralSystemTest, ADoubleTapChecksOnceAndAnUnknownCodeFreesTheButton) {
    ReferralWorld w;
    w.referral->EnterID("NOBODY");
    w.referral->ClickButton();
    w.referral->ClickButton();
    EXPECT_EQ(w.backend.OpenCount("GetAccountInfo"), 1u);
    // A failed lookup ends the redemption before any credit is sent, so isRedeeming has to be
    // cleared here for the button to work again.
    ASSERT_TRUE(w.backend.Fail("GetAccountInfo", {400, "AccountNotFound", 1001, "User not found"}));
    EXPECT_EQ(w.Message(), ReferralSystem::kWrongCodeText);
    EXPECT_FALSE(w.referral->isRedeeming);
    EXPECT_TRUE(w.backend.scripts.empty());
    w.referral->ClickButton();
    // The failed lookup has left the open list, so this 1 is a new request; the code entered
    // before is still held and need not be typed again.
    EXPECT_EQ(w.backend.OpenCount("GetAccountInfo"), 1u);
}

}  // namespace
}  // namespace Testing
