// The popup life cycle: openings, closing during the opening, callbacks, the registry and the
// back key's closing and swallowing.
#include <gtest/gtest.h>

#include <any>

#include "common/test_world.h"
#include "common/ui_test_scene.h"
#include "engine/log.h"
#include "framework/popup_manager.h"
#include "framework/ui_animation.h"

namespace Tavik::Testing {
namespace {

using State = Popup::State;

// Runs `action` in its update of the frame numbered `frame` (counted from its own first frame).
class FrameTrigger : public Engine::Component {
  public:
    // Counted down before the comparison, so 1 fires in the next update. After that it runs on
    // below zero, and the action stays quiet until frame is set again.
    int frame = 1;
    std::function<void()> action;

  protected:
    void Update() override {
        if (--frame == 0 && action) {
            action();
        }
    }
};

// Gives each test a canvas, a popup manager and a way to record closings. Tests open popups by id
// through the manager, step the time by hand and then look at the popup's state, its group's alpha
// and the list of active popups. The world is declared before the canvas helper because the helper
// is built from the world's scene.
class PopupTest : public ::testing::Test {
  protected:
    PopupTest() : ui(world.scene()) {
        popups = world.scene().CreateObject("popups")->AddComponent<PopupManager>();
    }
    // The id also names the object. Registering comes last, once the type, duration and container
    // are in place; it leaves the popup hidden and inactive.
    Popup* AddPopup(const std::string& id, Popup::AnimType type, float duration) {
        Engine::GameObject* object = ui.canvasObject->CreateChild(id);
        auto* popup = object->AddComponent<Popup>();
        popup->animType = type;
        popup->animDuration = duration;
        if (type == Popup::AnimType::Zoom) {
            popup->animContainer = &object->CreateChild("container")->Transform();
            // A straight line from 0 to 1, so the scale equals the elapsed share of the duration:
            // 0.4 after 0.4 of one second.
            popup->animCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
        }
        popups->RegisterPopup(id, popup);
        return popup;
    }
    // The number of calls is kept as well as the last result, so a closing reported twice is
    // noticed.
    struct Closed {
        int calls = 0;
        bool cancelled = false;
        std::vector<std::any> outData;
    };
    // The callback writes through a reference, so the Closed object must live until the popup has
    // reported.
    Popup::PopupClosed Recorder(Closed& closed) {
        return [&closed](bool cancelled, const std::vector<std::any>& outData) {
            ++closed.calls;
            closed.cancelled = cancelled;
            closed.outData = outData;
        };
    }

