// Level completion in the progress manager: the diamond award within the daily limit, the star,
// the gift, the level's status, the level-complete popup and the action chosen in it.
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/log.h"
#include "engine/weak.h"
#include "framework/popup_manager.h"
#include "framework/screen_manager.h"
#include "framework/sound_manager.h"
#include "puzzle/daily_earning.h"
#include "puzzle/game_manager.h"
#include "puzzle/level_complete_record.h"
#include "rewards/playfab_auth.h"
#include "rewards/playfab_game_controller.h"

namespace Tavik::Lintra {
namespace {

void ShowWalletMessage(const std::string& text) {
    if (PlayfabAuth* wallet = PlayfabAuth::playfab) {
        wallet->ShowMessage(text);
    }
}

}  // namespace

PackInfo* GameManager::FindPackById(const std::string& packId) const {
    PackInfo* found = nullptr;
    for (const auto& bundle : bundleInfos) {
        for (const auto& pack : bundle->packInfos) {
            if (pack->packId == packId) {
                found = pack.get();
            }
        }
    }
    return found;
}

int32_t GameManager::DimondAmountFor(const LevelData& levelData) const {
    const PackInfo* pack = FindPackById(levelData.PackId());
    if (!pack) {
        return 0;
    }
    auto levelCount = static_cast<int64_t>(pack->levelFiles.size());
    // The step is truncated before it is multiplied, so the last level pays a little under
    // MaxAmountDimond unless the range divides evenly.
    int64_t step =
        levelCount == 0 ? 0 : (int64_t{pack->MaxAmountDimond} - pack->AmountDimond) / levelCount;
    int64_t amount = int64_t{pack->AmountDimond} + step * levelData.LevelIndex();
    return static_cast<int32_t>(std::clamp<int64_t>(amount, INT32_MIN, INT32_MAX));
}

void GameManager::OnActiveLevelComplete(const std::string& /*eventId*/,
                                        const Tavik::EventData& data) {
    LevelData* level = activeLevelData;
    const int32_t* movesUsed = data.empty() ? nullptr : std::any_cast<int32_t>(&data[0]);
    if (!level || !activePackInfo || !movesUsed) {
        Engine::Log::Error(
            "[GameManager] A level completion without an active level or its "
            "move count; nothing is recorded");
        return;
    }
    const int32_t moves = *movesUsed;
    const int32_t index = level->LevelIndex();
    const auto& lines = level->LinePositions();
    const auto movesForStar = static_cast<int32_t>(lines ? lines->size() : 0);
    const bool withinStar = moves <= movesForStar;

    // Everything the record reports as "before" is read before anything changes.
    const bool hadStar = HasEarnedStar(*level);
    const bool wasCompleted = IsLevelCompleted(*level);
    const int32_t* highestPtr = packLastCompletedLevel.Find(level->PackId());
    const int64_t highestBefore = highestPtr ? *highestPtr : -1;

    // The popup counts an earning completion against the daily allowance when it shows it.
    const bool earning = !wasCompleted && IsEarningOpen();
    if (wasCompleted) {
        Engine::Log::Info("completed");
        ShowWalletMessage("You already got your diamonds");
    } else if (!earning) {
        ShowWalletMessage("You cant earn more today");
    } else {
        int32_t amount = DimondAmountFor(*level);
        if (PlayfabAuth* wallet = PlayfabAuth::playfab) {
            wallet->AddDimond(amount);
        } else {
            Engine::Log::Warning("[GameManager] No wallet in the scene; the award of " +
                                 std::to_string(amount) + " diamonds is not sent");
        }
        // One satoshi point for every earning first completion.
        if (PlayfabGameController* satoshi = PlayfabGameController::Instance) {
            satoshi->AddPoint(1);
        }
        Engine::Log::Info("Not");
    }

    if (!hadStar && withinStar) {
        IncreaseStarAmount(1);
    }
    bool giftAwarded = numLevelsForGift >= 1 && index > highestBefore &&
                       (int64_t{index} + 1) % numLevelsForGift == 0;
    if (giftAwarded) {
        // The hint label refreshes at the next level start.
        hintAmount = hintAmount == INT32_MAX ? hintAmount : hintAmount + 1;
    }
    SetLevelComplete(*level, withinStar ? kStatusStarred : kStatusCompleted);
    // The next level may have just opened; the board's buttons must show it.
    UpdateLevelButtons();
    if (const std::optional<std::string>& id = level->Id()) {
        RemoveLevelSaveData(*id);
    }

    LevelCompleteRecord record;
    record.isLastLevelInPack =
        static_cast<size_t>(index) + 1 == activePackInfo->LevelDatas().size();
    record.numMoves = moves;
    record.numMovesForStar = movesForStar;
    record.earnedStar = withinStar;
    record.alreadyEarnedStar = hadStar;
    record.movedFrontier = index > highestBefore;
    record.giftAwarded = giftAwarded;
    record.numCompletedBefore = static_cast<int32_t>(highestBefore + 1);
    record.levelNumber = index + 1;
    record.numLevelsForGift = numLevelsForGift;
    record.alreadyCompleted = wasCompleted;

    if (SoundManager* sound = SoundManager::Instance()) {
        sound->Play("level-completed");
    }
    bool shown = false;
    if (PopupManager* popups = PopupManager::Instance()) {
        Engine::Weak<GameManager> self(this);
        shown = popups->Show("level_complete", record.ToData(),
                             [self](bool cancelled, const std::vector<std::any>& outData) {
                                 if (GameManager* manager = self.Live()) {
                                     manager->OnLevelCompletePopupClosed(cancelled, outData);
                                 }
                             });
    }
    // Not shown (the popup still closing): the award went out, so it is counted here instead.
    if (!shown && earning && IsDailyLimitInForce() && GManger::GM) {
        GManger::GM->AddLevelComplete();
    }
    numLevelsTillAd = numLevelsTillAd == INT32_MIN ? numLevelsTillAd : numLevelsTillAd - 1;
}

void GameManager::OnLevelCompletePopupClosed(bool /*cancelled*/,
                                             const std::vector<std::any>& data) {
    // The back key closes the popup with no out-data: the player stays on the finished board.
    const std::string* action = data.empty() ? nullptr : std::any_cast<std::string>(&data[0]);
    if (!action) {
        return;
    }
    ScreenManager* screens = ScreenManager::Instance();
    if (*action == "next_level") {
        NextLevel();
    } else if (*action == "replay") {
        StartLevel(activePackInfo, activeLevelData);
    } else if (*action == "back_to_level_list") {
        if (screens) {
            screens->Back();
        }
    } else if (*action == "back_to_bundle_list" || *action == "back_to_home") {
        // "Home" lands on the bundle screen as well.
        if (screens) {
            screens->BackTo("bundles");
        }
    }
}

}  // namespace Tavik::Lintra
