// The level-limit window: while the daily limit is in force, the earning allowance (GManger)
// renews when this window ends on the maker's clock (TimeManger), and the next window starts at
// once. It has no button: `textTime` shows the countdown, `PanelTime` holds it.
//
// The scene provides: the keys and length (CooldownTimer), `textTime` and `PanelTime` (may be
// null). Nothing happens at start; the backend login calls StartIt() or EndIt().
//
// Decisions:
//  - Renewing writes 0 under "LevelComplete_" and opens earning even when no GManger is in the
//    scene; each renewal logs "[TimerManger] the level allowance renews".
//  - Renewal needs a valid network answer like every end of a cooldown; only StartIt() on a timer
//    that never ran renews at once (there is no window yet whose end could be checked).
#pragma once

#include "engine/weak.h"
#include "framework/ui_component.h"
#include "timers/cooldown_timer.h"

namespace Engine {
class GameObject;
}

class TimerManger : public CooldownTimer {
  public:
    Engine::Text* textTime = nullptr;
    Engine::GameObject* PanelTime = nullptr;

    // The daily limit is in force: resumes a recorded window through a check, or (never run)
    // renews the allowance and starts the first window.
    void StartIt();
    // The limit is off: hides `PanelTime`.
    void EndIt();
    // Renews the allowance and starts the next window.
    void enableButton() override;
    // There is no button.
    void disableButton() override {}

  protected:
    void Awake() override;
    NetworkTimeSource* Source() const override;
    DateNumberForm SourceDateForm() const override { return DateNumberForm::YearMonthDay; }
    std::string LogTag() const override { return "[TimerManger " + DataName + "]"; }
    Engine::Text* StatusLabel() const override { return nullptr; }
    Engine::Text* CountdownLabel() const override { return labelGuard.Resolve(textTime); }
    bool CountdownShowsDays() const override { return false; }
    bool ChecksAtStart() const override { return false; }
    bool ChecksShowStatus() const override { return false; }

  private:
    void RenewAllowance();

    Tavik::GuardedSetting<Engine::Text> labelGuard;
    Engine::Weak<Engine::GameObject> panel;
};
