// The header bar over every screen: back button, title, diamond balance and star count.
#include "app/scene/scene_parts.h"
#include "app/scene/top_bar_layout.h"
#include "app/scene/ui_factory.h"
#include "app/theme.h"
#include "engine/ui/canvas_group.h"
#include "framework/screen_back_button.h"
#include "puzzle/top_bar.h"

namespace Orbelle {

void BuildTopBar(Engine::GameObject* canvas, SceneContext& context) {
    using Engine::TextAlignment;
    using namespace TopBarLayout;
    Engine::GameObject* bar = Ui::Node(canvas, "TopBar");
    Ui::TopBand(bar, 0, kHeight);
    auto* topBar = bar->AddComponent<Tavik::Lintra::TopBar>();

    auto back = Ui::MakeButton(bar, "backButton", {130, 130}, "ui/circle", Theme::kPanelRaised, "",
                               0, Theme::kText, "ui/back", 64);
    Ui::Place(back.object, {0, 0.5f}, {kSideInset, kRowY}, {130, 130});
    back.object->AddComponent<Tavik::ScreenBackButton>();
    topBar->backButton = back.object->AddComponent<Engine::CanvasGroup>();
    Ui::Tag(back.object, "topbar/backButton");

    Engine::GameObject* header = Ui::Node(bar, "headerText");
    Ui::Fill(header, kTitleLeft, 0, kTitleRight, 0);
    topBar->headerText =
        Ui::AddLabel(header, "", 60, Theme::kText, TextAlignment::MiddleCenter, true);
    // On the screen's centre line when it fits there (a little smaller if need be), else in the
    // middle of the room it has.
    topBar->headerText->centreOnParent = true;
    topBar->headerText->minFontSize = 52;
    Ui::Tag(header, "topbar/headerText");

    Engine::GameObject* stars = Ui::Node(bar, "stars", kPillSize);
    Ui::Place(stars, {1, 0.5f}, {-kSideInset, kLowerPillY}, kPillSize);
    Ui::AddImage(stars, "ui/pill", Theme::kPanel);
    Ui::MakeIcon(stars, "starIcon", "ui/star", Theme::kAccentWarm, {kPillIconSize, kPillIconSize},
                 {kPillIconX, 0});
    Engine::GameObject* amount = Ui::Node(stars, "starAmountText");
    Ui::Fill(amount, kPillTextLeft, 0, 20, 0);
    topBar->starAmountText =
        Ui::AddLabel(amount, "0", kPillFontSize, Theme::kText, TextAlignment::MiddleLeft, true);
    Ui::Tag(amount, "topbar/starAmountText");

    BuildWalletBalance(bar, context);
}

}  // namespace Orbelle
