// The share-progress panel: which locks open for an invitation count and what the next target is.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/ui/text.h"
#include "rewards/share_manager.h"

namespace Testing {
namespace {

// Lock i belongs to threshold i and opens once the count reaches it; the target is the first
// threshold above the count. With 3 invited and thresholds 1, 3, 10 and 25, locks 0 and 1 open,
// lock 2 stays, and the target is 10.
TEST(ShareManagerTest, OpensThePassedLocksAndTargetsTheNextThreshold) {
    // lockShown is true for a lock that is still closed, since opening a lock hides its object.
    struct Case {
        int invited;
        std::vector<int> thresholds;
        std::vector<bool> lockShown;
        int target;
    };
    const Case cases[] = {
        // A first threshold of 0 opens the first lock at once.
        {0, {0, 3, 10, 25}, {false, true, true}, 3},
        {0, {1, 3, 10, 25}, {true, true, true}, 1},
        {3, {1, 3, 10, 25}, {false, false, true}, 10},
        {99, {1, 3, 10, 25}, {false, false, false}, 25},
        // Fewer thresholds than locks: the rest stay closed; past the last the target stays.
        {5, {1, 3}, {false, false, true}, 3},
        {0, {}, {true, true, true}, 1},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps the stored count and the hidden locks of one case out of
        // the next.
        TestWorld world;
        world.prefs->SetInt("TotalInvited", c.invited);
        auto root = Engine::GameObject::Create("panel");
        auto* panel = root->AddComponent<ShareManager>();
        panel->TotalInvitedTxt = root->CreateChild("count")->AddComponent<Engine::Text>();
        for (int i = 0; i < 3; ++i) {
            panel->Locks.push_back(root->CreateChild("lock" + std::to_string(i)));
        }
        // The fields are filled in while the panel is still outside the scene, so they are in
        // place when its first frame runs.
        panel->RewardSats = c.thresholds;
        world.scene().Instantiate(std::move(root));
        world.Frames(1);
        panel->UpdateStatus();
        EXPECT_EQ(panel->TotalInvitedTxt->text, std::to_string(c.invited));
        // There are three locks but up to four thresholds; the fourth opens nothing here and
        // serves as a target alone, as 25 does for 99 invited.
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(panel->Locks[i]->ActiveSelf(), c.lockShown[i])
                << c.invited << " invited, lock " << i;
        }
        EXPECT_EQ(panel->currentTarget, c.target) << c.invited << " invited";
    }
}

// The greeting and the link travel as one text with a blank line between them, the subject stays
// empty, and the title belongs to the chooser.
TEST(ShareManagerTest, TheGreetingGoesOutWithTheLinkAndTheSheetsTitle) {
    TestWorld world;
    auto root = Engine::GameObject::Create("panel");
    auto* panel = root->AddComponent<ShareManager>();
    panel->storePageLink = "https://example.org/store";
    world.scene().Instantiate(std::move(root));
    world.Frames(1);
    panel->ShareBtn();
    ASSERT_EQ(world.device.sharedTexts.size(), 1u);
    EXPECT_EQ(world.device.sharedTexts[0], "Hello from Orbelle\n\nhttps://example.org/store");
    ASSERT_EQ(world.device.sharedHeadings.size(), 1u);
    EXPECT_EQ(world.device.sharedHeadings[0].subject, "");
    EXPECT_EQ(world.device.sharedHeadings[0].chooserTitle, "Share via");
}

}  // namespace
}  // namespace Testing
