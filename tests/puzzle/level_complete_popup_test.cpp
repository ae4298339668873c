// The level-complete popup: its sentences and buttons, the star and diamond cases with the daily
// count and "LimitDimond", the gift progress, and the gift box's sequence and reset.
#include <gtest/gtest.h>

#include <string>

#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "framework/popup_manager.h"
#include "framework/progress_bar.h"
#include "puzzle/gift_box.h"
#include "puzzle/level_complete_popup.h"
#include "puzzle/level_complete_record.h"
#include "rewards/playfab_auth.h"
#include "timers/g_manger.h"

namespace Testing {
namespace {

using Tavik::Lintra::GiftBox;
using Tavik::Lintra::LevelCompletePopup;
using Tavik::Lintra::LevelCompleteRecord;

// The defaults describe a player without the daily limit, so a test that isn't about the limit
// doesn't have to mention it.
struct PopupOptions {
    bool limitation = false;
    int doneToday = 0;
    int maxLevelComplete = 10;
};

// Builds the managers and the popup by hand, without a prefab. Tests open the popup through the
// manager with a record, let time pass in frames and read the public widgets directly.
class PopupWorld {
  public:
    explicit PopupWorld(PopupOptions options = {}) {
        // The stored count has to be written before the counter is created, so that the counter
        // starts from it and not from 0.
        world.prefs->SetInt(GManger::kLevelCompleteKey, options.doneToday);
        Engine::Scene& scene = world.scene();
        Engine::GameObject* managers = scene.CreateObject("Managers");
        popups = managers->AddComponent<Tavik::PopupManager>();
        counter = managers->CreateChild("GManger")->AddComponent<GManger>();
        counter->maxLevelComplete = options.maxLevelComplete;
        wallet = managers->CreateChild("PlayfabAuth")->AddComponent<PlayfabAuth>();
        wallet->limitation = options.limitation;

        Engine::GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        limitPopup = canvas->CreateChild("LimitDimond")->AddComponent<Tavik::Popup>();
        // The popup under test opens this one by its id, so the name must match exactly;
        // LimitPopupOpen then watches the result.
        popups->RegisterPopup("LimitDimond", limitPopup);
        BuildPopup(canvas);
        popups->RegisterPopup("level_complete", popup);
        // One frame passes with everything registered before a test shows its first popup.
        world.Frames(1);
    }
    // The body of a destructor runs before the members are destroyed, so the scene's objects are
    // taken down while the world they use still exists.
    ~PopupWorld() { world.scene().Teardown(); }

    // Goes through the manager and the flattened data list, so the conversion of the record in
    // both directions is part of what these tests cover.
    void Show(const LevelCompleteRecord& record) {
        popups->Show("level_complete", record.ToData(), nullptr);
    }
    void Close() {
        // Hiding is animated. At 60 frames a second, 30 frames are 0.5 s, longer than the 0.3 s
        // set as the popup's animation time, so the next Show finds it closed.
        popup->Hide(true);
        world.Frames(30);
    }
    // Anything but Hidden counts as open, so a popup still in its opening animation is already
    // seen.
    bool LimitPopupOpen() const { return limitPopup->GetState() != Tavik::Popup::State::Hidden; }
    // Adding 0.5 rounds to the nearest frame: 0.15 s is 9 frames even if the product comes out
    // slightly below 9.
    void RunSeconds(double seconds) { world.Frames(static_cast<int>(seconds * 60 + 0.5)); }

    TestWorld world;
    Tavik::PopupManager* popups = nullptr;
    GManger* counter = nullptr;
    PlayfabAuth* wallet = nullptr;
    Tavik::Popup* limitPopup = nullptr;
    LevelCompletePopup* popup = nullptr;
    Engine::GameObject* panel = nullptr;
    GiftBox* box = nullptr;

