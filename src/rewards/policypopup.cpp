// The policy popup's close handler.
#include "rewards/policypopup.h"

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/services.h"

void policypopup::onMenuClosed() {
    Engine::Log::Warning("policy accepted");
    Engine::PreferenceStore& prefs = *GetServices().prefs;
    prefs.SetInt(policyKey, 1);
    // Written through at once: the consent holds even if the app is killed right after.
    prefs.Flush();
}
