// The wallet in the scene: the diamond balance in the header bar, the login panel on the home
// screen (status line and Retry), the award banner over everything, and the wallet component.
#include "app/scene/scene_parts.h"
#include "app/scene/top_bar_layout.h"
#include "app/scene/ui_factory.h"
#include "app/theme.h"
#include "engine/ui/animator.h"
#include "engine/ui/canvas_group.h"
#include "rewards/playfab_auth.h"
#include "rewards/wallet_banner.h"

namespace Orbelle {

using Engine::GameObject;
using Engine::TextAlignment;

namespace {
constexpr float kBannerHeight = 150;
// Used both as the amount line's width and as the message's left inset, so the message starts
// where the amount line ends.
constexpr float kAmountWidth = 300;
}  // namespace

void BuildWalletBalance(GameObject* bar, SceneContext& context) {
    using namespace TopBarLayout;
    GameObject* balance = Ui::Node(bar, "wallet", kPillSize);
    // Same size and inset as the star pill, one step higher: the centres are at 28 and -48, so two
    // pills 66 tall keep a gap of 10.
    Ui::Place(balance, {1, 0.5f}, {-kSideInset, kUpperPillY}, kPillSize);
    Ui::AddImage(balance, "ui/pill", Theme::kPanel);
    Ui::MakeIcon(balance, "dimondIcon", "ui/diamond", Theme::kDiamond,
                 {kPillIconSize, kPillIconSize}, {kPillIconX, 0});
    GameObject* amount = Ui::Node(balance, "dimondText");
    Ui::Fill(amount, kPillTextLeft, 0, 20, 0);
    // Shows a dash until a balance is written. BuildWallet passes this label on, so it has to run
    // after this.
    context.wallet.dimondText =
        Ui::AddLabel(amount, "-", kPillFontSize, Theme::kText, TextAlignment::MiddleLeft, true);
    Ui::Tag(amount, "wallet/dimondText");
}

void BuildLoginPanel(GameObject* mainScreen, SceneContext& context) {
    // A strip at the top of the home screen: the play button and the menus stay free.
    GameObject* panel = Ui::Node(mainScreen, "panelLogine");
    Ui::TopBand(panel, 935, 170, 90);
    Ui::AddImage(panel, "ui/panel", Theme::kPanel, true);
    Ui::Tag(panel, "wallet/panelLogine");
    GameObject* status = Ui::Node(panel, "loginStatusText");
    // The right inset keeps the status clear of Retry, which takes 30 + 230 = 260 units from the
    // right edge; 30 more are left between them.
    Ui::Fill(status, 44, 0, 290, 0);
    context.wallet.loginStatusText = Ui::AddLabel(status, PlayfabAuth::kSigningInText, 40,
                                                  Theme::kTextMuted, TextAlignment::MiddleLeft);
    Ui::Tag(status, "wallet/loginStatusText");
    auto retry = Ui::MakeButton(panel, "retryButton", {230, 110}, "ui/pill", Theme::kAccent,
                                "Retry", 46, Theme::kBackground);
    Ui::Place(retry.object, {1, 0.5f}, {-30, 0}, {230, 110});
    Ui::Tag(retry.object, "wallet/retryButton");
    // The wallet is looked up at the press, not captured, because BuildWallet creates the
    // component separately. A press while there is none does nothing.
    retry.button->AddClickListener([] {
        if (PlayfabAuth* wallet = PlayfabAuth::playfab) {
            wallet->Retry();
        }
    });
    // Retry starts hidden; the wallet component receives the object itself, not just the button,
    // so it can switch it on.
    retry.object->SetActive(false);
    context.wallet.panelLogine = panel;
    context.wallet.retryButton = retry.object;
}

void BuildWalletBanner(GameObject* canvas, SceneContext& context) {
    // The layer stays active so the banner component watches the animator while it is hidden.
    GameObject* layer = Ui::Node(canvas, "walletBanner");
    // Starts 20 below the header bar, which is 170 tall.
    Ui::TopBand(layer, 190, kBannerHeight, 60);
    auto* animator = layer->AddComponent<Engine::Animator>();
    animator->SetBool("Play", false);
    auto* banner = layer->AddComponent<WalletBanner>();

    GameObject* card = Ui::Node(layer, "banner");
    Ui::Fill(card);
    Ui::AddImage(card, "ui/panel", Theme::kPanelRaised);
    Ui::Tag(card, "wallet/banner");
    auto* group = card->AddComponent<Engine::CanvasGroup>();

    GameObject* amountLine = Ui::Node(card, "amountLine");
    Ui::Fill(amountLine, 0, 0, 0, 0);
    // Fill has stretched the line over the card; pulling the right anchor back to the left edge
    // keeps the full height but makes the x size a real width. These three settings must follow
    // Fill, which would overwrite them.
    amountLine->Transform().anchorMax = {0, 1};
    amountLine->Transform().sizeDelta = {kAmountWidth, 0};
    amountLine->Transform().pivot = {0, 0.5f};
    // The offset is from the line's centre at 150, so the icon is centred at 70 and spans 28 to
    // 112, clear of the text that starts at 150.
    Ui::MakeIcon(amountLine, "dimondIcon", "ui/diamond", Theme::kDiamond, {84, 84}, {-80, 0});
    GameObject* amount = Ui::Node(amountLine, "getDimondText");
    Ui::Fill(amount, 150, 0, 0, 0);
    context.wallet.getDimondText =
        Ui::AddLabel(amount, "", 60, Theme::kDiamond, TextAlignment::MiddleLeft, true);
    Ui::Tag(amount, "wallet/getDimondText");

    GameObject* message = Ui::Node(card, "getDimondText_2");
    Ui::Fill(message, kAmountWidth, 0, 40, 0);
    context.wallet.getDimondText_2 =
        Ui::AddLabel(message, "", 44, Theme::kText, TextAlignment::MiddleLeft, true);
    Ui::Tag(message, "wallet/getDimondText_2");

    banner->animator = animator;
    banner->bannerGroup = group;
    banner->amountLine = amountLine;
    banner->messageLine = &message->Transform();
    // The message has two left insets: 300 beside the amount and 40 when it stands alone. The
    // first must match the inset given to the message above.
    banner->messageInsetWithAmount = kAmountWidth;
    banner->messageInsetAlone = 40;
    context.wallet.animator = animator;
    context.wallet.banner = banner;
}

// Copies the element pointers gathered in the context, so the balance, login panel and banner have
// to be built first; later changes to context.wallet don't reach the component. The caller owns
// the returned root.
std::unique_ptr<GameObject> BuildWallet(SceneContext& context) {
    auto root = GameObject::Create("PlayfabAuth");
    auto* wallet = root->AddComponent<PlayfabAuth>();
    const auto& parts = context.wallet;
    wallet->dimondText = parts.dimondText;
    wallet->getDimondText = parts.getDimondText;
    wallet->getDimondText_2 = parts.getDimondText_2;
    wallet->animator = parts.animator;
    wallet->banner = parts.banner;
    wallet->panelLogine = parts.panelLogine;
    wallet->loginStatusText = parts.loginStatusText;
    wallet->retryButton = parts.retryButton;
    return root;
}

}  // namespace Orbelle
