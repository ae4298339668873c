// The tween: easing maths, loops and delays, the re-use rule, death, missing targets, SwapText.
#include <gtest/gtest.h>

#include <variant>

#include "common/test_world.h"
#include "engine/log.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/easing.h"
#include "framework/ui_animation.h"

namespace Tavik::Testing {
namespace {

using Type = UIAnimation::Type;
using Style = UIAnimation::Style;

// Each test gets a fresh world with one bare object. Time moves only when a test asks for it:
// `Frame(seconds)` runs one frame of a chosen length, which makes halfway values exact, while
// `Frames(n)` just lets a run play out.
class UIAnimationTest : public ::testing::Test {
  protected:
    UIAnimationTest() { object = world.scene().CreateObject("element"); }
    Engine::RectTransform* Rect() { return &object->Transform(); }
    float X() const { return object->Transform().anchoredPosition.x; }
    // A curve through (0, 0), (0.5, 1.2) and (1, 1): it overshoots its end value.
    static Engine::AnimationCurve Overshoot() {
        return Engine::AnimationCurve({{0, 0, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}});
    }

    ::Testing::TestWorld world;
    Engine::GameObject* object = nullptr;
};

// Ease-in is the cube of the progress, 0.5 * 0.5 * 0.5 = 0.125, and ease-out is its mirror image,
// 1 - 0.125 = 0.875.
TEST(EasingTest, CubicInAndOut) {
    EXPECT_FLOAT_EQ(Utilities::EaseIn(0.5f), 0.125f);
    EXPECT_FLOAT_EQ(Utilities::EaseOut(0.5f), 0.875f);
    EXPECT_FLOAT_EQ(Utilities::EaseIn(1), 1);
    EXPECT_FLOAT_EQ(Utilities::EaseOut(0), 0);
}

TEST_F(UIAnimationTest, EachStyleEasesThePositionHalfway) {
    struct Case {
        Style style;
        float expected;
    };
    for (Case c : {Case{Style::Linear, 50}, Case{Style::EaseIn, 12.5f}, Case{Style::EaseOut, 87.5f},
                   Case{Style::Custom, 120}}) {
        UIAnimation* a = UIAnimation::PositionX(Rect(), 0, 100, 1);
        a->style = c.style;
        // The curve is set for all the styles, so the first three cases also show that it is
        // ignored unless the style is Custom.
        a->animationCurve = Overshoot();
        a->Play();
        world.Frame(0.5);
        EXPECT_NEAR(X(), c.expected, 1e-3) << static_cast<int>(c.style);
        // The tween is only halfway through. Left alive, it would be handed back by the next
        // helper call, so it is ended here and the frame below clears it away.
        a->DestroyAnimation();
        world.Frames(1);
    }
}

TEST_F(UIAnimationTest, CustomCurveOvershootsPositionsButNotColours) {
    auto* image = object->AddComponent<Engine::Image>();
    UIAnimation* move = UIAnimation::PositionX(Rect(), 0, 100, 1);
    UIAnimation* tint = UIAnimation::Color(image, {0, 0, 0, 1}, {1, 0.5f, 0, 1}, 1);
    for (UIAnimation* a : {move, tint}) {
        a->style = Style::Custom;
        a->animationCurve = Overshoot();
        a->Play();
    }
    world.Frame(0.5);
    EXPECT_NEAR(X(), 120, 1e-3);
    EXPECT_FLOAT_EQ(image->color.r, 1);
    // Green tells which value is clamped. The curve gives 1.2 here, which would make green 0.6, a
    // legal channel value; 0.5 shows that the progress is held at 1 before the colours are
    // blended.
    EXPECT_FLOAT_EQ(image->color.g, 0.5f);
}

TEST_F(UIAnimationTest, ZeroDurationEndsInTheFirstUpdate) {
    int finished = 0;
    UIAnimation* a = UIAnimation::PositionX(Rect(), 10, 70, 0);
    a->OnAnimationFinished.Add([&](Engine::GameObject* animated) {
        // Still valid here; removed at the end of the frame.
        EXPECT_EQ(animated, object);
        EXPECT_FALSE(a->IsPlaying());
        EXPECT_TRUE(a->IsDestroyed());
        ++finished;
    });
    a->Play();
    // Play() by itself moves nothing, not even to the start value of 10; the first write comes
    // with the next update.
    EXPECT_EQ(X(), 0);
    world.Frames(1);
    EXPECT_EQ(X(), 70);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(UIAnimation::GetAnimation(object, Type::PositionX), nullptr);

    UIAnimation* immediate = UIAnimation::PositionX(Rect(), 0, 30, 0);
    // With this flag Play() applies the value itself, so the end value can be read without running
    // a frame.
    immediate->startOnFirstFrame = true;
    immediate->Play();
    EXPECT_EQ(X(), 30);
}

TEST_F(UIAnimationTest, ReverseWaitsItsDelayAtEachEnd) {
    UIAnimation* a = UIAnimation::PositionX(Rect(), 0, 10, 1);
    a->loopType = UIAnimation::LoopType::Reverse;
    a->startDelay = 0.5f;
    a->destroyOnFinish = false;
    a->Play();
    // Frames of 0.25 s: two waiting, four moving out, two waiting at 10, then back.
    std::vector<float> expected = {0, 0, 2.5f, 5, 7.5f, 10, 10, 10, 7.5f, 5};
    // The frame in which a delay runs out brings no movement yet: the 0.5 s are up in frame 2, and
    // the first step of 2.5 shows in frame 3.
    for (size_t i = 0; i < expected.size(); ++i) {
        world.Frame(0.25);
        EXPECT_NEAR(X(), expected[i], 1e-3) << "frame " << i + 1;
    }
}

TEST_F(UIAnimationTest, RepeatReadsTheCurrentValueOnlyOnce) {
    Rect()->anchoredPosition.x = 30;
    // This overload takes no start value, so the tween begins from the current position, 30.
    UIAnimation* a = UIAnimation::PositionX(Rect(), 40, 1);
    a->loopType = UIAnimation::LoopType::Repeat;
    a->Play();
    // Halfway from 30 to 40 is 35. If the second pass read its start again it would find 40 and
    // stay there, so the second 35 proves that the first reading is kept.
    std::vector<float> expected = {35, 40, 35, 40};
    for (float value : expected) {
        world.Frame(0.5);
        EXPECT_NEAR(X(), value, 1e-3);
    }
    EXPECT_TRUE(a->IsPlaying());
}

TEST_F(UIAnimationTest, SecondHelperCallRetargetsTheRunningInstanceAndBothCallbacksFireOnce) {
    auto* group = object->AddComponent<Engine::CanvasGroup>();
    int first = 0;
    int second = 0;
    UIAnimation* a = UIAnimation::Alpha(group, 1, 0, 1);
    a->style = Style::EaseOut;
    a->OnAnimationFinished.Add([&](Engine::GameObject*) { ++first; });
    a->Play();
    world.Frame(0.5);
    UIAnimation* b = UIAnimation::Alpha(group, 0.5f, 0.2f);
    EXPECT_EQ(a, b);
    // The helper replaces the target and duration but leaves the style set for the earlier run.
    EXPECT_EQ(b->style, Style::EaseOut);
    b->OnAnimationFinished.Add([&](Engine::GameObject*) { ++second; });
    b->Play();
    world.Frames(30);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    // The first callback is still attached to the shared instance. Retargeting does not count as a
    // finish, so it fires once, at the end of the second run.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(UIAnimationTest, DeadInstancesAreFoundByGetAnimationButNeverReused) {
    UIAnimation* a = UIAnimation::PositionY(Rect(), 5, 1);
    a->DestroyAnimation();
    // A destroyed tween remains on the object until the frame ends, so GetAnimation can return one
    // that will never run again. GetUIAnimation skips it and adds a new one.
    EXPECT_EQ(UIAnimation::GetAnimation(object, Type::PositionY), a);
    UIAnimation* fresh = UIAnimation::GetUIAnimation(object, Type::PositionY);
    EXPECT_NE(fresh, a);
    EXPECT_EQ(fresh->type, Type::PositionY);
}

TEST_F(UIAnimationTest, DestroyedInstanceStopsAtOnceAndItsDelayedStartIsCancelled) {
    int finished = 0;
    UIAnimation* delayed = UIAnimation::PositionX(Rect(), 0, 100, 0.1f);
    delayed->startDelay = 0.2f;
    delayed->OnAnimationFinished.Add([&](Engine::GameObject*) { ++finished; });
    delayed->Play();
    EXPECT_TRUE(delayed->IsWaitingToStart());
    delayed->DestroyAnimation();
    EXPECT_FALSE(delayed->IsWaitingToStart());
    world.Frames(30);
    EXPECT_EQ(X(), 0);
    EXPECT_EQ(finished, 0);

    UIAnimation* running = UIAnimation::PositionY(Rect(), 0, 100, 1);
    running->OnAnimationFinished.Add([&](Engine::GameObject*) { ++finished; });
    running->Play();
    world.Frame(0.5);
    running->DestroyAnimation();
    EXPECT_FALSE(running->IsPlaying());
    // Another full second would have carried the tween to 100. Staying at 50 shows that it neither
    // moves on nor jumps to its end value.
    world.Frame(1);
    EXPECT_NEAR(object->Transform().anchoredPosition.y, 50, 1e-3);
    EXPECT_EQ(finished, 0);
}

TEST_F(UIAnimationTest, ASecondPlaySupersedesAWaitingStartAndTheRunHappensOnce) {
    int finished = 0;
    UIAnimation* a = UIAnimation::PositionX(Rect(), 0, 100, 0.5f);
    a->startDelay = 0.5f;
    a->OnAnimationFinished.Add([&](Engine::GameObject*) { ++finished; });
    a->Play();
    world.Frame(0.25);
    a->Play();  // the first start, due at 0.5 s, is dropped; this one is due at 0.75 s
    world.Frame(0.25);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_TRUE(a->IsWaitingToStart());
    world.Frame(0.25);  // starts
    EXPECT_TRUE(a->IsPlaying());
    // The run began at 0.75 s, so at 1.0 s it is 0.25 s into its 0.5 s, which is halfway.
    world.Frame(0.25);
    EXPECT_NEAR(X(), 50, 1e-3);
    world.Frames(60);
    EXPECT_EQ(X(), 100);
    EXPECT_EQ(finished, 1);
}

TEST_F(UIAnimationTest, GetValueOvershootsNumbersAndClampsColours) {
    UIAnimation* move = UIAnimation::PositionX(Rect(), 10, 20, 1);
    // Numbers extrapolate past both ends: 10 + 1.5 * 10 = 25, and 10 - 0.5 * 10 = 5. `std::get`
    // would throw if the tween returned a colour here.
    EXPECT_FLOAT_EQ(std::get<float>(move->GetValue(1.5f)), 25);
    EXPECT_FLOAT_EQ(std::get<float>(move->GetValue(-0.5f)), 5);
    move->SetValue(Engine::Color::White());  // the wrong kind: ignored
    EXPECT_EQ(X(), 0);
    // The value can be written without playing: halfway between 10 and 20 is 15.
    move->SetValue(move->GetValue(0.5f));
    EXPECT_EQ(X(), 15);

    auto* image = object->AddComponent<Engine::Image>();
    UIAnimation* tint = UIAnimation::Color(image, {0, 0, 0, 0}, {1, 1, 1, 1}, 1);
    auto over = std::get<Engine::Color>(tint->GetValue(1.5f));
    EXPECT_FLOAT_EQ(over.r, 1);
    EXPECT_FLOAT_EQ(std::get<Engine::Color>(tint->GetValue(-1)).a, 0);
    // No Play() has run on this tween, so Init() is called by hand before a value is written to
    // the image.
    tint->Init();
    tint->SetValue(tint->GetValue(0.25f));
    EXPECT_FLOAT_EQ(image->color.g, 0.25f);
}

TEST_F(UIAnimationTest, CustomStyleWithoutACurveEasesLinearlyAndWarnsOnce) {
    Engine::CapturingLog log;
    UIAnimation* a = UIAnimation::PositionX(Rect(), 0, 100, 1);
    a->style = Style::Custom;
    a->Play();
    world.Frame(0.25);
    // Two frames, so a warning repeated in every update would be counted twice.
    world.Frame(0.25);
    EXPECT_NEAR(X(), 50, 1e-3);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning,
                             "[UIAnimation] PositionX animation on element has the Custom style "
                             "but no curve; it eases linearly."));
}

