// The button cooldowns against network time: resuming a running one, starting one, a local count
// that runs ahead, date changes (also across a year), failed checks and unreadable records.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "timers/time_cash_out_manager.h"
#include "timers/time_cash_out_mnager.h"
#include "timers/time_manager.h"
#include "timers/time_manger.h"
#include "timers_world.h"

namespace {

using TimersTesting::Answer;
using TimersTesting::TimersWorld;

// The preference keys the timers are given as DataName and DataName_2. Tests write a record under
// them before the timer starts, or read back what it stored.
constexpr const char* kStart = "CashOutStart";
constexpr const char* kDate = "CashOutDate";

// A button cooldown of `length` (h, m, s) with its label, button and fill, on source T's clock.
template <typename Timer>
Timer* AddTimer(TimersWorld& w, int h = 1, int m = 0, int s = 0) {
    return w.Add<Timer>([&](Timer& t) {
        t.DataName = kStart;
        t.DataName_2 = kDate;
        t.hours = h;
        t.minutes = m;
        t.seconds = s;
        // The word template is required here: the type of t depends on Timer, and without it the
        // compiler would read the < after AddComponent as a comparison.
        t.timeLabel =
            t.GetGameObject()->CreateChild("label")->template AddComponent<Engine::Text>();
        t.timerButton =
            t.GetGameObject()->CreateChild("button")->template AddComponent<Engine::Button>();
        t._progress =
            t.GetGameObject()->CreateChild("fill")->template AddComponent<Engine::Image>();
    });
}

// A world at the given network time with its time source already in place, but no timer yet. The
// gap between construction and Start is where a test stores the record of an earlier run.
struct MakerSetup {
    explicit MakerSetup(const std::string& now) : w(now) {
        w.Add<TimeManger>([](TimeManger& m) { m._url = TimersTesting::kMakerUrl; });
    }
    TimeCashOutMnager* Start(int h = 1, int m = 0, int s = 0) {
        timer = AddTimer<TimeCashOutMnager>(w, h, m, s);
        // Enough frames for the timer's first time check to go out and be answered, so tests can
        // look at a settled state.
        w.Frames(3);
        return timer;
    }
    TimersWorld w;
    TimeCashOutMnager* timer = nullptr;
};

TEST(CooldownTimer, ARestartHalfWayShowsTheTimeLeftAndEndsOnNetworkTime) {
    MakerSetup s("2026-03-10T10:45:00Z");
    s.w.prefs().SetString(kStart, "10:15:00");
    s.w.prefs().SetInt(kDate, 20260310);
    // Started at 10:15 with an hour to run and now 10:45: 1800 of 3600 seconds are left, hence the
    // label 00:30:00 and a fill of 0.5.
    TimeCashOutMnager* timer = s.Start();
    EXPECT_EQ(timer->timeLabel->text, "00:30:00");
    EXPECT_NEAR(timer->_value, 0.5f, 0.001f);
    EXPECT_NEAR(timer->_progress->fillAmount, 0.5f, 0.001f);
    EXPECT_FALSE(timer->timerButton->interactable);

    // The player moves the device clock a day on: nothing the timer reads has changed.
    s.w.world.deviceClock.Advance(std::chrono::hours(24));
    // 1790 of the remaining 1800 seconds pass, so ten are left. The 12 seconds below cross the end
    // and leave time for the check that confirms it.
    s.w.Run(1790);
    EXPECT_FALSE(timer->timerButton->interactable);
    EXPECT_EQ(timer->timeLabel->text, "00:00:10");
    s.w.Run(12);
    EXPECT_TRUE(timer->timerButton->interactable);
    EXPECT_EQ(timer->timeLabel->text, "Statas: ready");
}

TEST(CooldownTimer, APressRecordsTheNetworkTimeAndFlushesIt) {
    MakerSetup s("2026-03-10T10:15:00Z");
    TimeCashOutMnager* timer = s.Start();
    EXPECT_TRUE(timer->timerButton->interactable);
    timer->rewardClicked();
    // The press itself writes a placeholder, not a time. The real start is stored once the network
    // has answered, and the button must be locked by then.
    EXPECT_EQ(s.w.prefs().GetString(kStart), "Standby");
    s.w.Frames(3);
    EXPECT_FALSE(timer->timerButton->interactable);
    EXPECT_EQ(s.w.prefs().GetString(kStart), "10:15:00");
    EXPECT_EQ(s.w.prefs().GetInt(kDate), 20260310);
    // On disk at once: a crash now keeps the cooldown.
    Engine::FilePreferenceStore reread(s.w.world.files.DataPath("prefs.json"), "x");
    EXPECT_EQ(reread.GetString(kStart), "10:15:00");
    EXPECT_EQ(timer->timeLabel->text, "01:00:00");
}

TEST(CooldownTimer, ALocalCountAheadOfNetworkTimeIsPutBack) {
    MakerSetup s("2026-03-10T10:45:00Z");
    s.w.prefs().SetString(kStart, "10:15:00");
    s.w.prefs().SetInt(kDate, 20260310);
    TimeCashOutMnager* timer = s.Start();
    Engine::CapturingLog log;
    // Moves the local count to its end while network time stays at 10:45. The check made at zero
    // finds 30 minutes still to go, so the button stays locked and the label returns to the
    // network's value.
    s.w.steady.Advance(std::chrono::minutes(30));
    s.w.Frames(4);
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Info, "==> Validating time to make sure no speed hack!"));
    EXPECT_FALSE(timer->timerButton->interactable);
    EXPECT_EQ(timer->timeLabel->text, "00:30:00");
}

