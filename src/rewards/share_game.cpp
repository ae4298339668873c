// The referral share: its text, the single-flight share and the invitation count.
#include "rewards/share_game.h"

#include "engine/device.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/services.h"
#include "engine/ui/button.h"
#include "engine/weak.h"
#include "engine/scene.h"
#include "rewards/playfab_auth.h"
#include "rewards/share_manager.h"

// Shares the player's referral code through the device, one share at a time. A button press
// reaches ShareText, which raises isProcessing, counts the invitation in the preferences,
// refreshes the progress panel and starts WaitForFocus, which lowers the flag again. Update copies
// the device's focus into isFocus, the value WaitForFocus waits on.
void ShowSharedNotice(Engine::Component& sharer) {
    Engine::Device* device = sharer.GetServices().device;
    if (device && device->SharesToClipboard() && PlayfabAuth::playfab) {
        PlayfabAuth::playfab->ShowMessage(ShareGame::kCopiedText);
    }
}

std::string ShareGame::ShareTextFor(const std::string& code) const {
    return "download the game and get 200 dimond when you enter this code : " + code + " " +
           storeLink;
}

void ShareGame::Start() {
    if (shareButton) {
        // The listener holds a weak reference, so a press after this component is gone finds no
        // live object and does nothing.
        Engine::Weak<ShareGame> weak(this);
        shareButton->AddClickListener([weak] {
            if (ShareGame* live = weak.Live()) {
                live->ShareText();
            }
        });
    }
}

void ShareGame::Update() {
    if (Engine::Device* device = GetServices().device) {
        isFocus = device->HasFocus();
    }
}

void ShareGame::ShareText() {
    if (isProcessing) {
        return;
    }
    PlayfabAuth* wallet = PlayfabAuth::playfab;
    Engine::Device* device = GetServices().device;
    if (!device || !wallet) {
        return;
    }
    if (wallet->GetMyID().empty()) {
        wallet->ShowMessage("Your code is known once you are signed in");
        return;
    }
    // Raised only after the early returns: WaitForFocus alone lowers it, and a return after this
    // line would block later shares.
    isProcessing = true;
    device->ShareText(ShareTextFor(wallet->GetMyID()), kShareSubject, kChooserTitle);
    if (Engine::PreferenceStore* prefs = GetServices().prefs) {
        prefs->SetInt(kInvitedKey, prefs->GetInt(kInvitedKey, 0) + 1);
        prefs->Flush();
    }
    // Must follow the SetInt above, because UpdateStatus reads the count back from the
    // preferences.
    if (auto* progress = GetScene()->FindObjectOfType<ShareManager>()) {
        progress->UpdateStatus();
    }
    ShowSharedNotice(*this);
    StartRoutine(WaitForFocus());
}

Engine::Routine ShareGame::WaitForFocus() {
    // The share sheet takes the focus on a phone; the share is over when the app has it back.
    co_await Engine::WaitForEndOfFrame();
    co_await Engine::WaitUntil([this] { return isFocus; });
    isProcessing = false;
}
