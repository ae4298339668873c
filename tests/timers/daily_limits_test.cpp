// The daily earning allowance and its level-limit window, and the once-a-day cash-out window.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ui/text.h"
#include "timers/day_checker.h"
#include "timers/g_manger.h"
#include "timers/time_manger.h"
#include "timers/timer_manger.h"
#include "timers_world.h"

namespace {

using TimersTesting::Answer;
using TimersTesting::TimersWorld;

// What a crash right now would leave: the store as last flushed.
int FlushedInt(TimersWorld& w, const std::string& key) {
    Engine::FilePreferenceStore disk(w.world.files.DataPath("prefs.json"), "t");
    return disk.GetInt(key, -1);
}

GManger* AddAllowance(TimersWorld& w) {
    return w.Add<GManger>([](GManger& g) {
        g.maxLevelComplete = 10;
        g.GameLeftText = g.GetGameObject()->CreateChild("left")->AddComponent<Engine::Text>();
    });
}

TEST(GManger, TheTenthCompletionClosesEarningUntilRenewalAlsoAfterARestart) {
    TimersWorld w;
    GManger* allowance = AddAllowance(w);
    w.Frames(1);
    for (int i = 0; i < 9; ++i) {
        allowance->AddLevelComplete();
    }
    EXPECT_TRUE(allowance->canEarn);
    allowance->AddLevelComplete();
    EXPECT_FALSE(allowance->canEarn);
    EXPECT_TRUE(allowance->isCompleteLevels());
    EXPECT_EQ(w.prefs().GetInt(GManger::kLevelCompleteKey), 10);
    EXPECT_EQ(FlushedInt(w, GManger::kLevelCompleteKey), 10);

    w.world.RestartScene();
    allowance = AddAllowance(w);
    w.Frames(1);
    EXPECT_FALSE(allowance->CanEarn());
    EXPECT_EQ(allowance->GameLeftText->text, "10/10");
    allowance->ResetLevelComplete();
    w.Frames(1);
    EXPECT_TRUE(allowance->canEarn);
    EXPECT_EQ(allowance->GameLeftText->text, "0/10");
}

TEST(GManger, AStoredCountOfTheWrongKindIsLoggedAndCountsAsZero) {
    TimersWorld w;
    w.prefs().SetString(GManger::kLevelCompleteKey, "ten");
    Engine::CapturingLog log;
    GManger* allowance = AddAllowance(w);
    w.Frames(1);
    EXPECT_EQ(allowance->levelComplete, 0);
    EXPECT_TRUE(allowance->canEarn);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_EQ(w.prefs().GetString(GManger::kLevelCompleteKey), "ten");
}

TEST(GManger, TheNewestInstanceWins) {
    TimersWorld w;
    GManger* first = AddAllowance(w);
    GManger* second = AddAllowance(w);
    EXPECT_EQ(GManger::GM, second);
    EXPECT_TRUE(first->IsRemoved());
}

struct LevelLimit {
    explicit LevelLimit(const std::string& now) : w(now) {
        w.Add<TimeManger>([](TimeManger& m) { m._url = TimersTesting::kMakerUrl; });
        allowance = AddAllowance(w);
        timer = w.Add<TimerManger>([](TimerManger& t) {
            t.DataName = "LevelLimitStart";
            t.DataName_2 = "LevelLimitDate";
            t.hours = 1;
            t.textTime = t.GetGameObject()->CreateChild("time")->AddComponent<Engine::Text>();
        });
        w.Frames(2);
    }
    int Renewals() const {
        int count = 0;
        for (const auto& entry : log.entries) {
            count += entry.text == "[TimerManger] the level allowance renews";
        }
        return count;
    }
    TimersWorld w;
    Engine::CapturingLog log;
    GManger* allowance = nullptr;
    TimerManger* timer = nullptr;
};

TEST(TimerManger, AWindowsEndRenewsTheAllowanceOnceAndStartsTheNextWindow) {
    LevelLimit l("2026-03-10T10:00:00Z");
    l.timer->StartIt();
    l.w.Frames(3);
    EXPECT_EQ(l.Renewals(), 1);
    EXPECT_EQ(l.w.prefs().GetString("LevelLimitStart"), "10:00:00");
    EXPECT_EQ(l.timer->textTime->text, "01:00:00");
    for (int i = 0; i < 10; ++i) {
        l.allowance->AddLevelComplete();
    }
    EXPECT_FALSE(l.allowance->canEarn);

    EXPECT_EQ(FlushedInt(l.w, GManger::kLevelCompleteKey), 10);

    l.w.Run(3601);
    EXPECT_EQ(l.Renewals(), 2);
    EXPECT_TRUE(l.allowance->canEarn);
    EXPECT_EQ(l.w.prefs().GetInt(GManger::kLevelCompleteKey), 0);
    EXPECT_EQ(FlushedInt(l.w, GManger::kLevelCompleteKey), 0);
    EXPECT_EQ(l.w.prefs().GetString("LevelLimitStart"), "11:00:00");
    l.w.Run(120);
    EXPECT_EQ(l.Renewals(), 2);
}

TEST(TimerManger, NoRenewalWhileTheMakerHostIsBlocked) {
    LevelLimit l("2026-03-10T10:00:00Z");
    l.w.prefs().SetString("LevelLimitStart", "09:30:00");
    l.w.prefs().SetInt("LevelLimitDate", 20260310);
    l.w.prefs().SetInt(GManger::kLevelCompleteKey, 10);
    l.w.makerAnswer = Answer(0, "");
    l.timer->StartIt();
    l.w.Run(3600);
    EXPECT_EQ(l.Renewals(), 0);
    EXPECT_EQ(l.w.prefs().GetInt(GManger::kLevelCompleteKey), 10);
    l.w.makerAnswer.reset();
    l.w.Run(61);
    EXPECT_EQ(l.Renewals(), 1);
    EXPECT_EQ(l.w.prefs().GetInt(GManger::kLevelCompleteKey), 0);
    EXPECT_NE(l.w.prefs().GetString("LevelLimitStart"), "09:30:00");
}

struct Window {
    explicit Window(const std::string& now, float duration = 86400) : w(now) {
        day = w.Add<DayChecker>([duration](DayChecker& d) {
            d.serverTimeEndpoint = TimersTesting::kWorldUrl;
            d.dayDurationInSeconds = duration;
            d.remainingTimeText =
                d.GetGameObject()->CreateChild("left")->AddComponent<Engine::Text>();
        });
        w.Frames(2);
    }
    const std::string& Label() const { return day->remainingTimeText->text; }
    TimersWorld w;
    DayChecker* day = nullptr;
};

TEST(DayChecker, AFastDeviceClockIsCorrectedAndCannotEndTheWindowLater) {
    Window d("2026-03-10T09:00:00Z");
    EXPECT_EQ(d.Label(), "*You can Cash Out once in a day.");
    // The device clock was 2 hours fast at the sync.
    d.w.world.deviceClock.Advance(std::chrono::hours(2));
    d.day->CheckAgain();
    d.w.Frames(2);
    EXPECT_NEAR(std::chrono::duration<double>(d.day->timeOffset).count(), -7200, 1);

    d.day->SetTime();
    EXPECT_EQ(d.w.prefs().GetString(DayChecker::kTargetDateKey), "2026-03-11T09:00:00+00:00");
    EXPECT_EQ(d.w.prefs().GetInt(DayChecker::kTimeStartNowKey), 1);
    d.w.Frames(3);
    EXPECT_EQ(d.Label(), "Next day in: 23:59:59");
    d.w.world.deviceClock.Advance(std::chrono::hours(48));
    d.w.Frames(1);
    EXPECT_EQ(d.Label(), "Next day in: 23:59:59");
    d.w.Pass(86398);
    d.w.Frames(1);
    EXPECT_EQ(d.w.prefs().GetInt(DayChecker::kTimeStartNowKey), 1);
    d.w.Run(2);
    EXPECT_EQ(d.w.prefs().GetInt(DayChecker::kTimeStartNowKey), 0);
}

TEST(DayChecker, ATwoDayWindowShowsTotalHoursAndSetTimeRestartsIt) {
    Window d("2026-03-10T09:00:00Z", 172800);
    // The label counts once the resync after the start has found the window running.
    d.day->SetTime();
    d.w.Frames(2);
    EXPECT_EQ(d.Label(), "Next day in: 47:59:59");
    d.w.Run(3600);
    EXPECT_EQ(d.Label(), "Next day in: 46:59:59");
    d.day->SetTime();
    d.w.Frames(2);
    EXPECT_EQ(d.Label(), "Next day in: 47:59:59");
}

TEST(DayChecker, AnUnreadableTargetIsLoggedAndKept) {
    TimersWorld w("2026-03-10T09:00:00Z");
    w.prefs().SetString(DayChecker::kTargetDateKey, "tomorrow");
    w.prefs().SetInt(DayChecker::kTimeStartNowKey, 1);
    Engine::CapturingLog log;
    auto* day =
        w.Add<DayChecker>([](DayChecker& d) { d.serverTimeEndpoint = TimersTesting::kWorldUrl; });
    w.Frames(2);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                             "[DayChecker] the stored \"TargetDate\" \"tomorrow\" is not an ISO "
                             "8601 date-time with offset; the window's end stays as it was"));
    EXPECT_EQ(w.prefs().GetString(DayChecker::kTargetDateKey), "tomorrow");
    // The zero date is past: the window is over at its first frame.
    w.Frames(1);
    EXPECT_TRUE(day->StartNow);
    EXPECT_EQ(w.prefs().GetInt(DayChecker::kTimeStartNowKey), 0);
}

