// The screen stack, the back key with popups, switch notifications, transitions and the back arrow.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "common/ui_test_scene.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "framework/popup_manager.h"
#include "framework/screen.h"
#include "framework/screen_back_button.h"
#include "framework/screen_manager.h"

namespace Tavik::Testing {
namespace {

using Transition = Screen::TransitionInfo;

// Puts four full-size screens under one canvas and a screen manager and popup manager on a
// separate object, then lets tests drive them through calls, key events and frames. No frame runs
// in the constructor, so a test can still add popups or set transitions before start-up. The
// member world is declared before ui because ui is built from its scene.
class ScreenManagerTest : public ::testing::Test {
  protected:
    ScreenManagerTest() : ui(world.scene()) {
        for (const char* id : {"main", "bundles", "pack_levels", "game"}) {
            Engine::GameObject* object = ui.canvasObject->CreateChild(id);
            object->Transform().Stretch();
            auto* screen = object->AddComponent<Screen>();
            screen->id = id;
            screens.push_back(screen);
        }
        auto tree = Engine::GameObject::Create("managers");
        manager = tree->AddComponent<ScreenManager>();
        // The list is filled while the object is still detached, so it is complete before the
        // scene takes over the managers.
        manager->screens = screens;
        popups = tree->AddComponent<PopupManager>();
        world.scene().Instantiate(std::move(tree));
        // Each switch is recorded as "from>to", which lets tests check both that a switch was
        // announced and that none was.
        manager->OnSwitchingScreens.Add([this](const std::string& from, const std::string& to) {
            switches.push_back(from + ">" + to);
        });
    }
    Screen* ScreenById(const std::string& id) { return manager->GetScreenById(id); }
    // Alpha alone is not enough: a screen can be opaque yet ignore input, or be left shifted
    // sideways by a swipe, so all four conditions must hold.
    static bool Visible(Screen* screen) {
        auto* group = screen->CG();
        return group->alpha == 1 && group->blocksRaycasts && group->interactable &&
               screen->RectT()->anchoredPosition.x == 0;
    }
    // Transitions not set up here keep their defaults, with which a shown screen is fully visible
    // as soon as Show returns.
    static void Animate(Transition& t, Transition::Type type, float duration) {
        t.animate = true;
        t.animationType = type;
        t.animationDuration = duration;
    }
    // Registration is what makes the popup reachable by id, so this has to come before
    // popups->Show.
    Popup* AddPopup(const std::string& id, bool backCloses) {
        auto* popup = ui.canvasObject->CreateChild(id)->AddComponent<Popup>();
        popup->canAndroidBackClosePopup = backCloses;
        popups->RegisterPopup(id, popup);
        return popup;
    }
    // The event is only queued by the push; the frame that follows handles it, and also moves
    // running transitions on by one frame.
    void PressBack() {
        ui.events->Queue().Push(Engine::InputEvent::Back());
        world.Frames(1);
    }
    std::vector<std::string> Stack() const { return manager->BackStack(); }

    ::Testing::TestWorld world;
    ::Testing::UiScene ui;
    // Same order as the ids in the constructor: 0 is main, 1 bundles, 2 pack_levels, 3 game. The
    // pointers do not own the screens.
    std::vector<Screen*> screens;
    ScreenManager* manager = nullptr;
    PopupManager* popups = nullptr;
    std::vector<std::string> switches;
};

TEST_F(ScreenManagerTest, StartUpShowsHomeAtOnceAndHidesTheRest) {
    // No test code asks for a screen; the manager shows main by itself during the first frame.
    world.Frames(1);
    EXPECT_EQ(manager->CurrentScreenId(), "main");
    EXPECT_TRUE(Stack().empty());
    EXPECT_TRUE(Visible(screens[0]));
    for (size_t i = 1; i < screens.size(); ++i) {
        EXPECT_EQ(screens[i]->CG()->alpha, 0);
        EXPECT_FALSE(screens[i]->CG()->blocksRaycasts);
    }
}

TEST_F(ScreenManagerTest, ShowingTheCurrentScreen) {
    world.Frames(1);
    manager->Show("bundles");
    // The short form ignores a request for the screen already on show, so main is pushed once, not
    // followed by bundles.
    manager->Show("bundles");
    EXPECT_EQ(Stack(), (std::vector<std::string>{"main"}));
    // The full form does not ignore the repeat: bundles goes onto the stack beneath itself and
    // must still end up visible, although the same screen is both hidden and shown.
    manager->Show("bundles", false, false);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"main", "bundles"}));
    EXPECT_TRUE(Visible(ScreenById("bundles")));
}

