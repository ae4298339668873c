// The level-complete popup: the moves used, the star and diamond won (with their pop), the gift
// progress of the pack with its bar (and the gift box opening when a gift was won), and the next
// step: the next level, or back to the menus after a pack's last level. It also counts an earning
// completion against the daily allowance and opens "LimitDimond" when that runs out.
//
// The scene provides every field below; the buttons report their action with HideWithAction.
//
// Decisions:
//  - "LimitDimond" opens only while the daily limit is in force and the allowance is used up.
//  - With fewer than 1 level per gift the gift bar and its text are hidden (no gifts exist).
//  - A record that is not the progress manager's 11 values is logged as an error; the popup then
//    shows only its buttons (next level).
//  - "Fully visible" also puts the group back at scale 1, so a pop cut short by an earlier
//    showing never leaves it oversized.
#pragma once

#include <any>
#include <string>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/math_types.h"
#include "engine/routine.h"
#include "framework/popup.h"

namespace Engine {
class CanvasGroup;
class GameObject;
class Text;
}  // namespace Engine
namespace Tavik {
class ProgressBar;
}

namespace Tavik::Lintra {

class GiftBox;
struct LevelCompleteRecord;

class LevelCompletePopup : public Tavik::Popup {
  public:
    // Seconds.
    static constexpr float StarEarnedAnimDuration = 0.75f;
    static constexpr float GiftProgressAnimDuration = 0.5f;
    static constexpr float kGiftBarLead = 0.25f;
    static constexpr float kLimitPopupDelay = 0.2f;
    static constexpr float kGiftShownSeconds = 1;
    static constexpr float kGiftFadeSeconds = 0.5f;
    // The pop's starting scale.
    static constexpr float kPopScale = 1.5f;

    Engine::Text* numMovesText = nullptr;
    // The colour of the numbers inside the sentences.
    Engine::Color numMovesColor = Engine::Color::White();
    Engine::CanvasGroup* starEarnedImage = nullptr;
    Engine::CanvasGroup* DimondEarnedImage = nullptr;
    Engine::Text* starInfoText = nullptr;
    Engine::AnimationCurve starEarnedAnimCurve;
    Engine::GameObject* nextLevelButton = nullptr;
    Engine::GameObject* backToMenuButton = nullptr;
    Tavik::ProgressBar* giftProgressBar = nullptr;
    Engine::Text* giftProgressText = nullptr;
    GiftBox* giftBox = nullptr;
    Engine::CanvasGroup* giftAnimContainer = nullptr;
    Engine::CanvasGroup* giftAnimBkgFade = nullptr;

    // Fills the popup from the level-complete record (see level_complete_record.h).
    void OnShowing(const std::vector<std::any>& inData) override;
    // The star, the diamond, the star sentence; counts an earning first completion.
    void SetupStarImage(bool earnedStar, bool alreadyEarnedStar, int numMoveForStar,
                        bool LevelCompleted);
    // A pop of the star or diamond group after the popup's opening: scale 1.5 → 1 along the
    // curve and alpha 0 → 1, both over StarEarnedAnimDuration.
    void PlayStarEarnedAnimation();
    void PlayDimondEarnedAnimation();
    // After `startDelay` s: the gift stage fades in, the box opens, and the stage fades away.
    Engine::Routine PlayGiftAwardedAnimation(float startDelay);
    // After 0.2 s: "LimitDimond" when the allowance is used up under the daily limit.
    Engine::Routine waitfor();
    // Stops the gift sequences, closes the box and removes the star, stage and gift bar tweens.
    void ResetUI();

    // The gift sequence is running.
    bool IsGiftSequenceRunning() const;

  private:
    void SetupGiftProgress(const LevelCompleteRecord& record);
    void PlayPop(Engine::CanvasGroup* group);
    void SetFullyVisible(Engine::CanvasGroup* group);
    // "RRGGBB" of numMovesColor.
    std::string ColorHex() const;

    Engine::RoutineId giveGiftAnimRoutine = 0;
    Engine::RoutineId giftBoxAnimRoutine = 0;
};

}  // namespace Tavik::Lintra