TEST(DayChecker, WithoutASyncARunningWindowWaitsAndTheDeviceClockCannotEndIt) {
    TimersWorld w("2026-03-10T09:00:00Z");
    w.prefs().SetString(DayChecker::kTargetDateKey, "2026-03-10T12:00:00+00:00");
    w.prefs().SetInt(DayChecker::kTimeStartNowKey, 1);
    w.worldAnswer = Answer(0, "");
    auto* day = w.Add<DayChecker>([](DayChecker& d) {
        d.serverTimeEndpoint = TimersTesting::kWorldUrl;
        d.remainingTimeText = d.GetGameObject()->CreateChild("left")->AddComponent<Engine::Text>();
    });
    w.Frames(2);
    w.world.deviceClock.Advance(std::chrono::hours(24));
    w.Run(20);
    EXPECT_FALSE(day->hasTime);
    EXPECT_EQ(w.prefs().GetInt(DayChecker::kTimeStartNowKey), 1);
    EXPECT_EQ(day->remainingTimeText->text, "Checking the time");
    // The retries reach the host once it answers again.
    w.worldAnswer.reset();
    w.Run(20);
    EXPECT_TRUE(day->hasTime);
    EXPECT_EQ(day->remainingTimeText->text.rfind("Next day in: 02:59:", 0), 0u);
    EXPECT_EQ(w.prefs().GetInt(DayChecker::kTimeStartNowKey), 1);
}

