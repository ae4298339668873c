// A row of the bundle screen's pack list: the pack's name and description, and either its
// progress (bar and "k / n") or, while it is locked, the lock and what opens it.
//
// The scene's pack-row template (a bundle's `packListItemTemplate`) provides a root with this
// component and a Button, and fills every setting below; `progressBarContainer` sits on its own
// object, which is hidden while the pack is locked.
#pragma once

#include "engine/math_types.h"
#include "framework/clickable_list_item.h"

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

namespace Tavik {
class ProgressBar;
}

namespace Tavik::Lintra {

class PackInfo;

class PackListItem : public Tavik::ClickableListItem {
  public:
    Engine::Text* nameText = nullptr;
    Engine::Text* descriptionText = nullptr;
    Tavik::ProgressBar* progressBarContainer = nullptr;
    // "k / n": completed levels of the pack's level files, k capped at n; empty while locked.
    Engine::Text* progressText = nullptr;
    // Shown while the pack is locked.
    Engine::GameObject* lockedContainer = nullptr;
    // Shown while the pack is locked by stars.
    Engine::GameObject* starsLockedContainer = nullptr;
    // "Collect N " (the trailing blank is part of the label, before its star icon).
    Engine::Text* starAmountText = nullptr;
    // The name's colour while the pack is open and while it is locked.
    Engine::Color nameColor = Engine::Color::White();
    Engine::Color lockedNameColor = Engine::Color::White();

    // Shows `packInfo` with the player's progress from the progress manager. The progress text
    // is cleared while the pack is locked; the star text (inside its hidden container) keeps its
    // previous value. Null shows nothing.
    void Setup(PackInfo* packInfo);

  private:
    void ShowProgress(const PackInfo& packInfo);
};

}  // namespace Tavik::Lintra
