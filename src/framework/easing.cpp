// The cubic easing curves.
#include "framework/easing.h"

namespace Tavik::Utilities {

float EaseIn(float t) {
    return t * t * t;
}

float EaseOut(float t) {
    float u = 1 - t;
    return 1 - u * u * u;
}

}  // namespace Tavik::Utilities
