// The withdrawal cooldown on the world-time service's clock.
#include "timers/time_cash_out_manager.h"

#include "engine/format.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "timers/time_manager.h"

// Ties the shared cooldown logic to the world-time clock and keeps `instance` on the latest object
// to start. OnDestroy and the destructor clear it only if it is still their own, so an older
// object's end cannot unregister a newer one. OnCountdownFrame remembers the countdown number to
// log once per countdown.
void TimeCashOutManager::Start() {
    instance = this;
    CooldownTimer::Start();
}

void TimeCashOutManager::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

NetworkTimeSource* TimeCashOutManager::Source() const {
    return TimeManager::sharedInstance;
}

void TimeCashOutManager::OnCountdownFrame() {
    if (loggedCountdown == CountdownNumber()) {
        return;
    }
    loggedCountdown = CountdownNumber();
    Engine::Log::Info(Engine::ToText(_timerIsReady));
}

TimeCashOutManager::~TimeCashOutManager() {
    if (instance == this) {
        instance = nullptr;
    }
}
