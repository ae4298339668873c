// The back arrow's click and its fades on leaving and reaching home.
#include "framework/screen_back_button.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "framework/screen_manager.h"
#include "framework/ui_animation.h"

namespace Tavik {

// Links the arrow's click to the screen manager's Back and lets the manager's switch announcements
// drive the arrow's opacity. A click changes no opacity itself: it asks for a switch, and the
// announcement of that switch starts a fade if the home screen is at either end. Without a manager
// at start, the arrow stays at alpha 0 and hears of no switches.
void ScreenBackButton::Start() {
    if (auto* button = GetGameObject()->GetComponent<Engine::Button>()) {
        Engine::Weak<ScreenBackButton> self(this);
        button->AddClickListener([self] {
            if (ScreenBackButton* live = self.Live()) {
                live->OnButtonClicked();
            }
        });
    } else {
        Engine::Log::Error("[ScreenBackButton] There is no Button component on " +
                           GetGameObject()->Name());
    }
    // The manager's first show replaces no screen and so announces no switch; the arrow has to be
    // made clear here to match the home screen.
    CG()->alpha = 0;
    if (ScreenManager* manager = ScreenManager::Instance()) {
        manager->OnSwitchingScreens.Add(this,
                                        [this](const std::string& from, const std::string& to) {
                                            OnSwitchingScreens(from, to);
                                        });
    }
}

void ScreenBackButton::OnButtonClicked() {
    if (ScreenManager* manager = ScreenManager::Instance()) {
        manager->Back();
    }
}

void ScreenBackButton::OnSwitchingScreens(const std::string& fromScreenId,
                                          const std::string& toScreenId) {
    ScreenManager* manager = ScreenManager::Instance();
    if (!manager) {
        return;
    }
    // With home "main", going from "main" to "bundles" fades the arrow in and returning fades it
    // out. A switch between two other screens matches neither test and leaves it as it is.
    if (toScreenId == manager->HomeScreenId()) {
        Fade(1, 0);
    } else if (fromScreenId == manager->HomeScreenId()) {
        Fade(0, 1);
    }
}

void ScreenBackButton::Fade(float from, float to) {
    UIAnimation* fade =
        UIAnimation::GetUIAnimation(CG()->GetGameObject(), UIAnimation::Type::Alpha);
    fade->duration = fadeDuration;
    fade->style = UIAnimation::Style::EaseOut;
    fade->startOnFirstFrame = true;
    // The fade starts from the given value, not from whatever alpha the arrow has at that moment.
    fade->useCurrentFrom = false;
    fade->destroyOnFinish = true;
    fade->fromValue = from;
    fade->toValue = to;
    fade->Play();
}

}  // namespace Tavik
