// The wheel's weighted pick, its resting angle and its spin: the pick follows the chances over many
// seeded spins, a piece of chance 0 never wins, and a spin stops with its piece under the pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "rewards/spin_wheel_control.h"

namespace Testing {
namespace {

// Builds one piece per chance with Index equal to its position and amounts 10, 20, 30 and so on,
// so a test can state a wheel by its chances alone.
std::vector<WheelPiece> Pieces(const std::vector<float>& chances) {
    std::vector<WheelPiece> pieces;
    for (size_t i = 0; i < chances.size(); ++i) {
        pieces.push_back({"Dimond", static_cast<int>(10 * (i + 1)), chances[i], static_cast<int>(i)});
    }
    return pieces;
}

TEST(SpinWheelControlTest, EachPiecesShareOfManySeededSpinsIsWithinOnePercentOfItsWeight) {
    // The chances are weights and need not add up to 100: in the wheel of 0, 0 and 3 the last
    // piece wins every time.
    const std::vector<std::vector<float>> wheels = {
        {26, 20, 18, 12, 10, 7, 5, 2}, {50, 0, 50}, {1, 99}, {0, 0, 3}, {33.3f, 33.3f, 33.4f}};
    constexpr int kSpins = 100'000;
    for (const auto& chances : wheels) {
        std::vector<WheelPiece> pieces = Pieces(chances);
        // The fixed seed makes each run draw the same numbers, so the test cannot fail by chance
        // on one run and pass on the next.
        Engine::RandomSource random(20261225);
        std::vector<int> wins(pieces.size(), 0);
        for (int i = 0; i < kSpins; ++i) {
            std::optional<int> index = SpinWheelControl::PickPieceIndex(pieces, random.NextDouble());
            ASSERT_TRUE(index);
            ++wins[static_cast<size_t>(*index)];
        }
        double total = 0;
        for (float chance : chances) {
            total += chance;
        }
        for (size_t i = 0; i < pieces.size(); ++i) {
            double share = static_cast<double>(wins[i]) / kSpins;
            // Dividing by the total turns the weight into the expected share. Over 100,000 draws
            // the standard deviation of a share is at most about 0.0016, so the 0.01 allowed is
            // more than six of them.
            double weight = chances[i] / total;
            EXPECT_NEAR(share, weight, 0.01) << "piece " << i;
            if (chances[i] == 0) {
                // A chance of 0 is checked exactly, since even a single win would lie within the
                // tolerance above.
                EXPECT_EQ(wins[i], 0) << "piece " << i << " has chance 0";
            }
        }
    }
}

TEST(SpinWheelControlTest, ThePickAtTheEdgesOfTheDraw) {
    // The total is 100, so a draw of 0.2999 falls at 29.99, inside the first 30, and 0.3 falls
    // exactly on the border and goes to the next piece with a chance. The zeros at both ends and
    // in the middle check that neither a border nor an extreme draw lands on a piece of chance 0.
    std::vector<WheelPiece> pieces = Pieces({0, 30, 0, 70, 0});
    EXPECT_EQ(SpinWheelControl::PickPieceIndex(pieces, 0.0), 1);
    EXPECT_EQ(SpinWheelControl::PickPieceIndex(pieces, 0.2999), 1);
    EXPECT_EQ(SpinWheelControl::PickPieceIndex(pieces, 0.3), 3);
    EXPECT_EQ(SpinWheelControl::PickPieceIndex(pieces, 0.9999999), 3);
    // With a total of 0, or with no pieces, there is nothing to pick and the result is empty
    // instead of some index.
    EXPECT_FALSE(SpinWheelControl::PickPieceIndex(Pieces({0, 0}), 0.5));
    EXPECT_FALSE(SpinWheelControl::PickPieceIndex({}, 0.5));
}

// A wheel of six pieces, 60 degrees each, with a 3-second spin; the end handler records the Index
// of each piece that a finished spin reports.
struct WheelWorld {
    WheelWorld() {
        Engine::GameObject* object = world.scene().CreateObject("wheel");
        control = object->AddComponent<SpinWheelControl>();
        control->pieces = Pieces({10, 20, 30, 40, 0, 25});
        control->wheelCircle = &object->Transform();
        control->spinDuration = 3;
        // The handler holds this object's address, so a WheelWorld must not be copied or moved
        // once it is built.
        control->SetEndHandler([this](const WheelPiece& piece) { ended.push_back(piece.Index); });
        world.Frames(1);
    }
    // The piece under the top pointer for the wheel's rotation.
    int PieceUnderPointer() const {
        float slice = 360.0f / static_cast<float>(control->pieces.size());
        // The rotation falls as the wheel turns, and fmod keeps the sign, so a full turn is added
        // to a negative rest. A rotation of -90 becomes 270, and 270 / 60 gives piece 4.
        float angle = std::fmod(control->wheelCircle->localRotation, 360.0f);
        if (angle < 0) {
            angle += 360;
        }
        return static_cast<int>(angle / slice);
    }

