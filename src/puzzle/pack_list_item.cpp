// Filling a pack row from the catalogue and the player's progress.
#include "puzzle/pack_list_item.h"

#include <algorithm>
#include <string>

#include "engine/format.h"
#include "engine/game_object.h"
#include "engine/ui/text.h"
#include "framework/progress_bar.h"
#include "puzzle/game_manager.h"
#include "puzzle/pack_info.h"

namespace Tavik::Lintra {

void PackListItem::Setup(PackInfo* packInfo) {
    GameManager* manager = GameManager::Instance();
    if (!packInfo || !manager) {
        return;
    }
    bool locked = manager->IsPackLocked(*packInfo);
    if (nameText) {
        nameText->text = packInfo->packName;
        nameText->color = locked ? lockedNameColor : nameColor;
    }
    if (descriptionText) {
        descriptionText->text = packInfo->packDescription;
    }
    bool lockedByStars = locked && packInfo->unlockType == PackUnlockType::Stars;
    if (lockedContainer) {
        lockedContainer->SetActive(locked);
    }
    if (progressBarContainer) {
        progressBarContainer->GetGameObject()->SetActive(!locked);
    }
    if (starsLockedContainer) {
        starsLockedContainer->SetActive(lockedByStars);
    }
    if (lockedByStars && starAmountText) {
        starAmountText->text = "Collect " + std::to_string(packInfo->unlockStarsAmount) + " ";
    }
    if (!locked) {
        ShowProgress(*packInfo);
    } else if (progressText) {
        progressText->text = "";  // A reused row must not show another pack's count.
    }
}

void PackListItem::ShowProgress(const PackInfo& packInfo) {
    GameManager* manager = GameManager::Instance();
    int32_t levelCount = static_cast<int32_t>(packInfo.levelFiles.size());
    // Capped like the bar: a pack that lost levels since they were completed shows "n / n".
    int32_t completed = std::min(manager->GetNumCompletedLevels(packInfo), levelCount);
    if (progressBarContainer) {
        // k / n in floating point, 0 for a pack without levels and never past a full bar.
        progressBarContainer->SetProgress(manager->GetPackProgress(packInfo));
    }
    if (progressText) {
        progressText->text = Engine::Format("{0} / {1}", completed, levelCount);
    }
}

}  // namespace Tavik::Lintra
