// The once-a-day window.
#include "timers/day_checker.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/device_clock.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/services.h"
#include "engine/ui/text.h"
#include "timers/check_in_flight.h"
#include "timers/network_time_source.h"
#include "timers/time_answers.h"

namespace {

// Counts a stored window down to its end, judged on network time. A sync fetches the server's
// time, pairs it with the steady clock, then reloads the window's end and running flag from the
// preference store. From then on Update derives the current time each frame and either shows the
// rest or ends the window. SetTime does not raise StartNow itself: it writes the store and syncs
// again, and the reload raises it. Syncs do not overlap, and a failed one is retried only while no
// network time is held.
constexpr const char* kIdleText = "*You can Cash Out once in a day.";
constexpr const char* kWaitingText = "Checking the time";
constexpr float kLongestDay = 366.0f * 86400;

}  // namespace

void DayChecker::Awake() {
    // The finite test is needed because NaN compares false with both limits and would pass through
    // as a length. Infinity also lands here, so it gets the default and not the 366-day cap.
    if (!std::isfinite(dayDurationInSeconds) || dayDurationInSeconds < 1) {
        Engine::Log::Error("[DayChecker] dayDurationInSeconds " +
                           std::to_string(dayDurationInSeconds) +
                           " is refused (want at least 1 s); using 86400");
        dayDurationInSeconds = kDefaultDayDuration;
    } else if (dayDurationInSeconds > kLongestDay) {
        Engine::Log::Error("[DayChecker] dayDurationInSeconds " +
                           std::to_string(dayDurationInSeconds) +
                           " is too long (at most 366 days); using 366 days");
        dayDurationInSeconds = kLongestDay;
    }
}

void DayChecker::Start() {
    StartRoutine(Synchronize(true));
}

void DayChecker::Update() {
    if (!StartNow) {
        return;
    }
    // Without a synced network time the device clock would judge the window: it waits instead.
    if (!hasTime) {
        SetLabel(kWaitingText);
        return;
    }
    CheckDay();
}

void DayChecker::OnApplicationPause(bool paused) {
    if (paused || !IsActiveAndEnabled()) {
        return;
    }
    // Time in the background is measured again against the network.
    if (retryRoutine != 0) {
        StopRoutine(retryRoutine);
        // AcceptSync schedules a retry only while this is 0, so a leftover number would block
        // later retries.
        retryRoutine = 0;
    }
    CheckAgain();
}

void DayChecker::SetTime() {
    auto length = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::duration<double>(dayDurationInSeconds));
    // The end is counted from the current synchronized time, so a call during a running window
    // replaces the old end and does not add to it.
    targetDate = GetSynchronizedTime() + length;
    SaveTargetDate();
}

TimeInstant DayChecker::GetSynchronizedTime() const {
    if (hasTime) {
        // With an answer of 12:00:00 taken at steady reading 500 s, a call at 530 s gives
        // 12:00:30, whatever the device clock says by then.
        return syncedNetworkTime +
               std::chrono::duration_cast<std::chrono::microseconds>(SteadyNow(*this) - syncedAt);
    }
    Engine::DeviceClock* clock = GetServices().deviceClock;
    TimeInstant device = clock ? ToInstant(clock->Now()) : TimeInstant{};
    return device + timeOffset;
}

void DayChecker::SaveTargetDate() {
    Engine::PreferenceStore& prefs = *GetServices().prefs;
    // Both keys are written before the resync because its reload reads them back. If a sync is
    // already waiting, the new one ends at once and the waiting one picks these values up. The
    // text holds whole seconds, so the reload drops the fraction: an end at 10:00:00.750 becomes
    // 10:00:00.
    prefs.SetString(kTargetDateKey, TargetDateText(targetDate, GetServices().deviceZone));
    prefs.SetInt(kTimeStartNowKey, 1);
    prefs.Flush();
    CheckAgain();
}

void DayChecker::CheckAgain() {
    StartRoutine(Synchronize(false));
}

void DayChecker::CheckDay() {
    TimeInstant now = GetSynchronizedTime();
    const Engine::DeviceZone* zone = GetServices().deviceZone;
    if (!loggedTarget || *loggedTarget != targetDate) {
        loggedTarget = targetDate;
        Engine::Log::Error(TargetDateText(now, zone) + " " + TargetDateText(targetDate, zone));
    }
    // The end itself counts as over: a window ending at 10:00:00 is done at exactly 10:00:00.
    if (now >= targetDate) {
        DayOver();
    } else {
        DisplayRemainingTime(
            std::chrono::duration_cast<std::chrono::microseconds>(targetDate - now));
    }
}

void DayChecker::DayOver() {
    Engine::PreferenceStore& prefs = *GetServices().prefs;
    // StartNow stays raised after the end, so CheckDay keeps calling this every frame. The stored
    // flag is the latch: the first call turns 1 into 0 and later ones leave here.
    if (prefs.GetInt(kTimeStartNowKey, 0) != 1) {
        return;
    }
    Engine::Log::Info("The day is over!");
    prefs.SetInt(kTimeStartNowKey, 0);
    prefs.Flush();
}

void DayChecker::DisplayRemainingTime(std::chrono::microseconds remaining) {
    // Fractions of a second are cut and a negative rest becomes 0. For 90061 s the parts are 90061
    // / 3600 = 25, 1501 % 60 = 1 and 90061 % 60 = 1, shown as 25:01:01.
    long long total = remaining.count() <= 0 ? 0 : remaining.count() / 1'000'000;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
    SetLabel(std::string("Next day in: ") + text);
}

