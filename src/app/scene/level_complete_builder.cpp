// The level-complete popup (star, diamond, moves, gift progress, the gift box and its full-screen
// stage, the next-step buttons) and the "LimitDimond" popup.
#include "app/scene/ads_builder.h"
#include "app/scene/dialog_factory.h"
#include "app/scene/scene_parts.h"
#include "app/scene/ui_factory.h"
#include "app/theme.h"
#include "engine/ui/canvas_group.h"
#include "framework/progress_bar.h"
#include "puzzle/gift_box.h"
#include "puzzle/level_complete_popup.h"

namespace Orbelle {
namespace {

using Engine::GameObject;
using Engine::TextAlignment;
using Tavik::Lintra::LevelCompletePopup;

// The gift row's height is worked out from this size, while the other offsets count from the
// panel's top or bottom edge.
constexpr Engine::Vector2 kPanelSize{940, 1240};
constexpr float kGiftBoxSide = 300;
// The box is built at full size and scaled down to rest in its row: 300 * 0.45 = 135. It can then
// grow to full size on the stage without its parts being laid out again.
constexpr float kGiftBoxRestScale = 0.45f;

// An overshooting ease: the pop settles past 1 and back.
Engine::AnimationCurve PopCurve() {
    // Runs from 0 up to 1.06 at 65% of the time, then back to 1, where it ends level so the icon
    // comes to rest without a jerk.
    return Engine::AnimationCurve({{0, 0, 0, 2.6f}, {0.65f, 1.06f, 0.3f, 0}, {1, 1, 0, 0}});
}

// A fadeable group holding one icon.
Engine::CanvasGroup* MakeIconGroup(GameObject* parent, const std::string& name,
                                   const std::string& sprite, Engine::Color color,
                                   Engine::Vector2 size, Engine::Vector2 offsetFromTop) {
    GameObject* group = Ui::Node(parent, name, size);
    Ui::Place(group, {0.5f, 1}, offsetFromTop, size);
    // Scaled about its middle, so the pop grows from the centre.
    group->Transform().pivot = {0.5f, 0.5f};
    // Moving the pivot from the top edge to the middle would lift the icon by half its height, so
    // this takes the half back. For the star, -170 - 260 / 2 puts the centre at -300 and the top
    // edge stays at -170.
    group->Transform().anchoredPosition.y -= size.y / 2;
    Ui::AddImage(group, sprite, color);
    Ui::Tag(group, "level_complete/" + name);
    return group->AddComponent<Engine::CanvasGroup>();
}

// Made empty: the wording depends on how the level went, so the popup writes it through the
// returned label.
Engine::Text* MakeSentence(GameObject* panel, const std::string& name, float fromTop, float height,
                           float size, Engine::Color color) {
    GameObject* line = Ui::Node(panel, name);
    Ui::TopBand(line, fromTop, height, 50);
    Ui::Tag(line, "level_complete/" + name);
    return Ui::AddLabel(line, "", size, color);
}

// The box, closed, resting in the gift row: base, lid and the hints that fly out.
Tavik::Lintra::GiftBox* MakeGiftBox(GameObject* panel, Engine::Vector2 offset) {
    // The order of creation matters for drawing: the flying hint comes first, so the base and then
    // the lid lie over it and it appears to come out of the box.
    GameObject* box = Ui::Node(panel, "giftBox", {kGiftBoxSide, kGiftBoxSide});
    box->Transform().anchoredPosition = offset;
    box->Transform().localScale = {kGiftBoxRestScale, kGiftBoxRestScale, 1};
    Ui::Tag(box, "level_complete/giftBox");
    // Each part has the box's full size and a canvas group of its own, so the parts line up at
    // rest and can still be faded separately.
    auto part = [box](const std::string& name, const std::string& sprite, Engine::Color color) {
        GameObject* object = Ui::Node(box, name, {kGiftBoxSide, kGiftBoxSide});
        Ui::AddImage(object, sprite, color);
        return object->AddComponent<Engine::CanvasGroup>();
    };
    auto* gift = box->AddComponent<Tavik::Lintra::GiftBox>();
    gift->giftContainer = part("giftContainer", "ui/hint", Theme::kAccentWarm);
    // Above the bulb, clear of the opening box below it.
    GameObject* plusOne = Ui::Node(gift->giftContainer->GetGameObject(), "amount", {400, 90});
    // Anchored at the bulb's top edge and raised by its own height of 90, so its lower edge just
    // meets the bulb. Being a child of the bulb, it moves, fades and hides with it.
    Ui::Place(plusOne, {0.5f, 1}, {0, 90}, {400, 90});
    Ui::AddLabel(plusOne, "+1 hint", 60, Theme::kText, TextAlignment::MiddleCenter, true);
    gift->giftContainer->GetGameObject()->SetActive(false);
    gift->giftBase = part("giftBase", "ui/gift_base", Theme::kAccent);
    gift->giftTop = part("giftTop", "ui/gift_lid", Theme::kAccentWarm);
    gift->animCurve = Engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    return gift;
}

GameObject* MakeActionButton(GameObject* panel, LevelCompletePopup* popup, const std::string& name,
                             const std::string& label, const std::string& action,
                             float fromBottom) {
    auto button = Ui::MakeButton(panel, name, {600, 150}, "ui/pill", Theme::kAccent, label, 58,
                                 Theme::kBackground);
    Ui::Place(button.object, {0.5f, 0}, {0, fromBottom}, {600, 150});
    Ui::Tag(button.object, "level_complete/" + name);
    // The action is captured by value because the parameter is a reference that ends with this
    // call, while the listener lives on. The popup pointer holds since the button sits inside that
    // popup. A press closes the popup and passes the action on to whoever handles its closing.
    button.button->AddClickListener([popup, action] { popup->HideWithAction(action); });
    return button.object;
}

// Unlike MakeActionButton this returns nothing, as the popup has no need to switch these buttons.
// They stand 50 above the panel's bottom and end at 200, below the main button at 230.
void MakeRoundButton(GameObject* panel, LevelCompletePopup* popup, const std::string& name,
                     const std::string& icon, const std::string& action, float x) {
    auto button = Ui::MakeButton(panel, name, {150, 150}, "ui/circle", Theme::kPanelRaised, "", 0,
                                 Theme::kText, icon, 72);
    Ui::Place(button.object, {0.5f, 0}, {x, 50}, {150, 150});
    Ui::Tag(button.object, "level_complete/" + name);
    button.button->AddClickListener([popup, action] { popup->HideWithAction(action); });
}

// The full-screen stage the gift opens on: a dimming background, hidden until a gift comes.
void MakeGiftStage(GameObject* popupObject, LevelCompletePopup* popup) {
    // A child of the popup object rather than the panel, so it can cover the whole canvas and is
    // not scaled by the panel's zoom.
    GameObject* stage = Ui::Node(popupObject, "giftAnimContainer");
    Ui::Fill(stage);
    Ui::Tag(stage, "level_complete/giftAnimContainer");
    popup->giftAnimContainer = stage->AddComponent<Engine::CanvasGroup>();
    GameObject* dim = Ui::Node(stage, "giftAnimBkgFade");
    Ui::Fill(dim);
    Ui::AddImage(dim, "ui/white", Theme::kScrim, true);
    popup->giftAnimBkgFade = dim->AddComponent<Engine::CanvasGroup>();
    // Transparent as well as inactive, so that activating the stage does not flash a full scrim
    // before the fade begins.
    popup->giftAnimBkgFade->alpha = 0;
    stage->SetActive(false);
}

}  // namespace

// MakeDialog registers the popup and hands back the panel; the rest fills the panel and stores in
// the popup each piece it animates or switches. The stage and the ad button go on the panel's
// parent instead, the full-canvas popup object.
void BuildLevelCompletePopup(GameObject* popups, SceneContext& context) {
    GameObject* panel = nullptr;
    auto* popup =
        MakeDialog<LevelCompletePopup>(popups, "level_complete", kPanelSize, context, &panel);
    // The back key closes it with no action: the player stays on the finished board.
    popup->canAndroidBackClosePopup = true;
    popup->numMovesColor = Theme::kAccentWarm;
    popup->starEarnedAnimCurve = PopCurve();
    MakeDialogTitle(panel, "level_complete", "Level complete!", 50);

    popup->starEarnedImage = MakeIconGroup(panel, "starEarnedImage", "ui/star", Theme::kAccentWarm,
                                           {260, 260}, {0, -170});
    popup->DimondEarnedImage = MakeIconGroup(panel, "DimondEarnedImage", "ui/diamond",
                                             Theme::kDiamond, {130, 130}, {175, -330});
    // Invisible but still active, so the popup only has to raise its alpha. It overlaps the star's
    // lower right corner: the star reaches x 130 and y -430, the diamond starts at x 110 and y
    // -330.
    popup->DimondEarnedImage->alpha = 0;
    // Room for two lines: the sentence about a missed star wraps.
    popup->starInfoText = MakeSentence(panel, "starInfoText", 440, 110, 44, Theme::kText);
    popup->numMovesText = MakeSentence(panel, "numMovesText", 560, 70, 42, Theme::kTextMuted);

    // The gift row: the closed box, the bar towards the next gift and the count.
    constexpr float kGiftRowY = kPanelSize.y / 2 - 730;
    popup->giftBox = MakeGiftBox(panel, {-330, kGiftRowY});
    GameObject* barTrack = Ui::Node(panel, "giftProgressBar", {440, 40});
    barTrack->Transform().anchoredPosition = {20, kGiftRowY};
    Ui::AddImage(barTrack, "ui/pill", Theme::kPanelRaised);
    GameObject* fill = Ui::Node(barTrack, "bar", {40, 40});
    // Fixed at the track's left end, so the bar grows to the right as it widens.
    Ui::Place(fill, {0, 0.5f}, {0, 0}, {40, 40});
    Ui::AddImage(fill, "ui/pill", Theme::kAccentWarm);
    Ui::Tag(barTrack, "level_complete/giftProgressBar");
    popup->giftProgressBar = barTrack->AddComponent<Tavik::ProgressBar>();
    popup->giftProgressBar->barFillArea = &barTrack->Transform();
    popup->giftProgressBar->bar = &fill->Transform();
    // Equal to the bar's height, so that even the smallest fill keeps the pill's round shape.
    popup->giftProgressBar->minSize = 40;
    GameObject* count = Ui::Node(panel, "giftProgressText", {190, 80});
    count->Transform().anchoredPosition = {345, kGiftRowY};
    popup->giftProgressText =
        Ui::AddLabel(count, "", 44, Theme::kText, TextAlignment::MiddleCenter, true);
    Ui::Tag(count, "level_complete/giftProgressText");

    // One main button: the next level, or after a pack's last level the other packs.
    popup->nextLevelButton =
        MakeActionButton(panel, popup, "nextLevelButton", "NEXT LEVEL", "next_level", 230);
    // Takes the same place as the next-level button, 230 above the bottom. The popup holds both
    // objects and must show just one of them, or they would cover each other.
    popup->backToMenuButton = MakeActionButton(panel, popup, "backToMenuButton", "MORE PACKS",
                                               "back_to_bundle_list", 230);
    MakeRoundButton(panel, popup, "replayButton", "ui/reset", "replay", -200);
    MakeRoundButton(panel, popup, "levelListButton", "ui/list", "back_to_level_list", 0);
    MakeRoundButton(panel, popup, "homeButton", "ui/home", "back_to_home", 200);
    MakeGiftStage(panel->Parent(), popup);
    // Counted from the bottom of the full canvas, not the panel. The watcher lands on the popup
    // object too, so it checks the countdown only while this popup is open.
    BuildAdBreakButton(panel->Parent(), 150);
}

// Needs no popup type of its own: it has one button and no result to report, so the plain Popup
// serves.
void BuildLimitDimondPopup(GameObject* popups, SceneContext& context) {
    GameObject* panel = nullptr;
    auto* popup = MakeDialog<Tavik::Popup>(popups, "LimitDimond", {880, 700}, context, &panel);
    popup->canAndroidBackClosePopup = true;
    Ui::MakeIcon(panel, "dimond", "ui/diamond", Theme::kDiamond, {120, 120}, {0, 240});
    MakeDialogTitle(panel, "LimitDimond", "Daily limit reached", 150);
    GameObject* body = Ui::Node(panel, "bodyText");
    Ui::TopBand(body, 250, 200, 70);
    Ui::Tag(body, "LimitDimond/bodyText");
    Ui::AddLabel(body,
                 "You have collected today's diamonds. Levels still earn stars and gifts; "
                 "diamonds come back when the timer runs out.",
                 42, Theme::kTextMuted);
    // The shared helper leaves tag and listener to its caller, hence the two steps that follow.
    // The button's top is 50 + 130 = 180 above the bottom of the 700 panel, which clears the body
    // text, ending at 450 from the top, by 70.
    GameObject* close = MakeDialogCloseButton(panel, "OK", 50);
    Ui::Tag(close, "LimitDimond/closeButton");
    close->GetComponent<Engine::Button>()->AddClickListener([popup] { popup->Hide(true); });
}

}  // namespace Orbelle
