// The share-progress panel: a greeting with the store page to share, and prizes that unlock as the
// invitation count ("TotalInvited") passes their thresholds.
//
// The scene provides: `Locks` (one per prize), `RewardSats` (one threshold per lock, then the
// target after the last), `TotalInvitedTxt`, optionally `currentTargetTxt`, and `storePageLink`.
//
// Decisions:
//  - The status is refreshed whenever the panel is shown and after each share of the code.
//  - Past the last threshold the target stays the last one given; a threshold list shorter than
//    the locks leaves the remaining locks closed.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

class ShareManager : public Engine::Component {
  public:
    static constexpr const char* kGreeting = "Hello from Orbelle";
    static constexpr const char* kChooserTitle = "Share via";

    std::vector<Engine::GameObject*> Locks;
    std::vector<int> RewardSats;
    Engine::Text* TotalInvitedTxt = nullptr;
    // Shows "Next prize at N invitations"; may be null.
    Engine::Text* currentTargetTxt = nullptr;
    // The next invitation target.
    int currentTarget = 0;
    std::string storePageLink;

    // Shares the greeting and the store page.
    void ShareBtn();
    // Shares `text`, two line breaks and `url` (no busy flag).
    void ShareTextAndURL(const std::string& text, const std::string& url);
    // Reads "TotalInvited", shows it, opens the locks it has passed and sets `currentTarget`.
    void UpdateStatus();

  protected:
    void OnEnable() override;
};
