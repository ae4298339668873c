// Shared pieces of the dialogs: the full-canvas popup object with its scrim and zooming panel, a
// title line and a pill button near the panel's bottom.
#pragma once

#include <string>

#include "app/scene/scene_context.h"
#include "app/scene/ui_factory.h"
#include "app/theme.h"
#include "engine/ui/canvas_group.h"
#include "framework/popup.h"

namespace Orbelle {

// A full-canvas dialog `id` of popup type P: a scrim that swallows presses behind it and a centred
// panel of `panelSize` that zooms open; registered with the popup manager. `panelOut` gets the
// panel.
template <typename P>
P* MakeDialog(Engine::GameObject* popups, const std::string& id, Engine::Vector2 panelSize,
              SceneContext& context, Engine::GameObject** panelOut) {
    Engine::GameObject* object = popups->CreateChild(id);
    object->Transform().Stretch();
    Ui::Tag(object, id);
    object->AddComponent<Engine::CanvasGroup>();
    Engine::GameObject* scrim = Ui::Node(object, "scrim");
    Ui::Fill(scrim);
    Ui::AddImage(scrim, "ui/white", Theme::kScrim, true);
    Engine::GameObject* panel = Ui::Node(object, "panel", panelSize);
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

// The dialog's title `text`, `fromTop` below the panel's top, tagged "<popupId>/titleText".
Engine::Text* MakeDialogTitle(Engine::GameObject* panel, const std::string& popupId,
                              const std::string& text, float fromTop);

// An accent pill button named "closeButton", `fromBottom` above the panel's bottom.
Engine::GameObject* MakeDialogCloseButton(Engine::GameObject* panel, const std::string& text,
                                          float fromBottom);

}  // namespace Orbelle
