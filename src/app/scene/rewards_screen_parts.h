// Pieces the rewards screens share: a title under the header bar, a text entry field, a label
// line, and a plain message dialog.
#pragma once

#include <string>

#include "app/scene/scene_context.h"
#include "engine/game_object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

namespace Orbelle {

// The screen's title, tagged "<screenId>/titleText".
Engine::Text* MakeScreenTitle(Engine::GameObject* screen, const std::string& screenId,
                              const std::string& text);

// A label `height` tall whose top is `fromTop` below the parent's top, tagged `automationId`.
Engine::Text* MakeTextLine(Engine::GameObject* parent, const std::string& name,
                           const std::string& automationId, const std::string& text,
                           float fromTop, float height, float fontSize, Engine::Color color,
                           bool bold = false);

// A one-line entry field with `placeholder`, tagged `automationId`; its top `fromTop` below the
// parent's top.
Engine::InputField* MakeTextField(Engine::GameObject* parent, const std::string& name,
                                  const std::string& automationId, const std::string& placeholder,
                                  float fromTop, int characterLimit);

// A dialog `id` with a title, a body and an "OK" button that closes it (tagged "<id>/titleText",
// "<id>/bodyText", "<id>/closeButton").
void MakeMessageDialog(Engine::GameObject* popups, const std::string& id, const std::string& title,
                       const std::string& body, const std::string& iconSprite,
                       Engine::Color iconColor, SceneContext& context);

}  // namespace Orbelle
