// The hint-for-ad handler.
#include "ads/ad_hits.h"

#include "ads/home_screen.h"
#include "engine/log.h"
#include "puzzle/game_manager.h"

// The hint depends on an ad being ready, not on how showing it went; the manager is resolved only
// after the show call.
void AdHits::ApplovinRewarded() {
    HomeScreen* ads = HomeScreen::instance;
    if (ads && ads->IsRewardedAdReady()) {
        ads->ShowRewardedAd();
        if (Tavik::Lintra::GameManager* manager = managerGuard.Resolve(gameManager)) {
            manager->GiveHints(1);
        }
    }
    Engine::Log::Info("should show reward");
}
