// The level-complete popup: filling it from the record, the star and diamond pops, the gift
// progress and the gift sequence.
#include "puzzle/level_complete_popup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/format.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "framework/popup_manager.h"
#include "framework/progress_bar.h"
#include "framework/sound_manager.h"
#include "puzzle/animation_waits.h"
#include "puzzle/daily_earning.h"
#include "puzzle/gift_box.h"
#include "puzzle/level_complete_record.h"

namespace Tavik::Lintra {
namespace {

// A null object is skipped, so callers can pass a scene field that was never set.
void SetShown(Engine::GameObject* object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}

// Clamping first keeps the result within 0 to 255, which is two hex digits at most; 0.5 gives
// 127.5, rounded to 128.
int Channel(float value) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

}  // namespace

// Seven bytes hold six digits and the terminator, which is enough only because Channel never
// exceeds 255. Red 1, green 0.5 and blue 0 give "FF8000"; alpha is left out.
std::string LevelCompletePopup::ColorHex() const {
    char hex[7];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", Channel(numMovesColor.r),
                  Channel(numMovesColor.g), Channel(numMovesColor.b));
    return hex;
}

// ResetUI comes before the record is read, so a sequence left from an earlier showing is stopped
// even when the new data is rejected.
void LevelCompletePopup::OnShowing(const std::vector<std::any>& inData) {
    Popup::OnShowing(inData);
    ResetUI();
    std::optional<LevelCompleteRecord> record = LevelCompleteRecord::FromData(inData);
    if (!record) {
        Engine::Log::Error(
            "[LevelCompletePopup] The popup was opened without a level-complete "
            "record of 11 values");
        // Returning here skips SetupStarImage, so an unreadable record never counts against the
        // daily allowance.
        SetShown(nextLevelButton, true);
        SetShown(backToMenuButton, false);
        return;
    }
    if (numMovesText) {
        numMovesText->text =
            Engine::Format("You completed the level in <color=#{0}>{1}</color> moves!", ColorHex(),
                           record->numMoves);
    }
    SetupStarImage(record->earnedStar, record->alreadyEarnedStar, record->numMovesForStar,
                   record->alreadyCompleted);
    // The two flags are opposites, so exactly one way onward is offered.
    SetShown(nextLevelButton, !record->isLastLevelInPack);
    SetShown(backToMenuButton, record->isLastLevelInPack);
    SetupGiftProgress(*record);
}

void LevelCompletePopup::SetupGiftProgress(const LevelCompleteRecord& record) {
    const int g = record.numLevelsForGift;
    bool hasGifts = g >= 1;
    // The component is tested before its object is asked for; SetShown then ignores the null.
    SetShown(giftProgressBar ? giftProgressBar->GetGameObject() : nullptr, hasGifts);
    SetShown(giftProgressText ? giftProgressText->GetGameObject() : nullptr, hasGifts);
    // Must come before the remainders below, which would divide by zero when g is 0.
    if (!hasGifts) {
        return;
    }
    // Both ends are positions within the current gift's stretch. With g = 5, 7 levels completed
    // before and level 8 just finished, the bar goes from 2 to 3.
    const int from = record.numCompletedBefore % g;
    // A gift falls on a multiple of g, where the remainder would be 0. With g = 5 and level 10 the
    // bar therefore runs from 4 to 5 and ends full instead of dropping back to empty.
    const int to = record.giftAwarded ? g : record.levelNumber % g;
    const float total = static_cast<float>(g);
    if (!record.movedFrontier) {
        // A replay below the pack's frontier: the pack's progress as it stands, at once.
        if (giftProgressText) {
            giftProgressText->text = Engine::Format("{0} / {1}", from, g);
        }
        if (giftProgressBar) {
            giftProgressBar->SetProgress(static_cast<float>(from) / total);
        }
        return;
    }
    // The text takes its final value at once; only the bar waits and moves.
    if (giftProgressText) {
        giftProgressText->text = Engine::Format("{0} / {1}", to, g);
    }
    // The bar moves once the popup is open and the star has popped.
    float startDelay =
        (record.earnedStar ? StarEarnedAnimDuration : 0) + animDuration + kGiftBarLead;
    // With a new star the delay is animDuration + 0.75 + 0.25 seconds, without one animDuration +
    // 0.25.
    if (giftProgressBar) {
        giftProgressBar->SetProgressAnimated(static_cast<float>(from) / total,
                                             static_cast<float>(to) / total,
                                             GiftProgressAnimDuration, startDelay);
    }
    // The gift waits for the bar's 0.5 seconds and a further 0.25, so the box doesn't open before
    // the bar is full. The id is kept so that ResetUI can stop the sequence.
    if (record.giftAwarded) {
        giveGiftAnimRoutine = StartRoutine(
            PlayGiftAwardedAnimation(startDelay + GiftProgressAnimDuration + kGiftBarLead));
    }
}

