// The level list "pack_levels": the levels of the chosen pack in a recyclable list; choosing an
// open level starts it through the progress manager.
//
// The scene provides: `levelListItemTemplate` (a row with a LevelListItem and a Button),
// `levelListContainer` (the scroll content, with a VerticalLayout, anchored at the viewport's
// top), `levelListScrollRect` and `packNameText`, plus the screen's `id` and transitions.
//
// Choosing the pack already shown keeps the list where it was and refreshes the visible rows (a
// level finished since shows as such); another pack scrolls the list to the top. Coming back to
// the screen (from the game) refreshes the visible rows; showing it forwards does not.
#pragma once

#include <memory>
#include <string>

#include "engine/scene.h"
#include "framework/event_manager.h"
#include "framework/recyclable_list_handler.h"
#include "framework/screen.h"

namespace Engine {
class RectTransform;
class ScrollRect;
class Text;
}  // namespace Engine

namespace Tavik::Lintra {

class LevelData;
class PackInfo;

class LevelListScreen : public Tavik::Screen {
  public:
    Engine::Template levelListItemTemplate;
    Engine::RectTransform* levelListContainer = nullptr;
    Engine::ScrollRect* levelListScrollRect = nullptr;
    Engine::Text* packNameText = nullptr;

    // Registers for "PackSelected"; called once by the screen manager.
    void Initialize() override;
    void Show(bool back, bool immediate) override;
    // "PackSelected" with one PackInfo*.
    void OnPackSelected(const std::string& eventId, const Tavik::EventData& data);
    // Builds the list on first use, otherwise switches it to the pack (scrolled to the top).
    void UpdateList(PackInfo* packInfo);
    // Starts the level unless it is locked.
    void OnLevelListItemClicked(LevelData* levelData);

    // The pack shown; null before the first choice. Owned by the catalogue.
    PackInfo* CurrentPackInfo() const { return currentPackInfo; }
    // Null until the first pack is chosen.
    Tavik::RecyclableListHandler<LevelData*>* LevelListHandler() const {
        return levelListHandler.get();
    }

  private:
    PackInfo* currentPackInfo = nullptr;
    std::unique_ptr<Tavik::RecyclableListHandler<LevelData*>> levelListHandler;
};

}  // namespace Tavik::Lintra
