// The home screen "main": a plain screen; when it first runs it only fits itself into the safe
// area (inherited). Its buttons (play, settings) are wired by the scene to the screen manager
// and the popup manager.
//
// The scene provides: the screen's `id` ("main") and its transitions, as for every screen.
#pragma once

#include "framework/screen.h"

namespace Tavik::Lintra {

class MainScreen : public Tavik::Screen {};

}  // namespace Tavik::Lintra
