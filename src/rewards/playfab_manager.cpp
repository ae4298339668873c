// The start-up login that only logs its outcome.
#include "rewards/playfab_manager.h"

#include "engine/backend_client.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/services.h"

// Builds one login request from the device id and hands it to the shared backend client; both
// callbacks only write to the log.
void PlayfabManager::Start() {
    Engine::Services& services = GetServices();
    // Either service may be null, and without the device there is no id to send.
    if (!services.backend || !services.device) {
        Engine::Log::Warning("[PlayfabManager] no backend in this build; not logging in");
        return;
    }
    Engine::LoginWithCustomIDRequest request;
    request.customId = services.device->UniqueId();
    request.createAccount = true;
    services.backend->LoginWithCustomID(
        request, this, [](const Engine::LoginResult&) { Engine::Log::Info("Successfull login"); },
        [](const Engine::PlayFabError& error) { Engine::Log::Error(error.GenerateErrorReport()); });
}