TEST_F(UIAnimationTest, MissingTargetLogsAndStaysIdle) {
    Engine::CapturingLog log;
    // The typed helpers are given their target; this call knows only the object, which has neither
    // a CanvasGroup nor a Graphic, so the lack shows up in Play().
    UIAnimation* fade = UIAnimation::GetUIAnimation(object, Type::Alpha);
    fade->toValue = 1;
    fade->Play();
    UIAnimation* tint = UIAnimation::GetUIAnimation(object, Type::Color);
    tint->Play();
    EXPECT_FALSE(fade->IsPlaying());
    EXPECT_FALSE(tint->IsPlaying());
    // ASSERT stops the test here if messages are missing, since the lines below index into the
    // entries.
    ASSERT_EQ(log.Count(Engine::LogLevel::Error), 2);
    // `rfind` with position 0 can match only at the very start of the text, so a result of 0 means
    // "begins with".
    EXPECT_EQ(log.entries[0].text.rfind("[UIAnimation] Cannot play Alpha animation on element", 0),
              0u);
    EXPECT_EQ(log.entries[1].text.rfind("[UIAnimation] Cannot play Color animation on element", 0),
              0u);
    // Each names the part the object lacks.
    EXPECT_NE(log.entries[0].text.find("CanvasGroup"), std::string::npos);
    EXPECT_NE(log.entries[1].text.find("Graphic"), std::string::npos);
}