    TestWorld world;
    SpinWheelControl* control = nullptr;
    std::vector<int> ended;
};

TEST(SpinWheelControlTest, ASpinTurnsEasesOutAndStopsWithItsPieceUnderThePointer) {
    WheelWorld w;
    // Repeated spins of one wheel also start from the angle where the last one stopped, not just
    // from 0.
    for (int spin = 0; spin < 12; ++spin) {
        ASSERT_TRUE(w.control->Spin());
        EXPECT_FALSE(w.control->Spin()) << "a spin while spinning is ignored";
        float before = w.control->wheelCircle->localRotation;
        w.world.Frames(60);
        float afterOne = w.control->wheelCircle->localRotation;
        w.world.Frames(60);
        float afterTwo = w.control->wheelCircle->localRotation;
        // The rotation decreases, so both differences are positive, and the first 60 frames must
        // cover more than the next 60.
        EXPECT_GT(before - afterOne, afterOne - afterTwo) << "slows down";
        EXPECT_GT(afterOne - afterTwo, 0) << "still turning";
        // Brings the spin to 181 frames, one more than the 180 that make 3 seconds at 60 frames a
        // second.
        w.world.Frames(61);
        ASSERT_FALSE(w.control->IsSpinning());
        // One more entry per round shows that the handler ran exactly once for this spin.
        ASSERT_EQ(w.ended.size(), static_cast<size_t>(spin + 1));
        EXPECT_EQ(w.ended.back(), *w.control->ChosenIndex());
        EXPECT_EQ(w.PieceUnderPointer(), w.ended.back());
        EXPECT_NE(w.ended.back(), 4) << "chance 0";
    }
}

TEST(SpinWheelControlTest, AWheelWithNoChanceCannotSpin) {
    WheelWorld w;
    Engine::CapturingLog log;
    // Replaces the pieces after the start, so the refusal has to come from Spin itself, which logs
    // one error and leaves nothing running to end later.
    w.control->pieces = Pieces({0, 0, 0});
    EXPECT_FALSE(w.control->Spin());
    w.world.Frames(300);
    EXPECT_TRUE(w.ended.empty());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
}

TEST(SpinWheelControlTest, TheSpinStandsStillWhileTheGameClockIsStopped) {
    WheelWorld w;
    ASSERT_TRUE(w.control->Spin());
    w.world.scene().Clock().SetTimeScale(0);
    // Far more frames than a spin needs pass with the clock stopped. The spin must not count them,
    // and afterwards it finishes within its usual 181.
    w.world.Frames(600);
    EXPECT_TRUE(w.control->IsSpinning());
    w.world.scene().Clock().SetTimeScale(1);
    w.world.Frames(181);
    EXPECT_FALSE(w.control->IsSpinning());
}

}  // namespace
}  // namespace Testing
