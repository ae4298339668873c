// A second, independent login at start that only reports how it went. It shares nothing with the
// wallet; both reach the same account because they send the same device id.
#pragma once

#include "engine/component.h"

class PlayfabManager : public Engine::Component {
  public:
    // Kept for the scene's wiring; reads nothing.
    void GetUserInternalData() {}

  protected:
    // Logs in with the device's id (creating the account when new): "Successfull login" on
    // success, the error report on failure.
    void Start() override;
};
