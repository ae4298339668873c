// The demo wheel's spin action and its result.
#include "rewards/demo.h"

#include <cstdio>

#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/weak.h"
#include "rewards/spin_wheel_control.h"

void Demo::spinwheel() {
    Engine::Button* button = buttonGuard.Resolve(uiSpinButton);
    if (!button) {
        return;
    }
    Engine::Weak<Demo> self(this);
    button->AddClickListener([self] {
        if (Demo* live = self.Live()) {
            live->OnSpinPressed();
        }
    });
}

void Demo::OnSpinPressed() {
    SpinWheelControl* control = wheelGuard.Resolve(wheel);
    // A second action of the same press finds the wheel turning: the spin it asks for is ignored.
    if (!control || control->IsSpinning()) {
        return;
    }
    if (Engine::Button* button = buttonGuard.Resolve(uiSpinButton)) {
        button->interactable = false;
    }
    if (Engine::Text* text = textGuard.Resolve(uiSpinButtonText)) {
        text->text = "Spinning";
    }
    Engine::Weak<Demo> self(this);
    control->SetEndHandler([self](const WheelPiece& piece) {
        if (Demo* live = self.Live()) {
            live->OnSpinEnded(piece);
        }
    });
    if (!control->Spin()) {
        // Nothing to spin for: the button comes back at once.
        OnSpinEndedWithoutPiece();
    }
}

void Demo::OnSpinEnded(const WheelPiece& piece) {
    char chance[32];
    std::snprintf(chance, sizeof chance, "%g", static_cast<double>(piece.Chance));
    Engine::Log::Info("[Demo] index " + std::to_string(piece.Index) + ", label " + piece.Label +
                      ", amount " + std::to_string(piece.Amount) + ", chance " + chance);
    OnSpinEndedWithoutPiece();
}

void Demo::OnSpinEndedWithoutPiece() {
    if (Engine::Button* button = buttonGuard.Resolve(uiSpinButton)) {
        button->interactable = true;
    }
    if (Engine::Text* text = textGuard.Resolve(uiSpinButtonText)) {
        text->text = "Spin";
    }
}
