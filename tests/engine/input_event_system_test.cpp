// Pointer routing: hit-testing order and filters, press ownership of drags and release, clicks,
// the frame's input phase, the back key and screen-to-local conversion.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "common/ui_test_scene.h"
#include "engine/input/rect_transform_utility.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"

namespace Engine::Testing {
namespace {

// Records every pointer event it receives.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IDragHandler {
  public:
    // Each entry joins the kind of event and the pointer id, as in "down1", so one list shows both
    // the order and which finger caused it.
    std::vector<std::string> events;
    void OnPointerDown(const PointerEventData& e) override { events.push_back("down" + Id(e)); }
    void OnPointerUp(const PointerEventData& e) override { events.push_back("up" + Id(e)); }
    void OnDrag(const PointerEventData& e) override { events.push_back("drag" + Id(e)); }

  private:
    static std::string Id(const PointerEventData& e) { return std::to_string(e.pointerId); }
};

class EventSystemTest : public ::testing::Test {
  protected:
    EventSystemTest() : ui(world.scene()) {}
    // Takes canvas coordinates, with the origin at the centre and y up, and converts them to the
    // screen point that Raycast expects.
    GameObject* Hit(Vector2 canvasPoint) { return ui.events->Raycast(ui.Screen(canvasPoint)); }