TEST(DayChecker, ResumingSyncsAgain) {
    Window d("2026-03-10T09:00:00Z");
    d.day->SetTime();
    d.w.Frames(2);
    // The steady clock stood still while the device slept; the network time did not.
    d.w.world.scene().SendApplicationPause(true);
    d.w.worldClock.Advance(std::chrono::hours(25));
    d.w.world.deviceClock.Advance(std::chrono::hours(25));
    d.w.world.scene().SendApplicationPause(false);
    d.w.Frames(3);
    EXPECT_EQ(d.w.prefs().GetInt(DayChecker::kTimeStartNowKey), 0);
}

TEST(DayChecker, TheWindowsEndIsLoggedWrittenAndFlushedOnce) {
    Window d("2026-03-10T09:00:00Z", 10);
    Engine::CapturingLog log;
    d.day->SetTime();
    d.w.Run(30);
    int over = 0;
    for (const Engine::LogEntry& entry : log.entries) {
        over += entry.text == "The day is over!" ? 1 : 0;
    }
    EXPECT_EQ(over, 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_EQ(FlushedInt(d.w, DayChecker::kTimeStartNowKey), 0);
}

TEST(DayChecker, AWindowAboveAYearIsCutWithOneError) {
    Engine::CapturingLog log;
    Window d("2026-03-10T09:00:00Z", 1e9f);
    EXPECT_EQ(d.day->dayDurationInSeconds, 366.0f * 86400);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
}

}  // namespace
