// The level list: reacting to the chosen pack, building and refreshing its rows, starting levels.
#include "puzzle/level_list_screen.h"

#include <any>
#include <vector>

#include "engine/log.h"
#include "engine/ui/text.h"
#include "puzzle/game_event_manager.h"
#include "puzzle/game_manager.h"
#include "puzzle/level_data.h"
#include "puzzle/pack_info.h"

namespace Tavik::Lintra {
namespace {

// The pointers are borrowed: the pack keeps ownership of its levels, so they must stay alive while
// the list shows them.
std::vector<LevelData*> LevelsOf(PackInfo& packInfo) {
    std::vector<LevelData*> levels;
    for (const auto& level : packInfo.LevelDatas()) {
        levels.push_back(level.get());
    }
    return levels;
}

}  // namespace

// Without an event manager at this point the screen is never subscribed, as nothing here tries
// again.
void LevelListScreen::Initialize() {
    if (GameEventManager* bus = GameEventManager::Instance()) {
        bus->RegisterEventHandler(
            GameEventManager::EventId_PackSelected,
            Tavik::EventHandler::Bind(this, &LevelListScreen::OnPackSelected));
    }
}

void LevelListScreen::Show(bool back, bool immediate) {
    Tavik::Screen::Show(back, immediate);
    // Back from a level: its row (and the next one's lock) may have changed.
    if (back && levelListHandler) {
        levelListHandler->Refresh();
    }
}

void LevelListScreen::OnPackSelected(const std::string& /*eventId*/, const Tavik::EventData& data) {
    // The pointer form of any_cast gives null for another type where the reference form would
    // throw. The event must hold exactly a `PackInfo*`; anything else is ignored.
    PackInfo* const* chosen = data.empty() ? nullptr : std::any_cast<PackInfo*>(&data[0]);
    if (!chosen || !*chosen) {
        return;
    }
    PackInfo* packInfo = *chosen;
    if (packInfo == currentPackInfo) {
        // Same place in the list, but levels finished since must show as such.
        if (levelListHandler) {
            levelListHandler->Refresh();
        }
        return;
    }
    // Set before the list is filled, because a click on a row passes this pack to StartLevel()
    // together with the row's level.
    currentPackInfo = packInfo;
    if (packNameText) {
        packNameText->text = packInfo->packName;
    }
    UpdateList(packInfo);
}

void LevelListScreen::UpdateList(PackInfo* packInfo) {
    if (!packInfo) {
        return;
    }
    // The handler is built once and later packs only swap its data, so the click callback stays in
    // place.
    if (levelListHandler) {
        levelListHandler->UpdateDataObjects(LevelsOf(*packInfo));
        return;
    }
    if (!levelListContainer || !levelListItemTemplate) {
        Engine::Log::Error("[LevelListScreen] The level list has no container or row template.");
        return;
    }
    levelListHandler = std::make_unique<Tavik::RecyclableListHandler<LevelData*>>(
        LevelsOf(*packInfo), levelListItemTemplate, levelListContainer, levelListScrollRect);
    // Capturing `this` is fine for a handler this screen owns. It is set before Setup(), so the
    // rows have it from the start.
    levelListHandler->OnListItemClicked = [this](LevelData* const& levelData) {
        OnLevelListItemClicked(levelData);
    };
    levelListHandler->Setup();
}

void LevelListScreen::OnLevelListItemClicked(LevelData* levelData) {
    GameManager* manager = GameManager::Instance();
    // The lock is asked for at the click, so the answer does not depend on what the row last
    // showed.
    if (!levelData || !manager || manager->IsLevelLocked(*levelData)) {
        return;
    }
    manager->StartLevel(currentPackInfo, levelData);
}

}  // namespace Tavik::Lintra
