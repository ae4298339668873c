// Wiring a row's button to its click report.
#include "framework/clickable_list_item.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/button.h"

namespace Tavik {

Engine::Button* ClickableListItem::UIButton() {
    if (!uiButton.Live()) {
        uiButton = GetGameObject()->GetComponent<Engine::Button>();
    }
    return uiButton.Live();
}

void ClickableListItem::Start() {
    Engine::Button* button = UIButton();
    if (!button) {
        Engine::Log::Error("[ClickableListItem] There is no Button component on this object: " +
                           GetGameObject()->Name());
        return;
    }
    Engine::Weak<ClickableListItem> self(this);
    button->AddClickListener([self] {
        if (ClickableListItem* item = self.Live()) {
            item->OnButtonClicked();
        }
    });
}

void ClickableListItem::OnButtonClicked() {
    if (OnListItemClicked) {
        OnListItemClicked(Index, Data);
    } else {
        Engine::Log::Warning("[ClickableListItem] OnListItemClicked has not been set on object " +
                             GetGameObject()->Name());
    }
}

}  // namespace Tavik