TEST(CooldownTimer, ADateChangeEndsTheCooldownAcrossDaysAndYears) {
    struct Case {
        const char* now;
        const char* start;
        int date;
    };
    const Case cases[] = {
        {"2026-03-11T00:01:00Z", "23:30:00", 20260310},
        {"2027-01-01T00:10:00Z", "23:00:00", 20261231},
        {"2027-01-02T08:00:00Z", "12:00:00", 20261215},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        MakerSetup s(c.now);
        s.w.prefs().SetString(kStart, c.start);
        s.w.prefs().SetInt(kDate, c.date);
        Engine::CapturingLog log;
        // Two hours, so that the first two rows would still be running by length alone: 31 and 70
        // minutes have passed. The change of date is what ends them.
        TimeCashOutMnager* timer = s.Start(2);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Day has passed"));
        EXPECT_TRUE(timer->timerButton->interactable);
    }
}

TEST(CooldownTimer, TheWorldClockMemberEndsOnANewYearDespiteItsMonthFirstNumbers) {
    // Both starts, read as raw numbers, are greater than 2 January's 1022027 and would look like
    // dates in the future. The timer has to compare them in ordered form to see that the day has
    // passed.
    for (int startDate : {12312026, 12152026}) {
        SCOPED_TRACE(startDate);
        TimersWorld w("2027-01-02T00:10:00Z");
        w.Add<TimeManager>([](TimeManager& m) { m.serverTimeEndpoint = TimersTesting::kWorldUrl; });
        w.prefs().SetString(kStart, "23:00:00");
        w.prefs().SetInt(kDate, startDate);
        auto* timer = AddTimer<TimeCashOutManager>(w);
        w.Frames(3);
        EXPECT_TRUE(timer->timerButton->interactable);
        EXPECT_EQ(timer->timeLabel->text, "*You can Cash Out once in a day.");
        // Each pass builds a new world and timer, so instance must follow the newest one and not
        // keep the pointer of the previous pass.
        EXPECT_EQ(TimeCashOutManager::instance, timer);
    }
}

