// A row of the level list: the level's number and one icon for its state, star first, then
// completed, then locked, else playable.
//
// The scene's row template (LevelListScreen's `levelListItemTemplate`) provides a root with this
// component and a Button, and the label and four icon images below (images on their own objects,
// shown and hidden through the image's enabled flag).
#pragma once

#include "engine/math_types.h"
#include "framework/recyclable_list_item.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine

namespace Tavik::Lintra {

class LevelData;

class LevelListItem : public Tavik::RecyclableListItem<LevelData*> {
  public:
    // The level's number, its index + 1.
    Engine::Text* levelNumberText = nullptr;
    Engine::Image* starIcon = nullptr;
    Engine::Image* completeIcon = nullptr;
    Engine::Image* lockedIcon = nullptr;
    Engine::Image* playIcon = nullptr;
    // The look of the row's state, used when `rowBackground` is set. On a locked row the number
    // and its "Level" caption take `lockedTextColor` (dimmed beside the lock), otherwise
    // `textColor` and `captionColor`; the row to play next takes `playableRowColor` as its
    // background, the others `rowColor`.
    Engine::Image* rowBackground = nullptr;
    Engine::Text* captionText = nullptr;
    Engine::Color textColor = Engine::Color::White();
    Engine::Color captionColor = Engine::Color::White();
    Engine::Color lockedTextColor = Engine::Color::White();
    Engine::Color rowColor = Engine::Color::White();
    Engine::Color playableRowColor = Engine::Color::White();

    void Initialize(LevelData* const& levelData) override;
    // Shows the level's number and exactly one icon; a null level shows no icon.
    void Setup(LevelData* const& levelData) override;
    void Removed() override;

    // Each enables its one image (the others are left as they are).
    void SetEarnedStar();
    void SetCompleted();
    void SetLocked();
    void SetPlayable();
    void HideAllIcons();

  private:
    static void Enable(Engine::Image* icon, bool enabled);
    void ShowLook(bool locked, bool playable);
};

}  // namespace Tavik::Lintra
