// Closes the privacy-policy popup: records that the player accepted it.
//
// The scene provides: `policyKey` (the preference key; default "policy").
#pragma once

#include <string>

#include "engine/component.h"

class policypopup : public Engine::Component {
  public:
    std::string policyKey = "policy";

    // Logs the warning "policy accepted" and stores the int 1 under `policyKey`; nothing reads it.
    void onMenuClosed();
};
