// The cooldown family's shared algorithm: start-up, checks against network time, the steady
// countdown and the retries of failed checks.
#include "timers/cooldown_timer.h"

#include <climits>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/services.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "timers/check_in_flight.h"
#include "timers/clock_text.h"
#include "timers/cooldown_math.h"
#include "timers/network_time_source.h"
#include "timers/time_answers.h"

namespace {

// A cooldown is kept under two preference keys, judged against network time and counted down on
// the steady clock in between. A claim stores the standby marker, meaning that the start is not
// known yet, and runs CheckTime. Its answer goes to updateTime, which records a start where one is
// needed and, unless the dates already decide, hands over to _configTimerSettings to set up the
// countdown. Update shows that countdown and at zero runs CheckTime again, so the network time has
// the last word. Failures go through ScheduleRetry and RetryAfter back to CheckTime.
constexpr const char* kStandby = "Standby";

}  // namespace

void CooldownTimer::Awake() {
    settingsValid = ValidateSettings();
    _endTime = std::chrono::seconds(hours * 3600 + minutes * 60 + seconds);
}

void CooldownTimer::Start() {
    if (!ChecksAtStart()) {
        return;
    }
    if (!settingsValid) {
        disableButton();
        return;
    }
    std::string why;
    // With no start stored there is nothing to judge, so the button opens without asking the
    // network. A standby, unreadable or recorded start goes on to the check with the button
    // locked.
    if (ReadStoredStart(why) == StoredStart::Idle) {
        Engine::Log::Info("==> Enableing button");
        enableButton();
        return;
    }
    disableButton();
    StartRoutine(CheckTime());
}

// Reports only the first problem found. The keys must differ because one holds the start's time as
// text and the other its date as an int, so a shared key would let one overwrite the other.
bool CooldownTimer::ValidateSettings() {
    std::string problem;
    if (DataName.empty() || DataName_2.empty()) {
        problem = "DataName and DataName_2 must name preference keys";
    } else if (DataName == DataName_2) {
        problem = "DataName and DataName_2 must be different keys";
    } else if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 ||
               seconds > 59) {
        problem = "the length " + std::to_string(hours) + ":" + std::to_string(minutes) + ":" +
                  std::to_string(seconds) + " is not a time of day";
    } else if (hours == 0 && minutes == 0 && seconds == 0) {
        problem = "the length must be at least 1 s";
    }
    if (!problem.empty()) {
        Engine::Log::Error(LogTag() + " settings refused: " + problem + "; the timer stays off");
        return false;
    }
    return true;
}

void CooldownTimer::rewardClicked() {
    Engine::Log::Info("==> Claim Button Clicked");
    if (!settingsValid) {
        return;
    }
    Engine::PreferenceStore& prefs = *GetServices().prefs;
    // The marker replaces the previous start and is flushed before the check begins. If the app
    // ends before the answer comes, the next Start reads the marker and checks again instead of
    // treating the timer as idle.
    prefs.SetString(DataName, kStandby);
    prefs.Flush();
    // The old countdown stops showing; the check configures the new one.
    _timerIsReady = false;
    StartRoutine(CheckTime());
}

Engine::Routine CooldownTimer::CheckTime() {
    // The running check's answer decides for both (a resume and a countdown's end in one frame).
    if (checkInFlight) {
        co_return;
    }
    // The guard lives in the coroutine's frame, so leaving early for want of a time source clears
    // the mark too.
    InFlight inFlight(checkInFlight);
    if (ChecksShowStatus()) {
        disableButton();
        SetStatus("Checking the time");
    }
    Engine::Log::Info("==> Checking for new time");
    NetworkTimeSource* source = Source();
    if (!source) {
        ScheduleRetry("the scene has no time source");
        co_return;
    }
    std::shared_ptr<const TimeFetch> fetch = source->BeginFetch();
    // A named awaiter: g++ 12 destroys temporaries of a co_await expression twice.
    Engine::WaitUntil answered = source->WaitFor(fetch);
    co_await answered;
    // The decision may start the next check (a renewal starts a new window).
    inFlight.Release();
    // The result is read from this check's own fetch, not from the source, whose state may come
    // from another one.
    if (!fetch->succeeded) {
        ScheduleRetry("the time check failed");
        co_return;
    }
    // A good answer makes a waiting retry pointless. The handle must be cleared before updateTime,
    // because ScheduleRetry does nothing while it is set and updateTime may need a new retry.
    if (retryRoutine != 0) {
        StopRoutine(retryRoutine);
        retryRoutine = 0;
    }
    updateTime();
    if (ChecksShowStatus()) {
        Engine::Log::Info("==> Time check complete!");
    }
}

