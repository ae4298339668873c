// UI elements: rich-text runs, combined opacity groups, the vertical layout, the scroll view,
// the input field and the slider.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "common/ui_test_scene.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/vertical_layout.h"

namespace Engine::Testing {
namespace {

// Half transparent on purpose: it shows whether a tag inherits the base alpha or sets its own.
const Color kBase{1, 1, 1, 0.5f};

TEST(RichTextTest, ColourTagsSplitRuns) {
    struct Case {
        const char* text;
        std::vector<RichTextRun> runs;
    };
    Color red{1, 0, 0, 0.5f};
    Color blue{0, 0, 1, 1};
    // Six hex digits keep the base alpha of 0.5, while eight set it, so blue is opaque. A closing
    // tag returns to the enclosing colour, an unclosed one colours the rest, and a malformed tag
    // or a stray closing tag stays as literal text. Empty input gives no runs, not one empty run.
    std::vector<Case> cases = {
        {"plain", {{"plain", kBase}}},
        {"GET <color=#FF0000>50</color> NOW", {{"GET ", kBase}, {"50", red}, {" NOW", kBase}}},
        {"<color=#ff0000>a<color=#0000FFFF>b</color>c</color>",
         {{"a", red}, {"b", blue}, {"c", red}}},
        {"<color=#GG0000>x</color>", {{"<color=#GG0000>x</color>", kBase}}},
        {"1 < 2 </color>", {{"1 < 2 </color>", kBase}}},
        {"<color=#FF0000>open", {{"open", red}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseRichText(c.text, kBase), c.runs) << c.text;
    }
    Text label;
    label.text = "<color=#00FF00>9</color> hints";
    EXPECT_EQ(label.PlainText(), "9 hints");
    // With rich text off, the tags are ordinary characters and stay in the plain text.
    label.richText = false;
    EXPECT_EQ(label.PlainText(), label.text);
}

TEST(CanvasGroupTest, GroupsCombineDownTheTree) {
    auto root = GameObject::Create("root");
    GameObject* middle = root->CreateChild("middle");
    GameObject* leaf = middle->CreateChild("leaf");
    auto* top = root->AddComponent<CanvasGroup>();
    top->alpha = 0.5f;
    top->interactable = false;
    auto* mid = middle->AddComponent<CanvasGroup>();
    mid->alpha = 0.5f;
    CombinedCanvasGroup combined = CombineCanvasGroups(*leaf);
    // Alphas multiply along the path to the root, 0.5 * 0.5 = 0.25, and one non-interactable group
    // is enough to disable everything below it.
    EXPECT_FLOAT_EQ(combined.alpha, 0.25f);
    EXPECT_FALSE(combined.interactable);
    EXPECT_TRUE(combined.blocksRaycasts);
    mid->ignoreParentGroups = true;
    combined = CombineCanvasGroups(*leaf);
    // The walk now ends at middle, so only its own alpha of 0.5 counts and the root's interactable
    // = false no longer reaches the leaf.
    EXPECT_FLOAT_EQ(combined.alpha, 0.5f);
    EXPECT_TRUE(combined.interactable);
    mid->SetEnabled(false);
    EXPECT_FLOAT_EQ(CombineCanvasGroups(*leaf).alpha, 0.5f);
}

// ui is built from the scene in world, so world must stay declared first. The leading :: is needed
// because a plain Testing would mean Engine::Testing inside this namespace.
class UiElementsTest : public ::testing::Test {
  protected:
    UiElementsTest() : ui(world.scene()) {}
    ::Testing::TestWorld world;
    ::Testing::UiScene ui;
};

TEST_F(UiElementsTest, VerticalLayoutStacksActiveChildrenFromTheTop) {
    GameObject* box = ui.Element("box", {0, 0}, {500, 0}, false);
    auto* layout = box->AddComponent<VerticalLayout>();
    layout->paddingTop = 10;
    layout->paddingBottom = 20;
    layout->spacing = 5;
    layout->childControlWidth = true;
    layout->paddingLeft = layout->paddingRight = 50;
    GameObject* a = ui.Element("a", {}, {100, 100}, false, box);
    GameObject* hidden = ui.Element("hidden", {}, {100, 100}, false, box);
    GameObject* b = ui.Element("b", {}, {100, 40}, false, box);
    hidden->SetActive(false);
    layout->LayoutNow();
    // Positions are centres measured down from the top: a is at 10 + 100 / 2 = 60, and b at 10 +
    // 100 + 5 + 40 / 2 = 135. The hidden child takes up neither height nor spacing.
    EXPECT_FLOAT_EQ(a->Transform().anchoredPosition.y, -60);
    EXPECT_FLOAT_EQ(b->Transform().anchoredPosition.y, -135);
    // The controlled width is 500 - 50 - 50 = 400, which centres the child at 50 + 200 = 250.
    EXPECT_FLOAT_EQ(b->Transform().anchoredPosition.x, 250);
    EXPECT_FLOAT_EQ(b->Transform().sizeDelta.x, 400);
    // The box grows to fit: 10 + 100 + 5 + 40 + 20 = 175.
    EXPECT_FLOAT_EQ(box->Transform().GetRect().height, 175);
}

TEST_F(UiElementsTest, ScrollViewClampsNotifiesAndFlings) {
    GameObject* view = ui.Element("view", {0, 0}, {400, 400});
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = view->CreateChild("content");
    // Anchoring and pivoting at the top makes anchoredPosition.y the distance scrolled: 0 shows
    // the top and 1000 - 400 = 600 the bottom.
    content->Transform().anchorMin = {0, 1};
    content->Transform().anchorMax = {1, 1};
    content->Transform().pivot = {0.5f, 1};
    content->Transform().sizeDelta = {0, 1000};
    scroll->content = &content->Transform();
    std::vector<Vector2> heard;
    scroll->AddValueChangedListener([&](Vector2 p) { heard.push_back(p); });
    scroll->SetContentPosition({0, 5000});
    EXPECT_FLOAT_EQ(content->Transform().anchoredPosition.y, 600);
    ASSERT_EQ(heard.size(), 1u);
    // Listeners receive a normalised position, not pixels; 0 is the bottom end.
    EXPECT_FLOAT_EQ(heard[0].y, 0);
    scroll->SetContentPosition({0, 600});
    EXPECT_EQ(heard.size(), 1u);  // no move, no event
    scroll->SetContentPosition({0, 0});

    ui.Down({0, -100});
    ui.Move({0, -50});
    world.Frames(1);
    EXPECT_FLOAT_EQ(content->Transform().anchoredPosition.y, 50);  // the finger's way up
    ui.Move({0, 0});
    world.Frames(1);
    ui.Up({0, 0});
    float released = content->Transform().anchoredPosition.y;
    world.Frames(10);
    // The content was released while moving, so it coasts on without a finger.
    EXPECT_GT(content->Transform().anchoredPosition.y, released);
    world.Frames(600);
    // The comparison is exact: within these 600 frames, or 10 s, the velocity has to become zero
    // and not merely very small.
    EXPECT_EQ(scroll->Velocity(), (Vector2{0, 0}));
}

TEST_F(UiElementsTest, InputFieldTakesTypedTextWhileFocused) {
    GameObject* object = ui.Element("email", {0, 0}, {400, 100});
    auto* field = object->AddComponent<InputField>();
    field->characterLimit = 4;
    std::vector<std::string> ended;
    field->AddEndEditListener([&](const std::string& text) { ended.push_back(text); });
    // No field has focus yet, so this text is dropped and not kept for later.
    ui.events->ProcessEvent(InputEvent::Typed("ignored"));
    ui.Tap({0, 0});
    EXPECT_TRUE(field->IsEditing());
    ui.events->ProcessEvent(InputEvent::Typed("ab"));
    ui.events->ProcessEvent(InputEvent::Typed("é€x"));
    // The limit counts characters, not bytes. Four characters fit although they take 7 bytes in
    // UTF-8, and the x is cut off.
    EXPECT_EQ(field->Text(), "abé€");
    ui.events->ProcessEvent({InputEventKind::Backspace, 0, {}, {}, {}});
    // Backspace removes the whole three-byte character, never part of one.
    EXPECT_EQ(field->Text(), "abé");
    ui.Tap({0, 500});  // a press elsewhere ends the edit
    EXPECT_EQ(ended, std::vector<std::string>{"abé"});
    EXPECT_EQ(ui.events->FocusedInputField(), nullptr);
}

TEST_F(UiElementsTest, SliderFollowsThePointerAndClamps) {
    GameObject* object = ui.Element("volume", {0, 0}, {400, 40});
    auto* slider = object->AddComponent<Slider>();
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    std::vector<float> heard;
    slider->AddValueChangedListener([&](float v) { heard.push_back(v); });
    ui.Down({0, 0});
    ui.Move({1000, 0});
    ui.Up({1000, 0});
    // The track runs from -200 to 200, so a press at 0 gives half of 10, and a pointer far to the
    // right is clamped to 10. Releasing at the same place changes nothing and adds no event.
    EXPECT_EQ(heard, (std::vector<float>{5, 10}));
    slider->SetValue(-3);
    EXPECT_EQ(slider->Value(), 0);
}

TEST_F(UiElementsTest, ANonInteractableGroupAboveFreezesFieldsAndSliders) {
    GameObject* panel = ui.Element("panel", {0, 0}, {800, 800}, false);
    auto* group = panel->AddComponent<CanvasGroup>();
    group->interactable = false;
    auto* field =
        ui.Element("email", {0, 200}, {400, 100}, true, panel)->AddComponent<InputField>();
    auto* slider = ui.Element("volume", {0, -200}, {400, 40}, true, panel)->AddComponent<Slider>();
    ui.Tap({0, 200});
    EXPECT_FALSE(field->IsEditing());
    // This call does not pass through the event system, so the field itself has to refuse the
    // text.
    field->AppendText("typed");
    EXPECT_EQ(field->Text(), "");
    ui.Down({100, -200});
    ui.Up({100, -200});
    EXPECT_EQ(slider->Value(), 0);

    // The group is consulted at the time of each input, so the same objects respond again without
    // being rebuilt.
    group->interactable = true;
    ui.Tap({0, 200});
    EXPECT_TRUE(field->IsEditing());
    ui.Down({100, -200});
    ui.Up({100, -200});
    // With the default range of 0 to 1, a press at x = 100 gives (100 + 200) / 400 = 0.75.
    EXPECT_FLOAT_EQ(slider->Value(), 0.75f);
}

}  // namespace
}  // namespace Engine::Testing
