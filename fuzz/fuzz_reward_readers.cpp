// The rewards' own readers of stored text: the first byte picks one, the rest is its input.
//  - even: the kept awards, a preference string ("awardsAwaitingLogin"): what is read must keep
//    and read back the same, and what cannot be read is dropped from the store.
//  - odd: the rewards content ("rewards.json"): a table and wheel within the documented limits,
//    or an error naming what is wrong.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/prefs.h"
#include "platform/headless/temporary_folder.h"
#include "rewards/kept_awards.h"
#include "rewards/reward_table.h"

namespace {

constexpr const char* kKey = "awardsAwaitingLogin";

void KeptAwards(const std::string& text) {
    static Engine::TemporaryFolder folder;
    static Engine::FilePreferenceStore prefs(folder.Path() / "prefs.json", "20261225T100000Z");
    prefs.SetString(kKey, text);
    std::vector<KeptAward> awards = ReadKeptAwards(prefs, kKey);
    if (awards.empty()) {
        // Either an empty list, which stays, or unreadable text, which is gone.
        if (prefs.HasKey(kKey) && ReadKeptAwards(prefs, kKey) != awards) {
            __builtin_trap();
        }
        return;
    }
    KeepAwards(prefs, kKey, awards);
    if (ReadKeptAwards(prefs, kKey) != awards) {
        __builtin_trap();
    }
}

void RewardContentFile(const std::string& text) {
    std::string error;
    std::optional<RewardContent> content = ParseRewardContent(text, &error);
    if (!content) {
        if (error.empty()) {
            __builtin_trap();
        }
        return;
    }
    for (const Reward& reward : content->table.rewards) {
        if (reward.amount < 0 || reward.amount > kLargestRewardAmount) {
            __builtin_trap();
        }
    }
    for (const WheelPiece& piece : content->wheel) {
        if (piece.Label.empty() || piece.Amount < 0 || piece.Amount > kLargestRewardAmount ||
            !(piece.Chance >= 0 && piece.Chance <= 100)) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine::CapturingLog quiet;
    quiet.Clear();
    if (size < 1) {
        return 0;
    }
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        KeptAwards(text);
    } else {
        RewardContentFile(text);
    }
    return 0;
}
