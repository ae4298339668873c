// The prizes as content (content/rewards.json): the daily reward table `RewaedsItem_` and the spin
// wheel's pieces, read with a clear error naming the entry that is wrong.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Content;
}

struct Reward {
    // Diamonds.
    int amount = 0;
};

class RewaedsItem_ {
  public:
    std::vector<Reward> rewards;

    int rewardCount() const { return static_cast<int>(rewards.size()); }
    // Entry `index`; the caller keeps it below rewardCount().
    const Reward& GetReward(int index) const { return rewards[static_cast<size_t>(index)]; }
};

// One prize of the spin wheel. A `Label` of exactly "Dimond" pays diamonds, any other satoshi
// points; `Chance` is a weight in percent (0: never chosen); `Index` is its place on the wheel.
struct WheelPiece {
    std::string Label;
    int Amount = 0;
    float Chance = 0;
    int Index = 0;
};

struct RewardContent {
    RewaedsItem_ table;
    std::vector<WheelPiece> wheel;
};

// The largest amount one entry or piece may pay.
inline constexpr int kLargestRewardAmount = 1'000'000;

// Parses rewards.json: {"rewards":[{"amount":N},…],"wheel":[{"label":…,"amount":N,"chance":P},…]}.
// Amounts are whole numbers from 0 to kLargestRewardAmount, chances numbers from 0 to 100, labels
// non-empty. None, with `error` naming the file, the entry and what is wrong, otherwise.
std::optional<RewardContent> ParseRewardContent(const std::string& text, std::string* error);

// Reads "rewards.json" from the content; a missing or malformed file is an error (logged) and gives
// an empty table and wheel.
RewardContent LoadRewardContent(const Engine::Content& content);
