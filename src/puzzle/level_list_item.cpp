// Binding a level row to a level and the player's progress on it.
#include "puzzle/level_list_item.h"

#include <string>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "puzzle/game_manager.h"
#include "puzzle/level_data.h"

namespace Tavik::Lintra {

// Rows hold no per-level state beyond what Setup shows.
void LevelListItem::Initialize(LevelData* const& /*levelData*/) {}
void LevelListItem::Removed() {}

void LevelListItem::Setup(LevelData* const& levelData) {
    HideAllIcons();
    GameManager* manager = GameManager::Instance();
    if (!levelData || !manager) {
        return;
    }
    if (levelNumberText) {
        levelNumberText->text = std::to_string(levelData->LevelIndex() + 1);
    }
    // A starred level is also completed, and a completed one never locked: first match wins.
    bool locked = false;
    bool playable = false;
    if (manager->HasEarnedStar(*levelData)) {
        SetEarnedStar();
    } else if (manager->IsLevelCompleted(*levelData)) {
        SetCompleted();
    } else if ((locked = manager->IsLevelLocked(*levelData))) {
        SetLocked();
    } else {
        playable = true;
        SetPlayable();
    }
    ShowLook(locked, playable);
}

void LevelListItem::ShowLook(bool locked, bool playable) {
    if (!rowBackground) {
        return;  // A template without the state look keeps its own colours.
    }
    if (levelNumberText) {
        levelNumberText->color = locked ? lockedTextColor : textColor;
    }
    if (captionText) {
        captionText->color = locked ? lockedTextColor : captionColor;
    }
    rowBackground->color = playable ? playableRowColor : rowColor;
}

void LevelListItem::SetEarnedStar() {
    Enable(starIcon, true);
}
void LevelListItem::SetCompleted() {
    Enable(completeIcon, true);
}
void LevelListItem::SetLocked() {
    Enable(lockedIcon, true);
}
void LevelListItem::SetPlayable() {
    Enable(playIcon, true);
}

void LevelListItem::HideAllIcons() {
    for (Engine::Image* icon : {starIcon, completeIcon, lockedIcon, playIcon}) {
        Enable(icon, false);
    }
}

void LevelListItem::Enable(Engine::Image* icon, bool enabled) {
    if (icon) {
        icon->SetEnabled(enabled);
    }
}

}  // namespace Tavik::Lintra
