// Keeping pooled rows' automation ids in step with what they show.
#include "app/scene/row_automation_ids.h"

#include <algorithm>

#include "engine/automation_id.h"
#include "engine/game_object.h"
#include "engine/ui/rect_mask.h"

namespace Orbelle {
namespace {

// Keeps each row's automation id equal to what the row currently shows. Refresh runs on every
// update, or for all rows at once through RefreshAll, and either clears the ids of a row that is
// inactive or out of view or has Apply write them to the row and its named descendants. Clearing
// is Apply with an empty base.
Engine::GameObject* FindDescendant(Engine::GameObject& root, const std::string& name) {
    for (size_t i = 0; i < root.ChildCount(); ++i) {
        Engine::GameObject* child = root.GetChild(i);
        if (child->Name() == name) {
            return child;
        }
        // Depth first: a match inside an earlier child wins over a later direct child, so part
        // names should be unique within a row.
        if (Engine::GameObject* deeper = FindDescendant(*child, name)) {
            return deeper;
        }
    }
    return nullptr;
}

}  // namespace

void RowAutomationIds::RefreshAll(const Engine::Scene& scene) {
    for (auto* rows : scene.FindObjectsOfType<RowAutomationIds>()) {
        rows->Refresh();
    }
}

int RowAutomationIds::SiblingRowIndex() const {
    Engine::GameObject* self = GetGameObject();
    Engine::GameObject* parent = self->Parent();
    if (!parent) {
        return 0;
    }
    int position = 0;
    for (size_t i = 0; i < parent->ChildCount(); ++i) {
        Engine::GameObject* sibling = parent->GetChild(i);
        if (sibling == self) {
            return position;
        }
        // Inactive siblings and those without this component are skipped: after one active row,
        // one pooled row and a plain header, this row gets 1.
        if (sibling->ActiveSelf() && sibling->GetComponent<RowAutomationIds>()) {
            ++position;
        }
    }
    return position;
}

bool RowAutomationIds::IsInView() const {
    const Engine::GameObject* mask = GetGameObject()->Parent();
    while (mask && !mask->GetComponent<Engine::RectMask>()) {
        mask = mask->Parent();
    }
    if (!mask) {
        return true;
    }
    const Engine::RectTransform& row = GetGameObject()->Transform();
    // Only the centre is tested, so a row cut by the viewport's edge keeps its id until its middle
    // leaves.
    Engine::Vector2 center = row.LocalToWorld(row.GetRect().center());
    Engine::Vector2 corners[4];
    mask->Transform().GetWorldCorners(corners);
    return Engine::BoundingRect(corners, 4).Contains(center);
}

void RowAutomationIds::Apply(const std::string& base) {
    Engine::SetAutomationId(*GetGameObject(), base);
    for (const std::string& part : parts) {
        if (Engine::GameObject* element = FindDescendant(*GetGameObject(), part)) {
            // An empty base must give an empty id here, not "/" and the part's name.
            Engine::SetAutomationId(*element, base.empty() ? std::string() : base + "/" + part);
        }
    }
}

void RowAutomationIds::Refresh() {
    if (!GetGameObject()->ActiveInHierarchy() || !IsInView()) {
        Clear();
        return;
    }
    // With prefix "list", index 3 and a part "title", the ids are "list/3" and "list/3/title".
    Apply(prefix + "/" + std::to_string(index ? index() : SiblingRowIndex()));
}

}  // namespace Orbelle