    ::Testing::TestWorld world;
    ::Testing::UiScene ui;
    PopupManager* popups = nullptr;
};

TEST_F(PopupTest, RegisteredPopupsStartHiddenAndInactive) {
    Popup* popup = AddPopup("settings", Popup::AnimType::Fade, 0.3f);
    EXPECT_EQ(popup->GetState(), State::Hidden);
    EXPECT_FALSE(popup->GetGameObject()->ActiveSelf());
    EXPECT_EQ(popup->CG()->alpha, 0);
    EXPECT_EQ(popups->GetPopupById("settings"), popup);
    // Ids are compared with their case, so a capital S finds nothing.
    EXPECT_EQ(popups->GetPopupById("Settings"), nullptr);
}

TEST_F(PopupTest, FadeOpensOverItsDurationAndCloses) {
    Popup* popup = AddPopup("cashoutSuccess", Popup::AnimType::Fade, 0.5f);
    popups->Show("cashoutSuccess");
    EXPECT_EQ(popup->GetState(), State::Showing);
    EXPECT_TRUE(popup->GetGameObject()->ActiveSelf());
    world.Frame(0.25);
    // A quarter of a second into a half-second fade gives half the opacity.
    EXPECT_NEAR(popup->CG()->alpha, 0.5f, 1e-3);
    world.Frame(0.25);
    EXPECT_EQ(popup->GetState(), State::Shown);
    popup->Hide(false);
    EXPECT_EQ(popup->GetState(), State::Hidding);
    // A popup leaves the active list as soon as closing begins, while its fade is still running.
    EXPECT_TRUE(popups->ActivePopups().empty());
    world.Frames(40);
    EXPECT_EQ(popup->GetState(), State::Hidden);
    EXPECT_FALSE(popup->GetGameObject()->ActiveSelf());
}

TEST_F(PopupTest, ZeroDurationIsVisibleAtOnceAndShownAfterTheNextUpdate) {
    Popup* popup = AddPopup("GetWheelGift", Popup::AnimType::Fade, 0);
    popups->Show("GetWheelGift");
    // With no duration the popup is opaque within the Show call, but the state moves on only when
    // the next update ends the animation.
    EXPECT_EQ(popup->CG()->alpha, 1);
    EXPECT_EQ(popup->GetState(), State::Showing);
    world.Frames(1);
    EXPECT_EQ(popup->GetState(), State::Shown);
}

TEST_F(PopupTest, ShowingAPopupThatIsNotHiddenIsIgnored) {
    Popup* popup = AddPopup("LimitDimond", Popup::AnimType::Fade, 0.2f);
    Closed first;
    Closed second;
    popups->Show("LimitDimond", {}, Recorder(first));
    // The popup is already showing, so this request is dropped along with its callback; the first
    // caller's stays in force.
    popups->Show("LimitDimond", {}, Recorder(second));
    EXPECT_EQ(popups->ActivePopups().size(), 1u);
    popup->Hide(true);
    // The callback has run by the time Hide returns; it does not wait for the fade.
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    EXPECT_FALSE(popup->Show());  // still fading out
}

TEST_F(PopupTest, HideDuringTheZoomStopsTheScaleAndFadesFromOpaque) {
    Popup* popup = AddPopup("level_complete", Popup::AnimType::Zoom, 1);
    Closed closed;
    popups->Show("level_complete", {}, Recorder(closed));
    world.Frame(0.4);
    Engine::RectTransform* container = popup->animContainer;
    // Remembered to prove that the zoom stops where it was: a scale still growing during the
    // closing fade would differ later.
    float scale = container->localScale.x;
    EXPECT_NEAR(scale, 0.4f, 1e-3);
    popup->Hide(false);
    EXPECT_EQ(closed.calls, 1);
    // Closing starts from full opacity although the zoom had got no further than 0.4.
    EXPECT_EQ(popup->CG()->alpha, 1);
    world.Frame(0.5);
    EXPECT_FLOAT_EQ(container->localScale.x, scale);
    EXPECT_FLOAT_EQ(container->localScale.y, scale);
    EXPECT_EQ(popup->GetState(), State::Hidding);
    // Together 1.1 seconds since Hide, past the closing fade of one second.
    world.Frame(0.6);
    EXPECT_EQ(popup->GetState(), State::Hidden);
    // Hiding a hidden popup does nothing, so the callback is not run a second time.
    popup->Hide(false);
    EXPECT_EQ(closed.calls, 1);
}

TEST_F(PopupTest, ADestroyedZoomContainerIsSkipped) {
    Popup* popup = AddPopup("level_complete", Popup::AnimType::Zoom, 1);
    popups->Show("level_complete");
    world.Frame(0.4);
    // Destroyed in the middle of the zoom, so both the running animation and the later closing
    // have to cope with a container that is gone.
    Engine::Scene::Destroy(popup->animContainer->GetGameObject());
    world.Frames(1);
    popup->Hide(false);
    world.Frames(70);
    EXPECT_EQ(popup->GetState(), State::Hidden);
    // Without its container the zoom popup opens with the plain fade.
    popups->Show("level_complete");
    world.Frames(70);
    EXPECT_EQ(popup->GetState(), State::Shown);
    EXPECT_EQ(popup->CG()->alpha, 1);
}

TEST_F(PopupTest, ClosedInTheFrameItsOpeningEndsStaysClosed) {
    Popup* popup = AddPopup("level_complete", Popup::AnimType::Fade, 0);
    Closed closed;
    auto* trigger = world.scene().CreateObject("trigger")->AddComponent<FrameTrigger>();
    // Uses up the trigger's first update while it has no action, so that it is already running
    // before the popup's fade is created.
    world.Frames(1);
    // The trigger updates before the opening fade, in the frame that fade ends.
    trigger->frame = 1;
    // Runs inside the update, just before the opening fade finishes in the same frame. The end of
    // that fade must not turn the closing popup back to Shown.
    trigger->action = [&] { popup->HideWithAction("next_level"); };
    popups->Show("level_complete", {}, Recorder(closed));
    world.Frames(1);
    EXPECT_EQ(popup->GetState(), State::Hidding);
    popup->HideWithAction("next_level");  // a second tap
    // The second tap finds the popup already closing and reports nothing.
    EXPECT_EQ(closed.calls, 1);
}

TEST_F(PopupTest, FadePopupWithoutContainerCanCloseDuringItsOpening) {
    // AddPopup sets a container for the zoom type alone, so this close has to work without one.
    Popup* popup = AddPopup("cashoutNotSuccess", Popup::AnimType::Fade, 1);
    popups->Show("cashoutNotSuccess");
    world.Frame(0.5);
    popup->Hide(true);
    world.Frames(70);
    EXPECT_EQ(popup->GetState(), State::Hidden);
}

TEST_F(PopupTest, HideWithActionReportsTheActionAndInDataReachesOnShowing) {
    // Overrides the opening hook to keep a copy of the data handed to Show. AddPopup creates a
    // plain Popup, which is why this one is added and registered by hand.
    struct Recording : Popup {
        std::vector<std::any> received;
        void OnShowing(const std::vector<std::any>& inData) override { received = inData; }
    };
    Engine::GameObject* object = ui.canvasObject->CreateChild("level_complete");
    auto* popup = object->AddComponent<Recording>();
    popups->RegisterPopup("level_complete", popup);
    Closed closed;
    popups->Show("level_complete", {std::any(int32_t{3})}, Recorder(closed));
    ASSERT_EQ(popup->received.size(), 1u);
    // any_cast needs the exact stored type and throws on another, so the value is put in as
    // int32_t above.
    EXPECT_EQ(std::any_cast<int32_t>(popup->received[0]), 3);
    popup->HideWithAction("replay");
    EXPECT_FALSE(closed.cancelled);
    ASSERT_EQ(closed.outData.size(), 1u);
    // The action travels as a std::string, the single entry of the closing data; reading it as any
    // other type would throw.
    EXPECT_EQ(std::any_cast<std::string>(closed.outData[0]), "replay");
}

TEST_F(PopupTest, BackKeyClosesOnlyTheTopClosablePopupAsCancelled) {
    Popup* lower = AddPopup("not_enough_hints", Popup::AnimType::Fade, 0);
    Popup* upper = AddPopup("cashoutSuccess", Popup::AnimType::Fade, 0);
    lower->canAndroidBackClosePopup = upper->canAndroidBackClosePopup = true;
    Closed lowerClosed;
    Closed upperClosed;
    popups->Show("not_enough_hints", {}, Recorder(lowerClosed));
    popups->Show("cashoutSuccess", {}, Recorder(upperClosed));
    // The popup shown last is on top, so this call closes it and leaves the lower one alone.
    EXPECT_TRUE(popups->CloseActivePopup());
    EXPECT_EQ(upperClosed.calls, 1);
    EXPECT_TRUE(upperClosed.cancelled);
    EXPECT_TRUE(upperClosed.outData.empty());
    EXPECT_EQ(lowerClosed.calls, 0);
    EXPECT_EQ(popups->ActivePopups(), std::vector<Popup*>{lower});
    EXPECT_TRUE(popups->CloseActivePopup());
    // With nothing open the call returns false, which tells the caller that the key was not used.
    EXPECT_FALSE(popups->CloseActivePopup());
}

TEST_F(PopupTest, NonClosablePopupSwallowsTheBackKey) {
    Popup* popup = AddPopup("level_complete", Popup::AnimType::Fade, 0);
    popups->Show("level_complete");
    // True although the popup stays open: a popup without the back-key flag still uses up the key,
    // so nothing behind it reacts.
    EXPECT_TRUE(popups->CloseActivePopup());
    EXPECT_EQ(popup->GetState(), State::Showing);
}

TEST_F(PopupTest, UnknownIdIsLoggedAndOpensNothing) {
    Engine::CapturingLog log;
    popups->Show("level-complete");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                             "[PopupController] Popup with id level-complete does not exist"));
    EXPECT_TRUE(popups->ActivePopups().empty());
}

TEST_F(PopupTest, PopupsInTheSettingsAreInitializedWhenTheManagerJoins) {
    auto tree = Engine::GameObject::Create("more_popups");
    Engine::GameObject* dialog = ui.canvasObject->CreateChild("dialog");
    auto* popup = dialog->AddComponent<Popup>();
    PopupManager* second = tree->AddComponent<PopupManager>();
    // Filled in before the tree enters the scene. Joining must initialize these popups just as
    // RegisterPopup does, and no such call is made here.
    second->popupInfos = {{"dialog", popup}};
    world.scene().Instantiate(std::move(tree));
    EXPECT_FALSE(dialog->ActiveSelf());
    EXPECT_EQ(popup->GetState(), State::Hidden);
}

}  // namespace
}  // namespace Tavik::Testing
