// The daily reward's claim, notice and stored index.
#include "rewards/daily_reward.h"

#include <chrono>
#include <cstdio>

#include "engine/device_clock.h"
#include "engine/device_zone.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/services.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/weak.h"
#include "rewards/playfab_auth.h"
#include "timers/time_cash_out_mnager.h"

// Pays out the reward table one entry per claim and keeps the position in the preference store.
// Start loads and checks the index and binds the button; after that Update polls the button each
// frame and switches the notice to match, so nothing has to announce the end of the cooldown.
// ClaimButton uses the same index the notice shows, then advances and stores it. Both scene
// objects and the wallet are looked up at each use, because they can be absent.
void DailyReward::Start() {
    Engine::PreferenceStore& prefs = *GetServices().prefs;
    nextRewardIndex = prefs.GetInt(kNextRewardKey, 0);
    // The index is checked against the table only when there is one, so an empty table leaves the
    // stored position alone. With 7 entries the valid range is 0 to 6, and a stored 7 goes back to
    // 0.
    if (HasTable() && (nextRewardIndex < 0 || nextRewardIndex >= rewards.rewardCount())) {
        Engine::Log::Warning("[DailyReward] The stored next reward " +
                             std::to_string(nextRewardIndex) + " is outside the table of " +
                             std::to_string(rewards.rewardCount()) + "; starting over at 0");
        nextRewardIndex = 0;
        prefs.SetInt(kNextRewardKey, 0);
        prefs.Flush();
    }
    if (!HasTable()) {
        Engine::Log::Error("[DailyReward] The reward table is empty; no daily reward is paid");
    }
    DesactiveReword();
    if (Engine::Button* button = buttonGuard.Resolve(claimButton)) {
        button->RemoveAllClickListeners();
        // The button can outlive this component, so the listener holds a weak reference and does
        // nothing once the component is gone.
        Engine::Weak<DailyReward> self(this);
        button->AddClickListener([self] {
            if (DailyReward* live = self.Live()) {
                live->ClaimButton();
            }
        });
    }
}

void DailyReward::Update() {
    Engine::Button* button = buttonGuard.Resolve(claimButton);
    if (button && button->IsInteractable() && HasTable()) {
        ActiveReword();
    } else {
        DesactiveReword();
    }
}

void DailyReward::ActiveReword() {
    if (Engine::GameObject* notice = noticeGuard.Resolve(rewardsNotifcation)) {
        notice->SetActive(true);
    }
    if (Engine::Text* amount = amountGuard.Resolve(textAmount); amount && HasTable()) {
        // Written again on every frame the notice is up, so the text follows the index without a
        // separate refresh after a claim.
        amount->text = "+" + std::to_string(rewards.GetReward(nextRewardIndex).amount);
    }
}

void DailyReward::DesactiveReword() {
    if (Engine::GameObject* notice = noticeGuard.Resolve(rewardsNotifcation)) {
        notice->SetActive(false);
    }
}

void DailyReward::ClaimButton() {
    if (!HasTable()) {
        return;
    }
    if (TimeCashOutMnager* cooldown = timeGuard.Resolve(time)) {
        cooldown->rewardClicked();
    }
    // Read before the index advances: the amount paid has to be the one the notice promised.
    int amount = rewards.GetReward(nextRewardIndex).amount;
    if (PlayfabAuth::playfab) {
        // No answer callback is passed, so the wallet stores the award itself if it is not ready
        // yet.
        PlayfabAuth::playfab->AddDimond(amount, "daily");
    } else {
        Engine::Log::Error("[DailyReward] No wallet: the daily reward of " +
                           std::to_string(amount) + " is not credited");
    }
    nextRewardIndex += 1;
    // With 7 entries, a claim at index 6 gives 7, which wraps to 0.
    if (nextRewardIndex >= rewards.rewardCount()) {
        nextRewardIndex = 0;
    }
    Engine::PreferenceStore& prefs = *GetServices().prefs;
    prefs.SetInt(kNextRewardKey, nextRewardIndex);
    prefs.SetString(kClaimTimeKey, LocalClaimTime());
    // Written through at once, so an app killed now pays the next entry next time.
    prefs.Flush();
    if (Engine::Button* button = buttonGuard.Resolve(claimButton)) {
        button->interactable = false;
    }
    DesactiveReword();
}

std::string DailyReward::LocalClaimTime() const {
    const Engine::Services& services = GetServices();
    if (!services.deviceClock) {
        return "";
    }
    auto now = std::chrono::floor<std::chrono::seconds>(services.deviceClock->Now());
    // Without a zone service the offset is zero and the text is in UTC.
    std::chrono::seconds offset =
        services.deviceZone ? services.deviceZone->OffsetAt(now) : std::chrono::seconds{0};
    auto local = now + offset;
    // The day is taken after the offset is added, so the date rolls over with local midnight:
    // 23:30:00 UTC with an offset of 7200 seconds becomes 01:30:00 on the next day.
    auto day = std::chrono::floor<std::chrono::days>(local);
    std::chrono::year_month_day date{day};
    std::chrono::hh_mm_ss<std::chrono::seconds> clock{local - day};
    char text[32];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d %02d:%02d:%02d",
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(date.year()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}