TEST(CooldownTimer, TheWithdrawalCountdownLogsItsReadyFlagOncePerCountdown) {
    TimersWorld w("2026-03-10T10:15:00Z");
    w.Add<TimeManager>([](TimeManager& m) { m.serverTimeEndpoint = TimersTesting::kWorldUrl; });
    auto* timer = AddTimer<TimeCashOutManager>(w);
    w.Frames(3);
    Engine::CapturingLog log;
    // Each press begins a new count, and 10 seconds of frames follow it. One "True" for each of
    // the two counts shows that the flag is logged on a change and not in each frame.
    timer->rewardClicked();
    w.Run(10);
    timer->rewardClicked();
    w.Run(10);
    int ready = 0;
    for (const Engine::LogEntry& entry : log.entries) {
        ready += entry.text == "True" ? 1 : 0;
    }
    EXPECT_EQ(ready, 2);
}

TEST(CooldownTimer, WithTheHostFailingNothingStartsAndChecksBackOff) {
    MakerSetup s("2026-03-10T10:15:00Z");
    TimeCashOutMnager* timer = s.Start();
    // The host starts to fail after the timer's first check has succeeded, so the press is the
    // first thing to meet the failure.
    s.w.makerAnswer = Answer(502, "<html>Bad Gateway</html>");
    Engine::CapturingLog log;
    timer->rewardClicked();
    // Read after the press, so the press's own request is included and any later growth comes from
    // a retry.
    size_t sent = s.w.web.requests.size();
    s.w.Frames(3);
    EXPECT_EQ(s.w.prefs().GetString(kStart), "Standby");
    // A press that can't be timed leaves the button locked and the placeholder in place, so the
    // wait can't be skipped by cutting the network.
    EXPECT_FALSE(timer->timerButton->interactable);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning,
                             "[TimeCashOutMnager CashOutStart] the time check failed; checking "
                             "again in 5 s"));
    // Just short of the 5-second delay, even with the three frames already played; the 0.2 seconds
    // below carry it over and exactly one request goes out.
    s.w.Run(4.9);
    EXPECT_EQ(s.w.web.requests.size(), sent);
    s.w.Run(0.2);
    EXPECT_EQ(s.w.web.requests.size(), sent + 1);
    s.w.Frames(2);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "checking again in 10 s"));

    s.w.makerAnswer.reset();
    s.w.Run(10.1);
    EXPECT_FALSE(timer->timerButton->interactable);
    // The start is the time of the answer that succeeded, 5 + 10 seconds after the press at
    // 10:15:00, and not the time of the press.
    EXPECT_EQ(s.w.prefs().GetString(kStart), "10:15:15");
}

TEST(CooldownTimer, AnUnreadableRecordStartsAfreshAndAFutureDateChangesNothing) {
    struct Case {
        const char* start;
        // Empty means that the date key is not written at all, the state of a record that was only
        // half stored.
        std::optional<int> date;
        const char* expectedStart;
        bool logsError;
    };
    // An unreadable record is not treated as a finished cooldown: a full new one starts at the
    // network's 10:15:00, the button is locked and one error is logged. A valid date one day ahead
    // is different: the stored start must stay as it was.
    const Case cases[] = {
        {"banana", 20260310, "10:15:00", true},
        {"10:00:00", std::nullopt, "10:15:00", true},
        {"10:00:00", 20261399, "10:15:00", true},
        // The start's date after the source's: "error with date", nothing changes.
        {"09:00:00", 20260311, "09:00:00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        MakerSetup s("2026-03-10T10:15:00Z");
        s.w.prefs().SetString(kStart, c.start);
        if (c.date) {
            s.w.prefs().SetInt(kDate, *c.date);
        }
        Engine::CapturingLog log;
        TimeCashOutMnager* timer = s.Start();
        EXPECT_EQ(s.w.prefs().GetString(kStart), c.expectedStart);
        EXPECT_FALSE(timer->timerButton->interactable);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), c.logsError ? 1 : 0);
        EXPECT_EQ(log.Contains(Engine::LogLevel::Info, "error with date"), !c.logsError);
    }
}

// With a length of zero the button stays locked, a press stores nothing, and the error is logged
// once although both the start and the press meet the same bad setting.
TEST(CooldownTimer, ALengthBelowOneSecondIsRefusedOnce) {
    MakerSetup s("2026-03-10T10:15:00Z");
    Engine::CapturingLog log;
    TimeCashOutMnager* timer = s.Start(0, 0, 0);
    timer->rewardClicked();
    s.w.Frames(3);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_FALSE(timer->timerButton->interactable);
    EXPECT_FALSE(s.w.prefs().HasKey(kStart));
}