    ::Testing::TestWorld world;
    ::Testing::UiScene ui;
};

TEST_F(EventSystemTest, LaterSiblingsAndChildrenAreInFront) {
    // Along x, back covers -200 to 200, front -100 to 300 and child -25 to 25. So 150 lies in both
    // large elements, while -150 and -120 lie in back alone.
    GameObject* back = ui.Element("back", {0, 0}, {400, 400});
    GameObject* front = ui.Element("front", {100, 0}, {400, 400});
    GameObject* child = ui.Element("child", {0, 0}, {50, 50}, true, back);
    EXPECT_EQ(Hit({150, 0}), front);
    EXPECT_EQ(Hit({-150, 0}), back);
    EXPECT_EQ(Hit({-120, 0}), back);
    front->SetActive(false);
    // With front out of the way, the child wins over the parent it lies on.
    EXPECT_EQ(Hit({0, 0}), child);
    EXPECT_EQ(Hit({300, 0}), nullptr);
    GameObject* later = world.scene().CreateObject("overlay");
    later->AddComponent<Canvas>();
    // The veil belongs to a second root canvas created later, which puts it in front of everything
    // on the first one.
    GameObject* veil = ui.Element("veil", {0, 0}, {1080, 1920}, true, later);
    EXPECT_EQ(Hit({0, 0}), veil);
}

TEST_F(EventSystemTest, GroupsMasksAndRaycastTargetsFilterHits) {
    GameObject* panel = ui.Element("panel", {0, 0}, {400, 400});
    GameObject* inner = ui.Element("inner", {0, 0}, {100, 100}, true, panel);
    auto* group = panel->AddComponent<CanvasGroup>();
    // A group that does not block raycasts takes its whole subtree out of hit-testing, so the
    // inner element is missed as well.
    group->blocksRaycasts = false;
    EXPECT_EQ(Hit({0, 0}), nullptr);
    // The nearer group cuts inner off from the panel's setting, so inner can be hit while the
    // panel around it still cannot.
    inner->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
    EXPECT_EQ(Hit({0, 0}), inner);
    group->blocksRaycasts = true;

    // An element that is no raycast target lets the point through to what lies behind it, here its
    // parent.
    inner->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(Hit({0, 0}), panel);
    GameObject* label = ui.Element("label", {0, 0}, {100, 100}, false, panel);
    label->AddComponent<Text>();
    EXPECT_EQ(Hit({0, 0}), panel);  // labels are not targets by default

    GameObject* viewport = ui.Element("viewport", {0, -500}, {200, 200}, false);
    viewport->AddComponent<RectMask>();
    // The row is centred at y -350 and covers -450 to -250, while the viewport covers -600 to
    // -400. They share -450 to -400, and the point tested at -450 is the row's very edge.
    GameObject* row = ui.Element("row", {0, 150}, {200, 200}, true, viewport);
    EXPECT_EQ(Hit({0, -350}), nullptr);  // the row's part outside the viewport
    EXPECT_EQ(Hit({0, -450}), row);
}

TEST_F(EventSystemTest, ThePressedObjectOwnsDragsAndReleaseWherever) {
    auto* left = ui.Element("left", {-200, 0}, {200, 200})->AddComponent<Recorder>();
    auto* right = ui.Element("right", {200, 0}, {200, 200})->AddComponent<Recorder>();
    // Two pointers are down at once, each with its own pressed object. Pointer 1 then moves over
    // the right element and off both, yet its events keep going to the left one.
    ui.Down({-200, 0}, 1);
    ui.Down({200, 0}, 2);
    ui.Move({200, 0}, 1);
    ui.Move({900, 900}, 1);
    ui.Up({200, 0}, 1);
    ui.Move({0, 0}, 2);
    ui.Up({-200, 0}, 2);
    EXPECT_EQ(left->events, (std::vector<std::string>{"down1", "drag1", "drag1", "up1"}));
    EXPECT_EQ(right->events, (std::vector<std::string>{"down2", "drag2", "up2"}));
    ui.Move({-200, 0}, 1);  // hovering after the release reaches nobody
    EXPECT_EQ(left->events.size(), 4u);
    EXPECT_EQ(ui.events->PressedPointerCount(), 0u);
}

TEST_F(EventSystemTest, AClickIsAPressAndAReleaseOnTheSameButton) {
    GameObject* okObject = ui.Element("ok", {-200, 0}, {200, 200});
    auto* ok = okObject->AddComponent<Button>();
    auto* cancel = ui.Element("cancel", {200, 0}, {200, 200})->AddComponent<Button>();
    // The icon covers the button's centre, so a press at (-200, 0) lands on a child without a
    // Button and has to find the one on its parent.
    ui.Element("icon", {0, 0}, {50, 50}, true, okObject);
    int okClicks = 0;
    int cancelClicks = 0;
    ok->AddClickListener([&] { ++okClicks; });
    cancel->AddClickListener([&] { ++cancelClicks; });
    ui.Tap({-200, 0});  // on the button's child
    ui.Down({-200, 0});
    ui.Up({200, 0});  // released on the other button
    ui.Down({-200, 0});
    ui.Move({200, 0});
    // The press hit the icon but this point is beside it, on the button itself. It counts because
    // both resolve to the same button.
    ui.Up({-150, 0});  // wandered off and came back
    // The tap and the press that came back give the two clicks. The release over cancel clicks
    // neither button.
    EXPECT_EQ(okClicks, 2);
    EXPECT_EQ(cancelClicks, 0);
    ok->interactable = false;
    ui.Tap({-200, 0});
    ok->interactable = true;
    // The button's own flag is on again here, so it is the group that blocks the click.
    okObject->AddComponent<CanvasGroup>()->interactable = false;
    ui.Tap({-200, 0});
    EXPECT_EQ(okClicks, 2);
}

TEST_F(EventSystemTest, DraggingAnotherHandlerPastTheThresholdCancelsTheClick) {
    GameObject* list = ui.Element("list", {0, 0}, {600, 600});
    // The recorder makes the list a drag handler behind the row's button. That is what lets a long
    // move cancel the click; in the test above, with no drag handler, a move of 400 units did not.
    auto* drags = list->AddComponent<Recorder>();
    auto* row = ui.Element("row", {0, 0}, {600, 100}, true, list)->AddComponent<Button>();
    int clicks = 0;
    row->AddClickListener([&] { ++clicks; });
    ui.Down({0, 0});
    ui.Move({0, 5});
    ui.Up({0, 5});
    EXPECT_EQ(clicks, 1);  // a jitter is still a tap
    ui.Down({0, 0});
    // The row covers y -50 to 50, so the pointer never leaves it and is released where it was
    // pressed. The distance moved is the one thing that can cancel the click.
    ui.Move({0, 40});
    ui.Up({0, 0});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(drags->events.back(), "up0");
}

TEST_F(EventSystemTest, QueuedInputIsDeliveredAtTheNextFrameBeforeUpdates) {
    auto* target = ui.Element("target", {0, 0}, {200, 200})->AddComponent<Recorder>();
    // Pushing only stores the event. Nothing reaches the target until a frame runs, as the empty
    // list below shows.
    ui.events->Queue().Push(InputEvent::Down(0, ui.Screen({0, 0})));
    ui.events->Queue().Push(InputEvent::Back());
    EXPECT_TRUE(target->events.empty());
    world.Frames(1);
    EXPECT_EQ(target->events, std::vector<std::string>{"down0"});
    EXPECT_TRUE(ui.events->BackKeyPressedThisFrame());
    world.Frames(1);
    // The back key counts for one frame, so the next frame has to clear it.
    EXPECT_FALSE(ui.events->BackKeyPressedThisFrame());
}

TEST(ScreenPointConversionTest, UsesTheCanvasScaleAndFlipsY) {
    ::Testing::TestWorld world({540, 960});
    ::Testing::UiScene ui(world.scene());
    GameObject* element = ui.Element("element", {100, 200}, {100, 100});
    Vector2 local;
    // Screen centre is canvas (0, 0); the element's pivot is 100 right and 200 up at half scale.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(element->Transform(),
                                                                         {340, 380}, local));
    // The pivot is at screen (270 + 50, 480 - 100) = (320, 380). The point is 20 pixels to its
    // right, which is 40 canvas units at half scale.
    EXPECT_NEAR(local.x, 40, 1e-3);
    EXPECT_NEAR(local.y, 0, 1e-3);
    EXPECT_TRUE(
        RectTransformUtility::RectangleContainsScreenPoint(element->Transform(), {320, 380}));
    // The screen centre is 100 left of and 200 below the pivot, outside the element's 50 units to
    // each side.
    EXPECT_FALSE(
        RectTransformUtility::RectangleContainsScreenPoint(element->Transform(), {270, 480}));
    auto detached = GameObject::Create("loose");
    // An object under no canvas has no scale to convert with, so the call reports failure.
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(detached->Transform(),
                                                                          {0, 0}, local));
}