void CooldownTimer::updateTime() {
    NetworkTimeSource* source = Source();
    if (!settingsValid || !source || !source->hasTime) {
        ScheduleRetry("there is no network time yet");
        return;
    }
    std::string why;
    StoredStart stored = ReadStoredStart(why);
    if (stored == StoredStart::Unreadable) {
        Engine::Log::Error(LogTag() + " " + why + "; the next network time becomes the start");
    }
    // An unreadable start is handled like a fresh claim: the cooldown begins again from the
    // current network time, and the reward is not handed out on a damaged record.
    if (stored == StoredStart::Standby || stored == StoredStart::Unreadable) {
        // A fresh fetch keeps the source's fields current for its readers; it answers later, so
        // the start is the answer just awaited.
        source->BeginFetch();
        // RecordStart has already scheduled the retry when it fails.
        if (!RecordStart(*source)) {
            return;
        }
        Engine::Log::Info("Day had passed - configuring now");
        _configTimerSettings();
        return;
    }
    // _configTimerSettings finds no start it can parse and goes straight to OnCooldownOver.
    if (stored == StoredStart::Idle) {
        Engine::Log::Info("Day had passed - configuring now");
        _configTimerSettings();
        return;
    }
    // The stored date is in the source's own form, so both are brought to YYYYMMDD before they are
    // compared. As raw month-first numbers, 12312022 would look later than 1012023; ordered, they
    // are 20221231 and 20230101.
    auto startDate = OrderedDateNumber(GetServices().prefs->GetInt(DataName_2), SourceDateForm());
    auto nowDate = OrderedDateNumber(source->CurrentDateNumber(), source->DateForm());
    if (!startDate || !nowDate) {
        ScheduleRetry("the network date cannot be read");
        return;
    }
    if (*startDate < *nowDate) {
        Engine::Log::Info("Day has passed");
        backoff.Reset();
        _timerComplete = true;
        OnCooldownOver();
    } else if (*startDate > *nowDate) {
        Engine::Log::Info("error with date");
        ScheduleRetry("the start's date is after the network date");
    } else {
        Engine::Log::Info("Same Day - configuring now");
        _configTimerSettings();
    }
}

bool CooldownTimer::RecordStart(NetworkTimeSource& source) {
    // Both values are tested before either is written. On failure the store keeps its marker or
    // damaged start, so the retry comes back to this step.
    if (!ParseTimeOfDay(source.CurrentTimeText()) ||
        !OrderedDateNumber(source.CurrentDateNumber(), source.DateForm())) {
        ScheduleRetry("the network time cannot be read");
        return false;
    }
    Engine::PreferenceStore& prefs = *GetServices().prefs;
    prefs.SetString(DataName, source.CurrentTimeText());
    prefs.SetInt(DataName_2, source.CurrentDateNumber());
    prefs.Flush();
    return true;
}

