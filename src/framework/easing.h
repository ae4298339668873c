// The framework's two easing functions, on t in 0..1.
#pragma once

namespace Tavik::Utilities {

// t cubed: slow start.
float EaseIn(float t);
// 1 - (1 - t) cubed: slow end.
float EaseOut(float t);

}  // namespace Tavik::Utilities
