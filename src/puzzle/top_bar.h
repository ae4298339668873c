// The header bar above every screen: the current screen's title, the player's star count and a
// back button that is shown everywhere but on the home screen.
//
// The scene provides: `backButton` (the opacity group of the back button; the scene wires the
// button's click to the screen manager's Back), `headerText` and `starAmountText`.
//
// Decisions:
//  - The event handlers are registered at creation, so the first "BundleSelected" (sent while the
//    screens initialise) reaches the bar whatever order the components first run in.
//  - Until a bundle has been announced, "pack_levels" leaves the header unchanged.
//  - A header set at once cuts a text swap still running on it, so the swap's late second half
//    never brings back an older title (a fast "next" shows the newest level number).
//  - The back button takes presses only while it is fading in or shown: an invisible button on
//    the home screen does nothing.
#pragma once

#include <string>

#include "engine/component.h"
#include "framework/event_manager.h"

namespace Engine {
class CanvasGroup;
class Text;
}  // namespace Engine

namespace Tavik::Lintra {

class BundleInfo;

class TopBar : public Engine::Component {
  public:
    // Seconds.
    static constexpr float kHeaderSwapDuration = 0.5f;
    static constexpr float kBackButtonFadeDuration = 0.35f;

    Engine::CanvasGroup* backButton = nullptr;
    Engine::Text* headerText = nullptr;
    Engine::Text* starAmountText = nullptr;

    // The star count, in decimal.
    void UpdateStarsText();
    // "main": empty; "bundles": "BUNDLES"; "pack_levels": the announced bundle's name; any
    // other screen keeps the header. Swapped in over kHeaderSwapDuration.
    void UpdateHeaderText(const std::string& toScreenId);

    // Event handlers ("BundleSelected" with one BundleInfo*, "LevelStarted", "StarsIncreased").
    void OnBundleSelected(const std::string& eventId, const Tavik::EventData& data);
    void OnLevelStarted(const std::string& eventId, const Tavik::EventData& data);
    void OnStarsIncreased(const std::string& eventId, const Tavik::EventData& data);
    // The screen manager's switch notification: fades the back button, then updates the header.
    void OnSwitchingScreens(const std::string& fromScreenId, const std::string& toScreenId);

    // The bundle last announced; null before the first. Owned by the catalogue.
    BundleInfo* SelectedBundleInfo() const { return selectedBundleInfo; }

  protected:
    void Awake() override;
    void Start() override;

  private:
    // Once; the bus is looked up at creation and, failing that, at the first run.
    void RegisterEventHandlers();
    void SwapHeader(const std::string& text);
    void SetHeaderAtOnce(const std::string& text);
    void CutHeaderSwap();
    void FadeBackButton(float toAlpha);

    BundleInfo* selectedBundleInfo = nullptr;
    bool handlersRegistered = false;
};

}  // namespace Tavik::Lintra
