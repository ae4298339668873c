// A designer-made curve: keyframes joined by cubic Hermite segments, as animation tools draw them.
// Used for tween easing (custom styles) and zoom curves.
#pragma once

#include <vector>

namespace Engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    // Slopes (value per unit of time) arriving at and leaving the key.
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    // Keys are sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keyframes);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Starts and ends flat.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // The curve at `time`; before the first key its value, after the last key its value; 0 when
    // the curve has no keys.
    float Evaluate(float time) const;
    bool Empty() const { return keys.empty(); }
    const std::vector<Keyframe>& Keys() const { return keys; }
    void AddKey(Keyframe key);

  private:
    std::vector<Keyframe> keys;
};

}  // namespace Engine