void DayChecker::ClearRemainingTimeText() {
    SetLabel("");
}

Engine::Routine DayChecker::Synchronize(bool showIdleText) {
    if (syncInFlight) {
        co_return;
    }
    InFlight inFlight(syncInFlight);
    // The callback and the wait condition each hold a share of this flag, so it stays valid even
    // if the routine is stopped before the answer comes.
    auto done = std::make_shared<bool>(false);
    if (Engine::Web* web = GetServices().web) {
        Engine::WebRequest request;
        request.url = serverTimeEndpoint;
        web->Send(std::move(request), this, [this, done](const Engine::WebResponse& response) {
            // The answer is taken in before the flag is raised, so the routine goes on only once
            // the clock fields are settled.
            AcceptSync(response);
            *done = true;
        });
        // A named awaiter: g++ 12 destroys temporaries of a co_await expression twice.
        Engine::WaitUntil answered([done] { return *done; });
        co_await answered;
    } else {
        // A missing service is passed on as a failed answer, so it takes the same logging and
        // retry path.
        Engine::WebResponse none;
        none.error = "no web service in this build";
        AcceptSync(none);
    }
    // Runs after a failed sync too: a stored running window then raises StartNow, and Update shows
    // the waiting text until a time arrives.
    ReloadStoredWindow(showIdleText);
}

Engine::Routine DayChecker::RetryAfter(double delaySeconds) {
    Engine::SteadyDuration due =
        SteadyNow(*this) + std::chrono::duration_cast<Engine::SteadyDuration>(
                               std::chrono::duration<double>(delaySeconds));
    Engine::WaitUntil elapsed([this, due] { return SteadyNow(*this) >= due; });
    co_await elapsed;
    // Cleared before the new sync, since a failure there schedules the next retry only when none
    // is recorded.
    retryRoutine = 0;
    CheckAgain();
}

void DayChecker::AcceptSync(const Engine::WebResponse& response) {
    std::string why;
    std::optional<TimeInstant> instant;
    if (!response.Succeeded()) {
        why = response.Answered() ? "HTTP " + std::to_string(response.status) : response.error;
    } else {
        instant = ParseWorldTimeAnswer(response.body, why);
    }
    if (!instant) {
        Engine::Log::Error("Failed to synchronize time with the server");
        Engine::Log::Warning("[DayChecker] " + Engine::UrlPath(serverTimeEndpoint) + ": " + why +
                             "; the time stays as it was");
        // Once a time is held, a failed sync needs no retry: the earlier answer plus steady time
        // still serves. The second test keeps two retries from waiting side by side.
        if (!hasTime && retryRoutine == 0 && IsActiveAndEnabled()) {
            double delay = backoff.NextDelaySeconds();
            Engine::Log::Warning("[DayChecker] no network time yet; syncing again in " +
                                 std::to_string(static_cast<int>(delay)) + " s");
            retryRoutine = StartRoutine(RetryAfter(delay));
        }
        return;
    }
    backoff.Reset();
    // These two belong together: GetSynchronizedTime adds the steady time since syncedAt to this
    // instant, so changing one alone would shift the current time.
    syncedNetworkTime = *instant;
    syncedAt = SteadyNow(*this);
    hasTime = true;
    Engine::DeviceClock* clock = GetServices().deviceClock;
    if (clock) {
        timeOffset = *instant - ToInstant(clock->Now());
    }
}

void DayChecker::ReloadStoredWindow(bool showIdleText) {
    const Engine::PreferenceStore& prefs = *GetServices().prefs;
    if (prefs.HasKey(kTargetDateKey)) {
        // The key exists at this point, so getting the fallback back means that the value is not
        // text. The log below uses this to choose its wording.
        std::string text = prefs.GetString(kTargetDateKey, "\x01");
        if (auto stored = ParseOffsetDateTime(text)) {
            targetDate = *stored;
        } else {
            Engine::Log::Error(std::string("[DayChecker] the stored \"") + kTargetDateKey + "\" " +
                               (text == "\x01" ? "is not text"
                                               : QuotedExcerpt(text) +
                                                     " is not an ISO 8601 date-time with offset") +
                               "; the window's end stays as it was");
        }
    }
    int running = prefs.GetInt(kTimeStartNowKey, INT_MIN);
    // A second read with another fallback settles the doubt: a stored INT_MIN comes back as
    // INT_MIN again, while a value of another type now gives 0.
    if (prefs.HasKey(kTimeStartNowKey) && running == INT_MIN &&
        prefs.GetInt(kTimeStartNowKey, 0) == 0) {
        Engine::Log::Error(std::string("[DayChecker] the stored \"") + kTimeStartNowKey +
                           "\" is not an int; the window counts as not running");
    }
    // The flag is only raised here, so a stored 0 does not lower it. The idle text is asked for by
    // Start alone, which lets later syncs leave the label as it is.
    if (running == 1) {
        StartNow = true;
    } else if (showIdleText) {
        SetLabel(kIdleText);
    }
}

void DayChecker::SetLabel(const std::string& text) {
    if (Engine::Text* label = labelGuard.Resolve(remainingTimeText)) {
        label->text = text;
    }
}
