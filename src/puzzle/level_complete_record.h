// What a finished level earned, as the progress manager hands it to the level-complete popup: an
// ordered list of 11 values (bools and 32-bit ints), built and read through this record.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <vector>

namespace Tavik::Lintra {

struct LevelCompleteRecord {
    // 0: the level is its pack's last.
    bool isLastLevelInPack = false;
    // 1: moves used; 2: moves allowed for a star (the level's line count).
    int32_t numMoves = 0;
    int32_t numMovesForStar = 0;
    // 3: this play earned the star; 4: the level had its star before.
    bool earnedStar = false;
    bool alreadyEarnedStar = false;
    // 5: the level's index is above the pack's highest completed index before this play.
    bool movedFrontier = false;
    // 6: this play gave a gift.
    bool giftAwarded = false;
    // 7: the pack's highest completed index before this play + 1 (0 if none).
    int32_t numCompletedBefore = 0;
    // 8: the level's index + 1.
    int32_t levelNumber = 0;
    // 9: levels per gift (below 1: no gifts).
    int32_t numLevelsForGift = 0;
    // 10: the level was completed before this play.
    bool alreadyCompleted = false;

    static constexpr size_t kSize = 11;

    // The values in order, as the popup receives them.
    std::vector<std::any> ToData() const;
    // Reads the 11 values back; none when the list has another length or a value of another
    // type.
    static std::optional<LevelCompleteRecord> FromData(const std::vector<std::any>& data);
};

}  // namespace Tavik::Lintra
