// The header bar: its event and screen-switch handlers, header swaps and the back button's fade.
#include "puzzle/top_bar.h"

#include <any>
#include <vector>

#include "engine/format.h"
#include "engine/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "framework/screen_manager.h"
#include "framework/ui_animation.h"
#include "puzzle/bundle_info.h"
#include "puzzle/game_event_manager.h"
#include "puzzle/game_manager.h"
#include "puzzle/level_data.h"

namespace Tavik::Lintra {

void TopBar::Awake() {
    RegisterEventHandlers();
}

void TopBar::RegisterEventHandlers() {
    // Both Awake and Start come through here. Once the handlers are registered the bus is taken as
    // null, which ends the second call before it could bind them twice.
    GameEventManager* bus = handlersRegistered ? nullptr : GameEventManager::Instance();
    if (!bus) {
        return;
    }
    // Set only after a bus was found, so a failed attempt in Awake leaves Start free to try again.
    handlersRegistered = true;
    bus->RegisterEventHandler(GameEventManager::EventId_BundleSelected,
                              Tavik::EventHandler::Bind(this, &TopBar::OnBundleSelected));
    bus->RegisterEventHandler(GameEventManager::EventId_LevelStarted,
                              Tavik::EventHandler::Bind(this, &TopBar::OnLevelStarted));
    bus->RegisterEventHandler(GameEventManager::EventId_StarsIncreased,
                              Tavik::EventHandler::Bind(this, &TopBar::OnStarsIncreased));
}

void TopBar::Start() {
    // A bus that joined the scene after the bar is found now.
    RegisterEventHandlers();
    if (backButton) {
        // Zero opacity alone would leave an invisible button that still takes presses, so both
        // input flags are cleared with it.
        backButton->alpha = 0;
        backButton->interactable = false;
        backButton->blocksRaycasts = false;
    }
    // Fills in the count the player starts with; later changes arrive through OnStarsIncreased.
    UpdateStarsText();
    if (ScreenManager* screens = ScreenManager::Instance()) {
        screens->OnSwitchingScreens.Add(this,
                                        [this](const std::string& from, const std::string& to) {
                                            OnSwitchingScreens(from, to);
                                        });
    }
}

void TopBar::UpdateStarsText() {
    GameManager* manager = GameManager::Instance();
    if (starAmountText && manager) {
        starAmountText->text = std::to_string(manager->StarAmount());
    }
}

// Screen ids without a branch keep the header. "game" is one of them: its title comes from
// OnLevelStarted instead.
void TopBar::UpdateHeaderText(const std::string& toScreenId) {
    if (toScreenId == "main") {
        SwapHeader("");
    } else if (toScreenId == "bundles") {
        SwapHeader("BUNDLES");
    } else if (toScreenId == "pack_levels" && selectedBundleInfo) {
        SwapHeader(selectedBundleInfo->bundleName);
    }
}

void TopBar::OnBundleSelected(const std::string& /*eventId*/, const Tavik::EventData& data) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. An event
    // with no data or with another payload type therefore clears the selected bundle.
    BundleInfo* const* bundle = data.empty() ? nullptr : std::any_cast<BundleInfo*>(&data[0]);
    selectedBundleInfo = bundle ? *bundle : nullptr;
}

void TopBar::OnLevelStarted(const std::string& /*eventId*/, const Tavik::EventData& /*data*/) {
    GameManager* manager = GameManager::Instance();
    LevelData* level = manager ? manager->ActiveLevelData() : nullptr;
    if (!level) {
        return;
    }
    // The index counts from 0 and the title from 1, so index 0 reads "LEVEL 1".
    std::string text = Engine::Format("LEVEL {0}", level->LevelIndex() + 1);
    ScreenManager* screens = ScreenManager::Instance();
    // Consecutive levels on the game screen change the header without animation.
    if (screens && screens->CurrentScreenId() == "game") {
        SetHeaderAtOnce(text);
    } else {
        SwapHeader(text);
    }
}

void TopBar::OnStarsIncreased(const std::string& /*eventId*/, const Tavik::EventData& /*data*/) {
    UpdateStarsText();
}

void TopBar::OnSwitchingScreens(const std::string& fromScreenId, const std::string& toScreenId) {
    ScreenManager* screens = ScreenManager::Instance();
    const std::string home = screens ? screens->HomeScreenId() : std::string("main");
    // A switch between two screens that are both not home matches neither branch and leaves the
    // button as it is, so it does not fade again.
    if (fromScreenId == home) {
        FadeBackButton(1);
    } else if (toScreenId == home) {
        FadeBackButton(0);
    }
    UpdateHeaderText(toScreenId);
}

void TopBar::SwapHeader(const std::string& text) {
    if (headerText) {
        UIAnimation::SwapText(headerText, text, kHeaderSwapDuration);
    }
}

void TopBar::SetHeaderAtOnce(const std::string& text) {
    if (!headerText) {
        return;
    }
    // Has to come before the write, since a swap still running could replace the new text
    // afterwards.
    CutHeaderSwap();
    headerText->text = text;
}

// Dereferences `headerText` without a check; SetHeaderAtOnce has already returned if it is null.
void TopBar::CutHeaderSwap() {
    // The swap's fade-out writes its text when it ends; dropping it first keeps that from
    // overwriting the new header.
    std::vector<UIAnimation*> running;
    // The fades are collected first and destroyed in a second loop, so the component list is not
    // being walked while its animations are destroyed.
    for (const auto& component : headerText->GetGameObject()->Components()) {
        auto* fade = dynamic_cast<UIAnimation*>(component.get());
        if (fade && fade->type == UIAnimation::Type::Color && !fade->IsDestroyed()) {
            running.push_back(fade);
        }
    }
    for (UIAnimation* fade : running) {
        fade->OnAnimationFinished.Clear();
        fade->DestroyAnimation();
    }
    // A swap cut halfway leaves the text partly transparent, for example at alpha 0.4, and nothing
    // would raise it again.
    headerText->color.a = 1;
}

void TopBar::FadeBackButton(float toAlpha) {
    if (!backButton) {
        return;
    }
    bool shown = toAlpha > 0;
    // The input flags change at once, not when the fade ends: a button fading out is still visible
    // but no longer takes presses, and one fading in takes them from the start.
    backButton->interactable = shown;
    backButton->blocksRaycasts = shown;
    UIAnimation* fade = UIAnimation::Alpha(backButton, toAlpha, kBackButtonFadeDuration);
    fade->style = UIAnimation::Style::EaseOut;
    fade->Play();
}

}  // namespace Tavik::Lintra
