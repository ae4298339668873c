// The greeting share and the invitation progress.
#include "rewards/share_manager.h"

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/prefs.h"
#include "engine/services.h"
#include "engine/ui/text.h"
#include "rewards/share_game.h"

// Shares a greeting with the store page and shows how far the player's invitations have come.
// UpdateStatus takes the count that ShareGame stores in the preferences, so the panel keeps no
// count of its own and can be refreshed at any time.
void ShareManager::OnEnable() {
    // Shown before the scene is complete (while it is built) there are no services yet.
    if (GetScene()) {
        UpdateStatus();
    }
}

void ShareManager::ShareBtn() {
    ShareTextAndURL(kGreeting, storePageLink);
}

void ShareManager::ShareTextAndURL(const std::string& text, const std::string& url) {
    if (Engine::Device* device = GetServices().device) {
        device->ShareText(text + "\n\n" + url, "", kChooserTitle);
        ShowSharedNotice(*this);
    }
}

void ShareManager::UpdateStatus() {
    Engine::PreferenceStore* prefs = GetServices().prefs;
    int invited = prefs ? prefs->GetInt(ShareGame::kInvitedKey, 0) : 0;
    if (TotalInvitedTxt) {
        TotalInvitedTxt->text = std::to_string(invited);
    }
    // With two locks, thresholds {5, 10, 20} and 7 invitations, lock 0 opens and the target
    // becomes 10; with 12, both open and the target is 20. Locks are only opened here, not closed
    // again.
    for (size_t i = 0; i < Locks.size() && i < RewardSats.size(); ++i) {
        if (invited >= RewardSats[i]) {
            if (Locks[i]) {
                Locks[i]->SetActive(false);
            }
            if (i + 1 < RewardSats.size()) {
                currentTarget = RewardSats[i + 1];
            }
        }
    }
    if (currentTarget == 0) {
        currentTarget = 1;
    }
    if (currentTargetTxt) {
        currentTargetTxt->text = "Next prize at " + std::to_string(currentTarget) +
                                 (currentTarget == 1 ? " invitation" : " invitations");
    }
}
