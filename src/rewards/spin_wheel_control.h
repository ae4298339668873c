// The spin-wheel control: prize pieces in equal slices round a wheel, a weighted seeded pick, and
// an animated spin that eases out over a few seconds of game time and stops with the chosen piece
// under the pointer at the top; then the end handler is called with that piece.
//
// The scene provides: `pieces`, `wheelCircle` (the rectangle that turns; null: the spin is not
// drawn but still ends on time), `spinDuration` and `spinTurns`. Randomness comes from the scene's
// seeded source.
//
// Decisions:
//  - Piece i spans the slice from i/n to (i+1)/n of a turn clockwise from the top; the wheel turns
//    clockwise and comes to rest with the chosen piece's slice under the pointer, a little off its
//    middle (the offset is drawn too, so stops look natural and repeat with the seed).
//  - A spin asked for while one runs is ignored. A wheel whose pieces all have chance 0 (or no
//    pieces) cannot spin: Spin() returns false with an error logged, and no handler is called.
//  - The spin counts scaled game time: it stands still while a rewarded video stops the clock.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/component.h"
#include "framework/ui_component.h"
#include "rewards/reward_table.h"

namespace Engine {
class RandomSource;
class RectTransform;
}  // namespace Engine

class SpinWheelControl : public Engine::Component {
  public:
    using EndHandler = std::function<void(const WheelPiece&)>;

    std::vector<WheelPiece> pieces;
    Engine::RectTransform* wheelCircle = nullptr;
    // Seconds from the start of a spin to its stop.
    float spinDuration = 4;
    // Whole turns before the last part of a turn to the chosen piece.
    int spinTurns = 5;

    // Replaces the handler called once when a spin stops.
    void SetEndHandler(EndHandler handler) { endHandler = std::move(handler); }
    // Picks a piece and starts turning; false when a spin runs already or no piece can be chosen.
    bool Spin();
    bool IsSpinning() const { return spinning; }
    // No spin runs and some piece has a chance above 0.
    bool CanSpin() const;
    // The piece the running (or last) spin stops on.
    std::optional<int> ChosenIndex() const { return chosen; }

    // The index of the piece that `unitDraw` (uniform in [0, 1)) chooses, each piece with
    // probability Chance / the sum of all chances; none when every chance is 0 or below.
    static std::optional<int> PickPieceIndex(const std::vector<WheelPiece>& pieces,
                                             double unitDraw);
    // The wheel's rotation (degrees counter-clockwise, as RectTransform has it) that puts
    // `fractionOfSlice` (0..1) of piece `index`'s slice under the top pointer, at rest.
    static float RestingRotation(int index, int pieceCount, float fractionOfSlice);
    // Eased progress of a spin: fast at first, slowing to a stop (0 at 0, 1 at 1).
    static float EaseOut(float t);

  protected:
    void Update() override;

  private:
    Engine::RandomSource& Random();

    EndHandler endHandler;
    bool spinning = false;
    std::optional<int> chosen;
    double elapsed = 0;
    float startRotation = 0;
    float endRotation = 0;
    Tavik::GuardedSetting<Engine::RectTransform> circleGuard;
};