TEST(CooldownTimer, ResumingAfterTheBackgroundEndsTheCooldownFromNetworkTime) {
    MakerSetup s("2026-03-10T10:15:00Z");
    TimeCashOutMnager* timer = s.Start();
    timer->rewardClicked();
    s.w.Frames(3);
    s.w.world.scene().SendApplicationPause(true);
    // The whole length of the cooldown goes by while paused. Reaching the end exactly already
    // counts as over, so the check on resume may release the button.
    s.w.Pass(3600);
    s.w.world.scene().SendApplicationPause(false);
    s.w.Frames(2);
    EXPECT_TRUE(timer->timerButton->interactable);
}

TEST(CooldownTimer, TheResumeCheckEndsTheCooldownWhenTheSteadyClockMissedTheSleep) {
    MakerSetup s("2026-03-10T10:15:00Z");
    TimeCashOutMnager* timer = s.Start();
    timer->rewardClicked();
    s.w.Frames(3);
    s.w.world.scene().SendApplicationPause(true);
    // A system suspend the steady clock did not count.
    s.w.worldClock.Advance(std::chrono::hours(1));
    s.w.world.deviceClock.Advance(std::chrono::hours(1));
    s.w.world.scene().SendApplicationPause(false);
    s.w.Frames(2);
    EXPECT_TRUE(timer->timerButton->interactable);
}

TEST(CooldownTimer, ADateAfterTheNetworksIsRetriedUntilTheNetworkCatchesUp) {
    MakerSetup s("2026-03-10T23:59:50Z");
    s.w.prefs().SetString(kStart, "23:59:55");
    s.w.prefs().SetInt(kDate, 20260311);
    TimeCashOutMnager* timer = s.Start();
    EXPECT_FALSE(timer->timerButton->interactable);
    // The retry after 5 s still sees 10 March; the one 10 s later sees 11 March, the same day.
    s.w.Run(16);
    EXPECT_FALSE(timer->timerButton->interactable);
    // The button is locked both before and after the dates match, so it can't show the difference;
    // the flag is checked for that.
    EXPECT_TRUE(timer->_timerIsReady);
}

TEST(CooldownTimer, AnAnswerWithAnImpossibleDateRecordsNoStart) {
    MakerSetup s("2026-03-10T10:15:00Z");
    TimeCashOutMnager* timer = s.Start();
    // The answer has status 200 and the usual layout, but month 13 and day 45 do not exist.
    // Neither half of the record may be stored, or the next start would find a time with a useless
    // date.
    s.w.makerAnswer = Answer(200, "2026-13-45/10:15:00");
    timer->rewardClicked();
    // Two seconds are shorter than the first retry delay of 5, so the state seen is that after the
    // one bad answer.
    s.w.Run(2);
    EXPECT_EQ(s.w.prefs().GetString(kStart), "Standby");
    EXPECT_FALSE(s.w.prefs().HasKey(kDate));
}

// Two events ask for a check in the same frame: the resume, and the local count that has just
// reached zero. They must share one check, which is counted by its log line.
TEST(CooldownTimer, AResumeInTheFrameTheCountdownEndsStartsOneCheck) {
    MakerSetup s("2026-03-10T10:15:00Z");
    TimeCashOutMnager* timer = s.Start();
    timer->rewardClicked();
    s.w.Frames(3);
    s.w.Pass(3600);
    // Capturing begins after the press has been answered, so the checks made at the start and by
    // the press are not counted.
    Engine::CapturingLog log;
    s.w.world.scene().SendApplicationPause(false);
    s.w.Frames(3);
    int checks = 0;
    for (const Engine::LogEntry& entry : log.entries) {
        checks += entry.text == "==> Checking for new time" ? 1 : 0;
    }
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(timer->timerButton->interactable);
}

}  // namespace
