// A scene for the timers' component tests: the test world's services plus a steady clock, a
// device zone and a web whose two time hosts answer from a world clock the test moves.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "common/fake_web.h"
#include "common/test_world.h"
#include "engine/device_zone.h"
#include "engine/game_object.h"
#include "engine/steady_clock.h"
#include "timers/iso_date_time.h"

namespace TimersTesting {

inline constexpr const char* kMakerUrl = "http://maker.test/timemanager.php";
inline constexpr const char* kWorldUrl = "http://world.test/api/ip";

// A zone at a fixed offset from UTC.
class FixedZone : public Engine::DeviceZone {
  public:
    std::chrono::seconds offset{0};
    std::chrono::seconds OffsetAt(std::chrono::sys_seconds) const override { return offset; }
    std::string Name() const override { return "fixed"; }
};

class TimersWorld {
  public:
    // The device and the world clocks both start at `start` (ISO 8601).
    explicit TimersWorld(const std::string& start = "2026-03-10T10:15:00Z")
        : worldClock(*Engine::ParseIso8601(start)) {
        world.deviceClock.Set(*Engine::ParseIso8601(start));
        world.services.web = &web;
        world.services.steadyClock = &steady;
        world.services.deviceZone = &zone;
        web.responder = [this](const Engine::WebRequest& request) { return Answer(request); };
    }
    // Static registrations end with a normal teardown, as in the game.
    ~TimersWorld() { world.scene().Teardown(); }

    // Runs `count` frames of 1/60 s; the device, world and steady clocks move with them.
    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) {
            Pass(1.0 / 60);
            world.Frame(1.0 / 60);
        }
    }
    // Runs frames until `seconds` have passed.
    void Run(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
    // Time passes without frames (the app asleep): every clock moves.
    void Pass(double seconds) {
        auto step = std::chrono::microseconds(std::llround(seconds * 1e6));
        world.deviceClock.Advance(step);
        worldClock.Advance(step);
        steady.Advance(step);
    }

    // Adds a component of type T on a new root object; `configure` fills its settings before it
    // awakes.
    template <typename T>
    T* Add(const std::function<void(T&)>& configure = {}) {
        auto object = Engine::GameObject::Create("timer");
        T* component = object->AddComponent<T>();
        if (configure) {
            configure(*component);
        }
        world.scene().Instantiate(std::move(object));
        return component;
    }

    Engine::PreferenceStore& prefs() { return *world.prefs; }

    Testing::TestWorld world;
    Testing::FakeWeb web;
    Engine::ManualSteadyClock steady;
    FixedZone zone;
    // What the time servers read; the maker answers in `titleOffset` from UTC.
    Engine::ManualDeviceClock worldClock;
    std::chrono::seconds titleOffset{0};
    // When set, the host answers this instead of the time.
    std::optional<Engine::WebResponse> makerAnswer;
    std::optional<Engine::WebResponse> worldAnswer;

  private:
    Engine::WebResponse Answer(const Engine::WebRequest& request) {
        bool maker = request.url == kMakerUrl;
        const auto& forced = maker ? makerAnswer : worldAnswer;
        if (forced) {
            return *forced;
        }
        Engine::WebResponse response;
        response.status = 200;
        TimeInstant now = ToInstant(worldClock.Now());
        std::string local = FormatOffsetDateTime(now, titleOffset);
        if (maker) {
            response.body = local.substr(0, 10) + "/" + local.substr(11, 8);
        } else {
            char fraction[24];
            std::snprintf(fraction, sizeof fraction, ".%06lld",
                          static_cast<long long>(now.time_since_epoch().count() % 1000000));
            response.body = "{\"datetime\":\"" + local.substr(0, 19) + fraction + local.substr(19) +
                            "\",\"unixtime\":0}";
        }
        return response;
    }
};

inline Engine::WebResponse Answer(int status, std::string body) {
    Engine::WebResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

}  // namespace TimersTesting
