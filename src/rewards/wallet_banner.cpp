// The award banner's show, hold and fade.
#include "rewards/wallet_banner.h"

#include "engine/game_object.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/ui/animator.h"
#include "engine/ui/canvas_group.h"
#include "framework/ui_animation.h"

// Shows the award banner for a limited time and hides it again. Update watches the animator's
// "Play" flag and calls Show when it rises; Show lays out the lines and starts Run, which fades
// in, holds and fades out. The routine's id in running doubles as the banner's visible state.
void WalletBanner::Start() {
    if (bannerGroup) {
        bannerGroup->alpha = 0;
        bannerGroup->blocksRaycasts = false;
        bannerGroup->interactable = false;
        bannerGroup->GetGameObject()->SetActive(false);
    }
}

void WalletBanner::Update() {
    bool playing = animator && animator->GetBool("Play");
    if (playing && !wasPlaying) {
        Show(true);
    }
    // Stored each frame, so a flag that stays true opens the banner once and must fall before it
    // can do so again.
    wasPlaying = playing;
}

void WalletBanner::Show(bool withAmount) {
    if (!bannerGroup) {
        return;
    }
    if (amountLine) {
        amountLine->SetActive(withAmount);
    }
    if (messageLine) {
        messageLine->SetOffsetMin(
            {withAmount ? messageInsetWithAmount : messageInsetAlone, messageLine->OffsetMin().y});
    }
    if (running) {
        StopRoutine(running);
    }
    running = 0;
    bannerGroup->GetGameObject()->SetActive(true);
    running = StartRoutine(Run());
}

Engine::Routine WalletBanner::Run() {
    Engine::GameObject* object = bannerGroup->GetGameObject();
    Tavik::UIAnimation* fadeIn = Tavik::UIAnimation::Alpha(bannerGroup, 1, kFadeInSeconds);
    fadeIn->style = Tavik::UIAnimation::Style::EaseOut;
    fadeIn->Play();
    // The wait starts with the fade-in: by default 0.2 + 1.8 = 2 seconds pass before the fade-out.
    co_await Engine::WaitForSeconds(kFadeInSeconds + holdSeconds);
    Tavik::UIAnimation* fadeOut = Tavik::UIAnimation::Alpha(bannerGroup, 0, kFadeOutSeconds);
    fadeOut->style = Tavik::UIAnimation::Style::EaseIn;
    fadeOut->Play();
    co_await Engine::WaitForSeconds(kFadeOutSeconds);
    Tavik::UIAnimation::DestroyAllAnimations(object);
    bannerGroup->alpha = 0;
    object->SetActive(false);
    // Tells IsShowing that the banner is gone, and keeps the next Show from stopping a finished
    // routine.
    running = 0;
}
