// The cooldown behind a button, judged against the maker's clock (TimeManger): the cash-out by
// e-mail and the daily reward each have one. The guarded action is available exactly while
// `timerButton` is interactable; its owner calls rewardClicked() after the action succeeded.
//
// The scene provides: the keys and length (CooldownTimer), `timeLabel` (status and countdown),
// `timerButton` and `_progress` (its fill shows the fraction left). Each may be null.
#pragma once

#include "framework/ui_component.h"
#include "timers/cooldown_timer.h"

class TimeCashOutMnager : public CooldownTimer {
  public:
    Engine::Text* timeLabel = nullptr;
    Engine::Button* timerButton = nullptr;
    Engine::Image* _progress = nullptr;

  protected:
    NetworkTimeSource* Source() const override;
    DateNumberForm SourceDateForm() const override { return DateNumberForm::YearMonthDay; }
    std::string LogTag() const override { return "[TimeCashOutMnager " + DataName + "]"; }
    Engine::Text* StatusLabel() const override { return labelGuard.Resolve(timeLabel); }
    Engine::Button* LockedButton() const override { return buttonGuard.Resolve(timerButton); }
    Engine::Image* ProgressImage() const override { return progressGuard.Resolve(_progress); }

  private:
    Tavik::GuardedSetting<Engine::Text> labelGuard;
    Tavik::GuardedSetting<Engine::Button> buttonGuard;
    Tavik::GuardedSetting<Engine::Image> progressGuard;
};
