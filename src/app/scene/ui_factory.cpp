// The scene's element builders.
#include "app/scene/ui_factory.h"

#include "app/theme.h"
#include "engine/automation_id.h"

namespace Orbelle::Ui {

// Only the size is set here; the anchors and pivot stay as CreateChild leaves them. Callers that
// want another layout follow up with Place, Fill or TopBand, which replace this size too.
GameObject* Node(GameObject* parent, const std::string& name, Vector2 size) {
    GameObject* node = parent->CreateChild(name);
    node->Transform().sizeDelta = size;
    return node;
}

void Place(GameObject* element, Vector2 anchor, Vector2 offset, Vector2 size) {
    auto& t = element->Transform();
    t.anchorMin = anchor;
    t.anchorMax = anchor;
    // The pivot equals the anchor, so the offset runs between matching edges: anchor {1, 0.5} with
    // offset {-30, 0} leaves the right edge 30 inside the parent's.
    t.pivot = anchor;
    t.anchoredPosition = offset;
    t.sizeDelta = size;
}

void Fill(GameObject* element, float left, float bottom, float right, float top) {
    auto& t = element->Transform();
    // Stretch goes first: the offsets below act as edge insets only once the anchors span the
    // parent.
    t.Stretch();
    t.SetOffsetMin({left, bottom});
    t.SetOffsetMax({-right, -top});
}

void TopBand(GameObject* element, float fromTop, float height, float sideInset) {
    auto& t = element->Transform();
    t.anchorMin = {0, 1};
    t.anchorMax = {1, 1};
    t.pivot = {0.5f, 1};
    t.anchoredPosition = {0, -fromTop};
    // The anchors span the parent's width, so the x size is a difference from it: a side inset of
    // 90 gives -180.
    t.sizeDelta = {-2 * sideInset, height};
}

Engine::Image* AddImage(GameObject* element, const std::string& spriteId, Color color,
                        bool raycastTarget) {
    auto* image = element->AddComponent<Engine::Image>();
    image->spriteId = spriteId;
    image->color = color;
    image->raycastTarget = raycastTarget;
    return image;
}

Engine::Text* AddLabel(GameObject* element, const std::string& text, float fontSize, Color color,
                       Engine::TextAlignment alignment, bool bold) {
    auto* label = element->AddComponent<Engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = alignment;
    label->bold = bold;
    return label;
}

ButtonParts MakeButton(GameObject* parent, const std::string& name, Vector2 size,
                       const std::string& spriteId, Color background, const std::string& labelText,
                       float labelSize, Color labelColor, const std::string& iconSprite,
                       float iconSize) {
    // icon and label stay null when their string is empty, so a caller that uses one must have
    // passed its text or sprite.
    ButtonParts parts;
    parts.object = Node(parent, name, size);
    parts.background = AddImage(parts.object, spriteId, background, true);
    parts.button = parts.object->AddComponent<Engine::Button>();
    parts.button->disabledTint = Theme::kDisabledTint;
    if (!iconSprite.empty()) {
        float side = iconSize > 0 ? iconSize : size.y * 0.5f;
        // Beside a label the icon's left edge sits 36 inside the button: for width 640 and side 64
        // the shift is -320 + 32 + 36 = -252.
        float shift = labelText.empty() ? 0 : -size.x / 2 + side / 2 + 36;
        parts.icon =
            MakeIcon(parts.object, "icon", iconSprite, labelColor, {side, side}, {shift, 0});
    }
    if (!labelText.empty()) {
        GameObject* label = Node(parts.object, "label");
        // With an icon the left inset grows by half the button's height, whatever iconSize is: 24
        // + 75 = 99 for a height of 150.
        Fill(label, iconSprite.empty() ? 24 : 24 + size.y * 0.5f, 0, 24, 0);
        parts.label = AddLabel(label, labelText, labelSize, labelColor,
                               Engine::TextAlignment::MiddleCenter, true);
    }
    return parts;
}

Engine::Image* MakeIcon(GameObject* parent, const std::string& name, const std::string& spriteId,
                        Color color, Vector2 size, Vector2 offset) {
    GameObject* icon = Node(parent, name, size);
    icon->Transform().anchoredPosition = offset;
    return AddImage(icon, spriteId, color, false);
}

void Tag(GameObject* element, const std::string& automationId) {
    Engine::SetAutomationId(*element, automationId);
}

}  // namespace Orbelle::Ui
