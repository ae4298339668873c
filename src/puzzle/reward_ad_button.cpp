// The rewarded-ad button's wiring and its show/hide pair.
#include "puzzle/reward_ad_button.h"

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/weak.h"

namespace Tavik::Lintra {

Engine::Button* RewardAdButton::Button() const {
    return GetGameObject()->GetComponent<Engine::Button>();
}

void RewardAdButton::Awake() {
    if (Engine::Button* button = Button()) {
        // The listener holds a weak handle instead of `this`, so a press that arrives after the
        // component is gone finds no live object and does nothing.
        Engine::Weak<RewardAdButton> self(this);
        button->AddClickListener([self] {
            if (RewardAdButton* live = self.Live()) {
                live->OnClick();
            }
        });
    }
    // The listener is already attached by now, so OnRewardAdLoaded only has to reactivate the
    // object.
    GetGameObject()->SetActive(false);
}

void RewardAdButton::OnRewardAdLoaded() {
    GetGameObject()->SetActive(true);
}

void RewardAdButton::OnRewardAdClosed() {
    GetGameObject()->SetActive(false);
}

}  // namespace Tavik::Lintra
