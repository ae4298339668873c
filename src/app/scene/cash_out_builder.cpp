// The cash-out screen "cashout": the e-mail field, the balance in bitcoin, the cash-out cooldown
// (its button cashes out) and the day window; and its two result popups.
#include "app/scene/cash_out_builder.h"

#include "app/scene/rewards_screen_parts.h"
#include "app/scene/screen_factory.h"
#include "app/scene/timers_builder.h"
#include "app/scene/ui_factory.h"
#include "app/theme.h"
#include "engine/weak.h"
#include "rewards/cash_out_system.h"

namespace Orbelle {

using Engine::GameObject;

namespace {
// Long enough for any address the server accepts (254 characters).
constexpr int kEmailLimit = 254;
}  // namespace

// The system is added before the widgets because their listeners refer to it. It is also left in
// the context, where ConnectCashOutTimer later finds it to hand over the cooldown.
void BuildCashOutScreen(GameObject* screens, SceneContext& context) {
    GameObject* screen = MakeScreen(screens, "cashout", context);
    auto* system = screen->AddComponent<CashOutSystem>();
    context.cashOutSystem = system;
    MakeScreenTitle(screen, "cashout", "Cash out");
    MakeTextLine(screen, "infoText", "cashout/infoText",
                 "Every 500 diamonds make one satoshi, paid to your e-mail.", 330, 90, 40,
                 Theme::kTextMuted);

    MakeTextLine(screen, "emailCaption", "cashout/emailCaption", "Your e-mail address", 480, 70,
                 40, Theme::kTextMuted);
    Engine::InputField* email = MakeTextField(screen, "emailField", "cashout/emailField",
                                              "name@example.com", 560, kEmailLimit);
    Engine::Weak<CashOutSystem> weak(system);
    // Passes the whole text on at each change, so the system already has the address when the
    // cash-out button is pressed. The weak handle turns late events into no-ops.
    email->AddValueChangedListener([weak](const std::string& text) {
        if (CashOutSystem* live = weak.Live()) {
            live->EnterEmail(text);
        }
    });

    MakeTextLine(screen, "bitcoinCaption", "cashout/bitcoinCaption", "Your balance in bitcoin",
                 760, 70, 40, Theme::kTextMuted);
    // The label starts with the text for a balance of 0, made by the system's own formatter so
    // that it matches later values, and is then the system's to update.
    system->bitcoinamount = MakeTextLine(screen, "bitcoinamount", "cashout/bitcoinamount",
                                         CashOutSystem::BitcoinText(0), 830, 110, 72,
                                         Theme::kAccentWarm, true);

    GameObject* rows = Ui::Node(screen, "timers");
    Ui::Place(rows, {0.5f, 0}, {0, 760}, {1000, 170});
    BuildCashOutTimerRows(rows, context);
    // Read only after the timer rows are built, as the button belongs to the cooldown's row. If it
    // is null, no cash-out listener is attached.
    if (Engine::Button* button = context.timerUi.cashOut.button) {
        button->AddClickListener([weak] {
            if (CashOutSystem* live = weak.Live()) {
                live->cashoutbutton();
            }
        });
    }
}

// The 500 diamonds and the once-a-day limit are literal text here, and the 500 is repeated in the
// screen's infoText, so a change of the rule means editing both.
void BuildCashOutPopups(GameObject* popups, SceneContext& context) {
    MakeMessageDialog(popups, "cashoutSuccess", "Cash-out booked",
                      "Your satoshis are on their way to your e-mail address.", "ui/check",
                      Theme::kAccent, context);
    MakeMessageDialog(popups, "cashoutNotSuccess", "No cash-out",
                      "A cash-out needs an e-mail address and at least 500 diamonds, once a day.",
                      "ui/diamond", Theme::kDiamond, context);
}

void ConnectCashOutTimer(SceneContext& context) {
    // Call this after both the screen and the timers are built: it copies the context's timer as
    // it stands now. Without a cash-out screen it does nothing.
    if (context.cashOutSystem) {
        context.cashOutSystem->time = context.cashOutTimer;
    }
}

}  // namespace Orbelle