TEST_F(ScreenManagerTest, BackToPopsSilentlyAndShowsTheTarget) {
    world.Frames(1);
    // Afterwards game is current and the stack holds main, bundles, pack_levels.
    for (const char* id : {"bundles", "pack_levels", "game"}) {
        manager->Show(id);
    }
    // Drops the entries from the three shows, so that what remains comes from BackTo alone.
    switches.clear();
    manager->BackTo("bundles");
    EXPECT_EQ(manager->CurrentScreenId(), "bundles");
    EXPECT_EQ(Stack(), (std::vector<std::string>{"main"}));
    // Passing over pack_levels is not announced; there is one switch, straight from game to the
    // target.
    EXPECT_EQ(switches, (std::vector<std::string>{"game>bundles"}));
}

TEST_F(ScreenManagerTest, BackToAnIdNotOnTheStackGoesHome) {
    world.Frames(1);
    manager->Show("bundles");
    manager->Show("game");
    // No screen on the stack has this id, so the search runs out and ends at home with an empty
    // stack.
    manager->BackTo("settings");
    EXPECT_EQ(manager->CurrentScreenId(), "main");
    EXPECT_TRUE(Stack().empty());
}

TEST_F(ScreenManagerTest, UnknownIdLogsBothErrorsAndChangesNothing) {
    world.Frames(1);
    Engine::CapturingLog log;
    // Ids are case-sensitive: "Bundles" does not match the existing "bundles".
    manager->Show("Bundles");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "[ScreenController] Showing screen Bundles"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                             "[ScreenTransitionController] No Screen exists with the id Bundles"));
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Error,
                     "[ScreenController] Could not find screen with the given screenId: Bundles"));
    EXPECT_EQ(manager->CurrentScreenId(), "main");
    EXPECT_TRUE(Stack().empty());
    // Nothing was cleared beforehand, so this also shows that the start-up display of main sends
    // no switch notification.
    EXPECT_TRUE(switches.empty());
}

TEST_F(ScreenManagerTest, HomeAndBackAtTheBottom) {
    world.Frames(1);
    Engine::CapturingLog log;
    // Already at home, so there is nothing to switch to and no notification.
    manager->Home();
    EXPECT_TRUE(switches.empty());
    // With an empty stack, Back warns and stays where it is; quitting belongs to the back key, not
    // to this call.
    manager->Back();
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Warning,
                     "[ScreenController] There is no screen on the back stack to go back to."));
    manager->Show("bundles");
    manager->Show("game");
    // The stack is main, bundles here; Home empties it instead of pushing game.
    manager->Home();
    EXPECT_EQ(manager->CurrentScreenId(), "main");
    EXPECT_TRUE(Stack().empty());
}

TEST_F(ScreenManagerTest, BackKeyWithAPopupThatMayNotCloseDoesNothingAtAll) {
    Popup* locked = AddPopup("level_complete", false);
    world.Frames(1);
    manager->Show("bundles");
    popups->Show("level_complete");
    // Gives the popup time to reach Shown before the key arrives.
    world.Frames(2);
    // The locked popup swallows the key: it stays open, and the screens beneath must not go back
    // either.
    PressBack();
    EXPECT_EQ(manager->CurrentScreenId(), "bundles");
    EXPECT_EQ(Stack(), (std::vector<std::string>{"main"}));
    EXPECT_EQ(locked->GetState(), Popup::State::Shown);
    EXPECT_EQ(popups->ActivePopups().size(), 1u);
}

