// The two network clocks: what their fields hold after good, failed and malformed answers, and
// who stays registered.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "timers/time_manager.h"
#include "timers/time_manger.h"
#include "timers_world.h"

namespace {

using TimersTesting::Answer;
using TimersTesting::TimersWorld;

TimeManger* AddMaker(TimersWorld& w) {
    return w.Add<TimeManger>([](TimeManger& m) { m._url = TimersTesting::kMakerUrl; });
}

TimeManager* AddWorld(TimersWorld& w) {
    return w.Add<TimeManager>(
        [](TimeManager& m) { m.serverTimeEndpoint = TimersTesting::kWorldUrl; });
}

TEST(TimeManger, KeepsTheLastValidLineAndReturnsTheEarlierAnswer) {
    TimersWorld w("2023-12-31T23:59:58Z");
    Engine::CapturingLog log;
    TimeManger* maker = AddMaker(w);
    EXPECT_EQ(maker->getCurrentTimeNow(), "");
    w.Frames(2);
    ASSERT_TRUE(maker->hasTime);
    EXPECT_EQ(maker->_currentDate, "2023-12-31");
    EXPECT_EQ(maker->getCurrentDateNow(), 20231231);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "TimeManager script is Ready."));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "connecting to php"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "got the php information"));

    w.Pass(7);
    std::string before = maker->_currentTime;
    // The fetch started here is not what the call returns.
    EXPECT_EQ(maker->getCurrentTimeNow(), before);
    w.Frames(1);
    EXPECT_EQ(maker->_timeData, "2024-01-01/00:00:05");
    EXPECT_GT(maker->getCurrentDateNow(), 20231231);
}

TEST(TimeManger, AFailedOrMalformedAnswerChangesNothing) {
    const Engine::WebResponse bad[] = {
        Answer(502, "<html><body><h1>502 Bad Gateway</h1></body></html>"),
        Answer(200, "<html><title>Sign in to the Wi-Fi</title></html>"),
        Answer(200, ""),
        Answer(0, ""),
    };
    for (const auto& answer : bad) {
        SCOPED_TRACE(answer.body);
        TimersWorld w;
        TimeManger* maker = AddMaker(w);
        w.Frames(2);
        ASSERT_EQ(maker->_timeData, "2026-03-10/10:15:00");
        Engine::CapturingLog log;
        w.makerAnswer = answer;
        w.Pass(60);
        maker->getCurrentTimeNow();
        w.Frames(1);
        EXPECT_EQ(maker->_timeData, "2026-03-10/10:15:00");
        EXPECT_EQ(maker->_currentDate, "2026-03-10");
        EXPECT_EQ(maker->_currentTime, "10:15:00");
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    }
}

TEST(TimeManger, TheFirstInstanceStays) {
    TimersWorld w;
    TimeManger* first = AddMaker(w);
    AddMaker(w);
    w.Frames(1);
    EXPECT_EQ(TimeManger::sharedInstance, first);
    EXPECT_EQ(w.world.scene().FindObjectsOfType<TimeManger>().size(), 1u);
    EXPECT_EQ(w.web.requests.size(), 1u);
}

TEST(TimeManager, AFailedFirstRequestLeavesTheZeroDate) {
    TimersWorld w;
    Engine::CapturingLog log;
    w.worldAnswer = Answer(0, "");
    TimeManager* world = AddWorld(w);
    w.Frames(2);
    EXPECT_FALSE(world->hasTime);
    EXPECT_EQ(world->_timeData, "01/01/0001 00:00:00");
    EXPECT_EQ(world->getCurrentDateNow(), 1010001);
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Error, "Failed to synchronize time with the server"));
}

TEST(TimeManager, TheAnswerIsShownInTheDeviceZoneAsMonthDayYear) {
    TimersWorld w("2026-12-31T23:30:00Z");
    w.titleOffset = -std::chrono::hours(5);
    w.zone.offset = std::chrono::hours(1);
    TimeManager* world = AddWorld(w);
    w.Frames(2);
    ASSERT_TRUE(world->hasTime);
    EXPECT_EQ(world->_timeData, "01/01/2027 00:30:00");
    EXPECT_EQ(world->_currentTime, "00:30:00");
    EXPECT_EQ(world->getCurrentDateNow(), 1012027);

    w.worldAnswer = Answer(200, R"({"error":"unknown location"})");
    world->getCurrentTimeNow();
    w.Frames(1);
    EXPECT_EQ(world->_timeData, "01/01/2027 00:30:00");
}

}  // namespace
