// Routines on the game clock: timing at 1/60 s frames and at time scale 0, end-of-frame order,
// nesting, and stopping with their component.
#include <gtest/gtest.h>

#include "common/lifecycle_probe.h"
#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/log.h"

namespace {

using Journal = std::vector<std::string>;

// Component whose coroutines log when their waits end. Calling WaitThenMark or Repeat only yields
// a Routine; the tests hand it to StartRoutine to have it run under this component, whose removal
// or deactivation also stops it.
class Runner : public Engine::Component {
  public:
    // Frame counter values in the order the waits ended. An entry is added after the co_await, so
    // a routine stopped while waiting leaves none.
    std::vector<uint64_t> resumedOnFrames;

    Engine::Routine WaitThenMark(double seconds) {
        co_await Engine::WaitForSeconds(seconds);
        resumedOnFrames.push_back(GetScene()->Clock().FrameCount());
    }
    Engine::Routine Repeat(double seconds, int times) {
        for (int i = 0; i < times; ++i) {
            // Awaiting the inner routine holds this one until it finishes, so the waits run one
            // after another.
            co_await WaitThenMark(seconds);
        }
    }
};

struct Fixture {
    Testing::TestWorld world;
    // Initialised from world, so it must stay declared after it.
    Runner* runner = world.scene().CreateObject("runner")->AddComponent<Runner>();
};

TEST(Routine, QuarterSecondResumesOnFrameFifteenAtSixtyHertz) {
    Fixture f;
    f.runner->StartRoutine(f.runner->WaitThenMark(0.25));
    f.world.Frames(20);
    // 0.25 s * 60 frames per second = 15. The five further frames would reveal a second resume.
    EXPECT_EQ(f.runner->resumedOnFrames, (std::vector<uint64_t>{15}));
}

TEST(Routine, NestedRoutinesRunInSequenceWithoutDrift) {
    Fixture f;
    f.runner->StartRoutine(f.runner->Repeat(0.1, 5));
    f.world.Frames(40);
    // Each 0.1 s wait is 6 frames and must begin in the very frame the previous one ended. A frame
    // lost at each hand-over would give 6, 13, 20 instead.
    EXPECT_EQ(f.runner->resumedOnFrames, (std::vector<uint64_t>{6, 12, 18, 24, 30}));
}

TEST(Routine, TimeScaleZeroStopsWaitsAndOneResumesThem) {
    Fixture f;
    f.runner->StartRoutine(f.runner->WaitThenMark(0.1));
    f.world.Frames(3);
    f.world.scene().Clock().SetTimeScale(0);
    f.world.Frames(100);
    EXPECT_TRUE(f.runner->resumedOnFrames.empty());
    f.world.scene().Clock().SetTimeScale(1);
    f.world.Frames(3);
    // The frame counter keeps running at time scale 0 although game time stands still. Three
    // frames of the wait pass before the pause and three after it: 3 + 100 + 3 = 106.
    EXPECT_EQ(f.runner->resumedOnFrames, (std::vector<uint64_t>{106}));
}

TEST(Routine, ZeroSecondsAndWaitUntilResumeInALaterFrame) {
    Fixture f;
    bool ready = false;
    std::vector<std::string> order;
    // A coroutine lambda reaches its captures through the lambda object, so it needs a named local
    // that lives as long as the routine runs. A temporary would be gone after the first
    // suspension.
    auto body = [&]() -> Engine::Routine {
        co_await Engine::WaitForSeconds(0);
        order.push_back("zero:" + std::to_string(f.world.scene().Clock().FrameCount()));
        co_await Engine::WaitUntil([&] { return ready; });
        order.push_back("until:" + std::to_string(f.world.scene().Clock().FrameCount()));
    };
    f.runner->StartRoutine(body());
    f.world.Frames(3);
    ready = true;
    f.world.Frames(1);
    // A wait of zero seconds still suspends, resuming in frame 1 and not inside StartRoutine. The
    // flag is set after frame 3, so the predicate first sees it in frame 4.
    EXPECT_EQ(order, (std::vector<std::string>{"zero:1", "until:4"}));
}

TEST(Routine, EndOfFrameResumesAfterEveryUpdateOfThatFrame) {
    Testing::TestWorld world;
    Journal journal;
    Engine::GameObject* object = world.scene().CreateObject("o");
    auto* probe = object->AddComponent<Testing::LifecycleProbe>("p", journal);
    auto body = [&]() -> Engine::Routine {
        co_await Engine::WaitForEndOfFrame();
        journal.push_back("end-of-frame");
    };
    world.Frames(1);
    probe->onUpdate = [&] {
        probe->StartRoutine(body());
        probe->onUpdate = nullptr;
    };
    // Drops whatever the first frame logged, so the comparison covers the second frame alone.
    journal.clear();
    world.Frames(1);
    EXPECT_EQ(journal, (Journal{"p.Update", "end-of-frame"}));
}

TEST(Routine, RemovedComponentsRoutineStopsAtOnceAndFreesItsFrames) {
    Fixture f;
    int resumed = 0;
    auto body = [&]() -> Engine::Routine {
        for (;;) {
            co_await Engine::NextFrame();
            ++resumed;
        }
    };
    f.runner->StartRoutine(body());
    f.world.Frames(2);
    EXPECT_EQ(resumed, 2);
    Engine::Scene::Destroy(f.runner->GetGameObject());
    // Checked before another frame runs: destroying the object has to remove the routine at once,
    // not at the next update.
    EXPECT_EQ(f.world.scene().Routines().Count(), 0u);
    f.world.Frames(3);
    EXPECT_EQ(resumed, 2);
}

TEST(Routine, RoutineThatDestroysItsOwnObjectEndsCleanly) {
    Fixture f;
    bool afterDestroy = false;
    auto body = [&]() -> Engine::Routine {
        co_await Engine::NextFrame();
        // The coroutine is still executing here, so its frame has to survive until the next
        // co_await suspends it. After that it must not be resumed, which afterDestroy checks.
        Engine::Scene::Destroy(f.runner->GetGameObject());
        co_await Engine::NextFrame();
        afterDestroy = true;
    };
    f.runner->StartRoutine(body());
    f.world.Frames(4);
    EXPECT_FALSE(afterDestroy);
    EXPECT_EQ(f.world.scene().RootCount(), 0u);
}

TEST(Routine, StopByIdAndDeactivationBothStopIt) {
    Fixture f;
    Engine::RoutineId first = f.runner->StartRoutine(f.runner->WaitThenMark(0.05));
    f.runner->StopRoutine(first);
    f.runner->StartRoutine(f.runner->WaitThenMark(0.05));
    f.runner->GetGameObject()->SetActive(false);
    // Reactivating the object does not bring back routines stopped by the deactivation. Ten frames
    // are well past the 3 that a 0.05 s wait needs.
    f.runner->GetGameObject()->SetActive(true);
    f.world.Frames(10);
    EXPECT_TRUE(f.runner->resumedOnFrames.empty());
}

TEST(Routine, StartingOnAnInactiveObjectIsRefusedWithAnError) {
    Fixture f;
    Engine::CapturingLog log;
    f.runner->GetGameObject()->SetActive(false);
    // 0 is the id returned when nothing was started.
    EXPECT_EQ(f.runner->StartRoutine(f.runner->WaitThenMark(0.1)), 0u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "inactive"));
}

