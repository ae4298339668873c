// The puzzle's progression: the catalogue, stars, hints, completed levels and half-played
// levels; starting levels on the board, the lock and progress queries, and the save file's
// "game" section (game_manager_save.cpp).
//
// Decisions:
//  - A damaged "game" section loads what it can. Each fault is logged as an error naming the
//    entry and only that entry is dropped: a per-pack entry that is not an object or lacks its
//    pack id or value; a pack id repeated in one list (the first accepted entry is kept, so a
//    dropped entry does not shadow a later valid one); a negative highest completed index; a status
//    string with an odd count of pieces, a piece that is not a decimal number, a negative level
//    index or a status other than 0 and 1 (that pack's statuses are dropped); a level record that
//    is not an object, has no id, a repeated id, or members of the wrong kind. A level index
//    repeated in one status string keeps its first place and the higher status. A member of the
//    wrong kind reads as absent (0 or empty); so does a negative star, hint or ad amount.
//  - Saved paths are read in whole pairs (an odd last number is ignored, with a warning). A
//    record whose paths are an empty list or do not hold one list per line of its level is
//    started as having no saved paths.
//  - A level without an id (or with an empty one) is refused by StartLevel with an error: its
//    record could never be filed or read back. So is a level whose board cannot be read: it would
//    file a record and open the game screen with nothing to play.
//  - A hint asked for while the board cannot take one (a finger is drawing, or no playable
//    level is set up) does nothing and costs nothing.
//  - A finished level's record dropped while the board still plays it stays alive until the
//    next level start, so a further commit on the finished board touches no freed memory.
//  - numLevelsBetweenAds defaults to 3.
//  - numLevelsForGift below 1 gives no gifts (with a warning at creation).
//  - A completion report while no level is active, or whose data is not one int, is logged as
//    an error and changes nothing.
//  - No satoshi controller exists in this build, so a first completion sends no point; the rest
//    of the completion runs.
//  - Pack progress is capped at 1, so a pack that lost levels since it was played never shows
//    more than full (the pack row caps its "k / n" the same way).
//  - A second GameManager in the scene stops its creation after the singleton step: it neither
//    registers with the save manager (a second "game" section would stop every save) nor reads
//    the save, nor sets the board up.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/event_manager.h"
#include "framework/i_saveable.h"
#include "framework/save_value.h"
#include "framework/singleton_component.h"
#include "puzzle/bundle_info.h"
#include "puzzle/insertion_ordered_map.h"
#include "puzzle/level_data.h"
#include "puzzle/level_save_data.h"
#include "puzzle/pack_info.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine

namespace Tavik::Lintra {

class GameGrid;

class GameManager : public SingletonComponent<GameManager>, public ISaveable {
  public:
    // Level status: 0 = completed, 1 = completed with a star. A level with none is unfinished.
    static constexpr int32_t kStatusCompleted = 0;
    static constexpr int32_t kStatusStarred = 1;

    using LevelStatuses = InsertionOrderedMap<int32_t, int32_t>;
    // Records are held by pointer: the board changes the active one in place.
    using LevelSaveDatas = InsertionOrderedMap<std::string, std::unique_ptr<LevelSaveData>>;

    // Settings, filled by the scene before this component awakes.
    // The catalogue, owned here for the scene's life.
    std::vector<std::unique_ptr<BundleInfo>> bundleInfos;
    // Hints of a new player.
    int32_t startingHints = 5;
    // One hint is given for every this many levels of a pack; below 1, no gifts.
    int32_t numLevelsForGift = 25;
    // The level countdown's restart value.
    int32_t numLevelsBetweenAds = 3;
    // When at least 1, the star count is forced to it at every start (for testing).
    int32_t startingStars = 0;
    // Test switches: no pack locked; no level locked; hints usable at zero.
    bool unlockAllPacks = false;
    bool unlockAllLevels = false;
    bool freeHints = false;
    GameGrid* gameGrid = nullptr;
    // The hint button's label; the game screen's previous and next level buttons. Any may be null.
    Engine::Text* hintAmountText = nullptr;
    Engine::Button* lastLevelButton = nullptr;
    Engine::Button* nextLevelButton = nullptr;

    std::vector<std::unique_ptr<BundleInfo>>& BundleInfos() { return bundleInfos; }
    // Levels per gift; below 1 no gift is given.
    int32_t NumLevelsForGift() const { return numLevelsForGift; }

    // The pack and level last started; null before the first start. Both belong to the
    // catalogue (or to the caller, who keeps them alive while they are active).
    PackInfo* ActivePackInfo() const { return activePackInfo; }
    LevelData* ActiveLevelData() const { return activeLevelData; }
    // Stars held; never spent, pack locks compare against this count.
    int32_t StarAmount() const { return starAmount; }
    void SetStarAmount(int32_t amount) { starAmount = amount; }
    int32_t HintAmount() const { return hintAmount; }
    // Sets the count without touching the label (it refreshes at the next level start).
    void SetHintAmount(int32_t amount) { hintAmount = amount; }
    // Level completions left before the next interstitial ad.
    int32_t NumLevelsTillAd() const { return numLevelsTillAd; }
    void SetNumLevelsTillAd(int32_t amount) { numLevelsTillAd = amount; }

