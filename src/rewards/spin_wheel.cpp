// The paying wheel's spin action and result.
#include "rewards/spin_wheel.h"

#include "ads/home_screen.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/weak.h"
#include "framework/popup_manager.h"
#include "rewards/playfab_auth.h"
#include "rewards/playfab_game_controller.h"
#include "rewards/spin_wheel_control.h"

// Turns a button press into a rewarded ad and a wheel spin, then pays out the piece the wheel
// stops on. Spin locks the button, hands OnSpinEnded to the wheel control as its end handler and
// starts the wheel; the control calls back when the wheel stops, and that unlocks the button.
void SpinWheel::Start() {
    if (Engine::Button* button = buttonGuard.Resolve(_UISpineButton)) {
        Engine::Weak<SpinWheel> self(this);
        button->AddClickListener([self] {
            if (SpinWheel* live = self.Live()) {
                live->Spin();
            }
        });
    }
}

void SpinWheel::Spin() {
    // From here on, each path that leaves the wheel standing must make the button usable again;
    // otherwise OnSpinEnded does it.
    SetUsable(false);
    SpinWheelControl* control = wheelGuard.Resolve(wheel);
    if (control) {
        Engine::Weak<SpinWheel> self(this);
        // Set before the wheel starts. It replaces the earlier handler, so repeated presses do not
        // pay a piece twice.
        control->SetEndHandler([self](const WheelPiece& piece) {
            if (SpinWheel* live = self.Live()) {
                live->OnSpinEnded(piece);
            }
        });
    }
    HomeScreen* ads = HomeScreen::instance;
    // The test of control also covers the calls to it below, which use it unchecked.
    if (!ads || !ads->IsRewardedAdReady() || !control) {
        SetUsable(true);
        SetStatus(kNoAdText);
        return;
    }
    if (!control->CanSpin()) {
        // Content without a piece to win: the player's ad is not spent on a wheel that cannot turn.
        Engine::Log::Error("[SpinWheel] No piece of the wheel has a chance above 0; no ad is shown");
        SetUsable(true);
        return;
    }
    SetStatus("");
    ads->ShowRewardedAd();
    // The spin does not wait for the ad's reward.
    if (!control->Spin()) {
        // A refused spin calls no end handler, so nothing else would unlock the button.
        SetUsable(true);
    }
}

void SpinWheel::OnSpinEnded(const WheelPiece& piece) {
    SetUsable(true);
    // The label decides the currency by exact match: an amount of 50 labelled "Dimond" goes to the
    // wallet, and under another label it becomes 50 points.
    if (piece.Label == "Dimond") {
        if (PlayfabAuth::playfab) {
            PlayfabAuth::playfab->AddDimond(piece.Amount, "wheel");
        } else {
            Engine::Log::Error("[SpinWheel] No wallet: " + std::to_string(piece.Amount) +
                               " diamonds are not credited");
        }
    } else if (PlayfabGameController::Instance) {
        PlayfabGameController::Instance->AddPoint(piece.Amount, "wheel");
    } else {
        Engine::Log::Error("[SpinWheel] No satoshi controller: " + std::to_string(piece.Amount) +
                           " points are not credited");
    }
    // Written before the popup opens, so the popup comes up with the new amount.
    if (Engine::Text* text = textGuard.Resolve(_UIText)) {
        text->text = "you earn " + std::to_string(piece.Amount) + "!!";
    }
    if (Tavik::PopupManager* popups = Tavik::PopupManager::Instance()) {
        popups->Show("GetWheelGift");
    }
}

void SpinWheel::SetUsable(bool usable) {
    if (Engine::Button* button = buttonGuard.Resolve(_UISpineButton)) {
        button->interactable = usable;
    }
}

void SpinWheel::SetStatus(const std::string& text) {
    if (Engine::Text* status = statusGuard.Resolve(statusText)) {
        status->text = text;
    }
}
