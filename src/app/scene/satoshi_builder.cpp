// Satoshi points in the scene: the balance on the home screen, the withdraw panel with the ZBD
// account and the redeemed bar, the notice panel, the satoshi controller and the ZBD login, with
// their settings from content/config.json.
#include "app/scene/scene_parts.h"
#include "app/scene/timers_builder.h"
#include "app/scene/ui_factory.h"
#include "app/theme.h"
#include "engine/ui/slider.h"
#include "rewards/fetch_balance.h"
#include "rewards/playfab_game_controller.h"
#include "rewards/zbd_login_controller.h"

namespace Orbelle {

using Engine::GameObject;
using Engine::TextAlignment;

namespace {

// Creates the satoshi elements on the home screen and canvas, and then the two components that
// drive them. The element builders record what they make in context.satoshi, and
// BuildSatoshiController and BuildZbdLogin copy those pointers once. BuildSatoshiBalance and
// BuildWithdrawPanel therefore have to run first, or the components receive null references.
// Presses look up the live component through its static instance, so the buttons can be built
// before the components exist.
constexpr Engine::Vector2 kPanelSize{1040, 1400};
constexpr Engine::Vector2 kNoticeSize{820, 560};
constexpr const char* kSection = "PlayfabGameController";
constexpr const char* kZbdSection = "ZBDLoginController";

// A full-canvas layer that swallows presses behind it, with a centred card; hidden at start.
GameObject* MakeOverlay(GameObject* canvas, const std::string& name, Engine::Vector2 cardSize,
                        GameObject** cardOut) {
    // The layer is the object that callers show and hide; the card handed out through cardOut,
    // which must not be null, is where they put the content.
    GameObject* layer = Ui::Node(canvas, name);
    Ui::Fill(layer);
    // The scrim is added before the card so that it is drawn behind it; its image catches presses
    // that miss the card.
    GameObject* scrim = Ui::Node(layer, "scrim");
    Ui::Fill(scrim);
    Ui::AddImage(scrim, "ui/white", Theme::kScrim, true);
    GameObject* card = Ui::Node(layer, "card", cardSize);
    Ui::AddImage(card, "ui/panel", Theme::kPanel, true);
    // Hidden as a whole, so the scrim blocks nothing until the layer is activated.
    layer->SetActive(false);
    *cardOut = card;
    return layer;
}

// Adds a tagged label across the card, 50 in from either side, with its top fromTop below the
// card's top. On the withdraw card, 1040 wide, that leaves 940 for the text.
Engine::Text* BandLabel(GameObject* card, const std::string& name, const std::string& id,
                        float fromTop, float height, const std::string& text, float size,
                        Engine::Color color, bool bold = false) {
    GameObject* node = Ui::Node(card, name);
    Ui::TopBand(node, fromTop, height, 50);
    Ui::Tag(node, id);
    return Ui::AddLabel(node, text, size, color, TextAlignment::MiddleCenter, bold);
}

Engine::Button* BandButton(GameObject* card, const std::string& name, const std::string& id,
                           float fromTop, Engine::Vector2 size, const std::string& text,
                           Engine::Color background, Engine::Color textColor) {
    auto button = Ui::MakeButton(card, name, size, "ui/pill", background, text, 48, textColor);
    // The anchor is the middle of the top edge and y grows upwards, so the distance is negated:
    // 560 from the top becomes an offset of -560.
    Ui::Place(button.object, {0.5f, 1}, {0, -fromTop}, size);
    Ui::Tag(button.object, id);
    return button.button;
}

// Fills the strip between the cooldown row and the Close button: a caption at 990, the bar at 1060
// and its text at 1110, all measured from the card's top. The slider and the text go into the
// context for the controller.
void BuildRedeemedBar(GameObject* card, SceneContext& context) {
    BandLabel(card, "redeemedCaption", "withdraw/redeemedCaption", 990, 60, "Redeemed today", 38,
              Theme::kTextMuted);
    GameObject* track = Ui::Node(card, "FillSlider");
    Ui::Place(track, {0.5f, 1}, {0, -1060}, {700, 40});
    Ui::AddImage(track, "ui/pill", Theme::kPanelRaised);
    Ui::Tag(track, "withdraw/FillSlider");
    GameObject* fill = Ui::Node(track, "fill");
    Ui::Fill(fill);
    Ui::AddImage(fill, "ui/pill", Theme::kAccentWarm);
    auto* slider = track->AddComponent<Engine::Slider>();
    // The bar only displays progress, so the player must not be able to drag it.
    slider->interactable = false;
    // The slider shows its value by resizing this rectangle, so the fill has to be a child of the
    // track.
    slider->fillRect = &fill->Transform();
    context.satoshi.fillSlider = slider;
    // The text is only a starting value; BuildSatoshiController hands this label to the controller
    // together with the slider.
    context.satoshi.fillText =
        BandLabel(card, "FillText", "withdraw/FillText", 1110, 60, "0/200", 40, Theme::kText, true);
}

// Builds the message layer with an empty text and an OK button that hides it again. Both the layer
// and its label go into the context, because showing a message takes the two: the text has to be
// set and the layer activated.
void BuildNoticePanel(GameObject* canvas, SceneContext& context) {
    GameObject* card = nullptr;
    GameObject* notice = MakeOverlay(canvas, "NoticeMsg", kNoticeSize, &card);
    Ui::Tag(notice, "withdraw/NoticeMsg");
    GameObject* message = Ui::Node(card, "ErrorMsg");
    // The inset of 200 keeps long messages clear of the OK button, which is 120 high and sits 50
    // above the card's bottom edge.
    Ui::Fill(message, 50, 200, 50, 60);
    Ui::Tag(message, "withdraw/ErrorMsg");
    context.satoshi.errorMsg = Ui::AddLabel(message, "", 46, Theme::kText);
    auto ok = Ui::MakeButton(card, "okButton", {360, 120}, "ui/pill", Theme::kAccent, "OK", 50,
                             Theme::kBackground);
    Ui::Place(ok.object, {0.5f, 0}, {0, 50}, {360, 120});
    Ui::Tag(ok.object, "withdraw/noticeOkButton");
    ok.button->AddClickListener([notice] { notice->SetActive(false); });
    context.satoshi.noticeMsg = notice;
}

}  // namespace

// Builds the pill that shows the balance and opens the redeem panel, with a loading cover on top.
// The label is shared: the context keeps it and the fetchBalance component created at the end gets
// the same pointer.
void BuildSatoshiBalance(GameObject* mainScreen, SceneContext& context) {
    // The third place of the home screen's rewards row.
    constexpr Engine::Vector2 kSize{300, 110};
    auto pill = Ui::MakeButton(mainScreen, "redeemButton", kSize, "ui/pill", Theme::kPanelRaised);
    // Size and bottom offset repeat those of the other rewards buttons, which are set in their own
    // builder; change them together or the row goes out of line.
    Ui::Place(pill.object, {0.5f, 0}, {330, 225}, kSize);
    Ui::Tag(pill.object, "main/redeemButton");
    Ui::MakeIcon(pill.object, "satIcon", "ui/circle", Theme::kAccentWarm, {44, 44}, {-110, 0});
    GameObject* value = Ui::Node(pill.object, "MenuSatValueTxt");
    // The icon is 44 wide and centred 110 left of the middle of a pill 300 wide, so it covers 18
    // to 62 from the left edge; the text starts at 76 to clear it.
    Ui::Fill(value, 76, 0, 16, 0);
    Ui::Tag(value, "main/MenuSatValueTxt");
    context.satoshi.menuSatValueTxt =
        Ui::AddLabel(value, "0 sats", 40, Theme::kText, TextAlignment::MiddleLeft, true);
    pill.button->AddClickListener([] {
        if (fetchBalance* menu = fetchBalance::instance) {
            menu->RedeemPanel();
        }
    });
    // Covers the balance until the login or a re-read brings it; presses go through to the pill.
    GameObject* loading = Ui::Node(pill.object, "loding_canva");
    Ui::Fill(loading);
    Ui::AddImage(loading, "ui/pill", Theme::kPanelRaised);
    Ui::AddLabel(loading, "Loading...", 40, Theme::kTextMuted);
    Ui::Tag(loading, "main/loding_canva");
    // The cover is left active, so the pill starts out showing "Loading..."; the controller
    // receives this object and can hide it.
    context.satoshi.lodingCanva = loading;
    mainScreen->CreateChild("fetchBalance")->AddComponent<fetchBalance>()->MenuSatValueTxt =
        context.satoshi.menuSatValueTxt;
}

// Builds the hidden withdraw layer from top to bottom at fixed distances from the card's top, then
// the notice layer. Moving one band means checking its neighbours, as nothing here lays them out
// automatically: the tag's band ends at 470, where the email's begins.
void BuildWithdrawPanel(GameObject* canvas, SceneContext& context) {
    GameObject* card = nullptr;
    GameObject* panel = MakeOverlay(canvas, "WithdrawPanel", kPanelSize, &card);
    Ui::Tag(panel, "withdraw/WithdrawPanel");
    auto& parts = context.satoshi;
    parts.withdrawPanel = panel;
    BandLabel(card, "titleText", "withdraw/titleText", 60, 90, "Withdraw satoshis", 60,
              Theme::kText, true);
    parts.redeemSatsTxt = BandLabel(card, "RedeemSatsTxt", "withdraw/RedeemSatsTxt", 180, 130,
                                    "0 sats", 90, Theme::kAccentWarm, true);
    BandLabel(card, "accountCaption", "withdraw/accountCaption", 340, 60, "ZBD account", 38,
              Theme::kTextMuted);
    parts.gamerTagText = BandLabel(card, "GamerTagText", "withdraw/GamerTagText", 400, 70,
                                   "Not logged in", 48, Theme::kText, true);
    // Starts empty; this label and the gamer tag above it are the two that BuildZbdLogin passes
    // on.
    parts.emailText =
        BandLabel(card, "emailText", "withdraw/emailText", 470, 60, "", 38, Theme::kTextMuted);
    Engine::Button* login = BandButton(card, "loginButton", "withdraw/loginButton", 560, {560, 110},
                                       "Log in with ZBD", Theme::kPanelRaised, Theme::kText);
    login->AddClickListener([] {
        if (ZBDLoginController* zbd = ZBDLoginController::instance) {
            zbd->LoginViaBrowser();
        }
    });
    // The withdrawal cooldown's row: its button withdraws, and is off while the cooldown runs.
    GameObject* cooldownRow = Ui::Node(card, "withdrawalRow");
    // Same size as one timer row, 1000 by 80, because the row builder fills this node and places
    // its single row at the bottom.
    Ui::Place(cooldownRow, {0.5f, 1}, {0, -730}, {1000, 80});
    BuildWithdrawalTimerRow(cooldownRow, context);
    // Valid only after BuildWithdrawalTimerRow, which fills timerUi.withdrawal; the controller
    // later gets this same button.
    parts.withdrawButton = context.timerUi.withdrawal.button;
    if (parts.withdrawButton) {
        // This is the button's withdraw action. BuildTimers adds no listener of its own to it,
        // since it creates the withdrawal timer with pressStarts false.
        parts.withdrawButton->AddClickListener([] {
            if (PlayfabGameController* satoshi = PlayfabGameController::Instance) {
                satoshi->WithdrawAll();
            }
        });
    }
    BuildRedeemedBar(card, context);
    auto close = Ui::MakeButton(card, "closeButton", {360, 120}, "ui/pill", Theme::kPanelRaised,
                                "Close", 48, Theme::kText);
    Ui::Place(close.object, {0.5f, 0}, {0, 50}, {360, 120});
    Ui::Tag(close.object, "withdraw/closeButton");
    close.button->AddClickListener([panel] { panel->SetActive(false); });
    // The notice answers what the panel did, so it lies over it.
    BuildNoticePanel(canvas, context);
}

// Creates the controller on a detached root that the caller owns, reads its settings and hands it
// the elements. The pointers are copied here and do not follow later changes to the context.
std::unique_ptr<GameObject> BuildSatoshiController(SceneContext& context) {
    const GameConfig& config = context.config;
    const auto& parts = context.satoshi;
    auto root = GameObject::Create("PlayfabGameController");
    auto* controller = root->AddComponent<PlayfabGameController>();
    // The component's own value is the fallback, so a key missing from the config leaves the
    // built-in setting as it is. The settings below work the same way.
    controller->dayDurationInSeconds =
        config.GetFloat(kSection, "dayDurationInSeconds", controller->dayDurationInSeconds);
    controller->PerUnit = config.GetInt(kSection, "PerUnit", controller->PerUnit);
    controller->FullFillBarPayment =
        config.GetBool(kSection, "FullFillBarPayment", controller->FullFillBarPayment);
    controller->satoshiToDetuct =
        config.GetInt(kSection, "satoshiToDetuct", controller->satoshiToDetuct);
    controller->FillSlider = parts.fillSlider;
    controller->FillText = parts.fillText;
    controller->ErrorMsg = parts.errorMsg;
    controller->NoticeMsg = parts.noticeMsg;
    controller->RedeemSatsTxt = parts.redeemSatsTxt;
    controller->WithdrawPanel = parts.withdrawPanel;
    controller->loding_canva = parts.lodingCanva;
    controller->withdrawButton = parts.withdrawButton;
    return root;
}

// Creates the login component on a detached root that the caller owns. Its base address comes from
// the config or, when that is empty, from the backend.
std::unique_ptr<GameObject> BuildZbdLogin(SceneContext& context) {
    const GameConfig& config = context.config;
    auto root = GameObject::Create("ZBDLoginController");
    auto* zbd = root->AddComponent<ZBDLoginController>();
    // Empty: the stand-in ZBD that the backend serves under /zbd/.
    std::string base = config.GetString(kZbdSection, "baseUrl", "");
    // A configured address takes precedence. With neither one set the base stays empty, and the
    // slash check below leaves it so.
    if (base.empty() && !context.endpoints.backendUrl.empty()) {
        base = context.endpoints.backendUrl + "/zbd/";
    }
    // Adds the closing slash that a configured address may lack: "host/api" becomes "host/api/".
    // The backend form above already ends in one.
    if (!base.empty() && base.back() != '/') {
        base += '/';
    }
    zbd->baseUrl = base;
    zbd->authorizePath = config.GetString(kZbdSection, "authorizePath", zbd->authorizePath);
    // The embedded and the sandbox server register this client by default.
    zbd->clientId = config.GetString(kZbdSection, "clientId", "orbelle-game");
    zbd->redirectUrl = config.GetString(kZbdSection, "redirectUrl", "orbelle://zbd");
    // Both labels come from BuildWithdrawPanel and are null if it has not run yet.
    zbd->emailText = context.satoshi.emailText;
    zbd->GamerTagText = context.satoshi.gamerTagText;
    return root;
}

}  // namespace Orbelle