TEST(ScreenPointConversionTest, ANestedCanvasConvertsThroughTheRootCanvas) {
    // A taller screen than the reference: the root canvas sits between 240 px bars.
    ::Testing::TestWorld world({1080, 2400});
    ::Testing::UiScene ui(world.scene());
    GameObject* inner = ui.Element("inner", {0, 0}, {1080, 1920}, false);
    // This canvas must not be taken for the root. The conversion has to climb past it to the one
    // that holds the scale and the bars.
    inner->AddComponent<Canvas>();
    GameObject* element = ui.Element("element", {100, 200}, {100, 100}, true, inner);
    world.Frames(1);
    // The pivot is at world (640, 1400), screen (640, 1000).
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(element->Transform(),
                                                                         {680, 1000}, local));
    EXPECT_NEAR(local.x, 40, 1e-3);
    EXPECT_NEAR(local.y, 0, 1e-3);
    // The inverse conversion has to give back the screen point used above.
    Vector2 back = RectTransformUtility::LocalPointToScreenPoint(element->Transform(), {40, 0});
    EXPECT_NEAR(back.x, 680, 1e-3);
    EXPECT_NEAR(back.y, 1000, 1e-3);
    // Conversion and hit-testing agree.
    EXPECT_TRUE(
        RectTransformUtility::RectangleContainsScreenPoint(element->Transform(), {680, 1000}));
    EXPECT_EQ(ui.events->Raycast({680, 1000}), element);
    EXPECT_EQ(RectTransformUtility::FindRootCanvas(*element), ui.canvas);
}

}  // namespace
}  // namespace Engine::Testing