// One press does one thing. The popup takes the first, the second returns from bundles to main,
// and the third finds no popup and an empty stack, so it asks the device to quit.
TEST_F(ScreenManagerTest, BackKeyClosesTheTopPopupThenGoesBackThenQuits) {
    Popup* closable = AddPopup("not_enough_hints", true);
    world.Frames(1);
    manager->Show("bundles");
    popups->Show("not_enough_hints");
    PressBack();
    // The popup has only begun to close after the press, but that is enough for the next press to
    // reach the screens.
    EXPECT_EQ(closable->GetState(), Popup::State::Hidding);
    EXPECT_EQ(manager->CurrentScreenId(), "bundles");
    PressBack();
    EXPECT_EQ(manager->CurrentScreenId(), "main");
    EXPECT_FALSE(world.device.IsQuitRequested());
    PressBack();
    EXPECT_TRUE(world.device.IsQuitRequested());
}

TEST_F(ScreenManagerTest, BackKeyCountsOnlyInTheFrameItArrived) {
    world.Frames(1);
    manager->Show("bundles");
    ui.events->Queue().Push(Engine::InputEvent::Back());
    // The first frame goes back to main. If the key still counted in the second, the empty stack
    // would turn it into a quit request.
    world.Frames(3);
    EXPECT_EQ(manager->CurrentScreenId(), "main");
    EXPECT_FALSE(world.device.IsQuitRequested());
}

TEST_F(ScreenManagerTest, ShowCutsAHideOfAnotherKind) {
    Screen* home = screens[0];
    Animate(home->hideTransition, Transition::Type::Swipe, 0.5f);
    Animate(home->showTransition, Transition::Type::Fade, 0.5f);
    world.Frames(2);  // the start-up's immediate hide is a swipe, its show a fade
    EXPECT_TRUE(Visible(home));
    manager->Show("bundles");
    // A fifth of the 0.5 s swipe, so home is caught partway out to the left.
    world.Frame(0.1);
    EXPECT_LT(home->RectT()->anchoredPosition.x, 0);
    // The show is a fade, which does not move x. It must stop the running swipe and put x back to
    // 0, or home would fade in off-centre.
    manager->Back();
    // 60 frames are one second, twice the length of either transition.
    world.Frames(60);
    EXPECT_TRUE(Visible(home));
}

// One pairing of show and hide kinds; hideSwipes is read for the transition set-up only when
// hideAnimated is true.
struct HideCase {
    const char* name;
    bool showSwipes;
    bool hideAnimated;
    bool hideSwipes;
};

// GoogleTest finds this by its name and prints the case's name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const HideCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds the parameter interface beside the existing fixture, because that fixture does not derive
// from TestWithParam.
class HideDuringShowTest : public ScreenManagerTest,
                           public ::testing::WithParamInterface<HideCase> {};

// "bundles" is hidden while its 1 s show still runs; the hide (0.2 s when animated) must win.
TEST_P(HideDuringShowTest, HideCutsARunningShowItDoesNotReuse) {
    const HideCase& c = GetParam();
    Screen* bundles = screens[1];
    Animate(bundles->showTransition,
            c.showSwipes ? Transition::Type::Swipe : Transition::Type::Fade, 1);
    if (c.hideAnimated) {
        Animate(bundles->hideTransition,
                c.hideSwipes ? Transition::Type::Swipe : Transition::Type::Fade, 0.2f);
    }
    world.Frames(1);
    manager->Show("bundles");
    // One long frame leaves the show 0.3 s into its 1 s when the hide begins.
    world.Frame(0.3);
    manager->Show("game");
    float xAtHide = bundles->RectT()->anchoredPosition.x;
    // 1.5 s outlasts both the 0.2 s hide and the 0.7 s left of the show, so a show that was not
    // cut would have brought alpha back up by now.
    world.Frames(90);
    EXPECT_EQ(bundles->CG()->alpha, 0);
    EXPECT_FALSE(bundles->CG()->interactable);
    EXPECT_FALSE(bundles->CG()->blocksRaycasts);
    if (c.showSwipes && !c.hideSwipes) {
        // The cut swipe stays where it was; the next show puts x back.
        EXPECT_FLOAT_EQ(bundles->RectT()->anchoredPosition.x, xAtHide);
        EXPECT_NE(xAtHide, 0);
    }
    // Showing again must repair whatever the cut left behind, including a shifted x; the 90 frames
    // cover the whole 1 s show.
    manager->Back();
    world.Frames(90);
    EXPECT_EQ(manager->CurrentScreenId(), "bundles");
    EXPECT_TRUE(Visible(bundles));
}

