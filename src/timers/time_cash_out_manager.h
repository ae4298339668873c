// The cooldown after a satoshi withdrawal, judged against the world-time service (TimeManager):
// the withdrawal is available exactly while `timerButton` is interactable.
//
// Its ready text is "*You can Cash Out once in a day." and its countdown "Come back in … to more
// Withdrawal". Registers itself as `instance` when it starts.
//
// The scene provides: the keys and length (CooldownTimer), `timeLabel`, `timerButton` and
// `_progress`. Each may be null.
#pragma once

#include "framework/ui_component.h"
#include "timers/cooldown_timer.h"

class TimeCashOutManager : public CooldownTimer {
  public:
    // The instance the withdrawal restarts; the latest to start.
    static inline TimeCashOutManager* instance = nullptr;

    Engine::Text* timeLabel = nullptr;
    Engine::Button* timerButton = nullptr;
    Engine::Image* _progress = nullptr;

    // The registration ends with the object, also when it is freed without its hooks.
    ~TimeCashOutManager() override;

  protected:
    void Start() override;
    void OnDestroy() override;

    NetworkTimeSource* Source() const override;
    DateNumberForm SourceDateForm() const override { return DateNumberForm::MonthDayYear; }
    std::string LogTag() const override { return "[TimeCashOutManager " + DataName + "]"; }
    Engine::Text* StatusLabel() const override { return labelGuard.Resolve(timeLabel); }
    Engine::Button* LockedButton() const override { return buttonGuard.Resolve(timerButton); }
    Engine::Image* ProgressImage() const override { return progressGuard.Resolve(_progress); }
    std::string ReadyText() const override { return "*You can Cash Out once in a day."; }
    std::string CountdownText(const std::string& remaining) const override {
        return "Come back in " + remaining + " to more Withdrawal";
    }
    // Logs the ready flag ("True") when a countdown starts running, not every frame: a log line a
    // frame fills memory and the terminal.
    void OnCountdownFrame() override;

  private:
    Tavik::GuardedSetting<Engine::Text> labelGuard;
    Tavik::GuardedSetting<Engine::Button> buttonGuard;
    Tavik::GuardedSetting<Engine::Image> progressGuard;
    // The countdown whose ready flag was logged.
    int loggedCountdown = 0;
};