TEST(Routine, SceneDroppedWithSuspendedRoutinesLeaksNothing) {
    // Run under the sanitizer build: a leaked coroutine frame fails it.
    auto f = std::make_unique<Fixture>();
    f->runner->StartRoutine(f->runner->Repeat(10, 3));
    f->world.Frames(1);
    // Repeat and the WaitThenMark it awaits are both suspended, since 10 s is 600 frames, yet the
    // count is 1: a nested routine is not counted separately.
    EXPECT_EQ(f->world.scene().Routines().Count(), 1u);
    f.reset();
}

}  // namespace

namespace {

TEST(RoutineHazards, APredicateThatStopsRoutinesDoesNotFreeWhatIsBeingWalked) {
    Fixture f;
    Engine::RoutineId other = f.runner->StartRoutine(f.runner->WaitThenMark(100));
    bool checked = false;
    auto body = [&]() -> Engine::Routine {
        co_await Engine::WaitUntil([&] {
            // Runs while the scheduler is evaluating this very predicate, and stops both the
            // routine that owns it and the other one. The predicate's storage must therefore stay
            // alive until the call returns.
            f.runner->StopAllRoutines();
            checked = true;
            return false;
        });
    };
    f.runner->StartRoutine(body());
    f.world.Frames(3);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(f.world.scene().Routines().IsRunning(other));
    EXPECT_EQ(f.world.scene().Routines().Count(), 0u);
}

TEST(RoutineHazards, AnEndlessWaitNeverResumes) {
    Fixture f;
    // 1e300 seconds exceeds any 64-bit tick count, so the conversion must not wrap round to a
    // deadline already passed.
    f.runner->StartRoutine(f.runner->WaitThenMark(1e300));
    f.world.Frames(5);
    EXPECT_TRUE(f.runner->resumedOnFrames.empty());
}

}  // namespace