INSTANTIATE_TEST_SUITE_P(Kinds, HideDuringShowTest,
                         ::testing::Values(HideCase{"FadeInInstantOut", false, false, false},
                                           HideCase{"FadeInSwipeOut", false, true, true},
                                           HideCase{"SwipeInInstantOut", true, false, false},
                                           HideCase{"SwipeInFadeOut", true, true, false},
                                           HideCase{"FadeInFadeOut", false, true, false}),
                         [](const ::testing::TestParamInfo<HideCase>& param) {
                             // The name becomes part of the test's name, so it has to be unique
                             // and free of spaces.
                             return param.param.name;
                         });

TEST_F(ScreenManagerTest, SwipeDirectionsAndAnImmediateAnimatedHide) {
    Screen* bundles = screens[1];
    Animate(bundles->showTransition, Transition::Type::Swipe, 1);
    Animate(bundles->hideTransition, Transition::Type::Swipe, 1);
    world.Frames(1);
    // Read after a frame has run; this width is the distance a swipe travels.
    float w = bundles->RectT()->GetRect().width;
    manager->Show("bundles");
    EXPECT_FLOAT_EQ(bundles->RectT()->anchoredPosition.x, w);  // in from the right
    world.Frames(90);
    // The last argument makes the switch immediate: though the hide is set to swipe for 1 s,
    // bundles is at its end state, -w and transparent, before another frame runs.
    manager->Show("game", false, true);
    EXPECT_EQ(bundles->CG()->alpha, 0);
    EXPECT_FALSE(bundles->CG()->blocksRaycasts);
    EXPECT_FLOAT_EQ(bundles->RectT()->anchoredPosition.x, -w);
    world.Frames(1);
    // The second argument marks the show as going back, which mirrors the swipe: it starts at -w
    // where a forward show starts at w.
    manager->Show("bundles", true, false);
    EXPECT_FLOAT_EQ(bundles->RectT()->anchoredPosition.x, -w);  // back: in from the left
}

TEST_F(ScreenManagerTest, BackArrowFadesInLeavingHomeAndGoesBack) {
    Engine::GameObject* arrow = ui.Element("back", {0, 0}, {100, 100});
    arrow->AddComponent<Engine::Button>();
    auto* back = arrow->AddComponent<ScreenBackButton>();
    // 0.5 s is 30 frames, so the 40-frame waits below let each fade finish.
    back->fadeDuration = 0.5f;
    world.Frames(1);
    EXPECT_EQ(back->CG()->alpha, 0);
    manager->Show("bundles");
    world.Frames(40);
    EXPECT_FLOAT_EQ(back->CG()->alpha, 1);
    // Makes the stack main, bundles, so the tap on the arrow has to land on bundles and not on
    // home.
    manager->Show("game");
    ui.Tap({0, 0});
    EXPECT_EQ(manager->CurrentScreenId(), "bundles");
    manager->Home();
    world.Frames(40);
    EXPECT_FLOAT_EQ(back->CG()->alpha, 0);
}

}  // namespace
}  // namespace Tavik::Testing
