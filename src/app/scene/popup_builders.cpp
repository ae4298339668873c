// The dialogs: "not_enough_hints" and "settings".
#include "app/scene/scene_parts.h"
#include "app/scene/ui_factory.h"
#include "app/theme.h"
#include "engine/ui/canvas_group.h"
#include "framework/settings_popup.h"
#include "framework/toggle_slider.h"

namespace Orbelle {
namespace {

using Engine::GameObject;
using Engine::TextAlignment;

// A full-canvas dialog: a scrim that swallows presses behind it and a centred panel that zooms.
template <typename P>
P* MakeDialog(GameObject* popups, const std::string& id, Engine::Vector2 panelSize,
              SceneContext& context, GameObject** panelOut) {
    GameObject* object = popups->CreateChild(id);
    object->Transform().Stretch();
    Ui::Tag(object, id);
    object->AddComponent<Engine::CanvasGroup>();
    GameObject* scrim = Ui::Node(object, "scrim");
    Ui::Fill(scrim);
    Ui::AddImage(scrim, "ui/white", Theme::kScrim, true);
    GameObject* panel = Ui::Node(object, "panel", panelSize);
    Ui::AddImage(panel, "ui/panel", Theme::kPanel, true);
    P* popup = object->AddComponent<P>();
    popup->animType = Tavik::Popup::AnimType::Zoom;
    popup->animDuration = 0.3f;
    popup->animCurve =
        Engine::AnimationCurve({{0, 0.6f, 0, 2.2f}, {0.7f, 1.04f, 0.4f, 0}, {1, 1, 0, 0}});
    popup->animContainer = &panel->Transform();
    context.popups.push_back({id, popup});
    *panelOut = panel;
    return popup;
}

Engine::Text* MakeTitle(GameObject* panel, const std::string& popupId, const std::string& text,
                        float fromTop) {
    GameObject* title = Ui::Node(panel, "titleText");
    Ui::TopBand(title, fromTop, 90, 40);
    Ui::Tag(title, popupId + "/titleText");
    return Ui::AddLabel(title, text, 64, Theme::kText, TextAlignment::MiddleCenter, true);
}

// One labelled switch row; returns the switch.
Tavik::ToggleSlider* MakeToggleRow(GameObject* panel, const std::string& name,
                                   const std::string& caption, const std::string& iconSprite,
                                   float fromTop) {
    GameObject* row = Ui::Node(panel, name + "Row");
    Ui::TopBand(row, fromTop, 140, 60);
    Ui::MakeIcon(row, "icon", iconSprite, Theme::kTextMuted, {72, 72}, {0, 0});
    row->GetChild(0)->Transform().anchorMin = row->GetChild(0)->Transform().anchorMax = {0, 0.5f};
    row->GetChild(0)->Transform().anchoredPosition = {46, 0};
    GameObject* label = Ui::Node(row, "label");
    Ui::Fill(label, 110, 0, 260, 0);
    Ui::AddLabel(label, caption, 52, Theme::kText, TextAlignment::MiddleLeft);
    Ui::Tag(label, "settings/" + name + "Label");

    GameObject* track = Ui::Node(row, name, {200, 96});
    Ui::Place(track, {1, 0.5f}, {0, 0}, {200, 96});
    Ui::AddImage(track, "ui/pill", Theme::kPanelRaised, true);
    // The knob travels over an inner area, so at either end it stays inside the pill.
    GameObject* slideArea = Ui::Node(track, "slideArea", {200 - 96, 96});
    GameObject* knob = Ui::Node(slideArea, "handle", {80, 80});
    auto* knobImage = Ui::AddImage(knob, "ui/circle", Theme::kTextMuted);
    auto* toggle = track->AddComponent<Tavik::ToggleSlider>();
    toggle->handle = &knob->Transform();
    toggle->handleSlideArea = &slideArea->Transform();
    toggle->handleAnimSpeed = 0.15f;
    toggle->handleColorGraphic = knobImage;
    toggle->handleOnColor = Theme::kAccent;
    toggle->handleOffColor = Theme::kTextMuted;
    return toggle;
}

GameObject* MakeCloseButton(GameObject* panel, const std::string& text, float fromBottom) {
    auto close = Ui::MakeButton(panel, "closeButton", {420, 130}, "ui/pill", Theme::kAccent, text,
                                52, Theme::kBackground);
    Ui::Place(close.object, {0.5f, 0}, {0, fromBottom}, {420, 130});
    return close.object;
}

}  // namespace

void BuildNotEnoughHintsPopup(GameObject* popups, SceneContext& context) {
    GameObject* panel = nullptr;
    auto* popup = MakeDialog<Tavik::Popup>(popups, "not_enough_hints", {880, 640}, context, &panel);
    popup->canAndroidBackClosePopup = true;
    Ui::MakeIcon(panel, "bulb", "ui/hint", Theme::kAccentWarm, {120, 120}, {0, 200});
    MakeTitle(panel, "not_enough_hints", "Out of hints", 150);
    GameObject* body = Ui::Node(panel, "bodyText");
    Ui::TopBand(body, 250, 160, 70);
    Ui::Tag(body, "not_enough_hints/bodyText");
    Ui::AddLabel(body, "Every few levels of a pack earn a gift of one hint.", 42,
                 Theme::kTextMuted);
    GameObject* close = MakeCloseButton(panel, "OK", 50);
    Ui::Tag(close, "not_enough_hints/closeButton");
    close->GetComponent<Engine::Button>()->AddClickListener([popup] { popup->Hide(true); });
}

void BuildSettingsPopup(GameObject* popups, SceneContext& context) {
    GameObject* panel = nullptr;
    auto* popup =
        MakeDialog<Tavik::Glimmet::SettingsPopup>(popups, "settings", {880, 720}, context, &panel);
    popup->canAndroidBackClosePopup = true;
    MakeTitle(panel, "settings", "Settings", 60);
    popup->musicToggle = MakeToggleRow(panel, "musicToggle", "Music", "ui/music", 200);
    popup->soundToggle = MakeToggleRow(panel, "soundToggle", "Sound effects", "ui/sound", 360);
    Ui::Tag(popup->musicToggle->GetGameObject(), "settings/musicToggle");
    Ui::Tag(popup->soundToggle->GetGameObject(), "settings/soundToggle");
    GameObject* close = MakeCloseButton(panel, "Done", 50);
    Ui::Tag(close, "settings/closeButton");
    close->GetComponent<Engine::Button>()->AddClickListener([popup] { popup->Hide(true); });
}

}  // namespace Orbelle
