// The progress bar: its width rule, the end-of-frame set and the animated change.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "framework/progress_bar.h"
#include "framework/ui_animation.h"

namespace Tavik::Testing {
namespace {

// Drives a progress bar whose fill width is computed from its track, 460 units wide here. A plain
// set is held until the end of the frame, or until the bar is active and enabled again, while an
// animated change shows its start at once and replaces a held value. The fixture builds the track
// and fill on a canvas, and tests step frames and read the width.
constexpr float kTrackWidth = 460;

class ProgressBarTest : public ::testing::Test {
  protected:
    ProgressBarTest() {
        Engine::GameObject* canvas = world.scene().CreateObject("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        track = canvas->CreateChild("track");
        track->Transform().sizeDelta = {kTrackWidth, 20};
        Engine::GameObject* fill = track->CreateChild("bar");
        fill->Transform().anchorMin = {0, 0};
        // Both horizontal anchors lie on the track's left edge, so sizeDelta.x is the fill's whole
        // width.
        fill->Transform().anchorMax = {0, 1};
        fill->Transform().pivot = {0, 0.5f};
        // The 7 lets a later check show that setting progress leaves the vertical size alone.
        fill->Transform().sizeDelta = {0, 7};
        progress = track->AddComponent<ProgressBar>();
        progress->barFillArea = &track->Transform();
        progress->bar = &fill->Transform();
        // Gets the first frame out of the way, so the tests start from a bar that has already run.
        world.Frames(1);
    }
    float Width() const { return progress->bar->sizeDelta.x; }

    ::Testing::TestWorld world;
    Engine::GameObject* track = nullptr;
    ProgressBar* progress = nullptr;
};

// An empty bar has no fill; any progress at all shows at least minSize.
TEST_F(ProgressBarTest, WidthIsNoneAtZeroAndGrowsFromMinSizeToTheTrack) {
    struct Case {
        float progress;
        float width;
    };
    // The default minSize is 60 and the other 400 units grow with progress: 0.5 gives 60 + 200 =
    // 260. Zero and below give no fill at all, not the minimum.
    for (Case c : {Case{0, 0}, Case{-0.1f, 0}, Case{0.001f, 60 + 400 * 0.001f},
                   Case{0.3f, 60 + 400 * 0.3f}, Case{0.5f, 260}, Case{1, kTrackWidth}}) {
        EXPECT_FLOAT_EQ(progress->GetBarWidth(c.progress), c.width) << c.progress;
    }
    progress->minSize = 100;
    EXPECT_FLOAT_EQ(progress->GetBarWidth(0.5f), 100 + 360 * 0.5f);
    EXPECT_FLOAT_EQ(progress->GetBarWidth(0), 0);
}

TEST_F(ProgressBarTest, SetProgressAppliesAtTheEndOfTheFrameAndTheLastCallWins) {
    progress->SetProgress(0.3f);
    progress->SetProgress(0.5f);
    EXPECT_FLOAT_EQ(Width(), 0) << "not before layout has run";
    world.Frames(1);
    EXPECT_FLOAT_EQ(Width(), 260);
    EXPECT_FLOAT_EQ(progress->bar->sizeDelta.y, 7);
    // More frames must not change a value that has already been applied.
    world.Frames(2);
    EXPECT_FLOAT_EQ(Width(), 260);
}

// An inactive track may not be laid out: its width is read only once the bar is back.
TEST_F(ProgressBarTest, AnInactiveBarKeepsTheValueUntilTheEndOfTheFrameItIsEnabledIn) {
    track->SetActive(false);
    progress->SetProgress(1);
    world.Frames(2);
    EXPECT_FLOAT_EQ(Width(), 0);
    // At full progress the fill equals the track, so 660 rather than 460 shows that the width was
    // read late.
    track->Transform().sizeDelta.x = 660;  // Laid out anew before it shows.
    track->SetActive(true);
    EXPECT_FLOAT_EQ(Width(), 0) << "not before layout has run";
    world.Frames(1);
    EXPECT_FLOAT_EQ(Width(), 660);

    // Disables the component while its object stays active, the other way a bar can be unable to
    // apply a value.
    progress->SetEnabled(false);
    progress->SetProgress(0);
    world.Frames(1);
    EXPECT_FLOAT_EQ(Width(), 660) << "a disabled bar waits too";
    progress->SetEnabled(true);
    world.Frames(1);
    EXPECT_FLOAT_EQ(Width(), 0);
}

TEST_F(ProgressBarTest, ASetCutOffByDeactivationIsAppliedOnceActiveAgain) {
    progress->SetProgress(0.5f);
    // Deactivated before the frame ends, so the set is still pending when the bar goes away.
    track->SetActive(false);
    world.Frames(1);
    EXPECT_FLOAT_EQ(Width(), 0);
    track->SetActive(true);
    world.Frames(1);
    EXPECT_FLOAT_EQ(Width(), 260);
}

TEST_F(ProgressBarTest, AnimationReplacesAValueKeptWhileInactive) {
    track->SetActive(false);
    progress->SetProgress(0.5f);
    // Runs from 0.2 to 1 over ten seconds with no delay. After 0.1 seconds the width is a little
    // above 140, while the kept 0.5 would have made it 260.
    progress->SetProgressAnimated(0.2f, 1, 10, 0);
    track->SetActive(true);
    world.Frame(0.1);
    EXPECT_GT(Width(), progress->GetBarWidth(0.2f));
    EXPECT_LT(Width(), 180) << "the kept value must not overwrite the animation";
}

TEST_F(ProgressBarTest, AnimatedChangeWaitsItsDelayThenGrows) {
    progress->SetProgress(0);
    // From 0.5 to 1 in half a second after a quarter-second delay. It also cancels the set to 0
    // made just before.
    progress->SetProgressAnimated(0.5f, 1, 0.5f, 0.25f);
    EXPECT_FLOAT_EQ(Width(), progress->GetBarWidth(0.5f)) << "the start shows at once";
    world.Frames(1);
    EXPECT_FLOAT_EQ(Width(), progress->GetBarWidth(0.5f))
        << "a pending set is replaced, and the delay not yet over";
    world.Frame(0.25);
    world.Frame(0.25);
    // The delay is over and about half of the growth is done, so the width lies strictly between
    // start and end.
    EXPECT_GT(Width(), 260);
    EXPECT_LT(Width(), kTrackWidth);
    world.Frame(0.3);
    EXPECT_FLOAT_EQ(Width(), kTrackWidth);
    // Looked up by object and animation type; null means that no width animation is left on the
    // fill.
    EXPECT_EQ(UIAnimation::GetAnimation(progress->bar->GetGameObject(), UIAnimation::Type::Width),
              nullptr)
        << "the animation removes itself";
}

}  // namespace
}  // namespace Tavik::Testing
