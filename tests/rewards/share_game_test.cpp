// Sharing the referral code: the exact text, one share at a time until the app has the focus
// back, one invitation counted per share, and nothing before the login.
#include <gtest/gtest.h>

#include "common/fake_backend.h"
#include "common/test_world.h"
#include "engine/game_object.h"
#include "rewards/playfab_auth.h"
#include "rewards/share_game.h"

namespace Testing {
namespace {

// A scene with the wallet and the share button over a fake backend. The constructor runs one frame
// and then, if asked, answers the wallet's login, so a test starts either with a referral code to
// share or without one.
class ShareWorld {
  public:
    explicit ShareWorld(bool loggedIn) {
        // Set before the first frame, because the wallet sends its login through this backend.
        world.services.backend = &backend;
        auto object = Engine::GameObject::Create("PlayfabAuth");
        wallet = object->AddComponent<PlayfabAuth>();
        world.scene().Instantiate(std::move(object));
        auto button = Engine::GameObject::Create("share");
        share = button->AddComponent<ShareGame>();
        share->storeLink = "https://example.org/store";
        world.scene().Instantiate(std::move(button));
        world.Frames(1);
        if (loggedIn) {
            // The account id given here is the code that the shared text must carry.
            backend.Succeed("LoginWithCustomID", FakeBackend::Login("17D16E6F3C99052F", 0));
            backend.Succeed("GetTitleData", std::map<std::string, std::string>{});
        }
    }
    // The default of 0 makes a count that was never stored read the same as no invitations.
    int Invited() { return world.prefs->GetInt(ShareGame::kInvitedKey, 0); }

    TestWorld world;
    FakeBackend backend;
    PlayfabAuth* wallet = nullptr;
    ShareGame* share = nullptr;
};

TEST(ShareGameTest, OneShareAtATimeUntilTheFocusIsBack) {
    ShareWorld w(true);
    // The share sheet takes the focus: presses meanwhile share nothing and count nothing.
    w.world.device.focus = false;
    w.share->ShareText();
    w.share->ShareText();
    // Frames alone do not end a share while the focus is away, so the third press is ignored like
    // the second.
    w.world.Frames(3);
    w.share->ShareText();
    ASSERT_EQ(w.world.device.sharedTexts.size(), 1u);
    EXPECT_EQ(w.world.device.sharedTexts[0],
              "download the game and get 200 dimond when you enter this code : 17D16E6F3C99052F "
              "https://example.org/store");
    // The clipboard receives the same text as the share sheet.
    EXPECT_EQ(w.world.device.Clipboard(), w.world.device.sharedTexts[0]);
    ASSERT_EQ(w.world.device.sharedHeadings.size(), 1u);
    EXPECT_EQ(w.world.device.sharedHeadings[0].subject, "send this link to a frined!");
    EXPECT_EQ(w.world.device.sharedHeadings[0].chooserTitle, "Share your high score");
    EXPECT_EQ(w.Invited(), 1);
    EXPECT_TRUE(w.share->isProcessing);

    // With the focus back, two frames are enough for isProcessing to clear, and the next press
    // shares and counts again.
    w.world.device.focus = true;
    w.world.Frames(2);
    EXPECT_FALSE(w.share->isProcessing);
    w.share->ShareText();
    EXPECT_EQ(w.world.device.sharedTexts.size(), 2u);
    EXPECT_EQ(w.Invited(), 2);
}

// A press without a code must also leave isProcessing false, or the first press after the login
// would be taken for a second share and ignored.
TEST(ShareGameTest, BeforeTheLoginNothingIsSharedOrCounted) {
    ShareWorld w(false);
    w.share->ShareText();
    w.world.Frames(2);
    EXPECT_TRUE(w.world.device.sharedTexts.empty());
    EXPECT_EQ(w.Invited(), 0);
    EXPECT_FALSE(w.share->isProcessing);
}

}  // namespace
}  // namespace Testing