// Three cases, tested in this order: star already held, star won now, no star. An already held
// star wins over earnedStar and returns without a pop or a count.
void LevelCompletePopup::SetupStarImage(bool earnedStar, bool alreadyEarnedStar, int numMoveForStar,
                                        bool LevelCompleted) {
    // Decided before the count below can close it.
    const bool earningOpen = IsEarningOpen();
    // Without the daily limit nothing is counted, but the diamond still pops; waitfor is started
    // either way and tests the limit itself. Counting comes first so that waitfor sees the
    // allowance after this completion.
    auto countAndPopDiamond = [this] {
        if (IsDailyLimitInForce() && GManger::GM) {
            GManger::GM->AddLevelComplete();
        }
        PlayDimondEarnedAnimation();
        StartRoutine(waitfor());
    };
    if (alreadyEarnedStar) {
        SetFullyVisible(starEarnedImage);
        SetFullyVisible(DimondEarnedImage);
        SetShown(starInfoText ? starInfoText->GetGameObject() : nullptr, false);
        return;
    }
    if (earnedStar) {
        SetFullyVisible(starEarnedImage);
        SetFullyVisible(DimondEarnedImage);
        if (starInfoText) {
            starInfoText->GetGameObject()->SetActive(true);
            starInfoText->text = "You earned +1 star!";
        }
        PlayStarEarnedAnimation();
        // A star won on a replay pops alone: the diamond pops, and the allowance is used, only on
        // a level's first completion.
        if (!LevelCompleted && earningOpen) {
            countAndPopDiamond();
        }
        return;
    }
    // A first completion earns its diamond even when too many moves were used for the star.
    if (!LevelCompleted && earningOpen) {
        countAndPopDiamond();
    }
    // The star is hidden through alpha and its object stays active, so SetFullyVisible can bring
    // it back by alpha alone.
    if (starEarnedImage) {
        starEarnedImage->alpha = 0;
    }
    if (starInfoText) {
        starInfoText->GetGameObject()->SetActive(true);
        starInfoText->text =
            Engine::Format("Complete the level in <color=#{0}>{1}</color> moves to earn a star!",
                           ColorHex(), numMoveForStar);
    }
}

void LevelCompletePopup::SetFullyVisible(Engine::CanvasGroup* group) {
    if (!group) {
        return;
    }
    group->alpha = 1;
    group->GetGameObject()->Transform().localScale = {1, 1, 1};
}

void LevelCompletePopup::PlayStarEarnedAnimation() {
    PlayPop(starEarnedImage);
}

void LevelCompletePopup::PlayDimondEarnedAnimation() {
    PlayPop(DimondEarnedImage);
}

// Two scale tweens and a fade share one delay and duration, so they run in step. The delay of
// animDuration holds the pop back until the popup has opened.
void LevelCompletePopup::PlayPop(Engine::CanvasGroup* group) {
    if (!group) {
        return;
    }
    Engine::RectTransform* rect = &group->GetGameObject()->Transform();
    // Width and height are separate tweens and need identical settings, or the image would be
    // distorted during the pop.
    for (UIAnimation* scale : {UIAnimation::ScaleX(rect, kPopScale, 1, StarEarnedAnimDuration),
                               UIAnimation::ScaleY(rect, kPopScale, 1, StarEarnedAnimDuration)}) {
        scale->style = UIAnimation::Style::Custom;
        scale->animationCurve = starEarnedAnimCurve;
        scale->startDelay = animDuration;
        scale->startOnFirstFrame = true;
        scale->Play();
    }
    UIAnimation* fade = UIAnimation::Alpha(group, 0, 1, StarEarnedAnimDuration);
    fade->style = UIAnimation::Style::EaseIn;
    fade->startDelay = animDuration;
    fade->startOnFirstFrame = true;
    fade->Play();
}