void CooldownTimer::_configTimerSettings() {
    NetworkTimeSource* source = Source();
    if (!settingsValid || !source || !source->hasTime) {
        ScheduleRetry("there is no network time yet");
        return;
    }
    _endTime = std::chrono::seconds(hours * 3600 + minutes * 60 + seconds);
    auto start = ParseTimeOfDay(GetServices().prefs->GetString(DataName));
    if (!start) {
        // Never started: nothing to count down.
        backoff.Reset();
        _timerComplete = true;
        OnCooldownOver();
        return;
    }
    _startTime = std::chrono::seconds(*start);
    source->BeginFetch();
    auto now = ParseTimeOfDay(source->CurrentTimeText());
    auto date = OrderedDateNumber(source->CurrentDateNumber(), source->DateForm());
    if (!now || !date) {
        ScheduleRetry("the network time cannot be read");
        return;
    }
    // The dates were compared already: both times are of the same day.
    CooldownJudgement judged = JudgeCooldown(*date, *start, *date, *now, _endTime);
    // For a length of 01:00:00, a start at 10:00:00 and a now of 10:20:00, 3600 - 1200 leaves 2400
    // s, and timer becomes 2400000 ms. Passing the same date twice above rules out the DateAhead
    // outcome.
    _remainingTime = judged.remaining;
    timer = static_cast<double>(_remainingTime.count()) * 1000;
    setProgressWhereWeLeftOff();
    Engine::Log::Info("remainingTime: " + DurationText(_remainingTime));
    backoff.Reset();
    if (judged.outcome == CooldownJudgement::Outcome::Over) {
        _timerComplete = true;
        OnCooldownOver();
        return;
    }
    _timerComplete = false;
    disableButton();
    _timerIsReady = true;
    ++countdownNumber;
    // Update works from this fixed pair and does not subtract frame times, so long or skipped
    // frames add no drift.
    countdownStartedAt = SteadyNow(*this);
    countdownFrom = _remainingTime;
    // At once, not from the next frame: the status text would flash for a frame otherwise.
    ShowCountdown(_remainingTime);
}

void CooldownTimer::Update() {
    if (!_timerIsReady || _timerComplete || GetServices().prefs->GetString(DataName).empty()) {
        return;
    }
    // Counting from 2400 s, a frame 90 s after the start shows 2310 s.
    Engine::SteadyDuration left = countdownFrom - (SteadyNow(*this) - countdownStartedAt);
    // A frame usually lands a little past the end. Clamping keeps the label from going negative
    // and lets the test for exactly zero below succeed.
    if (left.count() < 0) {
        left = Engine::SteadyDuration{0};
    }
    ShowCountdown(left);
    OnCountdownFrame();
    if (left.count() == 0) {
        validateTime();
        // Keeps Update from starting another check on each following frame. If the network finds
        // time left, _configTimerSettings clears the flag and counts again.
        _timerComplete = true;
    }
}

void CooldownTimer::ShowCountdown(Engine::SteadyDuration left) {
    _value = FillFraction(left, _endTime);
    if (Engine::Image* fill = ProgressImage()) {
        fill->fillAmount = _value;
    }
    timer = std::chrono::duration<double, std::milli>(left).count();
    if (Engine::Text* label = CountdownLabel()) {
        label->text = CountdownText(GetRemainingTime(timer));
    } else {
        // Without a label the call still matters, because it refreshes Timeformat.
        GetRemainingTime(timer);
    }
}

// The end of the local countdown unlocks nothing by itself; the network answer is judged again,
// and OnCooldownOver follows from that.
void CooldownTimer::validateTime() {
    Engine::Log::Info("==> Validating time to make sure no speed hack!");
    StartRoutine(CheckTime());
}

std::string CooldownTimer::GetRemainingTime(double milliseconds) {
    Timeformat = FormatCountdown(std::chrono::milliseconds(static_cast<long long>(milliseconds)),
                                 CountdownShowsDays());
    return Timeformat;
}

void CooldownTimer::enableButton() {
    if (Engine::Button* button = LockedButton()) {
        button->interactable = true;
    }
    SetStatus(ReadyText());
}

void CooldownTimer::disableButton() {
    if (Engine::Button* button = LockedButton()) {
        button->interactable = false;
    }
    SetStatus("Statas: Not ready");
}

// Runs before the outcome is acted on, so a finished cooldown, whose remainder is zero, also
// empties the fill.
void CooldownTimer::setProgressWhereWeLeftOff() {
    _value = FillFraction(_remainingTime, _endTime);
    if (Engine::Image* fill = ProgressImage()) {
        fill->fillAmount = _value;
    }
}

