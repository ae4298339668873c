// The game in a desktop window (built when SDL2 is available).
#pragma once

#include "app/app_options.h"

namespace Orbelle {

// Opens the window, runs the game until the window closes, tears it down; returns the process
// exit code. With no display it prints how to run under Xvfb or headless and returns 1.
int RunWindowed(const AppOptions& options);

}  // namespace Orbelle
