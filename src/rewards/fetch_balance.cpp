// The main menu's satoshi balance.
#include "rewards/fetch_balance.h"

#include "engine/ui/text.h"
#include "rewards/playfab_game_controller.h"

// Copies the satoshi controller's balance text to the menu label every frame and passes the redeem
// press on to that controller, which is looked up each time because it may not exist yet.
void fetchBalance::Awake() {
    instance = this;
    labelGuard.Resolve(MenuSatValueTxt);
}

void fetchBalance::Start() {
    ShowBalance();
}

void fetchBalance::Update() {
    ShowBalance();
}

void fetchBalance::ShowBalance() {
    PlayfabGameController* controller = PlayfabGameController::Instance;
    Engine::Text* label = labelGuard.Resolve(MenuSatValueTxt);
    if (controller && label) {
        label->text = controller->BalanceText();
    }
}

void fetchBalance::RedeemPanel() {
    if (PlayfabGameController* controller = PlayfabGameController::Instance) {
        controller->OpenWithdrawPanel();
    }
}

void fetchBalance::OnDestroy() {
    Unregister();
}

fetchBalance::~fetchBalance() {
    Unregister();
}

void fetchBalance::Unregister() {
    // Runs from both OnDestroy and the destructor; the check makes the second call harmless and
    // spares a newer instance.
    if (instance == this) {
        instance = nullptr;
    }
}