  private:
    Engine::CanvasGroup* Group(Engine::GameObject* parent, const std::string& name) {
        return parent->CreateChild(name)->AddComponent<Engine::CanvasGroup>();
    }
    Engine::Text* Label(Engine::GameObject* parent, const std::string& name) {
        return parent->CreateChild(name)->AddComponent<Engine::Text>();
    }
    void BuildPopup(Engine::GameObject* canvas) {
        Engine::GameObject* object = canvas->CreateChild("level_complete");
        object->Transform().Stretch();
        popup = object->AddComponent<LevelCompletePopup>();
        popup->animDuration = 0.3f;
        panel = object->CreateChild("panel");
        panel->Transform().sizeDelta = {900, 1200};
        popup->numMovesText = Label(panel, "numMovesText");
        popup->starInfoText = Label(panel, "starInfoText");
        popup->starEarnedImage = Group(panel, "star");
        popup->DimondEarnedImage = Group(panel, "diamond");
        // A marker value: neither hiding nor showing the diamond sets 0.5, so finding it again
        // means the popup left the image alone.
        popup->DimondEarnedImage->alpha = 0.5f;
        popup->starEarnedAnimCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
        popup->nextLevelButton = panel->CreateChild("next");
        popup->backToMenuButton = panel->CreateChild("backToMenu");
        Engine::GameObject* track = panel->CreateChild("giftProgressBar");
        track->Transform().sizeDelta = {400, 40};
        Engine::GameObject* fill = track->CreateChild("bar");
        // With both anchors at one point, sizeDelta.x is the real width of the fill, which is what
        // the tests measure. Anchor and pivot on the left edge make it grow to the right.
        fill->Transform().anchorMin = fill->Transform().anchorMax = {0, 0.5f};
        fill->Transform().pivot = {0, 0.5f};
        popup->giftProgressBar = track->AddComponent<Tavik::ProgressBar>();
        popup->giftProgressBar->barFillArea = &track->Transform();
        popup->giftProgressBar->bar = &fill->Transform();
        popup->giftProgressBar->minSize = 0;
        popup->giftProgressText = Label(panel, "giftProgressText");

        Engine::GameObject* boxObject = panel->CreateChild("giftBox");
        // Position and scale differ from the stage values of (0, 0) and 1, so both the flight to
        // the middle and the later return can be seen.
        boxObject->Transform().anchoredPosition = {-300, -100};
        boxObject->Transform().localScale = {0.5f, 0.5f, 1};
        box = boxObject->AddComponent<GiftBox>();
        box->giftBase = Group(boxObject, "giftBase");
        box->giftTop = Group(boxObject, "giftTop");
        box->giftContainer = Group(boxObject, "giftContainer");
        box->giftContainer->GetGameObject()->SetActive(false);
        box->animCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
        popup->giftBox = box;

        // The stage is a child of the popup and not of the panel, so the box has to change its
        // parent to play the opening, and has to be given back to the panel afterwards.
        Engine::GameObject* stage = object->CreateChild("giftAnimContainer");
        stage->Transform().Stretch();
        popup->giftAnimContainer = stage->AddComponent<Engine::CanvasGroup>();
        popup->giftAnimBkgFade = Group(stage, "giftAnimBkgFade");
        stage->SetActive(false);
    }
};

// Describes a level finished for the first time with all levels before it done: index 2 means 2
// completed before and level number 3. The star limit is 3 moves, so 3 earns the star and 4 misses
// it. A gift isn't set here; tests that want one set giftAwarded themselves.
LevelCompleteRecord FirstCompletion(int32_t index, bool earnedStar) {
    LevelCompleteRecord r;
    r.numMoves = earnedStar ? 3 : 4;
    r.numMovesForStar = 3;
    r.earnedStar = earnedStar;
    r.movedFrontier = true;
    r.numCompletedBefore = index;
    r.levelNumber = index + 1;
    r.numLevelsForGift = 25;
    return r;
}

TEST(LevelCompletePopupTest, TheSentencesAndTheMainButtonFollowTheRecord) {
    for (bool last : {false, true}) {
        PopupWorld w;
        // The colour becomes the hex tag in the sentences: 1 gives FF, 0.5 gives 127.5, rounded to
        // 80 in hex, and 0 gives 00. Alpha is left out of the tag.
        w.popup->numMovesColor = {1, 0.5f, 0, 1};
        LevelCompleteRecord r = FirstCompletion(2, false);
        r.isLastLevelInPack = last;
        w.Show(r);
        EXPECT_EQ(w.popup->numMovesText->text,
                  "You completed the level in <color=#FF8000>4</color> moves!");
        EXPECT_EQ(w.popup->starInfoText->text,
                  "Complete the level in <color=#FF8000>3</color> moves to earn a star!");
        // Exactly one of the two buttons shows: "next" while the pack has another level, "back to
        // menu" after its last one.
        EXPECT_EQ(w.popup->nextLevelButton->ActiveSelf(), !last);
        EXPECT_EQ(w.popup->backToMenuButton->ActiveSelf(), last);
    }
}

TEST(LevelCompletePopupTest, StarDiamondAndDailyCountFollowWhatWasEarned) {
    // Diamond alpha right after showing: 1 fully visible, 0 popping from nothing, 0.5 untouched.
    struct Case {
        const char* name;
        bool earnedStar, alreadyEarnedStar, alreadyCompleted, limitation;
        int doneToday;  // of 10
        float starAlpha, diamondAlpha;
        bool infoShown;
        int counted;
    };
    // The count goes up only for a first completion with the limit on and allowance left. A first
    // completion pops the diamond unless the limit is on and used up, 10 of 10, which leaves it at
    // 0.5. A replay shows the diamond at once if the star is held or just earned, and otherwise
    // leaves it alone. The star sentence is hidden only when the star was held before.
    for (const Case& c : {
             Case{"starred replay", true, true, true, true, 0, 1, 1, false, 0},
             Case{"first, star, limit", true, false, false, true, 0, 0, 0, true, 1},
             Case{"first, star, no limit", true, false, false, false, 0, 0, 0, true, 0},
             Case{"replay earning the star", true, false, true, true, 0, 0, 1, true, 0},
             Case{"first, no star", false, false, false, true, 3, 0, 0, true, 1},
             Case{"first, no star, closed", false, false, false, true, 10, 0, 0.5f, true, 0},
             Case{"closed but no limit", false, false, false, false, 10, 0, 0, true, 0},
             Case{"replay, no star", false, false, true, true, 0, 0, 0.5f, true, 0},
         }) {
        SCOPED_TRACE(c.name);
        PopupWorld w({.limitation = c.limitation, .doneToday = c.doneToday});
        LevelCompleteRecord r = FirstCompletion(4, c.earnedStar);
        r.alreadyEarnedStar = c.alreadyEarnedStar;
        r.alreadyCompleted = c.alreadyCompleted;
        w.Show(r);
        EXPECT_FLOAT_EQ(w.popup->starEarnedImage->alpha, c.starAlpha);
        EXPECT_FLOAT_EQ(w.popup->DimondEarnedImage->alpha, c.diamondAlpha);
        EXPECT_EQ(w.popup->starInfoText->GetGameObject()->ActiveSelf(), c.infoShown);
        EXPECT_EQ(w.counter->levelComplete, c.doneToday + c.counted);
        // A pop ends fully shown at its normal size.
        w.RunSeconds(1.2);
        // An alpha of 0 has two meanings: the star is about to pop, or it wasn't earned. Only the
        // first kind must end up visible.
        if (c.starAlpha == 0 && c.earnedStar) {
            EXPECT_FLOAT_EQ(w.popup->starEarnedImage->alpha, 1);
            EXPECT_FLOAT_EQ(w.popup->starEarnedImage->GetGameObject()->Transform().localScale.x, 1);
        }
    }
}

TEST(LevelCompletePopupTest, LimitDimondOpensWhenThisCompletionUsesTheAllowanceUp) {
    struct Case {
        bool limitation;
        int doneToday;
        bool opens;
    };
    // The last allowed completion; one after the allowance is used up; the limit off.
    for (Case c : {Case{true, 9, true}, Case{true, 10, false}, Case{false, 10, false}}) {
        SCOPED_TRACE(std::to_string(c.limitation) + " " + std::to_string(c.doneToday));
        PopupWorld w({.limitation = c.limitation, .doneToday = c.doneToday});
        w.Show(FirstCompletion(0, false));
        // The notice comes with a delay: still closed after 0.15 s, open after 0.25 s.
        w.RunSeconds(0.15);
        EXPECT_FALSE(w.LimitPopupOpen());
        w.RunSeconds(0.1);
        EXPECT_EQ(w.LimitPopupOpen(), c.opens);
    }
}

TEST(LevelCompletePopupTest, GiftProgressCountsTowardsTheNextGift) {
    struct Case {
        const char* name;
        int32_t before, number;  // items 7 and 8
        bool frontier, gift;
        int32_t perGift;
        const char* text;
        float barEnd;
    };
    // A new completion counts itself, so 6 before gives 7 of 25. The 25th shows a full 25 / 25 and
    // not 0, and the 26th starts again at 1 / 25. A replay adds nothing and goes by the number
    // completed, 24, not by the replayed level's number 3.
    for (const Case& c : {
             Case{"number 7 after index 5", 6, 7, true, false, 25, "7 / 25", 7.0f / 25},
             Case{"number 25", 24, 25, true, true, 25, "25 / 25", 1},
             Case{"a replay", 24, 3, false, false, 25, "24 / 25", 24.0f / 25},
             Case{"past a gift", 25, 26, true, false, 25, "1 / 25", 1.0f / 25},
         }) {
        SCOPED_TRACE(c.name);
        PopupWorld w;
        LevelCompleteRecord r = FirstCompletion(c.number - 1, false);
        r.numCompletedBefore = c.before;
        r.levelNumber = c.number;
        r.movedFrontier = c.frontier;
        r.giftAwarded = c.gift;
        r.numLevelsForGift = c.perGift;
        w.Show(r);
        EXPECT_EQ(w.popup->giftProgressText->text, c.text);
        w.RunSeconds(1.2);
        // After 1.2 s the bar has finished moving. The width is compared through GetBarWidth, so
        // the test doesn't repeat the bar's own size calculation.
        EXPECT_NEAR(w.popup->giftProgressBar->bar->sizeDelta.x,
                    w.popup->giftProgressBar->GetBarWidth(c.barEnd), 0.01);
        // At 1.2 s an awarded gift is still waiting for its stage, and the waiting already counts
        // as running.
        EXPECT_EQ(w.popup->IsGiftSequenceRunning(), c.gift);
    }
}

TEST(LevelCompletePopupTest, AReplayShowingStopsTheBarAnimationOfTheShowingBefore) {
    PopupWorld w;
    // Level 7 moves the bar from 6 to 7 of 25. The popup is closed early, so this movement could
    // still be pending when the next showing begins.
    w.Show(FirstCompletion(6, false));
    Tavik::ProgressBar* bar = w.popup->giftProgressBar;
    // The from-width shows during the start delay.
    EXPECT_NEAR(bar->bar->sizeDelta.x, bar->GetBarWidth(6.0f / 25), 0.01);
    w.Close();
    LevelCompleteRecord replay = FirstCompletion(2, false);
    // The replay sets the bar to 24 of 25 without a completion of its own to animate. An animation
    // left over from the first showing would pull the bar back to 7 of 25 during the wait below.
    replay.numCompletedBefore = 24;
    replay.movedFrontier = false;
    w.Show(replay);
    w.RunSeconds(1.2);
    EXPECT_NEAR(bar->bar->sizeDelta.x, bar->GetBarWidth(24.0f / 25), 0.01);
}

TEST(LevelCompletePopupTest, WithoutGiftsTheGiftBarIsHidden) {
    PopupWorld w;
    LevelCompleteRecord r = FirstCompletion(3, true);
    // Zero levels per gift means there are no gifts, so both the bar and its text go; a text left
    // alone would have no total to count towards.
    r.numLevelsForGift = 0;
    w.Show(r);
    EXPECT_FALSE(w.popup->giftProgressBar->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(w.popup->giftProgressText->GetGameObject()->ActiveSelf());
}

TEST(LevelCompletePopupTest, TheGiftOpensOnItsStageAndTheNextShowingClosesItAgain) {
    PopupWorld w;
    LevelCompleteRecord r = FirstCompletion(24, true);
    r.giftAwarded = true;
    w.Show(r);
    Engine::GameObject* stage = w.popup->giftAnimContainer->GetGameObject();
    // It starts after the star pop, the opening and the bar: 0.75 + 0.3 + 0.25 + 0.5 + 0.25 s.
    w.RunSeconds(2.0);
    EXPECT_FALSE(stage->ActiveSelf());
    w.RunSeconds(0.1);
    EXPECT_TRUE(stage->ActiveSelf());
    // The box is moved onto the stage itself, not copied, which is why the next showing has to
    // undo its parent, place and scale.
    EXPECT_EQ(w.box->GetGameObject()->Parent(), stage);
    // Flown to the middle at full size, the lid gone, the hints out.
    w.RunSeconds(3.0);
    EXPECT_EQ(w.box->Transform().anchoredPosition, (Engine::Vector2{0, 0}));
    EXPECT_FLOAT_EQ(w.box->Transform().localScale.x, 1);
    EXPECT_FALSE(w.box->giftTop->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(w.box->giftContainer->GetGameObject()->ActiveSelf());
    w.RunSeconds(2.0);
    EXPECT_FALSE(stage->ActiveSelf());
    // The stage is inactive but its alpha is back at 1; left at 0 after a fade, it would be
    // invisible the next time a gift opens.
    EXPECT_FLOAT_EQ(w.popup->giftAnimContainer->alpha, 1);
    EXPECT_FALSE(w.popup->IsGiftSequenceRunning());

    w.Close();
    // A showing without a gift must still reset the box. Parent, position and scale return to the
    // values from BuildPopup, the lid and base are back, and the contents are hidden again.
    w.Show(FirstCompletion(2, true));
    EXPECT_EQ(w.box->GetGameObject()->Parent(), w.panel);
    EXPECT_EQ(w.box->Transform().anchoredPosition, (Engine::Vector2{-300, -100}));
    EXPECT_FLOAT_EQ(w.box->Transform().localScale.x, 0.5f);
    EXPECT_TRUE(w.box->giftTop->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(w.box->giftBase->GetGameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(w.box->giftBase->alpha, 1);
    EXPECT_FALSE(w.box->giftContainer->GetGameObject()->ActiveSelf());
}

TEST(LevelCompletePopupTest, ClosingDuringTheGiftLeavesNoStageOverTheNextShowing) {
    PopupWorld w;
    LevelCompleteRecord r = FirstCompletion(24, true);
    r.giftAwarded = true;
    w.Show(r);
    // At 2.5 s the sequence has been on its stage for about 0.45 s, so closing interrupts it well
    // before its normal end, where the stage would be put away.
    w.RunSeconds(2.5);
    ASSERT_TRUE(w.popup->giftAnimContainer->GetGameObject()->ActiveSelf());
    w.Close();
    w.Show(FirstCompletion(2, true));
    // The next showing has to clean up itself, as the interrupted sequence never reached its last
    // step. A stage left active would lie over the popup.
    EXPECT_FALSE(w.popup->giftAnimContainer->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(w.popup->IsGiftSequenceRunning());
    EXPECT_EQ(w.box->GetGameObject()->Parent(), w.panel);
}

TEST(LevelCompletePopupTest, AMalformedRecordIsReportedAndLeavesTheNextButton) {
    Engine::CapturingLog log;
    PopupWorld w;
    // Two values in place of the 11 a record flattens to. The popup still opens, reports the error
    // and keeps the next button, so the player isn't stuck.
    w.popups->Show("level_complete", {true, 3}, nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                             "[LevelCompletePopup] The popup was opened without a level-complete "
                             "record of 11 values"));
    EXPECT_TRUE(w.popup->nextLevelButton->ActiveSelf());
    EXPECT_EQ(w.counter->levelComplete, 0);
}

}  // namespace
}  // namespace Testing
