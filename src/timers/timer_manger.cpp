// The level-limit window.
#include "timers/timer_manger.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/services.h"
#include "engine/ui/text.h"
#include "timers/g_manger.h"
#include "timers/time_manger.h"

// Restarts the daily earning allowance each time its window ends. StartIt sends a recorded window
// through CheckTime and renews on the spot only for an Idle timer; enableButton does the same
// renewal and starts the next window.
void TimerManger::Awake() {
    CooldownTimer::Awake();
    // Held weakly, so EndIt finds null once the panel is destroyed.
    panel = PanelTime;
}

NetworkTimeSource* TimerManger::Source() const {
    return TimeManger::sharedInstance;
}

void TimerManger::StartIt() {
    if (!SettingsValid()) {
        return;
    }
    std::string why;
    if (ReadStoredStart(why) != StoredStart::Idle) {
        StartRoutine(CheckTime());
        return;
    }
    Engine::Log::Info("==> Enableing button");
    RenewAllowance();
    rewardClicked();
}

void TimerManger::EndIt() {
    if (Engine::GameObject* shown = panel.Live()) {
        shown->SetActive(false);
    }
}

void TimerManger::enableButton() {
    RenewAllowance();
    rewardClicked();
}

void TimerManger::RenewAllowance() {
    Engine::Log::Info("[TimerManger] the level allowance renews");
    GetServices().prefs->SetInt(GManger::kLevelCompleteKey, 0);
    GetServices().prefs->Flush();
    // The live object has its own count, which the stored 0 alone would not change.
    if (GManger* allowance = GManger::GM) {
        allowance->levelComplete = 0;
        allowance->canEarn = true;
    }
}
