// The policy popup's close handler.
#include "rewards/policypopup.h"

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/services.h"

void policypopup::onMenuClosed() {
    Engine::Log::Warning("policy accepted");
    GetServices().prefs->SetInt(policyKey, 1);
}
