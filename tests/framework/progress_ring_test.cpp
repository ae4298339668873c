// The progress ring: the two halves' rotations for a progress, and its first run.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "engine/game_object.h"
#include "framework/progress_ring.h"

namespace Tavik::Testing {
namespace {

// Checks how a ring made of two rotating halves shows a progress. The fixture gives both halves
// odd starting angles, and tests either set a progress directly or let the first frame run. That
// first run shows zero unless a progress was set before it.
class ProgressRingTest : public ::testing::Test {
  protected:
    ProgressRingTest() {
        Engine::GameObject* object = world.scene().CreateObject("ring");
        ring = object->AddComponent<ProgressRing>();
        ring->firstHalf = &object->CreateChild("firstHalf")->Transform();
        ring->secondHalf = &object->CreateChild("secondHalf")->Transform();
        // Angles that match no expected result, so a ring that never wrote them would fail.
        ring->firstHalf->localRotation = 12;
        ring->secondHalf->localRotation = 34;
    }

    ::Testing::TestWorld world;
    ProgressRing* ring = nullptr;
};

TEST_F(ProgressRingTest, HalvesRotateFromHalfTurnToZero) {
    struct Case {
        float progress;
        float first;
        float second;
    };
    // The first half turns from 180 to 0 while progress goes to 0.5, then the second does the
    // same: 0.75 gives 0 and 90. Values outside 0 to 1 are clamped.
    for (Case c : {Case{0, 180, 180}, Case{0.25f, 90, 180}, Case{0.5f, 0, 180}, Case{0.75f, 0, 90},
                   Case{1, 0, 0}, Case{1.5f, 0, 0}, Case{-0.5f, 180, 180}}) {
        ring->SetProgress(c.progress);
        EXPECT_FLOAT_EQ(ring->firstHalf->localRotation, c.first) << c.progress;
        EXPECT_FLOAT_EQ(ring->secondHalf->localRotation, c.second) << c.progress;
    }
}

TEST_F(ProgressRingTest, FirstRunShowsZero) {
    world.Frames(1);
    EXPECT_FLOAT_EQ(ring->firstHalf->localRotation, 180);
    EXPECT_FLOAT_EQ(ring->secondHalf->localRotation, 180);
}

TEST_F(ProgressRingTest, AProgressSetBeforeTheFirstRunIsKept) {
    // The first run must not reset the ring to zero.
    ring->SetProgress(0.75f);
    world.Frames(1);
    EXPECT_FLOAT_EQ(ring->firstHalf->localRotation, 0);
    EXPECT_FLOAT_EQ(ring->secondHalf->localRotation, 90);
}

}  // namespace
}  // namespace Tavik::Testing
