// The daily reward panel: while its cooldown lets the claim button be pressed, a notice shows the
// next amount of the reward table ("+N"); a claim restarts the cooldown, credits that many diamonds
// and moves to the next entry, wrapping after the last. The index survives restarts.
//
// The scene provides: `rewards` (a copy of the table), `claimButton`, `rewardsNotifcation`,
// `textAmount` and `time` (the cooldown that drives the button). The elements may be null; without
// a button nothing is ever claimed.
//
// Decisions:
//  - A stored "Next_Reward" not below the table's length (the table was shortened) or negative
//    wraps to 0, with a warning, and 0 is stored.
//  - "Reward_Claim_TIme" is the claim's local date and time as "MM/dd/yyyy HH:mm:ss" (the general
//    date-time form of the invariant culture); nothing reads it.
//  - The claim button is made unusable at once after a claim, so two presses before the cooldown
//    has locked it pay once. A failed credit shows no error here; the index advances anyway.
//  - An empty table pays nothing: the notice stays hidden and a claim does nothing.
#pragma once

#include <string>

#include "engine/component.h"
#include "framework/ui_component.h"
#include "rewards/reward_table.h"

namespace Engine {
class Button;
class GameObject;
class Text;
}  // namespace Engine
class TimeCashOutMnager;

class DailyReward : public Engine::Component {
  public:
    static constexpr const char* kNextRewardKey = "Next_Reward";
    static constexpr const char* kClaimTimeKey = "Reward_Claim_TIme";

    RewaedsItem_ rewards;
    Engine::Button* claimButton = nullptr;
    Engine::GameObject* rewardsNotifcation = nullptr;
    Engine::Text* textAmount = nullptr;
    TimeCashOutMnager* time = nullptr;
    int nextRewardIndex = 0;

    // Restarts the cooldown, credits the entry `nextRewardIndex`, advances and stores the index
    // and the claim's time, hides the notice.
    void ClaimButton();
    // Shows the notice with "+N", N the next entry's amount.
    void ActiveReword();
    // Hides the notice.
    void DesactiveReword();

  protected:
    // Reads the index, hides the notice, and makes ClaimButton the claim button's only action.
    void Start() override;
    // The notice follows the claim button's usability.
    void Update() override;

  private:
    bool HasTable() const { return rewards.rewardCount() > 0; }
    std::string LocalClaimTime() const;

    Tavik::GuardedSetting<Engine::Button> buttonGuard;
    Tavik::GuardedSetting<Engine::GameObject> noticeGuard;
    Tavik::GuardedSetting<Engine::Text> amountGuard;
    Tavik::GuardedSetting<TimeCashOutMnager> timeGuard;
};