// The conditions are read after the wait, so they reflect the state at that moment and not when
// the routine was started.
Engine::Routine LevelCompletePopup::waitfor() {
    co_await Engine::WaitForSeconds(kLimitPopupDelay);
    // Only the completion that used the allowance up opens it: earning was open when it counted.
    if (IsDailyLimitInForce() && GManger::GM && !GManger::GM->canEarn) {
        if (PopupManager* popups = PopupManager::Instance()) {
            popups->Show("LimitDimond");
        }
    }
}

// Every normal way out sets giveGiftAnimRoutine to 0, and so must any new early exit. The sound
// plays even when the stage or box is missing.
Engine::Routine LevelCompletePopup::PlayGiftAwardedAnimation(float startDelay) {
    co_await Engine::WaitForSeconds(startDelay);
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->Play("gift-awarded");
    }
    if (!giftBox || !giftAnimContainer || !giftAnimBkgFade) {
        giveGiftAnimRoutine = 0;
        co_return;
    }
    Engine::GameObject* stage = giftAnimContainer->GetGameObject();
    // Onto the full-screen stage without a jump: it flies from where it sat in the popup.
    giftBox->GetGameObject()->SetParent(stage, true);
    stage->SetActive(true);
    UIAnimation::Alpha(giftAnimBkgFade, 0, 1, kGiftFadeSeconds)->Play();
    // The box runs as a routine of its own, with its id stored so that ResetUI can stop it along
    // with this one.
    giftBoxAnimRoutine = StartRoutine(giftBox->PlayOpenAnimation());
    Engine::RoutineScheduler& routines = GetScene()->Routines();
    // Polling the scheduler as well as the id ends the wait even if the box's routine was stopped
    // without its id being cleared.
    co_await Engine::WaitUntil([this, &routines] {
        return giftBoxAnimRoutine == 0 || !routines.IsRunning(giftBoxAnimRoutine);
    });
    giftBoxAnimRoutine = 0;
    co_await Engine::WaitForSeconds(kGiftShownSeconds);
    UIAnimation* fade = UIAnimation::Alpha(giftAnimContainer, 1, 0, kGiftFadeSeconds);
    fade->Play();
    co_await WaitForAnimation(fade);
    stage->SetActive(false);
    // The fade left alpha at 0. It is restored only after the stage is inactive, so the stage
    // doesn't flash up again, and the next gift starts visible.
    giftAnimContainer->alpha = 1;
    giveGiftAnimRoutine = 0;
}

bool LevelCompletePopup::IsGiftSequenceRunning() const {
    // Deactivation stops a routine without clearing its id.
    Engine::Scene* scene = GetScene();
    return giveGiftAnimRoutine != 0 && scene && scene->Routines().IsRunning(giveGiftAnimRoutine);
}

// Routines are stopped before the tweens are destroyed and the stage hidden; a sequence still
// running could otherwise start new tweens or show the stage again.
void LevelCompletePopup::ResetUI() {
    for (Engine::RoutineId* routine : {&giveGiftAnimRoutine, &giftBoxAnimRoutine}) {
        if (*routine) {
            StopRoutine(*routine);
            *routine = 0;
        }
    }
    if (giftBox) {
        giftBox->ResetUI();
    }
    // A tween left from an earlier showing would go on writing alpha or scale over the values set
    // for this one.
    for (Engine::CanvasGroup* group : {starEarnedImage, giftAnimBkgFade, giftAnimContainer}) {
        if (group) {
            UIAnimation::DestroyAllAnimations(group->GetGameObject());
        }
    }
    // A bar animation of an earlier showing would overwrite this showing's value.
    if (giftProgressBar && giftProgressBar->bar) {
        UIAnimation::DestroyAllAnimations(giftProgressBar->bar->GetGameObject());
    }
    // A gift sequence cut short (the popup closed during it) must not leave the stage over the
    // next showing.
    if (giftAnimContainer) {
        giftAnimContainer->GetGameObject()->SetActive(false);
        giftAnimContainer->alpha = 1;
    }
}

}  // namespace Tavik::Lintra
