// Creation, level flow, hints, the lock and progress queries and the progress updates of the
// progress manager. The "game" save section is in game_manager_save.cpp.
#include "puzzle/game_manager.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "framework/popup_manager.h"
#include "framework/save_manager.h"
#include "framework/screen_manager.h"
#include "puzzle/game_event_manager.h"
#include "puzzle/game_grid.h"

namespace Tavik::Lintra {
namespace {

// Name used for a level in log lines: its id when it has a non-empty one, otherwise its asset
// name, so a level without an id can still be found.
std::string LevelName(LevelData& levelData) {
    const auto& id = levelData.Id();
    return id && !id->empty() ? *id : levelData.AssetName();
}

// Counts come from the save file, so a damaged one must not make an addition overflow.
int32_t SaturatingAdd(int32_t a, int32_t b) {
    // Widening one operand makes the whole addition 64-bit, where two 32-bit values cannot
    // overflow. 2147483647 + 1 gives 2147483648 here and is then clamped back to 2147483647.
    int64_t sum = int64_t{a} + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

void SendEventWithoutData(const char* eventId) {
    if (GameEventManager* bus = GameEventManager::Instance()) {
        bus->SendEvent(eventId, EventData{});
    }
}

}  // namespace

void GameManager::Awake() {
    // The singleton step has to come first, because the check below compares Instance() with this
    // object.
    SingletonComponent<GameManager>::Awake();
    // A second manager would write a second "game" section and stop every save.
    if (Instance() != this) {
        return;
    }
    if (numLevelsForGift < 1) {
        Engine::Log::Warning("[GameManager] numLevelsForGift is " +
                             std::to_string(numLevelsForGift) + "; no gifts are given");
    }
    if (GameEventManager* bus = GameEventManager::Instance()) {
        bus->RegisterEventHandler(GameEventManager::EventId_ActiveLevelCompleted,
                                  EventHandler::Bind(this, &GameManager::OnActiveLevelComplete));
    } else {
        Engine::Log::Error("[GameManager] No event bus; finished levels will not be recorded");
    }
    if (SaveManager* saves = SaveManager::Instance()) {
        saves->Register(this);
    }
    // False means there was no usable section, so this is treated as a new player. A loaded save
    // keeps its own counts, even a hint count of 0.
    if (!LoadSave()) {
        hintAmount = startingHints;
        numLevelsTillAd = numLevelsBetweenAds;
    }
    if (gameGrid) {
        gameGrid->Initialize();
    } else {
        Engine::Log::Error("[GameManager] No board is set; levels cannot be played");
    }
    // This stays after the load, since loading replaces the progress and would overwrite the
    // forced count.
    if (startingStars >= 1) {
        starAmount = startingStars;
    }
}

// The returned pointer does not own the record. It stays good while other levels are added,
// because the map holds each record through its own heap pointer, but not once the record is
// erased and freed.
LevelSaveData* GameManager::FindLevelSaveData(const std::string& levelId) const {
    const std::unique_ptr<LevelSaveData>* record = levelSaveDatas.Find(levelId);
    return record ? record->get() : nullptr;
}

bool GameManager::RemoveLevelSaveData(const std::string& levelId) {
    std::unique_ptr<LevelSaveData>* record = levelSaveDatas.Find(levelId);
    if (!record) {
        return false;
    }
    // The board keeps changing its record after a completion (a further commit may report the
    // finished board again), so the one it holds must outlive its removal from the map.
    if (gameGrid && gameGrid->CurrentLevelSaveData() == record->get()) {
        // The move must precede the erase, which would otherwise free the record under the board.
        // It leaves a null pointer in the map entry, so the erase then destroys nothing the board
        // uses.
        retiredActiveRecord = std::move(*record);
    }
    levelSaveDatas.Erase(levelId);
    return true;
}

bool GameManager::StartLevel(PackInfo* packInfo, LevelData* levelData) {
    if (!packInfo || !levelData) {
        Engine::Log::Error("[GameManager] StartLevel needs a pack and a level");
        return false;
    }
    const std::optional<std::string>& levelId = levelData->Id();
    if (!levelId || levelId->empty()) {
        Engine::Log::Error("[GameManager] Level " + levelData->AssetName() + " of pack " +
                           packInfo->packId + " has no id line; it cannot be started");
        return false;
    }
    if (!levelData->GridCells() || !levelData->LinePositions()) {
        Engine::Log::Error("[GameManager] Level " + levelData->AssetName() + " of pack " +
                           packInfo->packId + " has no readable board; it cannot be started");
        return false;
    }
    // State changes begin here, after all the refusals above, so a refused start leaves the
    // previous level active and its board untouched.
    activePackInfo = packInfo;
    activeLevelData = levelData;
    // For an id already filed, Add hands back the existing record and the level is resumed. For a
    // new id it files a null placeholder, which the branch below fills before the board is given
    // the record.
    auto [record, added] = levelSaveDatas.Add(*levelId, nullptr);
    if (added) {
        *record = std::make_unique<LevelSaveData>();
        // A fresh start must not offer the undo step of an earlier, finished play.
        levelData->undoPlacedLineSegments.reset();
        levelData->undoNumMoves = 0;
        levelData->undoLastChangedLineIndex = 0;
    } else {
        // A resumed level keeps the undo step held in its LevelData, but its saved paths are
        // checked against the level before the board reads them.
        DiscardMismatchedPaths(*levelData, **record);
    }
    if (gameGrid) {
        gameGrid->SetupLevel(levelData, record->get());
    }
    // The board now holds the new record; a retired one can go.
    retiredActiveRecord.reset();
    UpdateHintAmountText();
    UpdateLevelButtons();
    SendEventWithoutData(GameEventManager::EventId_LevelStarted);
    // The one-argument form: next, previous and replay must not stack "game" on the back stack.
    if (ScreenManager* screens = ScreenManager::Instance()) {
        screens->Show("game");
    }
    // Restarts a countdown that has run out: with 3 levels between ads, 0 becomes 3 while 1 or 2
    // is left alone. The countdown is not lowered here.
    if (numLevelsTillAd < 1) {
        numLevelsTillAd = numLevelsBetweenAds;
    }
    return true;
}

void GameManager::DiscardMismatchedPaths(LevelData& levelData, LevelSaveData& record) const {
    if (!record.placedLineSegments) {
        return;
    }
    const std::optional<LinePaths>& solution = levelData.LinePositions();
    if (!solution) {
        return;  // StartLevel refuses such a level before this.
    }
    size_t savedLines = record.placedLineSegments->size();
    // The number of paths is compared, not their cells. For a level of 5 lines, 5 saved lists are
    // kept, while 4 are dropped. An empty list is dropped whatever the level holds. The rest of
    // the record is kept.
    if (savedLines != 0 && savedLines == solution->size()) {
        return;
    }
    Engine::Log::Warning("[GameManager] Level " + LevelName(levelData) +
                         ": the saved record holds " + std::to_string(savedLines) + " paths for " +
                         std::to_string(solution->size()) + " lines; starting from the end points");
    record.placedLineSegments.reset();
}

// Null marks both ends of the pack, so callers can step one past the first or last level without a
// range check of their own.
LevelData* GameManager::ActivePackLevel(int32_t index) const {
    if (!activePackInfo || index < 0) {
        return nullptr;
    }
    auto& levels = activePackInfo->LevelDatas();
    return static_cast<size_t>(index) < levels.size() ? levels[static_cast<size_t>(index)].get()
                                                      : nullptr;
}

void GameManager::NextLevel() {
    if (!activeLevelData) {
        return;
    }
    // The result of StartLevel is not needed: if it refuses the next level, it has logged why and
    // the current level goes on.
    if (LevelData* next = ActivePackLevel(activeLevelData->LevelIndex() + 1)) {
        StartLevel(activePackInfo, next);
    }
}

void GameManager::LastLevel() {
    if (!activeLevelData) {
        return;
    }
    // From level 0 this asks for index -1, gets null and does nothing.
    if (LevelData* previous = ActivePackLevel(activeLevelData->LevelIndex() - 1)) {
        StartLevel(activePackInfo, previous);
    }
}

void GameManager::ShowHint() {
    // The count is tested before the board, so a player without hints gets the popup even while a
    // finger is drawing.
    if (hintAmount < 1 && !freeHints) {
        if (PopupManager* popups = PopupManager::Instance()) {
            popups->Show("not_enough_hints");
        }
        return;
    }
    // A hint the board cannot lay now (a finger is drawing, nothing playable is set up) would
    // be paid for and lost.
    if (!gameGrid || gameGrid->IsPointerActive() || !gameGrid->CurrentLevelData() ||
        gameGrid->PlacedLines().empty()) {
        return;
    }
    // Free hints may be taken with none left: the count stays at 0 rather than go below.
    hintAmount = hintAmount > 0 ? hintAmount - 1 : 0;
    UpdateHintAmountText();
    gameGrid->ShowHint();
}

void GameManager::GiveHints(int32_t amount) {
    hintAmount = SaturatingAdd(hintAmount, amount);
    UpdateHintAmountText();
}

bool GameManager::IsLevelCompleted(const LevelData& levelData) const {
    const LevelStatuses* statuses = packLevelStatuses.Find(levelData.PackId());
    // Either status counts as completed, so the presence of an entry is enough and its value is
    // not read.
    return statuses && statuses->Contains(levelData.LevelIndex());
}

bool GameManager::HasEarnedStar(const LevelData& levelData) const {
    const LevelStatuses* statuses = packLevelStatuses.Find(levelData.PackId());
    const int32_t* status = statuses ? statuses->Find(levelData.LevelIndex()) : nullptr;
    return status && *status == kStatusStarred;
}

bool GameManager::IsLevelLocked(const LevelData& levelData) const {
    if (unlockAllLevels || levelData.LevelIndex() == 0) {
        return false;
    }
    const int32_t* highest = packLastCompletedLevel.Find(levelData.PackId());
    // With highest index 4, level 5 is open and level 6 locked; with no completion, level 0 alone
    // is open. Unfinished levels below the highest are open too. The 64-bit sum keeps a highest
    // index of 2147483647 from overflowing.
    return !highest || static_cast<int64_t>(levelData.LevelIndex()) > int64_t{*highest} + 1;
}

bool GameManager::IsPackLocked(const PackInfo& packInfo) const {
    if (unlockAllPacks) {
        return false;
    }
    // Star packs are the one kind that can be locked here, and reaching the exact amount opens
    // them: 20 stars open a pack that asks for 20.
    return packInfo.unlockType == PackUnlockType::Stars && starAmount < packInfo.unlockStarsAmount;
}

int32_t GameManager::GetNumCompletedLevels(const PackInfo& packInfo) const {
    const int32_t* highest = packLastCompletedLevel.Find(packInfo.packId);
    // Derived from the highest index rather than by counting statuses: if level 7 is the sole one
    // finished, the result is 8.
    return highest ? SaturatingAdd(*highest, 1) : 0;
}

float GameManager::GetPackProgress(const PackInfo& packInfo) const {
    // Guards the division below against a zero level count.
    if (packInfo.levelFiles.empty()) {
        return 0;
    }
    // Both sides are converted before dividing; 5 of 20 levels gives 0.25, where integer division
    // would give 0.
    float progress = static_cast<float>(GetNumCompletedLevels(packInfo)) /
                     static_cast<float>(packInfo.levelFiles.size());
    return std::min(progress, 1.0f);
}

void GameManager::SetLevelComplete(const LevelData& levelData, int32_t status) {
    int32_t index = levelData.LevelIndex();
    // Add stores the index for a pack's first completion and otherwise returns the stored one,
    // which is raised when lower. Replaying level 2 after level 6 leaves 6.
    auto [highest, added] = packLastCompletedLevel.Add(levelData.PackId(), index);
    if (!added && *highest < index) {
        *highest = index;
    }
    // The status is merged the same way. This relies on the starred value 1 being greater than the
    // completed value 0, so a replay without a star keeps an earlier star.
    auto [current, isNew] = packLevelStatuses.GetOrAdd(levelData.PackId()).Add(index, status);
    if (!isNew && *current < status) {
        *current = status;
    }
}

void GameManager::IncreaseStarAmount(int32_t amount) {
    // The total is stored before the event goes out, so a handler that reads StarAmount() sees the
    // new value.
    starAmount = SaturatingAdd(starAmount, amount);
    SendEventWithoutData(GameEventManager::EventId_StarsIncreased);
}

void GameManager::UpdateHintAmountText() {
    if (hintAmountText) {
        hintAmountText->text = hintAmount < 1 ? "+" : std::to_string(hintAmount);
    }
}

// The buttons are set from the state at the time of the call, so this has to run after the active
// level changes, and again for a newly unlocked level to show.
void GameManager::UpdateLevelButtons() {
    int32_t index = activeLevelData ? activeLevelData->LevelIndex() : 0;
    if (nextLevelButton) {
        LevelData* next = activeLevelData ? ActivePackLevel(index + 1) : nullptr;
        nextLevelButton->interactable = next && !IsLevelLocked(*next);
    }
    if (lastLevelButton) {
        // Index 0 also stands for no active level above, hence the separate test for one. Locks
        // are not consulted for going back.
        lastLevelButton->interactable = activeLevelData && index > 0;
    }
}

}  // namespace Tavik::Lintra
