// The world-time service's clock (GET /api/ip, JSON with an ISO 8601 "datetime"), kept in the
// device's local zone and as "MM/DD/YYYY HH:MM:SS". Source of the withdrawal cooldown.
//
// The first instance registers; a second is simply not registered.
//
// The scene provides: `serverTimeEndpoint`, the full address (world-time host plus /api/ip).
//
// Decisions:
//  - The text form is written explicitly (month/day/year, 24-hour clock), whatever the device's
//    conventions.
//  - A failed request or an unreadable body logs "Failed to synchronize time with the server"
//    (and why) and changes no field; `hasTime` is set by the first valid answer. Before it the
//    fields show the zero date, so the date number is 1010001.
#pragma once

#include <chrono>
#include <string>

#include <date/date.h>

#include "timers/network_time_source.h"

class TimeManager : public NetworkTimeSource {
  public:
    static inline TimeManager* sharedInstance = nullptr;

    std::string serverTimeEndpoint;
    // The last valid answer in the device's local time, to the second; year 1, January 1,
    // 00:00:00 before it.
    date::local_seconds serverTime{date::local_days{date::year{1} / date::January / 1}};
    // `serverTime` as "MM/DD/YYYY HH:MM:SS", and its two pieces.
    std::string _timeData;
    std::string _currentDate;
    std::string _currentTime;

    TimeManager();

    // Starts a fetch without waiting and returns the time of an earlier answer.
    std::string getCurrentTimeNow();
    // `_currentDate` as a number: 05/14/2023 gives 5142023.
    int getCurrentDateNow() const;
    // One fetch, as a routine that ends when its answer has been handled.
    Engine::Routine getMyTime();

    std::string CurrentTimeText() const override { return _currentTime; }
    int CurrentDateNumber() const override { return getCurrentDateNow(); }
    DateNumberForm DateForm() const override { return DateNumberForm::MonthDayYear; }

    // "MM/DD/YYYY HH:MM:SS" of a local time.
    static std::string DefaultText(date::local_seconds time);

    // The registration ends with the object, also when it is freed without its hooks.
    ~TimeManager() override;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void SendFetch(std::function<void(bool valid)> finish) override;

  private:
    bool Accept(const Engine::WebResponse& response);
    void SetFieldsFromServerTime();
};
