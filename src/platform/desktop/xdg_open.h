// Opening a URL in the desktop's browser through xdg-open, run directly (no shell sees the URL).
#pragma once

#include <string>

namespace Engine {

// Starts `xdg-open URL` and returns at once; false (with the reason in `error`) when it could not
// be started. The child is reaped in the background.
bool OpenWithXdgOpen(const std::string& url, std::string* error);

}  // namespace Engine
