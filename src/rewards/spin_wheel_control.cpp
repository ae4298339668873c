// The wheel's weighted pick and its eased spin.
#include "rewards/spin_wheel_control.h"

#include <cmath>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/services.h"

namespace {

// Where in the chosen slice the wheel may stop: away from its borders, so the pointer is never
// read as lying on the neighbour.
constexpr float kSliceMargin = 0.15f;

}  // namespace

std::optional<int> SpinWheelControl::PickPieceIndex(const std::vector<WheelPiece>& pieces,
                                                    double unitDraw) {
    double total = 0;
    for (const WheelPiece& piece : pieces) {
        total += piece.Chance > 0 ? piece.Chance : 0;
    }
    if (!(total > 0)) {
        return std::nullopt;
    }
    double target = unitDraw * total;
    double reached = 0;
    std::optional<int> last;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!(pieces[i].Chance > 0)) {
            continue;
        }
        reached += pieces[i].Chance;
        last = static_cast<int>(i);
        if (target < reached) {
            return last;
        }
    }
    // Rounding at the top end lands on the last piece that can be chosen.
    return last;
}

float SpinWheelControl::RestingRotation(int index, int pieceCount, float fractionOfSlice) {
    float slice = 360.0f / static_cast<float>(pieceCount);
    // Turning counter-clockwise by R brings the point R degrees clockwise from the top under it.
    return (static_cast<float>(index) + fractionOfSlice) * slice;
}

float SpinWheelControl::EaseOut(float t) {
    float clamped = t < 0 ? 0 : (t > 1 ? 1 : t);
    float left = 1 - clamped;
    return 1 - left * left * left;
}

Engine::RandomSource& SpinWheelControl::Random() {
    return *GetServices().random;
}

bool SpinWheelControl::CanSpin() const {
    return !spinning && PickPieceIndex(pieces, 0).has_value();
}

bool SpinWheelControl::Spin() {
    if (spinning) {
        return false;
    }
    std::optional<int> index = PickPieceIndex(pieces, Random().NextDouble());
    if (!index) {
        Engine::Log::Error("[SpinWheelControl] No piece has a chance above 0; the wheel cannot spin");
        return false;
    }
    float within = kSliceMargin + static_cast<float>(Random().NextDouble()) * (1 - 2 * kSliceMargin);
    float rest = RestingRotation(*index, static_cast<int>(pieces.size()), within);
    Engine::RectTransform* circle = circleGuard.Resolve(wheelCircle);
    startRotation = circle ? std::fmod(circle->localRotation, 360.0f) : 0;
    if (startRotation < 0) {
        startRotation += 360;
    }
    // Rotation decreases: the wheel turns clockwise, as the eye expects of a prize wheel.
    float end = rest - 360.0f * static_cast<float>(spinTurns > 0 ? spinTurns : 0);
    while (end > startRotation - 360.0f) {
        end -= 360.0f;
    }
    endRotation = end;
    chosen = index;
    elapsed = 0;
    spinning = true;
    if (circle) {
        circle->localRotation = startRotation;
    }
    return true;
}

void SpinWheelControl::Update() {
    if (!spinning) {
        return;
    }
    elapsed += GetScene()->Clock().DeltaTime();
    float t = spinDuration > 0 ? static_cast<float>(elapsed / spinDuration) : 1;
    if (Engine::RectTransform* circle = circleGuard.Resolve(wheelCircle)) {
        circle->localRotation = startRotation + (endRotation - startRotation) * EaseOut(t);
    }
    if (t < 1) {
        return;
    }
    spinning = false;
    if (endHandler && chosen && *chosen < static_cast<int>(pieces.size())) {
        // A copy: the handler may set a new one or spin again.
        EndHandler handler = endHandler;
        handler(pieces[static_cast<size_t>(*chosen)]);
    }
}
