// The dialogs: "not_enough_hints" and "settings".
#include "app/scene/ads_builder.h"
#include "app/scene/dialog_factory.h"
#include "app/scene/scene_parts.h"
#include "app/scene/ui_factory.h"
#include "app/theme.h"
#include "framework/settings_popup.h"
#include "framework/toggle_slider.h"
#include "puzzle/reward_ad_button.h"

namespace Orbelle {
namespace {

using Engine::GameObject;
using Engine::TextAlignment;

// One labelled switch row; returns the switch.
Tavik::ToggleSlider* MakeToggleRow(GameObject* panel, const std::string& name,
                                   const std::string& caption, const std::string& iconSprite,
                                   float fromTop) {
    // The row is named after the switch with "Row" added, because the switch itself takes the
    // plain name further down.
    GameObject* row = Ui::Node(panel, name + "Row");
    Ui::TopBand(row, fromTop, 140, 60);
    Ui::MakeIcon(row, "icon", iconSprite, Theme::kTextMuted, {72, 72}, {0, 0});
    // The icon is placed relative to the row's centre at first; this pins it to the left edge.
    // GetChild(0) is the icon only because nothing else has been added to the row yet, so these
    // lines must stay directly after MakeIcon.
    row->GetChild(0)->Transform().anchorMin = row->GetChild(0)->Transform().anchorMax = {0, 0.5f};
    // Puts the icon's centre 46 from the left edge; being 72 wide it covers 10 to 82, clear of the
    // label that starts at 110.
    row->GetChild(0)->Transform().anchoredPosition = {46, 0};
    GameObject* label = Ui::Node(row, "label");
    // The switch takes 200 on the right, so an inset of 260 leaves 60 between it and the longest
    // caption.
    Ui::Fill(label, 110, 0, 260, 0);
    Ui::AddLabel(label, caption, 52, Theme::kText, TextAlignment::MiddleLeft);
    Ui::Tag(label, "settings/" + name + "Label");

    GameObject* track = Ui::Node(row, name, {200, 96});
    Ui::Place(track, {1, 0.5f}, {0, 0}, {200, 96});
    Ui::AddImage(track, "ui/pill", Theme::kPanelRaised, true);
    // The knob travels over an inner area, so at either end it stays inside the pill.
    GameObject* slideArea = Ui::Node(track, "slideArea", {200 - 96, 96});
    // The slide area is 104 wide, so a knob centred on its end is 48 from the pill's end. With a
    // radius of 40, the knob then leaves 8 of the pill showing round it.
    GameObject* knob = Ui::Node(slideArea, "handle", {80, 80});
    auto* knobImage = Ui::AddImage(knob, "ui/circle", Theme::kTextMuted);
    auto* toggle = track->AddComponent<Tavik::ToggleSlider>();
    toggle->handle = &knob->Transform();
    toggle->handleSlideArea = &slideArea->Transform();
    toggle->handleAnimSpeed = 0.15f;
    toggle->handleColorGraphic = knobImage;
    // The off colour is the one the knob image is created with, so a switch that starts off needs
    // no repainting.
    toggle->handleOnColor = Theme::kAccent;
    toggle->handleOffColor = Theme::kTextMuted;
    return toggle;
}

}  // namespace

// Shown by its id when a hint is wanted and none is left. It has no state of its own, so the plain
// Popup class is enough.
void BuildNotEnoughHintsPopup(GameObject* popups, SceneContext& context) {
    GameObject* panel = nullptr;
    // MakeDialog returns the popup component and sets panel to the box that the contents go into,
    // so nothing can be added before this call.
    auto* popup = MakeDialog<Tavik::Popup>(popups, "not_enough_hints", {880, 800}, context, &panel);
    popup->canAndroidBackClosePopup = true;
    Ui::MakeIcon(panel, "bulb", "ui/hint", Theme::kAccentWarm, {120, 120}, {0, 280});
    MakeDialogTitle(panel, "not_enough_hints", "Out of hints", 150);
    GameObject* body = Ui::Node(panel, "bodyText");
    Ui::TopBand(body, 250, 160, 70);
    Ui::Tag(body, "not_enough_hints/bodyText");
    Ui::AddLabel(body, "Every few levels of a pack earn a gift of one hint.", 42,
                 Theme::kTextMuted);
    // Hidden from the start: the ad placements would show it when a rewarded ad is ready.
    auto adButton = Ui::MakeButton(panel, "rewardAdButton", {600, 120}, "ui/pill",
                                   Theme::kPanelRaised, "Watch an ad for a hint", 44, Theme::kText);
    Ui::Place(adButton.object, {0.5f, 0}, {0, 200}, {600, 120});
    Ui::Tag(adButton.object, "not_enough_hints/rewardAdButton");
    // Put on the button's own object, so it controls the visibility of exactly that object.
    adButton.object->AddComponent<Tavik::Lintra::RewardAdButton>();
    GameObject* close = MakeDialogCloseButton(panel, "OK", 50);
    Ui::Tag(close, "not_enough_hints/closeButton");
    // The close button is part of this popup's own tree, so the captured pointer cannot outlive
    // the popup in normal use.
    close->GetComponent<Engine::Button>()->AddClickListener([popup] { popup->Hide(true); });
}

// The rows step down by 160 from 200 to 840, each 140 high with a gap of 20. The panel's height is
// raised in step with them: 720 + 320 + 160 = 1200. Another row needs the next offset and another
// 160.
void BuildSettingsPopup(GameObject* popups, SceneContext& context) {
    GameObject* panel = nullptr;
    auto* popup =
        MakeDialog<Tavik::Glimmet::SettingsPopup>(popups, "settings", {880, 720}, context, &panel);
    popup->canAndroidBackClosePopup = true;
    MakeDialogTitle(panel, "settings", "Settings", 60);
    popup->musicToggle = MakeToggleRow(panel, "musicToggle", "Music", "ui/music", 200);
    popup->soundToggle = MakeToggleRow(panel, "soundToggle", "Sound effects", "ui/sound", 360);
    // MakeToggleRow tags only the label, so each caller has to tag the switch it gets back.
    Ui::Tag(popup->musicToggle->GetGameObject(), "settings/musicToggle");
    Ui::Tag(popup->soundToggle->GetGameObject(), "settings/soundToggle");
    // The ad views' switches; the panel grows to hold them.
    panel->Transform().sizeDelta.y += 320;
    Tavik::ToggleSlider* banner = MakeToggleRow(panel, "bannerToggle", "Banner ad", "ui/list", 520);
    Tavik::ToggleSlider* mrec = MakeToggleRow(panel, "mrecToggle", "MREC ad", "ui/list", 680);
    Ui::Tag(banner->GetGameObject(), "settings/bannerToggle");
    Ui::Tag(mrec->GetGameObject(), "settings/mrecToggle");
    // These two switches are not fields of the popup; the flag tells the binding which ad view
    // each one drives, true for the banner and false for the MREC.
    BindAdViewToggle(banner, true);
    BindAdViewToggle(mrec, false);
    // The colour-blind aid's switch under them: the panel grows downwards only, so the rows
    // above stay where they were.
    panel->Transform().sizeDelta.y += 160;
    // Growing by 160 about the centre moves the top up by 80, and this takes it back. With the
    // centre at 0, a height of 1040 has its top at 520; at 1200 it is at 600, and the shift
    // returns it to 520 while the bottom goes from -520 to -680.
    panel->Transform().anchoredPosition.y -= 80;
    popup->symbolsToggle =
        MakeToggleRow(panel, "symbolsToggle", "Show symbols on dots", "ui/shapes", 840);
    // Set here while the scene is being built, since the aid is opt-in; the other switches keep
    // the default of ToggleSlider.
    popup->symbolsToggle->defaultIsOn = false;
    Ui::Tag(popup->symbolsToggle->GetGameObject(), "settings/symbolsToggle");
    GameObject* close = MakeDialogCloseButton(panel, "Done", 50);
    Ui::Tag(close, "settings/closeButton");
    close->GetComponent<Engine::Button>()->AddClickListener([popup] { popup->Hide(true); });
}

}  // namespace Orbelle
