// The player's own code on the referral screen.
#include "rewards/my_code_view.h"

#include "engine/device.h"
#include "engine/services.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/weak.h"
#include "rewards/playfab_auth.h"

// Keeps the label in step with the wallet's account id by polling it every frame, and copies the
// same id on request. The wallet is fetched at each use, since it may be missing or not logged in.
void MyCodeView::Start() {
    if (copyButton) {
        Engine::Weak<MyCodeView> weak(this);
        copyButton->AddClickListener([weak] {
            if (MyCodeView* live = weak.Live()) {
                live->CopyCode();
            }
        });
    }
}

void MyCodeView::Update() {
    if (Engine::Text* label = labelGuard.Resolve(Mycode)) {
        PlayfabAuth* wallet = PlayfabAuth::playfab;
        label->text = wallet && !wallet->GetMyID().empty() ? wallet->GetMyID() : "-";
    }
}

void MyCodeView::CopyCode() {
    PlayfabAuth* wallet = PlayfabAuth::playfab;
    Engine::Device* device = GetServices().device;
    if (!wallet || !device || wallet->GetMyID().empty()) {
        return;
    }
    device->SetClipboard(wallet->GetMyID());
    // The confirmation goes through the wallet's message label and banner.
    wallet->ShowMessage(kCopiedText);
}
