// The hint-for-ad button handler: with a rewarded ad waiting it shows the ad and grants one hint at
// once, without waiting for the ad's end (so a hint is granted even when the ad is closed at once).
//
// The scene provides: `gameManager` (may be null: then the ad shows and no hint is granted).
#pragma once

#include "engine/component.h"
#include "framework/ui_component.h"

namespace Tavik::Lintra {
class GameManager;
}

class AdHits : public Engine::Component {
  public:
    Tavik::Lintra::GameManager* gameManager = nullptr;

    // With a rewarded ad ready: HomeScreen.ShowRewardedAd() and one hint; in every case then logs
    // "should show reward". With none ready nothing is granted and no load is started.
    void ApplovinRewarded();

  private:
    Tavik::GuardedSetting<Tavik::Lintra::GameManager> managerGuard;
};
