// The home screen's row of rewards buttons: cash-out, invite a friend, offers and news.
#include "app/scene/cash_out_builder.h"
#include "app/scene/ui_factory.h"
#include "app/theme.h"
#include "framework/screen_manager.h"

namespace Orbelle {

namespace {
constexpr Engine::Vector2 kButtonSize{300, 110};
constexpr float kRowBottom = 225;
constexpr float kBesideSettings = 420;
}  // namespace

void BuildRewardsButtons(Engine::GameObject* mainScreen) {
    struct Entry {
        const char* name;
        const char* caption;
        const char* screenId;
        float x;
        float bottom;
    };
    // The row's third place holds the satoshi balance; the offers sit beside the settings button.
    const Entry entries[] = {{"cashOutButton", "Cash out", "cashout", -330, kRowBottom},
                             {"referralButton", "Invite", "referral", 0, kRowBottom},
                             {"offersButton", "Offers", "offers", 330, kBesideSettings}};
    for (const Entry& entry : entries) {
        auto button = Ui::MakeButton(mainScreen, entry.name, kButtonSize, "ui/pill",
                                     Theme::kPanelRaised, entry.caption, 44, Theme::kText);
        Ui::Place(button.object, {0.5f, 0}, {entry.x, entry.bottom}, kButtonSize);
        Ui::Tag(button.object, std::string("main/") + entry.name);
        std::string screenId = entry.screenId;
        button.button->AddClickListener([screenId] {
            if (auto* manager = Tavik::ScreenManager::Instance()) {
                manager->Show(screenId);
            }
        });
    }
}

}  // namespace Orbelle
