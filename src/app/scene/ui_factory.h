// Small builders for the game's scene: placed rectangles, images, labels, buttons and icons in the
// theme's look. Everything is built on detached trees, so settings are in place before Awake.
#pragma once

#include <string>

#include "engine/game_object.h"
#include "engine/math_types.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace Orbelle::Ui {

using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;

// A new child centred in its parent, `size` canvas units.
GameObject* Node(GameObject* parent, const std::string& name, Vector2 size = {100, 100});
// Anchors the element at one point of its parent (0..1 each way) with the same pivot, moved by
// `offset` and sized `size`.
void Place(GameObject* element, Vector2 anchor, Vector2 offset, Vector2 size);
// Stretches the element over its parent with insets from each edge.
void Fill(GameObject* element, float left = 0, float bottom = 0, float right = 0, float top = 0);
// A band across the parent's full width, `height` tall, its top `fromTop` below the parent's top.
void TopBand(GameObject* element, float fromTop, float height, float sideInset = 0);

Engine::Image* AddImage(GameObject* element, const std::string& spriteId, Color color,
                        bool raycastTarget = false);
Engine::Text* AddLabel(GameObject* element, const std::string& text, float fontSize, Color color,
                       Engine::TextAlignment alignment = Engine::TextAlignment::MiddleCenter,
                       bool bold = false);

struct ButtonParts {
    GameObject* object = nullptr;
    Engine::Button* button = nullptr;
    Engine::Image* background = nullptr;
    Engine::Text* label = nullptr;
    Engine::Image* icon = nullptr;
};

// A pressable pill or panel with an optional label and icon (empty strings leave them out).
ButtonParts MakeButton(GameObject* parent, const std::string& name, Vector2 size,
                       const std::string& spriteId, Color background,
                       const std::string& labelText = {}, float labelSize = 52,
                       Color labelColor = Color::White(), const std::string& iconSprite = {},
                       float iconSize = 0);

// A non-pressable image child of `size` at the centre of `parent`, moved by `offset`.
Engine::Image* MakeIcon(GameObject* parent, const std::string& name, const std::string& spriteId,
                        Color color, Vector2 size, Vector2 offset = {0, 0});

// Gives the element its automation id.
void Tag(GameObject* element, const std::string& automationId);

}  // namespace Orbelle::Ui
