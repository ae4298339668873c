// What the cooldowns ask of a network clock (the maker's or the world-time service): a fetch they
// can wait for, and the last valid answer as that source's time-of-day text and date number.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/steady_clock.h"
#include "engine/web.h"
#include "timers/clock_text.h"

// One fetch, shared by the source and whoever waits for it.
struct TimeFetch {
    // The answer (or the failure) has been handled.
    bool done = false;
    // A valid time came back and is now in the source's fields.
    bool succeeded = false;
};

class NetworkTimeSource : public Engine::Component {
  public:
    // Set by the first valid answer; until then the fields hold no network time.
    bool hasTime = false;

    // Starts a fetch at once (overlapping fetches are independent; the last valid answer to
    // arrive is what the fields hold).
    std::shared_ptr<const TimeFetch> BeginFetch();
    // Ends when `fetch` is done, or when this source is destroyed first (the fetch then stays
    // not done: a failure for the waiter).
    Engine::WaitUntil WaitFor(std::shared_ptr<const TimeFetch> fetch) const;

    // The last valid answer's time of day, "HH:MM:SS"; empty before the first.
    virtual std::string CurrentTimeText() const = 0;
    // The last valid answer's date number, in DateForm().
    virtual int CurrentDateNumber() const = 0;
    virtual DateNumberForm DateForm() const = 0;

  protected:
    // Sends the source's request; `finish(valid)` must be called once, from its answer.
    virtual void SendFetch(std::function<void(bool valid)> finish) = 0;
    // GET `url` through the scene's web service; `handle` reads the answer and says whether it
    // was a valid time. Without a web service it is a failure at once.
    void Get(const std::string& url, std::function<bool(const Engine::WebResponse&)> handle,
             std::function<void(bool valid)> finish);
};

// The scene's steady clock; the game clock's unscaled time where a build wires none.
Engine::SteadyDuration SteadyNow(const Engine::Component& component);
