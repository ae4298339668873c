// The daily reward: the notice follows the claim button every frame, claims walk the table and wrap,
// the index survives a new scene, and a stored index past a shortened table starts over at 0.
#include <gtest/gtest.h>

#include <regex>

#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "rewards/daily_reward.h"
#include "rewards/reward_table.h"

namespace Testing {
namespace {

// Builds the reward panel by hand in a TestWorld and drives it with clicks and single frames.
// RewardPanel wires button, notice, text and table while the panel object is inactive and
// activates it last, so DailyReward starts with its fields filled. The next index and the claim
// time live in the preferences, which outlast a scene: a test plants an index before building a
// panel, or builds a second panel to see it carried on.
struct RewardPanel {
    explicit RewardPanel(TestWorld& world, std::vector<int> amounts = {5, 10, 25}) {
        Engine::GameObject* panel = world.scene().CreateObject("dailyReward");
        panel->SetActive(false);
        button = panel->CreateChild("claimButton")->AddComponent<Engine::Button>();
        // The amount text sits on the notice itself, so hiding the notice hides the amount too.
        notice = panel->CreateChild("rewardsNotifcation");
        amount = notice->AddComponent<Engine::Text>();
        reward = panel->AddComponent<DailyReward>();
        for (int value : amounts) {
            reward->rewards.rewards.push_back({value});
        }
        reward->claimButton = button;
        reward->rewardsNotifcation = notice;
        reward->textAmount = amount;
        // A stand-in listener: the panel makes the claim the button's only action.
        button->AddClickListener([this] { ++strayClicks; });
        panel->SetActive(true);
        world.Frames(1);
    }
    // Presses the claim button when usable, as a player would, then lets the cooldown end.
    void Claim(TestWorld& world) {
        button->Click();
        world.Frames(1);
        // The first frame ran with the button unusable and the next one sees it usable again, so
        // the panel goes through both states before the following claim.
        button->interactable = true;
        world.Frames(1);
    }

    // The scene owns the objects behind these pointers, so a panel must not be used after
    // RestartScene.
    Engine::Button* button = nullptr;
    Engine::GameObject* notice = nullptr;
    Engine::Text* amount = nullptr;
    DailyReward* reward = nullptr;
    // Has to stay 0. The listener counts through this panel's address, so a RewardPanel must not
    // be copied or moved.
    int strayClicks = 0;
};

TEST(DailyRewardTest, TheNoticeFollowsTheClaimButtonEveryFrame) {
    TestWorld world;
    RewardPanel panel(world);
    EXPECT_TRUE(panel.notice->ActiveSelf());
    EXPECT_EQ(panel.amount->text, "+5");
    // Set from outside without a claim, so only the panel's work in each frame can bring the
    // notice in line.
    panel.button->interactable = false;
    world.Frames(1);
    EXPECT_FALSE(panel.notice->ActiveSelf());
    panel.button->interactable = true;
    world.Frames(1);
    EXPECT_TRUE(panel.notice->ActiveSelf());
}

TEST(DailyRewardTest, ClaimsWalkTheTableAndWrapAlsoAcrossANewScene) {
    TestWorld world;
    // Collects the amount on show before each claim, that is, what the claim is about to pay.
    std::vector<std::string> shown;
    {
        RewardPanel panel(world);
        for (int i = 0; i < 2; ++i) {
            shown.push_back(panel.amount->text);
            panel.Claim(world);
        }
        EXPECT_EQ(panel.strayClicks, 0);
    }
    // Two claims left index 2 in the preferences, so the new panel opens with "+25" and then wraps
    // to "+5". Five claims on a table of three leave 5 mod 3 = 2 stored.
    world.RestartScene();
    RewardPanel again(world);
    for (int i = 0; i < 3; ++i) {
        shown.push_back(again.amount->text);
        again.Claim(world);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"+5", "+10", "+25", "+5", "+10"}));
    EXPECT_EQ(world.prefs->GetInt(DailyReward::kNextRewardKey), 2);
    // The claim's local time in the general form (the headless zone is UTC).
    EXPECT_TRUE(std::regex_match(world.prefs->GetString(DailyReward::kClaimTimeKey),
                                 std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)")))
        << world.prefs->GetString(DailyReward::kClaimTimeKey);
}

TEST(DailyRewardTest, AClaimMakesTheButtonUnusableAtOnce) {
    TestWorld world;
    RewardPanel panel(world);
    // Clicks directly instead of through Claim and runs no frame, so the effects have to come from
    // the click itself.
    panel.button->Click();
    EXPECT_FALSE(panel.button->interactable);
    EXPECT_FALSE(panel.notice->ActiveSelf());
    EXPECT_EQ(world.prefs->GetInt(DailyReward::kNextRewardKey), 1);
}

TEST(DailyRewardTest, AStoredIndexOutsideTheTableStartsOverAtZeroWithAWarning) {
    // 3 is the first index past the table of three, 7 lies further out and -1 lies below it.
    for (int stored : {3, 7, -1}) {
        TestWorld world;
        // Has to be stored before the panel is built, because the panel's first frame reads it.
        world.prefs->SetInt(DailyReward::kNextRewardKey, stored);
        Engine::CapturingLog log;
        RewardPanel panel(world);
        EXPECT_EQ(panel.reward->nextRewardIndex, 0) << stored;
        EXPECT_EQ(panel.amount->text, "+5");
        EXPECT_EQ(world.prefs->GetInt(DailyReward::kNextRewardKey), 0);
        // A second store opened on the same file sees only what was written to disk. The fallback
        // -99 tells a missing key from a stored 0.
        Engine::FilePreferenceStore disk(world.files.DataPath("prefs.json"), "t");
        EXPECT_EQ(disk.GetInt(DailyReward::kNextRewardKey, -99), 0) << "written through at once";
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
    }
}

// With no entries not even index 0 is valid, so the notice stays hidden and a click must neither
// pay nor store an index.
TEST(DailyRewardTest, AnEmptyTablePaysNothing) {
    TestWorld world;
    Engine::CapturingLog log;
    RewardPanel panel(world, {});
    EXPECT_FALSE(panel.notice->ActiveSelf());
    panel.button->Click();
    EXPECT_FALSE(world.prefs->HasKey(DailyReward::kNextRewardKey));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
}

}  // namespace
}  // namespace Testing
