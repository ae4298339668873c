// The cash-out screen: the e-mail field, the balance in bitcoin and the button behind the cash-out
// cooldown. The payout itself is the wallet's cash-out (PlayfabAuth::cashout).
//
// The scene provides: `bitcoinamount` (the bitcoin label) and `time` (the cash-out cooldown, whose
// button calls cashoutbutton()). Either may be null.
//
// Decisions:
//  - The bitcoin text uses a point as its decimal separator.
#pragma once

#include <cstdint>
#include <string>

#include "engine/component.h"
#include "framework/ui_component.h"

namespace Engine {
class Text;
}
class TimeCashOutMnager;

class CashOutSystem : public Engine::Component {
  public:
    // Diamonds per satoshi; whole satoshis only.
    static constexpr int64_t kDiamondsPerSatoshi = 500;

    // The last text entered in the e-mail field; empty until entered.
    std::string email;
    Engine::Text* bitcoinamount = nullptr;
    TimeCashOutMnager* time = nullptr;

    // Bound to the e-mail field's edits.
    void EnterEmail(const std::string& e) { email = e; }
    // The cash-out button: "cashoutNotSuccess" for an empty e-mail, else the wallet's cash-out.
    void cashoutbutton();

    // (diamonds / 500) satoshi as bitcoin with nine decimals: 1250 → "0.000000020". A negative
    // balance counts as 0.
    static std::string BitcoinText(int64_t diamonds);

  protected:
    // Writes the wallet's local balance into `bitcoinamount`.
    void Update() override;

  private:
    Tavik::GuardedSetting<Engine::Text> labelGuard;
};