TEST_F(UIAnimationTest, ByIdOperationsMatchExactly) {
    UIAnimation* a = object->AddComponent<UIAnimation>();
    UIAnimation* b = object->AddComponent<UIAnimation>();
    a->id = "pulse";
    // The ids differ only in the case of one letter, so a match that ignored case would start both
    // tweens.
    b->id = "Pulse";
    a->toValue = b->toValue = 10;
    a->duration = b->duration = 1;
    UIAnimation::PlayAllById(object, "pulse");
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_FALSE(b->IsPlaying());
    // An id that nothing carries is a no-op and must not stop the others.
    UIAnimation::StopAllById(object, "nothing");
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_EQ(UIAnimation::GetAnimationsById(object, "Pulse"), std::vector<UIAnimation*>{b});
    UIAnimation::StopAllById(object, "pulse");
    EXPECT_FALSE(a->IsPlaying());
}

TEST_F(UIAnimationTest, PlayOnStartRunsAtTheFirstFrame) {
    UIAnimation* a = object->AddComponent<UIAnimation>();
    a->type = Type::ScaleX;
    a->fromValue = 2;
    a->toValue = 4;
    a->duration = 1;
    // The fields are filled in before the first frame, because that is when Start reads them.
    a->playOnStart = true;
    world.Frame(0.5);  // Start plays, the same frame's update advances it
    EXPECT_NEAR(object->Transform().localScale.x, 3, 1e-3);
    EXPECT_EQ(object->Transform().localScale.y, 1);
}

TEST_F(UIAnimationTest, SwapTextOnAHalfTransparentLabelEndsOpaque) {
    auto* label = object->AddComponent<Engine::Text>();
    label->text = "old";
    label->color = {0.2f, 0.4f, 0.6f, 0.5f};
    UIAnimation::SwapText(label, "new", 1);
    world.Frame(0.25);
    EXPECT_EQ(label->text, "old");
    // The old text fades out before it is replaced, starting from the label's own alpha of 0.5.
    EXPECT_LT(label->color.a, 0.5f);
    world.Frames(60);
    EXPECT_EQ(label->text, "new");
    // The new text fades in to full opacity and not back to 0.5. Only alpha is animated, so blue
    // keeps its 0.6.
    EXPECT_FLOAT_EQ(label->color.a, 1);
    EXPECT_FLOAT_EQ(label->color.b, 0.6f);
}

}  // namespace
}  // namespace Tavik::Testing
