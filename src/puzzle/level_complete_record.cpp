// The level-complete record to and from its list of values.
#include "puzzle/level_complete_record.h"

namespace Tavik::Lintra {
namespace {

// The pointer form of any_cast yields null on a type mismatch instead of throwing. The type must
// match exactly: a stored long does not read as an int. The index isn't checked here, and `out` is
// untouched on failure.
template <typename T>
bool Read(const std::vector<std::any>& data, size_t index, T& out) {
    const T* value = std::any_cast<T>(&data[index]);
    if (!value) {
        return false;
    }
    out = *value;
    return true;
}

}  // namespace

// The order is a contract with FromData, which reads by position; a new or moved field must change
// in both, and kSize with the count.
std::vector<std::any> LevelCompleteRecord::ToData() const {
    return {isLastLevelInPack, numMoves,         numMovesForStar, earnedStar,
            alreadyEarnedStar, movedFrontier,    giftAwarded,     numCompletedBefore,
            levelNumber,       numLevelsForGift, alreadyCompleted};
}

std::optional<LevelCompleteRecord> LevelCompleteRecord::FromData(
    const std::vector<std::any>& data) {
    // Checked first because Read indexes the list unguarded.
    if (data.size() != kSize) {
        return std::nullopt;
    }
    LevelCompleteRecord r;
    // Stops at the first mismatch; the partly filled record is then dropped, never returned.
    bool ok = Read(data, 0, r.isLastLevelInPack) && Read(data, 1, r.numMoves) &&
              Read(data, 2, r.numMovesForStar) && Read(data, 3, r.earnedStar) &&
              Read(data, 4, r.alreadyEarnedStar) && Read(data, 5, r.movedFrontier) &&
              Read(data, 6, r.giftAwarded) && Read(data, 7, r.numCompletedBefore) &&
              Read(data, 8, r.levelNumber) && Read(data, 9, r.numLevelsForGift) &&
              Read(data, 10, r.alreadyCompleted);
    if (!ok) {
        return std::nullopt;
    }
    return r;
}

}  // namespace Tavik::Lintra
