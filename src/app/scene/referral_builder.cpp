// The referral screen "referral": the player's own code (copy, share), the friend's-code field
// with its button and outcome line, and the share-progress panel with its prize locks.
#include <sstream>

#include "app/scene/cash_out_builder.h"
#include "app/scene/rewards_screen_parts.h"
#include "app/scene/screen_factory.h"
#include "app/scene/ui_factory.h"
#include "app/theme.h"
#include "engine/weak.h"
#include "rewards/my_code_view.h"
#include "rewards/referral_system.h"
#include "rewards/share_game.h"
#include "rewards/share_manager.h"

namespace Orbelle {

using Engine::GameObject;

namespace {

// Account ids are 16 hex digits; room for a pasted code with stray spaces (dropped on redeem).
constexpr int kCodeLimit = 64;
// The outcome line above ends at 1090 + 110 = 1200, which leaves a gap of 40.
constexpr float kPanelTop = 1240;

// "1,3,10,25" → {1, 3, 10, 25}; pieces that are not whole numbers are skipped.
std::vector<int> Thresholds(const std::string& text) {
    // Values keep the order of the text; nothing is sorted and duplicates stay. An empty text
    // gives an empty list.
    std::vector<int> values;
    std::stringstream in(text);
    std::string piece;
    while (std::getline(in, piece, ',')) {
        try {
            size_t used = 0;
            // stoi throws on an empty piece, on one without a leading number and on one too large
            // for an int. Each such piece is dropped by the catch and the loop goes on, so "1,,3"
            // gives 1 and 3.
            int value = std::stoi(piece, &used);
            // stoi stops at the first character it cannot use, so "10x" yields 10 with used at 2
            // while the piece has 3 characters, and it is dropped. A space before a number counts
            // as used and is accepted; a space after it is not.
            if (used == piece.size()) {
                values.push_back(value);
            }
        } catch (const std::exception&) {
        }
    }
    return values;
}

// One pill button of this screen, with x measured from the middle and fromTop from the top edge.
// The name also forms the automation tag, so renaming a button changes its tag. At the default
// width of 400, offsets of -220 and 220 leave 40 between a pair.
Ui::ButtonParts MakeAction(GameObject* parent, const std::string& name, const std::string& label,
                           Engine::Color color, Engine::Color labelColor, float x, float fromTop,
                           float width = 400) {
    auto button = Ui::MakeButton(parent, name, {width, 120}, "ui/pill", color, label, 46,
                                 labelColor);
    Ui::Place(button.object, {0.5f, 1}, {x, -fromTop}, {width, 120});
    Ui::Tag(button.object, "referral/" + name);
    return button;
}

// All positions inside are relative to the panel, so moving kPanelTop moves the whole block.
void BuildShareProgress(GameObject* screen, SceneContext& context) {
    GameObject* panel = Ui::Node(screen, "shareProgress");
    Ui::TopBand(panel, kPanelTop, 600, 60);
    Ui::AddImage(panel, "ui/panel", Theme::kPanel);
    auto* progress = panel->AddComponent<ShareManager>();
    progress->storePageLink = context.config.GetString("ShareManager", "storePageLink", "");
    // The fallback applies when the config has no such entry. Malformed pieces in the config are
    // skipped one by one and do not bring the fallback back.
    progress->RewardSats =
        Thresholds(context.config.GetString("ShareManager", "RewardSats", "1,3,10,25"));

    MakeTextLine(panel, "invitedCaption", "referral/invitedCaption", "Friends invited", 30, 70, 40,
                 Theme::kTextMuted);
    progress->TotalInvitedTxt = MakeTextLine(panel, "TotalInvitedTxt", "referral/TotalInvitedTxt",
                                             "0", 100, 90, 70, Theme::kAccentWarm, true);
    for (int i = 0; i < 3; ++i) {
        std::string index = std::to_string(i);
        GameObject* prize = Ui::Node(panel, "prize" + index, {150, 150});
        // Centres the three prizes: i - 1 gives x = -220, 0 and 220, with 70 between the 150 wide
        // circles.
        Ui::Place(prize, {0.5f, 1}, {static_cast<float>((i - 1) * 220), -210}, {150, 150});
        Ui::AddImage(prize, "ui/circle", Theme::kPanelRaised);
        Ui::MakeIcon(prize, "gift", "ui/star", Theme::kAccentWarm, {90, 90});
        // Added after the gift icon and filling the whole prize, so it draws on top and covers it.
        // Hiding this one object is enough to reveal the prize.
        GameObject* lock = Ui::Node(prize, "lock");
        Ui::Fill(lock);
        Ui::AddImage(lock, "ui/circle", Theme::kLocked);
        Ui::MakeIcon(lock, "lockIcon", "ui/lock", Theme::kText, {70, 70});
        Ui::Tag(lock, "referral/lock/" + index);
        // Pushed in order from left to right, so a lock's index matches the number in its tag.
        progress->Locks.push_back(lock);
    }
    progress->currentTargetTxt = MakeTextLine(panel, "currentTargetTxt",
                                              "referral/currentTargetTxt", "", 370, 60, 38,
                                              Theme::kTextMuted);
    auto greeting = Ui::MakeButton(panel, "greetingButton", {460, 100}, "ui/pill",
                                   Theme::kPanelRaised, "Share Orbelle", 42, Theme::kText);
    Ui::Place(greeting.object, {0.5f, 0}, {0, 20}, {460, 100});
    Ui::Tag(greeting.object, "referral/greetingButton");
    // The listener holds a weak reference, so a tap after the component is gone finds no live
    // object and does nothing.
    Engine::Weak<ShareManager> weak(progress);
    greeting.button->AddClickListener([weak] {
        if (ShareManager* live = weak.Live()) {
            live->ShareBtn();
        }
    });
}

}  // namespace

// Puts three components on the screen object, for the player's code, sharing and redeeming, and
// the share progress in its own panel. They are joined only through the labels and listeners set
// up here.
void BuildReferralScreen(GameObject* screens, SceneContext& context) {
    GameObject* screen = MakeScreen(screens, "referral", context);
    MakeScreenTitle(screen, "referral", "Invite a friend");

    MakeTextLine(screen, "mycodeCaption", "referral/mycodeCaption", "Your code", 330, 70, 40,
                 Theme::kTextMuted);
    auto* myCode = screen->AddComponent<MyCodeView>();
    // Starts as a dash, so the line is not blank while there is no code to show.
    myCode->Mycode = MakeTextLine(screen, "Mycode", "referral/Mycode", "-", 400, 100, 64,
                                  Theme::kText, true);
    myCode->copyButton =
        MakeAction(screen, "copyButton", "Copy", Theme::kPanelRaised, Theme::kText, -220, 520)
            .button;
    auto* share = screen->AddComponent<ShareGame>();
    // Read from the "ShareGame" section, apart from the storePageLink of "ShareManager". If the
    // store address changes, both entries need changing.
    share->storeLink = context.config.GetString("ShareGame", "storeLink", "");
    share->shareButton =
        MakeAction(screen, "shareButton", "Share", Theme::kAccent, Theme::kBackground, 220, 520)
            .button;

    auto* referral = screen->AddComponent<ReferralSystem>();
    // Shares the label made for MyCodeView, so that has to be built first, and both components
    // refer to the same text.
    referral->Mycode = myCode->Mycode;
    MakeTextLine(screen, "codeCaption", "referral/codeCaption", "A friend's code", 700, 70, 40,
                 Theme::kTextMuted);
    Engine::InputField* code =
        MakeTextField(screen, "codeField", "referral/codeField", "Enter the code", 770, kCodeLimit);
    Engine::Weak<ReferralSystem> weak(referral);
    // Passes the text on at each change, because the button's click carries no text: ClickButton
    // takes no argument and depends on what EnterID was last given.
    code->AddValueChangedListener([weak](const std::string& text) {
        if (ReferralSystem* live = weak.Live()) {
            live->EnterID(text);
        }
    });
    // The amount in the label is fixed text, not read from any setting here, so it has to be kept
    // in step with the reward by hand.
    auto redeem = MakeAction(screen, "button", "Get 200 diamonds", Theme::kAccent,
                             Theme::kBackground, 0, 940, 560);
    redeem.button->AddClickListener([weak] {
        if (ReferralSystem* live = weak.Live()) {
            live->ClickButton();
        }
    });
    // Assigned after the listeners are added, which is fine because they run only on input, once
    // the screen has been built.
    referral->Massage = MakeTextLine(screen, "Massage", "referral/Massage", "", 1090, 110, 42,
                                     Theme::kAccentWarm);
    BuildShareProgress(screen, context);
}

}  // namespace Orbelle
