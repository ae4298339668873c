// The shared algorithm of the cooldowns that survive restarts and are judged against network time;
// TimeCashOutMnager, TimeCashOutManager and TimerManger differ only in the hooks below.
//
// The start is kept in the preference store (a time of day under `DataName`, the source's date
// number under `DataName_2`), the remainder is counted on the steady clock for display, and the
// network clock decides when it is over.
//
// The scene provides: `DataName`, `DataName_2`, the length `hours`:`minutes`:`seconds`, and the
// label, button and fill image each member declares.
//
// Decisions:
//  - Dates are compared as YYYYMMDD (OrderedDateNumber), so a cooldown started on 31 December is
//    over on 1 January.
//  - A check works only with the answer of its own fetch: a failed or unreadable answer is a
//    failed check, which changes nothing stored, keeps the button off and is retried after 5 s,
//    doubling to 60 s (RetryBackoff). So no cooldown starts from, or ends on, an unknown time.
//  - A stored start that cannot be read (not HH:MM:SS, a date number that is no date, a value of
//    the wrong type) is logged and treated as "Standby": the next valid time becomes the start.
//  - The remainder is counted on the steady clock from the last check, and re-checked against
//    network time when the app resumes: background time and rewarded ads shorten it as they
//    should. The fill is derived from the remainder; labels never show negative parts.
//  - Recording or requesting a start flushes the preference store, so it survives a crash.
//  - A length that is not a time of day of at least 1 s, or an empty key, is refused with one
//    error when the timer awakes; such a timer never counts and its button stays off.
//  - A network "now" earlier than the start on the same date (the source's clock stepped back)
//    counts as no time elapsed: the remainder never exceeds the length.
//  - "error with date" (the start's date after the source's) changes nothing stored and is a
//    failed check: retried with the back-off and on resume, so it cannot lock the button until
//    a restart. The back-off starts over only when a check decides (over, or counting).
//  - A start is recorded only from a readable time and date number.
//  - A check started while another is waiting for its answer is skipped: that answer decides.
#pragma once

#include <chrono>
#include <string>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/steady_clock.h"
#include "timers/clock_text.h"
#include "timers/retry_backoff.h"

namespace Engine {
class Button;
class Image;
class Text;
}  // namespace Engine

class NetworkTimeSource;

class CooldownTimer : public Engine::Component {
  public:
    // Preference keys: the start (a string: empty, "Standby" or "HH:MM:SS") and the start's
    // date number (an int, in the source's form).
    std::string DataName;
    std::string DataName_2;
    // The cooldown's length, a time of day of at least 1 s.
    int hours = 0;
    int minutes = 0;
    int seconds = 0;

    // Start time of day, length and time left, as of the last check.
    std::chrono::seconds _startTime{0};
    std::chrono::seconds _endTime{0};
    std::chrono::seconds _remainingTime{0};
    // Milliseconds left, as of the last frame.
    double timer = 0;
    // The fraction of the cooldown left, 0 to 1.
    float _value = 1;
    // The cooldown has ended; the countdown has been configured from network time and may run.
    bool _timerComplete = false;
    bool _timerIsReady = false;
    // The last countdown text produced.
    std::string Timeformat;

    // Starts a new cooldown now: stores "Standby" under `DataName` and checks the time, whose
    // first valid answer becomes the start.
    void rewardClicked();
    // Fetches network time, then updateTime(); a failed fetch schedules a retry instead.
    Engine::Routine CheckTime();
    // Decides from the stored start and the source's last answer: record, count or end.
    void updateTime();
    // Computes the time left from the stored start and the source's time; ends or runs.
    void _configTimerSettings();
    // The local countdown reached zero: let network time decide.
    void validateTime();
    // The countdown text of `milliseconds`, rounded up to the second (kept in `Timeformat`).
    std::string GetRemainingTime(double milliseconds);
    // Button on with the ready text; button off with "Statas: Not ready".
    virtual void enableButton();
    virtual void disableButton();
    // `_value` and the fill from `_remainingTime` and `_endTime`.
    void setProgressWhereWeLeftOff();
    // Logs "YOU EARN x REWARDS" and nothing else.
    void claimReward(int x);

    // The settings were accepted when the timer awoke.
    bool SettingsValid() const { return settingsValid; }

  protected:
    void Awake() override;
    // Idle: the button is on. Otherwise it is off until a check decides.
    void Start() override;
    void Update() override;
    // Resuming re-checks a running or retrying cooldown against network time.
    void OnApplicationPause(bool paused) override;

    // The network clock this member is judged against; null when the scene has none.
    virtual NetworkTimeSource* Source() const = 0;
    // The form of the date numbers that source writes (and that `DataName_2` holds).
    virtual DateNumberForm SourceDateForm() const = 0;
    // False: nothing happens at start (the owner starts the timer).
    virtual bool ChecksAtStart() const { return true; }
    // "[Type key]" for this member's own log lines.
    virtual std::string LogTag() const = 0;
    // Where status texts go (null: nowhere), where the countdown goes, the button and the fill.
    virtual Engine::Text* StatusLabel() const = 0;
    virtual Engine::Text* CountdownLabel() const { return StatusLabel(); }
    virtual Engine::Button* LockedButton() const { return nullptr; }
    virtual Engine::Image* ProgressImage() const { return nullptr; }
    // The label text while the guarded action is available.
    virtual std::string ReadyText() const { return "Statas: ready"; }
    // The countdown label made from GetRemainingTime's text.
    virtual std::string CountdownText(const std::string& remaining) const { return remaining; }
    // Whether a remainder of a day or more shows days, hours and minutes.
    virtual bool CountdownShowsDays() const { return true; }
    // False: checks touch no button or label and log no completion line.
    virtual bool ChecksShowStatus() const { return true; }
    // The cooldown is over (network time says so).
    virtual void OnCooldownOver() { enableButton(); }
    // Called every frame while the countdown runs.
    virtual void OnCountdownFrame() {}
    // Counts the countdowns configured so far: a new one has a new number.
    int CountdownNumber() const { return countdownNumber; }

    void SetStatus(const std::string& text) const;
    // The start as stored; `why` says what cannot be read when it is Unreadable.
    enum class StoredStart { Idle, Standby, Recorded, Unreadable };
    StoredStart ReadStoredStart(std::string& why) const;

  private:
    // False (and a retry) when the source's time or date number cannot be read.
    bool RecordStart(NetworkTimeSource& source);
    // The fill, `timer` and the countdown label for `left`.
    void ShowCountdown(Engine::SteadyDuration left);
    void ScheduleRetry(const std::string& why);
    Engine::Routine RetryAfter(double seconds);
    bool ValidateSettings();

    bool settingsValid = false;
    bool checkInFlight = false;
    int countdownNumber = 0;
    RetryBackoff backoff;
    Engine::RoutineId retryRoutine = 0;
    // The steady clock when the countdown was configured, and the time left then.
    Engine::SteadyDuration countdownStartedAt{0};
    std::chrono::seconds countdownFrom{0};
};
