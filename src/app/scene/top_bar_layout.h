// The header bar's measures, shared by its builders: the two balances stacked at the right leave
// the bar's middle free, so a title of usual length sits centred on the screen.
#pragma once

#include "engine/math_types.h"

namespace Orbelle::TopBarLayout {

inline constexpr float kHeight = 170;
// The back button's and the balances' vertical centre, from the bar's middle.
inline constexpr float kRowY = -10;
inline constexpr float kSideInset = 30;
// Each balance pill; the diamonds above the stars.
inline constexpr Engine::Vector2 kPillSize{240, 66};
inline constexpr float kUpperPillY = kRowY + 38;
inline constexpr float kLowerPillY = kRowY - 38;
inline constexpr float kPillIconSize = 48;
inline constexpr float kPillIconX = -kPillSize.x / 2 + 45;
inline constexpr float kPillTextLeft = 85;
inline constexpr float kPillFontSize = 40;
// The title's rect: clear of the back button on the left and of the pills on the right.
inline constexpr float kTitleLeft = 180;
inline constexpr float kTitleRight = kSideInset + kPillSize.x + 20;

}  // namespace Orbelle::TopBarLayout
