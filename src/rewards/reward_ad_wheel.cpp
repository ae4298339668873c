// The demo wheel's ad handler.
#include "rewards/reward_ad_wheel.h"

#include "ads/home_screen.h"
#include "rewards/demo.h"

// A missing home screen or an unready ad leaves `reward` and the wheel untouched; a null `Demo`
// skips only the wheel.
void RewardAdWheel::ApplovinRewarded() {
    HomeScreen* ads = HomeScreen::instance;
    if (!ads || !ads->IsRewardedAdReady()) {
        return;
    }
    ads->ShowRewardedAd();
    reward = true;
    if (::Demo* demo = demoGuard.Resolve(Demo)) {
        demo->spinwheel();
    }
}
