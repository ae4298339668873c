// The award banner: shown on each rise of the animator's "Play", held, faded and hidden; notices
// show the message alone.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/ui/animator.h"
#include "engine/ui/canvas_group.h"
#include "rewards/wallet_banner.h"

namespace Testing {
namespace {

struct BannerWorld {
    BannerWorld() {
        Engine::GameObject* layer = world.scene().CreateObject("walletBanner");
        animator = layer->AddComponent<Engine::Animator>();
        Engine::GameObject* card = layer->CreateChild("banner");
        group = card->AddComponent<Engine::CanvasGroup>();
        amountLine = card->CreateChild("amountLine");
        message = &card->CreateChild("message")->Transform();
        banner = layer->AddComponent<WalletBanner>();
        banner->animator = animator;
        banner->bannerGroup = group;
        banner->amountLine = amountLine;
        banner->messageLine = message;
        banner->messageInsetWithAmount = 300;
        banner->messageInsetAlone = 40;
        world.Frames(1);
    }
    bool Shown() const { return group->GetGameObject()->ActiveSelf() && group->alpha > 0; }

    TestWorld world;
    Engine::Animator* animator = nullptr;
    Engine::CanvasGroup* group = nullptr;
    Engine::GameObject* amountLine = nullptr;
    Engine::RectTransform* message = nullptr;
    WalletBanner* banner = nullptr;
};

TEST(WalletBannerTest, ARiseOfPlayShowsTheAwardForItsHoldThenHidesIt) {
    BannerWorld b;
    EXPECT_FALSE(b.Shown());
    b.animator->SetBool("Play", true);
    b.world.Frames(2);
    EXPECT_TRUE(b.Shown());
    EXPECT_TRUE(b.amountLine->ActiveSelf());
    EXPECT_EQ(b.message->OffsetMin().x, 300);
    // Staying up while "Play" is cleared: the hold runs on its own.
    b.animator->SetBool("Play", false);
    b.world.Frame(WalletBanner::kFadeInSeconds + b.banner->holdSeconds - 0.1);
    EXPECT_TRUE(b.Shown());
    // The fade starts in the first frame past the hold and takes its own time.
    b.world.Frame(0.2);
    b.world.Frames(60);
    EXPECT_FALSE(b.Shown());
    EXPECT_FALSE(b.banner->IsShowing());
}

TEST(WalletBannerTest, ANoticeShowsTheMessageAlone) {
    BannerWorld b;
    b.banner->ShowNotice();
    b.world.Frames(2);
    EXPECT_TRUE(b.Shown());
    EXPECT_FALSE(b.amountLine->ActiveSelf());
    EXPECT_EQ(b.message->OffsetMin().x, 40);
}

}  // namespace
}  // namespace Testing
