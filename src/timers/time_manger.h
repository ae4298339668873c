// The maker's own clock: GET /timemanager.php answers one line "YYYY-MM-DD/HH:MM:SS" in the
// title's zone, kept as the text, its date and its time of day. Source of the cash-out, daily
// reward and level-limit cooldowns. The first instance stays and is kept across scene loads.
//
// The scene provides: `_url`, the endpoint's full address (the maker host plus the path).
//
// Decisions:
//  - A failed request, or an answer that is not exactly one such line (an HTML error page), is
//    logged and changes no field; `hasTime` is set by the first valid answer.
//  - Logs carry the endpoint's path, never the host (in tests it names an ephemeral port).
#pragma once

#include <string>

#include "timers/network_time_source.h"

class TimeManger : public NetworkTimeSource {
  public:
    // The instance in use; null before the first awakes and after it is destroyed.
    static inline TimeManger* sharedInstance = nullptr;

    std::string _url;
    // The last valid answer as received, and its two pieces ("2023-05-14", "13:45:10").
    std::string _timeData;
    std::string _currentDate;
    std::string _currentTime;

    // Starts a fetch without waiting and returns the time of an earlier answer ("" before one).
    std::string getCurrentTimeNow();
    // `_currentDate` as a number: 2023-05-14 gives 20230514; 0 before the first answer.
    int getCurrentDateNow() const;
    // One fetch, as a routine that ends when its answer has been handled.
    Engine::Routine getTime();

    std::string CurrentTimeText() const override { return _currentTime; }
    int CurrentDateNumber() const override { return getCurrentDateNow(); }
    DateNumberForm DateForm() const override { return DateNumberForm::YearMonthDay; }

    // The registration ends with the object, also when it is freed without its hooks.
    ~TimeManger() override;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void SendFetch(std::function<void(bool valid)> finish) override;

  private:
    bool Accept(const Engine::WebResponse& response);
};
