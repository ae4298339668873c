// The world-time service's clock.
#include "timers/time_manager.h"

#include <cstdio>

#include "engine/device_zone.h"
#include "engine/log.h"
#include "engine/services.h"
#include "timers/time_answers.h"

// Keeps the last valid world-time answer as a device-local time and derives its texts from it.
// SendFetch goes through Get to Accept, which parses the answer, shifts it to the local zone and
// has SetFieldsFromServerTime rewrite the texts. The constructor runs that last step on the
// initial time, so the texts start as 01/01/0001 00:00:00 and not empty. A refused answer leaves
// Accept before any field changes.
TimeManager::TimeManager() {
    SetFieldsFromServerTime();
}

void TimeManager::Awake() {
    if (!sharedInstance) {
        sharedInstance = this;
    }
}

void TimeManager::Start() {
    Engine::Log::Info("TimeManager script is Ready.");
    BeginFetch();
}

void TimeManager::OnDestroy() {
    if (sharedInstance == this) {
        sharedInstance = nullptr;
    }
}

std::string TimeManager::getCurrentTimeNow() {
    BeginFetch();
    return _currentTime;
}

int TimeManager::getCurrentDateNow() const {
    // A text that cannot be read as a date gives 0.
    return DateNumberFromText(_currentDate, '/').value_or(0);
}

Engine::Routine TimeManager::getMyTime() {
    // A named awaiter: g++ 12 destroys temporaries of a co_await expression twice.
    Engine::WaitUntil answered = WaitFor(BeginFetch());
    co_await answered;
}

std::string TimeManager::DefaultText(date::local_seconds time) {
    // Floor goes to the earlier midnight even for times before 1970, such as the initial year 1,
    // so the time of day stays between 00:00:00 and 23:59:59 and is never negative.
    auto day = date::floor<date::days>(time);
    date::year_month_day ymd{day};
    date::hh_mm_ss<std::chrono::seconds> clock{time - day};
    char text[32];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d %02d:%02d:%02d",
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(ymd.year()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

void TimeManager::SendFetch(std::function<void(bool valid)> finish) {
    Get(
        serverTimeEndpoint,
        [this](const Engine::WebResponse& response) { return Accept(response); },
        std::move(finish));
}

bool TimeManager::Accept(const Engine::WebResponse& response) {
    std::string why;
    std::optional<TimeInstant> instant;
    if (!response.Succeeded()) {
        // Without any reply there is no status to report, only the error text.
        why = response.Answered() ? "HTTP " + std::to_string(response.status) : response.error;
    } else {
        instant = ParseWorldTimeAnswer(response.body, why);
    }
    if (!instant) {
        Engine::Log::Error("Failed to synchronize time with the server");
        Engine::Log::Warning("[TimeManager] " + Engine::UrlPath(serverTimeEndpoint) + ": " + why +
                             "; the time stays as it was");
        return false;
    }
    Engine::DeviceZone* zone = GetServices().deviceZone;
    auto utc = date::floor<std::chrono::seconds>(*instant);
    // The offset is the one in force at the answered instant, so it follows daylight saving time.
    // With +2 h, 12:00:00.7 UTC is kept as 14:00:00; without a zone service the local time equals
    // UTC.
    std::chrono::seconds offset = zone ? zone->OffsetAt(utc) : std::chrono::seconds{0};
    serverTime = date::local_seconds{utc.time_since_epoch() + offset};
    SetFieldsFromServerTime();
    return true;
}

void TimeManager::SetFieldsFromServerTime() {
    _timeData = DefaultText(serverTime);
    // The form has exactly one space, so 05/14/2023 09:03:07 splits into its date and its time.
    size_t space = _timeData.find(' ');
    _currentDate = _timeData.substr(0, space);
    _currentTime = _timeData.substr(space + 1);
}

TimeManager::~TimeManager() {
    if (sharedInstance == this) {
        sharedInstance = nullptr;
    }
}
