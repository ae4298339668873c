// The one test of whether a first completion earns diamonds today, shared by the progress manager
// (which sends the award) and the level-complete popup (which counts it and pops the diamond).
#pragma once

#include "rewards/playfab_auth.h"
#include "timers/g_manger.h"

namespace Tavik::Lintra {

// The daily limit is in force (the wallet's title data said so).
inline bool IsDailyLimitInForce() {
    return PlayfabAuth::playfab && PlayfabAuth::playfab->limitation;
}

// Earning is open unless the limit is in force and today's allowance is used up. Without a
// daily counter in the scene there is no allowance to use up.
inline bool IsEarningOpen() {
    bool canEarn = !GManger::GM || GManger::GM->canEarn;
    return canEarn || !IsDailyLimitInForce();
}

}  // namespace Tavik::Lintra
