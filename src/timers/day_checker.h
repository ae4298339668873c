// The once-a-day cash-out window: SetTime() starts a window of `dayDurationInSeconds`, and the
// label counts down to its end ("Next day in: HH:MM:SS"), measured on the world-time service's
// clock. The window's end is kept as "TargetDate", whether it runs as "TimeStartNow" (1 or 0).
//
// The scene provides: `serverTimeEndpoint` (world-time host plus /api/ip),
// `dayDurationInSeconds` and `remainingTimeText` (may be null).
//
// Decisions:
//  - "now" is the network time of the last valid sync plus the steady time since it, so changing
//    the device clock after a sync cannot end the window. Before any valid sync a running window
//    is not judged at all (the device clock could end it): the label shows "Checking the time"
//    and the sync is retried after 5 s, doubling to 60 s. SetTime() then starts from the device
//    clock, the only time there is; a resume always syncs again.
//  - The label shows total hours: a two-day window starts at 47:59:59.
//  - "TargetDate" is written as TargetDateText (local time with offset) and read by value; a
//    stored text that cannot be read, or a "TimeStartNow" that is not an int, is logged and left
//    as it is, and the target stays as it was (the zero date at first, which is already past).
//  - A failed or unreadable world-time answer is logged and changes nothing.
//  - A window below 1 s (or not a number) is refused with one error: the default 86400 s is used.
//    One above 366 days is cut to 366 days with one error.
//  - The now/target line is logged when the target changes, not every frame, and the day ends
//    once ("The day is over!", "TimeStartNow" 0 and a flush on the change from 1 only): a log
//    line and a store write a frame fill memory and the terminal.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/steady_clock.h"
#include "engine/web.h"
#include "framework/ui_component.h"
#include "timers/iso_date_time.h"
#include "timers/retry_backoff.h"

namespace Engine {
class Text;
}

class DayChecker : public Engine::Component {
  public:
    static constexpr const char* kTargetDateKey = "TargetDate";
    static constexpr const char* kTimeStartNowKey = "TimeStartNow";
    static constexpr float kDefaultDayDuration = 86400;

    float dayDurationInSeconds = kDefaultDayDuration;
    Engine::Text* remainingTimeText = nullptr;
    std::string serverTimeEndpoint;

    // When the window ends; year 1, January 1 (UTC) until one is read or set.
    TimeInstant targetDate{std::chrono::sys_days{std::chrono::year{1} / 1 / 1}};
    // Network time minus the device clock at the last valid sync; zero until one.
    std::chrono::microseconds timeOffset{0};
    // The label is updated every frame; set by a (re)sync that finds "TimeStartNow" at 1.
    bool StartNow = false;
    // Set by the first valid world-time answer.
    bool hasTime = false;

    // Starts a full window from now (also while one runs) and saves it.
    void SetTime();
    // Now: the last sync's network time plus steady time since it; the device clock before one.
    TimeInstant GetSynchronizedTime() const;
    // Stores the target and "TimeStartNow" 1, flushes, and resyncs.
    void SaveTargetDate();
    // Resyncs and reloads the target without touching an idle label.
    void CheckAgain();
    // One frame of a running window: logs now and the target, then ends it or shows the rest.
    void CheckDay();
    // Logs "The day is over!" and stores "TimeStartNow" 0 (and flushes), if it was 1.
    void DayOver();
    // "Next day in: " and the remainder as total hours, minutes and seconds.
    void DisplayRemainingTime(std::chrono::microseconds remaining);
    void ClearRemainingTimeText();

  protected:
    void Awake() override;
    // Syncs, reloads the target, and shows the idle text unless a window runs.
    void Start() override;
    void Update() override;
    // Resuming syncs again.
    void OnApplicationPause(bool paused) override;

  private:
    Engine::Routine Synchronize(bool showIdleText);
    Engine::Routine RetryAfter(double delaySeconds);
    void AcceptSync(const Engine::WebResponse& response);
    void ReloadStoredWindow(bool showIdleText);
    void SetLabel(const std::string& text);

    Tavik::GuardedSetting<Engine::Text> labelGuard;
    // The network time of the last valid sync and the steady clock then.
    TimeInstant syncedNetworkTime{};
    Engine::SteadyDuration syncedAt{0};
    RetryBackoff backoff;
    Engine::RoutineId retryRoutine = 0;
    bool syncInFlight = false;
    // The target of the last now/target log line.
    std::optional<TimeInstant> loggedTarget;
};
