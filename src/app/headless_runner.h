// The game without a window: fixed-length frames, a temporary data folder by default.
#pragma once

#include "app/app_options.h"

namespace Orbelle {

// Runs the game without a window; returns the process exit code.
int RunHeadless(const AppOptions& options);

}  // namespace Orbelle
