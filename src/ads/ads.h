// A button handler that shows an interstitial (scene content decides which button calls it).
#pragma once

#include "engine/component.h"

class ads : public Engine::Component {
  public:
    // Shows the waiting interstitial through HomeScreen::instance; nothing when none waits or
    // no ad component runs.
    void showfullads();
};
