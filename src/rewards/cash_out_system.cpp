// The cash-out screen's button and bitcoin label.
#include "rewards/cash_out_system.h"

#include "engine/log.h"
#include "engine/ui/text.h"
#include "framework/popup_manager.h"
#include "rewards/playfab_auth.h"

std::string CashOutSystem::BitcoinText(int64_t diamonds) {
    // Whole-number division drops any part of a satoshi, and a zero or negative balance counts as
    // 0.
    int64_t satoshi = diamonds > 0 ? diamonds / kDiamondsPerSatoshi : 0;
    // One satoshi is 0.00000001 bitcoin: eight decimals of satoshi, and a ninth that is always 0.
    std::string digits = std::to_string(satoshi);
    // Nine digits leave at least one before the point and keep size() - 8 from wrapping below
    // zero. 5 satoshi pads to "000000005" and gives "0.000000050"; 123456789 needs no padding and
    // gives "1.234567890".
    if (digits.size() < 9) {
        digits.insert(0, 9 - digits.size(), '0');
    }
    std::string whole = digits.substr(0, digits.size() - 8);
    return whole + "." + digits.substr(digits.size() - 8) + "0";
}

void CashOutSystem::Update() {
    if (Engine::Text* label = labelGuard.Resolve(bitcoinamount)) {
        label->text = BitcoinText(PlayfabAuth::playfab ? PlayfabAuth::playfab->GetDimond() : 0);
    }
}

void CashOutSystem::cashoutbutton() {
    if (email.empty()) {
        if (auto* popups = Tavik::PopupManager::Instance()) {
            popups->Show("cashoutNotSuccess");
        }
        return;
    }
    PlayfabAuth* wallet = PlayfabAuth::playfab;
    if (!wallet) {
        Engine::Log::Warning("[CashOutSystem] no wallet in the scene; nothing to cash out");
        return;
    }
    Engine::Text* label = labelGuard.Resolve(bitcoinamount);
    // Sends the amount as the label shows it; without a label the same text is worked out from the
    // wallet's balance.
    wallet->cashout(email, time, label ? label->text : BitcoinText(wallet->GetDimond()));
}