    // Progress, read-only: carried-over star records, the highest completed index per pack,
    // the statuses per pack, the half-played levels by level id (all in first-recorded order).
    const InsertionOrderedMap<std::string, int32_t>& PackNumStarsEarned() const {
        return packNumStarsEarned;
    }
    const InsertionOrderedMap<std::string, int32_t>& PackLastCompletedLevel() const {
        return packLastCompletedLevel;
    }
    const InsertionOrderedMap<std::string, LevelStatuses>& PackLevelStatuses() const {
        return packLevelStatuses;
    }
    const LevelSaveDatas& GetLevelSaveDatas() const { return levelSaveDatas; }
    // The half-played record of a level id; null when it has none.
    LevelSaveData* FindLevelSaveData(const std::string& levelId) const;
    // Drops a level's half-played record (a finished level starts fresh next time). The record
    // the board is playing stays alive, out of the map, until the next StartLevel. False when
    // the level had none.
    bool RemoveLevelSaveData(const std::string& levelId);

    // Sets the board up with `levelData` of `packInfo` (restoring its half-played record, or
    // filing a new one), refreshes the hint label and buttons, sends "LevelStarted" and shows
    // the "game" screen. Returns false, logging an error and changing nothing, when either is
    // null, the level has no id or its board cannot be read. Both must outlive their time as
    // the active level.
    bool StartLevel(PackInfo* packInfo, LevelData* levelData);
    // The active pack's next / previous level, when there is one (locks are not checked: the
    // next button is off while the next level is locked).
    void NextLevel();
    void LastLevel();
    // Spends one hint and reveals one line; with none left (and free hints off) opens the
    // "not_enough_hints" popup instead.
    void ShowHint();
    // Adds hints (no upper bound) and refreshes the label.
    void GiveHints(int32_t amount);

    bool IsLevelCompleted(const LevelData& levelData) const;
    bool HasEarnedStar(const LevelData& levelData) const;
    // Levels 0 … h + 1 of a pack are playable, h being its highest completed index.
    bool IsLevelLocked(const LevelData& levelData) const;
    bool IsPackLocked(const PackInfo& packInfo) const;
    // The pack's highest completed index + 1; 0 when none is completed.
    int32_t GetNumCompletedLevels(const PackInfo& packInfo) const;
    // Completed share of the pack's level files, 0 … 1; 0 for a pack without level files.
    float GetPackProgress(const PackInfo& packInfo) const;

    // Records a completion: raises the pack's highest completed index and the level's status,
    // never lowering either.
    void SetLevelComplete(const LevelData& levelData, int32_t status);
    // Adds stars and sends "StarsIncreased".
    void IncreaseStarAmount(int32_t amount);

    // Level completion (game_manager_completion.cpp).
    // Handler of "ActiveLevelCompleted" (data: the moves used): the diamond award, star, gift
    // and status, then the "level_complete" popup with the level-complete record. Every report
    // is handled in full, a repeated one on the same finished board too.
    void OnActiveLevelComplete(const std::string& eventId, const Tavik::EventData& data);
    // The popup's closing callback: data[0] is the action string; none, an empty list or
    // anything else is no action. `cancelled` is not read.
    void OnLevelCompletePopupClosed(bool cancelled, const std::vector<std::any>& data);
    // The diamonds a first completion of `levelData` earns: its pack's AmountDimond plus the
    // pack's per-level step times the level's index (0 when no pack has its id).
    int32_t DimondAmountFor(const LevelData& levelData) const;
    // The last pack of the catalogue with this id, or null.
    PackInfo* FindPackById(const std::string& packId) const;

    // The hint count, or "+" when below 1.
    void UpdateHintAmountText();
    // Next: a next level exists and is not locked. Previous: the active level is not the first.
    void UpdateLevelButtons();

    std::string SaveId() const override { return "game"; }
    // The "game" section: star records, highest completed indices, statuses, half-played
    // records, then star, hint and ad-countdown amounts.
    SaveMap Save() override;
    // Reads the "game" section from the save manager; false when there is none (or it is not
    // an object), leaving the state as it was.
    bool LoadSave();
    // Replaces the progress with what `section` holds; false when it is not an object. Faults
    // in entries are logged and those entries dropped (see the file comment).
    bool LoadSection(const SaveValue& section);

  protected:
    // The creation sequence: singleton, completion handler, saveable, save, board, test star
    // count.
    void Awake() override;

  private:
    // Drops saved paths that cannot belong to the level (see the file comment).
    void DiscardMismatchedPaths(LevelData& levelData, LevelSaveData& record) const;
    // The level at `index` of the active pack; null when out of range.
    LevelData* ActivePackLevel(int32_t index) const;

    SaveList SaveNumStarsEarned() const;
    SaveList SaveLastCompleteLevels() const;
    SaveList SaveLevelStatuses() const;
    SaveList SaveLevelDatas() const;
    void LoadNumStarsEarned(const SaveValue* list);
    void LoadLastCompleteLevels(const SaveValue* list);
    void LoadLevelStatuses(const SaveValue* list);
    void LoadLevelSaveDatas(const SaveValue* list);

    InsertionOrderedMap<std::string, int32_t> packNumStarsEarned;
    InsertionOrderedMap<std::string, int32_t> packLastCompletedLevel;
    InsertionOrderedMap<std::string, LevelStatuses> packLevelStatuses;
    LevelSaveDatas levelSaveDatas;
    // A removed record the board may still be changing; freed at the next level start.
    std::unique_ptr<LevelSaveData> retiredActiveRecord;
    PackInfo* activePackInfo = nullptr;
    LevelData* activeLevelData = nullptr;
    int32_t starAmount = 0;
    int32_t hintAmount = 0;
    int32_t numLevelsTillAd = 0;
};

}  // namespace Tavik::Lintra
