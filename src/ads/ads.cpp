// The interstitial button handler.
#include "ads/ads.h"

#include "ads/home_screen.h"

void ads::showfullads() {
    if (HomeScreen::instance) {
        HomeScreen::instance->ShowInterstitial();
    }
}