void CooldownTimer::claimReward(int x) {
    Engine::Log::Info("YOU EARN " + std::to_string(x) + " REWARDS");
}

void CooldownTimer::OnApplicationPause(bool paused) {
    if (paused || !settingsValid || !IsActiveAndEnabled()) {
        return;
    }
    bool counting = _timerIsReady && !_timerComplete;
    bool retrying = retryRoutine != 0;
    // With neither a countdown nor a waiting retry, there is no shown time to correct and no delay
    // to cut short.
    if (!counting && !retrying) {
        return;
    }
    // The check below takes the place of the waiting retry. Clearing the handle lets ScheduleRetry
    // set up a new one if that check fails too.
    if (retrying) {
        StopRoutine(retryRoutine);
        retryRoutine = 0;
    }
    StartRoutine(CheckTime());
}

void CooldownTimer::SetStatus(const std::string& text) const {
    if (Engine::Text* label = StatusLabel()) {
        label->text = text;
    }
}

// Sorts the stored pair into one of four states and fills in why only for Unreadable. The empty
// and standby texts must be recognised before the time is parsed, since neither is a valid time.
CooldownTimer::StoredStart CooldownTimer::ReadStoredStart(std::string& why) const {
    const Engine::PreferenceStore& prefs = *GetServices().prefs;
    if (!prefs.HasKey(DataName)) {
        return StoredStart::Idle;
    }
    // Two fallbacks tell a value of the other type from a stored one.
    const std::string notText = "\x01";
    std::string start = prefs.GetString(DataName, notText);
    if (start == notText) {
        why = "the start under \"" + DataName + "\" is not text";
        return StoredStart::Unreadable;
    }
    if (start.empty()) {
        return StoredStart::Idle;
    }
    if (start == kStandby) {
        return StoredStart::Standby;
    }
    if (!ParseTimeOfDay(start)) {
        why = "the start " + QuotedExcerpt(start) + " under \"" + DataName +
              "\" is not a time HH:MM:SS";
        return StoredStart::Unreadable;
    }
    int date = prefs.GetInt(DataName_2, INT_MIN);
    // A stored int comes back the same whatever the fallback, so getting INT_MIN and then 0 means
    // that no int is there. A stored INT_MIN would come back twice and be refused below as not a
    // date.
    if (date == INT_MIN && prefs.GetInt(DataName_2, 0) == 0) {
        why = "there is no start date (an int) under \"" + DataName_2 + "\"";
        return StoredStart::Unreadable;
    }
    if (!OrderedDateNumber(date, SourceDateForm())) {
        why = "the start date " + std::to_string(date) + " under \"" + DataName_2 +
              "\" is not a date";
        return StoredStart::Unreadable;
    }
    return StoredStart::Recorded;
}

void CooldownTimer::ScheduleRetry(const std::string& why) {
    // Only one retry waits at a time. Leaving before the backoff is asked means that a skipped
    // call does not use up a delay.
    if (retryRoutine != 0 || !IsActiveAndEnabled()) {
        return;
    }
    double delay = backoff.NextDelaySeconds();
    Engine::Log::Warning(LogTag() + " " + why + "; checking again in " +
                         std::to_string(static_cast<int>(delay)) + " s");
    retryRoutine = StartRoutine(RetryAfter(delay));
}

Engine::Routine CooldownTimer::RetryAfter(double delaySeconds) {
    // The due time is fixed once on the steady clock, and the wait compares against it.
    Engine::SteadyDuration due =
        SteadyNow(*this) + std::chrono::duration_cast<Engine::SteadyDuration>(
                               std::chrono::duration<double>(delaySeconds));
    Engine::WaitUntil elapsed([this, due] { return SteadyNow(*this) >= due; });
    co_await elapsed;
    // Cleared before the check starts: otherwise a successful check would try to stop this very
    // routine, and a failed one could not schedule the next retry.
    retryRoutine = 0;
    StartRoutine(CheckTime());
}
