// The top-down stacking pass.
#include "engine/ui/vertical_layout.h"

#include "engine/game_object.h"
#include "engine/rect_transform.h"

namespace Engine {

void VerticalLayout::Update() {
    if (dirty) {
        LayoutNow();
    }
}

void VerticalLayout::LayoutNow() {
    dirty = false;
    GameObject* self = GetGameObject();
    RectTransform& container = self->Transform();
    float width = container.GetRect().width;
    float innerWidth = width - paddingLeft - paddingRight;
    float y = paddingTop;
    bool first = true;
    for (size_t i = 0; i < self->ChildCount(); ++i) {
        GameObject* child = self->GetChild(i);
        if (!child->ActiveSelf() || child->IsRemoved()) {
            continue;
        }
        RectTransform& t = child->Transform();
        t.anchorMin = {0, 1};
        t.anchorMax = {0, 1};
        if (childControlWidth) {
            t.sizeDelta.x = innerWidth;
        }
        // Anchors are a point now, so the rectangle is the size delta.
        float w = t.sizeDelta.x;
        float h = t.sizeDelta.y;
        if (!first) {
            y += spacing;
        }
        first = false;
        float left = paddingLeft;
        if (childAlignment == ChildAlignment::Center) {
            left = paddingLeft + (innerWidth - w) / 2;
        } else if (childAlignment == ChildAlignment::Right) {
            left = width - paddingRight - w;
        }
        t.anchoredPosition = {left + t.pivot.x * w, -(y + (1 - t.pivot.y) * h)};
        y += h;
    }
    if (fitContentHeight) {
        float total = y + paddingBottom;
        container.sizeDelta.y += total - container.GetRect().height;
    }
}

}  // namespace Engine
