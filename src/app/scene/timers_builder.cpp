// The timers and their elements, with their settings from content/config.json.
//
// The daily-reward cooldown sits in a strip at the bottom of the home screen; its button claims
// the reward (which restarts the cooldown). The cash-out cooldown and the day window sit on the
// cash-out screen, the withdrawal cooldown on the withdraw panel; each of their buttons is the
// action the cooldown guards. Automation ids name the component, not the screen, so they stay
// when the elements move.
#include "app/scene/timers_builder.h"

#include "app/scene/ui_factory.h"
#include "app/theme.h"
#include "engine/weak.h"
#include "timers/day_checker.h"
#include "timers/g_manger.h"
#include "timers/time_cash_out_manager.h"
#include "timers/time_cash_out_mnager.h"
#include "timers/time_manager.h"
#include "timers/time_manger.h"
#include "timers/timer_manger.h"

namespace Orbelle {
namespace {

using Engine::GameObject;
using Engine::TextAlignment;

// Works in two stages. The panel and row builders create the elements and store them in
// context.timerUi; BuildTimers then creates the timer components, reads their settings and
// connects them to those elements. The row builders must run first, because BuildTimers copies the
// pointers as it finds them. The context also keeps plain pointers to the timers, but the roots
// that BuildTimers returns own them.
constexpr float kRowHeight = 80;
constexpr float kRowGap = 10;
constexpr float kStripBottom = 24;

// One cooldown row: the button on the left, the status label, the fill on the right.
TimerRowParts MakeTimerRow(GameObject* strip, const std::string& owner, const std::string& caption,
                           int indexFromBottom, float labelSize = 34, float buttonWidth = 280) {
    GameObject* row = Ui::Node(strip, owner);
    // Rows stack upwards in steps of 90, the height of 80 plus the gap of 10: index 0 sits on the
    // strip's bottom edge and index 1 is 90 above it.
    Ui::Place(row, {0.5f, 0}, {0, static_cast<float>(indexFromBottom) * (kRowHeight + kRowGap)},
              {1000, kRowHeight});
    TimerRowParts parts;
    auto button = Ui::MakeButton(row, "timerButton", {buttonWidth, 72}, "ui/pill",
                                 Theme::kPanelRaised, caption, 34, Theme::kText);
    Ui::Place(button.object, {0, 0.5f}, {0, 0}, {buttonWidth, 72});
    Ui::Tag(button.object, owner + "/timerButton");
    parts.button = button.button;

    GameObject* label = Ui::Node(row, "timeLabel");
    // The label takes what the button and the fill leave, with a gap of 20 on both sides. In a row
    // 1000 wide with a 280 button that is 1000 - 300 - 170 = 530; with a 340 button it is 470.
    Ui::Fill(label, buttonWidth + 20, 0, 170, 0);
    parts.label = Ui::AddLabel(label, "", labelSize, Theme::kTextMuted, TextAlignment::MiddleLeft);
    Ui::Tag(label, owner + "/timeLabel");

    GameObject* track = Ui::Node(row, "progressTrack");
    Ui::Place(track, {1, 0.5f}, {0, 0}, {150, 24});
    Ui::AddImage(track, "ui/pill", Theme::kPanelRaised);
    GameObject* fill = Ui::Node(track, "_progress");
    Ui::Fill(fill);
    parts.progress = Ui::AddImage(fill, "ui/pill", Theme::kAccentWarm);
    // The fill keeps its full size and is revealed from one side by fillAmount, so a timer changes
    // one number and no layout. At 0 the track looks empty.
    parts.progress->fillMethod = Engine::Image::FillMethod::Horizontal;
    parts.progress->fillAmount = 0;
    Ui::Tag(fill, owner + "/_progress");
    return parts;
}

// Builds one band on the home screen that serves two components: the count of games left goes to
// GManger, the time text and the panel itself to TimerManger. Their automation ids differ in
// prefix for the same reason.
void BuildLevelTimerPanel(GameObject* mainScreen, SceneContext& context) {
    GameObject* panel = Ui::Node(mainScreen, "PanelTime");
    Ui::TopBand(panel, 200, 110, 60);
    Ui::AddImage(panel, "ui/panel", Theme::kPanel);
    Ui::Tag(panel, "levelTimer/PanelTime");
    context.timerUi.panelTime = panel;

    GameObject* caption = Ui::Node(panel, "captionText");
    Ui::Fill(caption, 40, 0, 600, 0);
    Ui::AddLabel(caption, "Levels today", 38, Theme::kTextMuted, TextAlignment::MiddleLeft);
    GameObject* left = Ui::Node(panel, "GameLeftText");
    // The three labels overlay the same panel and are kept apart only by their insets, so a longer
    // caption or a larger font can run into its neighbour.
    Ui::Fill(left, 300, 0, 400, 0);
    context.timerUi.gameLeftText =
        Ui::AddLabel(left, "", 44, Theme::kAccentWarm, TextAlignment::MiddleLeft, true);
    Ui::Tag(left, "dailyLimit/GameLeftText");
    GameObject* time = Ui::Node(panel, "textTime");
    Ui::Fill(time, 560, 0, 40, 0);
    context.timerUi.textTime =
        Ui::AddLabel(time, "", 44, Theme::kText, TextAlignment::MiddleRight, true);
    Ui::Tag(time, "levelTimer/textTime");
}

// Reads the settings that all cooldowns share. Callers pass their own pair of fallback names; a
// pair used twice would give two timers the same DataName and DataName_2.
void ConfigureCooldown(CooldownTimer& timer, const GameConfig& config, const std::string& section,
                       const std::string& startKey, const std::string& dateKey) {
    timer.DataName = config.GetString(section, "DataName", startKey);
    timer.DataName_2 = config.GetString(section, "DataName_2", dateKey);
    // Without config the cooldown lasts 23:59:59, which is 86399 seconds, one second less than a
    // full day.
    timer.hours = config.GetInt(section, "hours", 23);
    timer.minutes = config.GetInt(section, "minutes", 59);
    timer.seconds = config.GetInt(section, "seconds", 59);
}

// Creates a cooldown of type T on a new child and connects it to one row. T has to derive from
// CooldownTimer and offer rewardClicked() even when pressStarts is false, because the call is
// compiled either way. Pass false when the button has an action of its own, otherwise one press
// would do both.
template <typename T>
T* AddButtonCooldown(GameObject* parent, const std::string& name, const TimerRowParts& row,
                     const GameConfig& config, const std::string& section,
                     const std::string& startKey, const std::string& dateKey,
                     bool pressStarts = true) {
    T* timer = parent->CreateChild(name)->AddComponent<T>();
    ConfigureCooldown(*timer, config, section, startKey, dateKey);
    timer->timeLabel = row.label;
    timer->timerButton = row.button;
    timer->_progress = row.progress;
    // Stands in for the owner's action until it exists: a press starts the cooldown.
    if (row.button && pressStarts) {
        // The button belongs to a screen and the timer to a separate root, so either can be
        // destroyed first; the weak reference turns a press after the timer's end into nothing.
        Engine::Weak<T> weak(timer);
        row.button->AddClickListener([weak] {
            if (T* live = weak.Live()) {
                live->rewardClicked();
            }
        });
    }
    return timer;
}

}  // namespace

// Builds the home screen's timer elements: the level panel near the top and the daily-reward strip
// at the bottom.
void BuildTimerPanels(GameObject* mainScreen, SceneContext& context) {
    BuildLevelTimerPanel(mainScreen, context);
    GameObject* strip = Ui::Node(mainScreen, "rewardTimers");
    // From 24 up, one row of 80 ends at 104, well below the rewards buttons, which start at 225.
    Ui::Place(strip, {0.5f, 0}, {0, kStripBottom}, {1000, kRowHeight});
    TimerUi& ui = context.timerUi;
    // The lowest row, so that the reward badge on the button's corner stays clear of the rewards
    // buttons above; wide enough for its caption on one line.
    ui.dailyReward = MakeTimerRow(strip, "dailyRewardTimer", "Daily reward", 0, 34, 340);
}

// Fills the parent with a single row at index 0, so the parent should be one row high. The label
// is smaller than in the other rows, 28 instead of 34.
void BuildWithdrawalTimerRow(GameObject* parent, SceneContext& context) {
    GameObject* strip = Ui::Node(parent, "withdrawalTimers");
    Ui::Fill(strip);
    context.timerUi.withdrawal = MakeTimerRow(strip, "withdrawalTimer", "Withdraw", 0, 28);
}

// Puts the cash-out row above the day row; the parent needs a height of 170 to hold both, two rows
// of 80 and the gap of 10.
void BuildCashOutTimerRows(GameObject* parent, SceneContext& context) {
    GameObject* strip = Ui::Node(parent, "cashOutTimers");
    Ui::Fill(strip);
    TimerUi& ui = context.timerUi;
    ui.cashOut = MakeTimerRow(strip, "cashOutTimer", "Cash out", 1);
    TimerRowParts day = MakeTimerRow(strip, "dayChecker", "Start day", 0);
    // The day window has a label and a control, no fill.
    day.progress->GetGameObject()->Parent()->SetActive(false);
    // MakeTimerRow has already named and tagged these objects in the general way, so the day row's
    // label and button are renamed and tagged again afterwards.
    day.label->GetGameObject()->SetName("remainingTimeText");
    Ui::Tag(day.label->GetGameObject(), "dayChecker/remainingTimeText");
    day.button->GetGameObject()->SetName("setTimeButton");
    Ui::Tag(day.button->GetGameObject(), "dayChecker/setTimeButton");
    // The copy still points to the hidden fill, but BuildTimers uses only the label and the button
    // of this row.
    ui.dayChecker = day;
}

// Creates the timer components under three detached roots and returns them in a fixed order:
// TimeManger, GManger, then Timers with the other components as its children. The caller has to
// keep the roots alive for as long as the timer pointers in the context are used.
std::vector<std::unique_ptr<GameObject>> BuildTimers(SceneContext& context) {
    const GameConfig& config = context.config;
    const OnlineEndpoints& endpoints = context.endpoints;
    TimerUi& ui = context.timerUi;
    std::vector<std::unique_ptr<GameObject>> roots;

    auto maker = GameObject::Create("TimeManger");
    // Host and path are joined as they are; the default path brings its own leading slash, and a
    // configured one should too.
    maker->AddComponent<TimeManger>()->_url =
        endpoints.makerTimeHost + config.GetString("TimeManger", "path", "/timemanager.php");
    roots.push_back(std::move(maker));

    auto allowanceRoot = GameObject::Create("GManger");
    auto* allowance = allowanceRoot->AddComponent<GManger>();
    allowance->maxLevelComplete = config.GetInt("GManger", "maxLevelComplete", 10);
    // Null unless BuildTimerPanels has already run.
    allowance->GameLeftText = ui.gameLeftText;
    roots.push_back(std::move(allowanceRoot));

    auto timers = GameObject::Create("Timers");
    // Kept in a variable because DayChecker falls back to it below: changing TimeManager's path
    // also moves DayChecker, unless that has a path of its own.
    std::string worldPath = config.GetString("TimeManager", "path", "/api/ip");
    timers->CreateChild("TimeManager")->AddComponent<TimeManager>()->serverTimeEndpoint =
        endpoints.worldTimeHost + worldPath;

    auto* level = timers->CreateChild("TimerManger")->AddComponent<TimerManger>();
    // This timer has no row or button, so it is configured directly and not through
    // AddButtonCooldown.
    ConfigureCooldown(*level, config, "TimerManger", "LevelLimitStart", "LevelLimitDate");
    level->textTime = ui.textTime;
    level->PanelTime = ui.panelTime;
    context.levelTimer = level;

    // The cash-out and daily-reward timers are the same class; only their config sections and
    // fallback names keep their settings apart.
    context.cashOutTimer = AddButtonCooldown<TimeCashOutMnager>(
        timers.get(), "CashOutTimer", ui.cashOut, config, "TimeCashOutMnager.cashOut",
        "CashOutStart", "CashOutDate", false);
    context.dailyRewardTimer = AddButtonCooldown<TimeCashOutMnager>(
        timers.get(), "DailyRewardTimer", ui.dailyReward, config, "TimeCashOutMnager.dailyReward",
        "DailyRewardStart", "DailyRewardDate", false);
    context.withdrawalTimer = AddButtonCooldown<TimeCashOutManager>(
        timers.get(), "WithdrawalTimer", ui.withdrawal, config, "TimeCashOutManager",
        "WithdrawalStart", "WithdrawalDate", false);

    auto* day = timers->CreateChild("DayChecker")->AddComponent<DayChecker>();
    day->serverTimeEndpoint =
        endpoints.worldTimeHost + config.GetString("DayChecker", "path", worldPath);
    day->dayDurationInSeconds =
        config.GetFloat("DayChecker", "dayDurationInSeconds", DayChecker::kDefaultDayDuration);
    day->remainingTimeText = ui.dayChecker.label;
    if (ui.dayChecker.button) {
        // Weak for the same reason as in AddButtonCooldown: the button is on a screen, the
        // component under the Timers root.
        Engine::Weak<DayChecker> weak(day);
        ui.dayChecker.button->AddClickListener([weak] {
            if (DayChecker* live = weak.Live()) {
                live->SetTime();
            }
        });
    }
    context.dayChecker = day;
    // Has to come last, since timers is empty after the move. The objects themselves stay where
    // they are, so the pointers stored in the context remain valid.
    roots.push_back(std::move(timers));
    return roots;
}

}  // namespace Orbelle
