// The daily reward, the wheels and their popups, drawn in the theme's look.
//
// A wheel is a turning disc of equal slices, each a circle image filled radially over 1/n of a
// turn, with the piece's amount and label along its middle; a pointer at the top marks the piece
// a spin stops on.
#include "app/scene/wheel_builder.h"

#include "app/scene/dialog_factory.h"
#include "app/scene/rewards_screen_parts.h"
#include "app/scene/screen_factory.h"
#include "app/scene/ui_factory.h"
#include "app/theme.h"
#include "engine/content.h"
#include "engine/services.h"
#include "engine/weak.h"
#include "framework/popup_manager.h"
#include "framework/screen_manager.h"
#include "rewards/daily_reward.h"
#include "rewards/demo.h"
#include "rewards/open_give_hits.h"
#include "rewards/policypopup.h"
#include "rewards/reward_ad_wheel.h"
#include "rewards/reward_table.h"
#include "rewards/spin_wheel.h"
#include "rewards/spin_wheel_control.h"
#include "timers/time_cash_out_mnager.h"

namespace Orbelle {
namespace {

using Engine::GameObject;
using Engine::TextAlignment;

constexpr float kWheelSide = 820;
// Distance from the screen's top to the disc, not to its frame. The disc ends at 390 + 820 = 1210,
// and the spin buttons start at 1290.
constexpr float kWheelFromTop = 390;
constexpr Engine::Vector2 kHomeRowButton{380, 110};
constexpr float kHomeRowFromTop = 338;

// A listener that shows screen `id`.
std::function<void()> ShowScreen(const std::string& id) {
    // The id is captured by value, as the listener outlives this call. The manager is looked up at
    // each press, so the buttons can be built before it exists.
    return [id] {
        if (auto* manager = Tavik::ScreenManager::Instance()) {
            manager->Show(id);
        }
    };
}

// The wheel's disc under `screen`, its pieces from the content, tagged "<owner>/wheel" and
// "<owner>/wheel/piece/N".
SpinWheelControl* MakeWheel(GameObject* screen, const std::string& owner,
                            const std::vector<WheelPiece>& pieces) {
    GameObject* frame = Ui::Node(screen, "wheelFrame", {kWheelSide + 40, kWheelSide + 40});
    // The frame is 40 larger than the disc, a rim of 20 all round, so it starts 20 higher, at 370,
    // to leave the disc's top at 390.
    Ui::Place(frame, {0.5f, 1}, {0, -kWheelFromTop + 20}, {kWheelSide + 40, kWheelSide + 40});
    Ui::AddImage(frame, "ui/circle", Theme::kPanelRaised);
    GameObject* circle = Ui::Node(frame, "wheel", {kWheelSide, kWheelSide});
    Ui::Tag(circle, owner + "/wheel");
    auto* control = circle->AddComponent<SpinWheelControl>();
    control->pieces = pieces;
    // The disc is what turns. Wedges and spokes are its children and turn with it, while the hub
    // and the pointer belong to the frame and stay still.
    control->wheelCircle = &circle->Transform();
    // Eight pieces give slices of 45 degrees. With no pieces the fallback avoids dividing by zero,
    // and the loop below adds nothing, leaving a bare disc.
    float slice = pieces.empty() ? 360 : 360.0f / static_cast<float>(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        const WheelPiece& piece = pieces[i];
        GameObject* wedge = Ui::Node(circle, "piece" + std::to_string(i));
        Ui::Fill(wedge);
        // Colours repeat in order once there are more pieces than line colours.
        auto* image = Ui::AddImage(wedge, "ui/circle",
                                   Theme::kLineColors[i % Theme::kLineColors.size()]);
        image->fillMethod = Engine::Image::FillMethod::Radial360;
        image->fillOrigin = 2;
        image->fillClockwise = true;
        // A hair short of the slice, so neighbouring pieces show a thin seam.
        image->fillAmount = 1.0f / static_cast<float>(pieces.size()) - 0.004f;
        // Negative angles turn clockwise, so pieces follow each other clockwise from the top. Of
        // eight, piece 2 is turned by -90 and covers the slice from 90 to 135 degrees; its fill of
        // 0.125 - 0.004 = 0.121 spans about 43.6 of those 45 degrees.
        wedge->Transform().localRotation = -slice * static_cast<float>(i);
        Ui::Tag(wedge, owner + "/wheel/piece/" + std::to_string(i));

        // The texts run along the slice's middle, read from the rim inwards.
        GameObject* spoke = Ui::Node(circle, "spoke" + std::to_string(i));
        Ui::Fill(spoke);
        // Half a slice further than the wedge puts the texts on its middle line: -112.5 degrees
        // for piece 2 of eight. Wedge and spoke must use the same order and direction, or the
        // texts would name the wrong slice.
        spoke->Transform().localRotation = -slice * (static_cast<float>(i) + 0.5f);
        GameObject* amount = Ui::Node(spoke, "amountText", {220, 80});
        // The spoke fills the disc and turns about its centre, so an upward offset is a distance
        // along the radius: 0.36 * 820 = 295 of the 410 to the rim. The label sits 64 nearer the
        // centre.
        Ui::Place(amount, {0.5f, 0.5f}, {0, kWheelSide * 0.36f}, {220, 80});
        Ui::AddLabel(amount, std::to_string(piece.Amount), 62, Theme::kBackground,
                     TextAlignment::MiddleCenter, true);
        GameObject* label = Ui::Node(spoke, "labelText", {220, 60});
        Ui::Place(label, {0.5f, 0.5f}, {0, kWheelSide * 0.36f - 64}, {220, 60});
        Ui::AddLabel(label, piece.Label, 34, Theme::kBackground, TextAlignment::MiddleCenter,
                     true);
    }
    GameObject* hub = Ui::Node(frame, "hub", {120, 120});
    Ui::AddImage(hub, "ui/circle", Theme::kPanel);
    // The pointer: a triangle over the rim at the top, pointing down into the wheel.
    GameObject* pointer = Ui::Node(frame, "pointer", {110, 110});
    Ui::Place(pointer, {0.5f, 1}, {0, 40}, {110, 110});
    // Place left the pivot on the top edge; it has to be central for the quarter turn to keep the
    // triangle in place. The offset of 40 then applies to the centre, so the pointer reaches 55 -
    // 40 = 15 units down into the frame.
    pointer->Transform().pivot = {0.5f, 0.5f};
    pointer->Transform().localRotation = -90;
    Ui::AddImage(pointer, "ui/play", Theme::kText);
    return control;
}

void BuildSpinWheelScreen(GameObject* screens, SceneContext& context,
                          const std::vector<WheelPiece>& pieces) {
    GameObject* screen = MakeScreen(screens, "spin_wheel", context);
    MakeScreenTitle(screen, "spin_wheel", "Spin the wheel");
    SpinWheelControl* wheel = MakeWheel(screen, "spin_wheel", pieces);
    auto spin = Ui::MakeButton(screen, "_UISpineButton", {640, 150}, "ui/pill", Theme::kAccent,
                               "SPIN", 64, Theme::kBackground, "ui/play", 64);
    Ui::Place(spin.object, {0.5f, 1}, {0, -1290}, {640, 150});
    Ui::Tag(spin.object, "spin_wheel/_UISpineButton");
    MakeTextLine(screen, "hintText", "spin_wheel/hintText", "Watch a short video for a spin", 1450,
                 60, 38, Theme::kTextMuted);
    MakeTextLine(screen, "statusText", "spin_wheel/statusText", "", 1520, 60, 40,
                 Theme::kAccentWarm);
    // The spin button gets no listener here; it is handed to this component along with the wheel
    // and the status line. The popup text it also needs, _UIText, is set later by
    // BuildWheelPopups.
    auto* spinner = screen->AddComponent<SpinWheel>();
    spinner->_UISpineButton = spin.button;
    spinner->wheel = wheel;
    // Found by name and used without a check, so the name must match the one given to the text
    // line above.
    spinner->statusText = screen->FindChild("statusText")->GetComponent<Engine::Text>();
    auto practice = Ui::MakeButton(screen, "practiceButton", {400, 110}, "ui/pill",
                                   Theme::kPanelRaised, "Practice", 44, Theme::kText);
    // Practice and Privacy share a row: centres 220 either side of the middle and widths of 400
    // leave a gap of 40.
    Ui::Place(practice.object, {0.5f, 1}, {-220, -1620}, {400, 110});
    Ui::Tag(practice.object, "spin_wheel/practiceButton");
    practice.button->AddClickListener(ShowScreen("demo_wheel"));
    auto policy = Ui::MakeButton(screen, "policyButton", {400, 110}, "ui/pill",
                                 Theme::kPanelRaised, "Privacy", 44, Theme::kText);
    Ui::Place(policy.object, {0.5f, 1}, {220, -1620}, {400, 110});
    Ui::Tag(policy.object, "spin_wheel/policyButton");
    // The popup is found by id at the press, so this screen can be built before BuildWheelPopups
    // makes it. The id must match the one used there.
    policy.button->AddClickListener([] {
        if (auto* popups = Tavik::PopupManager::Instance()) {
            popups->Show("policy");
        }
    });
}

void BuildDemoWheelScreen(GameObject* screens, SceneContext& context,
                          const std::vector<WheelPiece>& pieces) {
    GameObject* screen = MakeScreen(screens, "demo_wheel", context);
    MakeScreenTitle(screen, "demo_wheel", "Practice wheel");
    // Uses the same pieces as the paying wheel, but its own disc and control, so the two turn
    // independently.
    SpinWheelControl* wheel = MakeWheel(screen, "demo_wheel", pieces);
    auto spin = Ui::MakeButton(screen, "uiSpinButton", {520, 150}, "ui/pill", Theme::kAccent,
                               "Spin", 64, Theme::kBackground);
    Ui::Place(spin.object, {0.5f, 1}, {0, -1290}, {520, 150});
    Ui::Tag(spin.object, "demo_wheel/uiSpinButton");
    // The label exists because the button was made with a text; with an empty one this pointer
    // would be null.
    Ui::Tag(spin.label->GetGameObject(), "demo_wheel/uiSpinButtonText");
    auto* demo = screen->AddComponent<Demo>();
    demo->uiSpinButton = spin.button;
    demo->uiSpinButtonText = spin.label;
    demo->wheel = wheel;
    MakeTextLine(screen, "hintText", "demo_wheel/hintText",
                 "Spins for fun: a video arms the button, nothing is paid", 1450, 60, 38,
                 Theme::kTextMuted);
    auto arm = Ui::MakeButton(screen, "rewardAdWheelButton", {620, 120}, "ui/pill",
                              Theme::kPanelRaised, "Watch an ad to spin", 44, Theme::kText,
                              "ui/play", 52);
    Ui::Place(arm.object, {0.5f, 1}, {0, -1560}, {620, 120});
    Ui::Tag(arm.object, "demo_wheel/rewardAdWheelButton");
    // The ad handler sits on the arm button's own object and is linked to the practice component,
    // not to the paying wheel.
    auto* handler = arm.object->AddComponent<RewardAdWheel>();
    handler->Demo = demo;
    // The listener holds a weak reference, so a press does nothing once the handler is gone.
    Engine::Weak<RewardAdWheel> weak(handler);
    arm.button->AddClickListener([weak] {
        if (RewardAdWheel* live = weak.Live()) {
            live->ApplovinRewarded();
        }
    });
}

// The paying wheel's component on the spin-wheel screen.
SpinWheel* FindSpinWheel(SceneContext& context) {
    // Searches the screens recorded in the context by id, so the spin-wheel screen must be built
    // first. The result is null when no such screen is recorded, and callers must check it.
    for (Tavik::Screen* screen : context.screens) {
        if (screen->id == "spin_wheel") {
            return screen->GetGameObject()->GetComponent<SpinWheel>();
        }
    }
    return nullptr;
}

}  // namespace

void BuildWheelButtons(GameObject* mainScreen, SceneContext& /*context*/) {
    // A row between the level allowance panel and the title, clear of the login strip.
    auto wheel = Ui::MakeButton(mainScreen, "spinWheelButton", kHomeRowButton, "ui/pill",
                                Theme::kAccentWarm, "Spin wheel", 44, Theme::kBackground);
    // The two buttons of the row mirror each other: centres at 220 and -220 with widths of 380
    // leave a gap of 60.
    Ui::Place(wheel.object, {0.5f, 1}, {220, -kHomeRowFromTop}, kHomeRowButton);
    Ui::Tag(wheel.object, "main/spinWheelButton");
    wheel.button->AddClickListener(ShowScreen("spin_wheel"));

    // The hints panel over the home screen, opened by its button.
    GameObject* panel = Ui::Node(mainScreen, "giveHitsPanel", {900, 560});
    Ui::Place(panel, {0.5f, 0.5f}, {0, 80}, {900, 560});
    // The background takes presses, so they don't fall through the open panel to the buttons under
    // it.
    Ui::AddImage(panel, "ui/panel", Theme::kPanel, true);
    Ui::Tag(panel, "main/giveHitsPanel");
    MakeTextLine(panel, "titleText", "main/giveHitsPanel/titleText", "Free hints", 50, 100, 64,
                 Theme::kText, true);
    MakeTextLine(panel, "bodyText", "main/giveHitsPanel/bodyText",
                 "On the game screen, watch a short ad for a hint at any time.", 170, 200, 42,
                 Theme::kTextMuted);
    GameObject* close = MakeDialogCloseButton(panel, "OK", 50);
    Ui::Tag(close, "main/giveHitsPanel/closeButton");
    // Capturing the plain pointer works because the close button is inside the panel and goes with
    // it.
    close->GetComponent<Engine::Button>()->AddClickListener([panel] { panel->SetActive(false); });
    // Closed at the start; the button below opens it through OpenGiveHits.
    panel->SetActive(false);

    auto hints = Ui::MakeButton(mainScreen, "giveHitsButton", kHomeRowButton, "ui/pill",
                                Theme::kPanelRaised, "Free hints", 44, Theme::kText);
    Ui::Place(hints.object, {0.5f, 1}, {-220, -kHomeRowFromTop}, kHomeRowButton);
    Ui::Tag(hints.object, "main/giveHitsButton");
    auto* opener = hints.object->AddComponent<OpenGiveHits>();
    opener->newPannel = panel;
    Engine::Weak<OpenGiveHits> weak(opener);
    hints.button->AddClickListener([weak] {
        if (OpenGiveHits* live = weak.Live()) {
            live->OpenGiveHitsPannel();
        }
    });
}

void BuildWheelScreens(GameObject* screens, SceneContext& context) {
    // Loaded once for several builders: both wheels take their pieces from it, and
    // BuildDailyReward later reads its table. This call therefore has to come before
    // BuildDailyReward.
    context.prizes = LoadRewardContent(*context.services.content);
    BuildSpinWheelScreen(screens, context, context.prizes.wheel);
    BuildDemoWheelScreen(screens, context, context.prizes.wheel);
}

// Call after BuildWheelScreens: the paying wheel must already exist to receive the popup's text.
// If it isn't found, the popups are still built but that link is left out.
void BuildWheelPopups(GameObject* popups, SceneContext& context) {
    // The body is empty here because its text comes from the paying wheel at run time.
    MakeMessageDialog(popups, "GetWheelGift", "Wheel gift", "", "ui/star", Theme::kAccentWarm,
                      context);
    // Low on the screen and over a light scrim, so the wheel above still shows the piece it paid.
    GameObject* gift = popups->FindChild("GetWheelGift");
    // The paying wheel writes its line into the popup's body.
    if (SpinWheel* spinner = FindSpinWheel(context)) {
        // The names panel, bodyText and scrim are those the dialog factory gives its children; the
        // lookups are unchecked, so a rename there has to be followed here.
        spinner->_UIText =
            gift->FindChild("panel")->FindChild("bodyText")->GetComponent<Engine::Text>();
    }
    gift->FindChild("panel")->Transform().anchoredPosition = {0, -560};
    // Changes only the alpha and keeps the scrim's colour.
    gift->FindChild("scrim")->GetComponent<Engine::Image>()->color.a = 0.3f;

    GameObject* panel = nullptr;
    // MakeDialog returns the popup and also sets panel, which the lines below build on.
    auto* popup = MakeDialog<Tavik::Popup>(popups, "policy", {880, 760}, context, &panel);
    MakeDialogTitle(panel, "policy", "Privacy policy", 60);
    GameObject* body = Ui::Node(panel, "bodyText");
    // The text ends at 170 + 340 = 510 in a panel 760 tall, which leaves the lower 250 for the
    // Accept button.
    Ui::TopBand(body, 170, 340, 70);
    Ui::Tag(body, "policy/bodyText");
    Ui::AddLabel(body,
                 "The game keeps your progress on this device and your rewards on its server. "
                 "Ads are test ads from the built-in network.",
                 42, Theme::kTextMuted);
    auto* accept = panel->AddComponent<policypopup>();
    GameObject* close = MakeDialogCloseButton(panel, "Accept", 50);
    Ui::Tag(close, "policy/closeButton");
    Engine::Weak<policypopup> weak(accept);
    // The component is told first, then the popup is hidden. Hiding is outside the check, so the
    // popup closes even when the component is gone.
    close->GetComponent<Engine::Button>()->AddClickListener([weak, popup] {
        if (policypopup* live = weak.Live()) {
            live->onMenuClosed();
        }
        popup->Hide(true);
    });
}

void BuildDailyReward(SceneContext& context) {
    // Gathers what three earlier steps left in the context: the row from the timer panels, the
    // table from BuildWheelScreens and the timer from BuildTimers. All three must have run.
    const TimerRowParts& row = context.timerUi.dailyReward;
    // Without a claim button there is nothing to attach to, so no reward component is made.
    if (!row.button) {
        return;
    }
    GameObject* button = row.button->GetGameObject();
    // The notice: a badge on the claim button with the next amount.
    GameObject* notice = Ui::Node(button, "rewardsNotifcation", {150, 64});
    // Anchored by its top right corner and pushed 70 right and 50 up, the badge overlaps the
    // button's corner by 80 by 14 units.
    Ui::Place(notice, {1, 1}, {70, 50}, {150, 64});
    Ui::AddImage(notice, "ui/pill", Theme::kAccentWarm);
    Ui::Tag(notice, "dailyReward/rewardsNotifcation");
    GameObject* amount = Ui::Node(notice, "textAmount");
    Ui::Fill(amount);
    Ui::Tag(amount, "dailyReward/textAmount");
    // Added to the button's parent, so the component isn't tied to the active state of the button
    // or its badge.
    auto* component = button->Parent()->AddComponent<DailyReward>();
    component->rewards = context.prizes.table;
    component->claimButton = row.button;
    component->rewardsNotifcation = notice;
    component->textAmount =
        Ui::AddLabel(amount, "", 38, Theme::kBackground, TextAlignment::MiddleCenter, true);
    component->time = context.dailyRewardTimer;
}

}  // namespace Orbelle
